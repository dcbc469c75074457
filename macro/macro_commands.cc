/*
 * Supplies the program's named-command service, backed by a single MacroInterpreter that the
 * service owns. Run tries a custom command first and falls back to the interpreter by name.
 * MakeMacroCommands builds the service; ProgramMacroInterpreter and HandleRunMacro reach the
 * interpreter through app.namedCommands, so that service must be created and installed before
 * either is called.
 */
#include "macro/macro_commands.h"

#include "core/app.h"
#include "editor/custom_command_run.h"
#include "editor/custom_command_set.h"
#include "macro/macro_interpreter.h"

namespace codalith {
namespace {

class MacroCommands final : public NamedCommandService {
 public:
  explicit MacroCommands(App& app) : interpreter_(app) {}

  // Custom commands first: a macro of the same name is reached through Run Macro.
  std::vector<std::string> Names(App&) override {
    std::vector<std::string> names;
    // Only custom command names are listed, in the order NamesInOrder gives; the index paired with
    // each name is dropped.
    for (auto& [name, index] : ProgramCustomCommands().NamesInOrder()) names.push_back(name);
    return names;
  }
  bool CustomCommandExists(std::string_view name) override {
    return ProgramCustomCommands().Find(name) >= 0;
  }
  std::optional<CommandStatus> Run(App& app, const std::string& name) override {
    // A custom command of that name always wins; the interpreter is asked only when
    // RunCustomCommandNamed yields no status.
    if (auto status = RunCustomCommandNamed(app, name)) return status;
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
