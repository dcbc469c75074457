#include "macro/macro_commands.h"

#include "core/app.h"
#include "macro/macro_interpreter.h"

namespace codalith {
namespace {

class MacroCommands final : public NamedCommandService {
 public:
  explicit MacroCommands(App& app) : interpreter_(app) {}

  std::optional<CommandStatus> Run(App&, const std::string& name) override {
    return interpreter_.RunByName(name);
  }
  CommandStatus RunStatementsAtCursor(App&) override { return interpreter_.RunAtCursor(); }
  MacroInterpreter* Interpreter() override { return &interpreter_; }

 private:
  MacroInterpreter interpreter_;
};

}  // namespace

std::unique_ptr<NamedCommandService> MakeMacroCommands(App& app) {
  return std::make_unique<MacroCommands>(app);
}

MacroInterpreter* ProgramMacroInterpreter(App& app) {
  return app.namedCommands->Interpreter();
}

CommandStatus HandleRunMacro(App& app, CommandNumber) {
  return app.namedCommands->RunStatementsAtCursor(app);
}

}  // namespace codalith
