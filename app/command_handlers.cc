#include "app/command_handlers.h"

namespace codalith {

// Filled in by the start-up and dispatch modules.
CommandStatus HandleExit(App&, CommandNumber) { return CommandStatus::Failed; }
CommandStatus HandleExitAndSuspend(App&, CommandNumber) { return CommandStatus::Failed; }
CommandStatus HandleEndPlatformSession(App&, CommandNumber) { return CommandStatus::Failed; }
CommandStatus HandleNotImplemented(App&, CommandNumber) { return CommandStatus::Done; }
CommandStatus HandleRunByName(App&, CommandNumber) { return CommandStatus::Failed; }

}  // namespace codalith
