#pragma once
// The macro language's place in the program: the named-command service that runs a macro when
// a key, menu item, execute string or command names it, and the "Run Macro" command.

#include <memory>

#include "base/command_row.h"
#include "core/services.h"

namespace codalith {

struct App;
class MacroInterpreter;

// The service for App::namedCommands: names are looked up as Editor Macro symbols.
std::unique_ptr<NamedCommandService> MakeMacroCommands(App& app);

// The interpreter of the program's macro service; null when another service is installed.
MacroInterpreter* ProgramMacroInterpreter(App& app);

// "Run Macro": runs the statements of the current buffer from the cursor's line.
CommandStatus HandleRunMacro(App& app, CommandNumber command);

}  // namespace codalith
