#include "app/command_handlers.h"

#include "base/alerts.h"
#include "core/app.h"

namespace codalith {

// Placeholder rows and "Unimplemented Command" (also every number from 422 to 1999).
CommandStatus HandleNotImplemented(App&, CommandNumber) {
  Alert(AlertKind::Info, "Command not implemented.");
  return CommandStatus::Done;
}

// Base 32 (a custom command or macro called by name) and 136 (runs a command or macro).
CommandStatus HandleRunByName(App& app, CommandNumber command) {
  std::string name;
  if (const UserCommand* user = app.dispatcher.userCommands.Get(command)) name = user->name;
  if (auto status = app.namedCommands->Run(app, name)) return *status;
  AlertF(AlertKind::Error, "Unknown command or macro: %s", name);
  return CommandStatus::Failed;
}

}  // namespace codalith
