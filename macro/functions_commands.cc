// Macro functions that run editor commands, set up the search and steer the interpreter.

#include "base/edit_history.h"
#include "base/frontend.h"
#include "core/app.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"
#include "search/search_options.h"

namespace codalith {
namespace {

// The command a name names: a built-in command or custom command, else a macro of that name
// (as a user command); 0 when there is neither.
CommandNumber CommandOfName(MacroCall& c, const std::string& name) {
  CommandNumber n = c.app.dispatcher.CommandFromName(name);
  if (n == 0 && c.interpreter.FindMacro(name)) n = c.app.dispatcher.userCommands.ForName(name);
  return n;
}

bool RunCmd(MacroCall& c) {
  const CommandNumber n = CommandOfName(c, c.Str(0));
  if (n == 0) return c.Return(0);
  return c.Return(RunCommand(c.app, n) ? 1 : 0);
}

bool IsCmdEnabled(MacroCall& c) {
  const CommandNumber n = CommandOfName(c, c.Str(0));
  if (n == 0) return c.Return(0);
  return c.Return(c.app.dispatcher.IsCommandEnabled(c.app, n) ? 1 : 0);
}

// Pattern, match case, regular expressions, whole words.
bool LoadSearchPattern(MacroCall& c) {
  SetSearchPattern(c.Str(0));
  ProgramEditHistory().Enter(c.Str(0));
  SetSearchOptionBits(kSearchIgnoreCase, c.Int(1) == 0);
  SetSearchOptionBits(kSearchRegularExpressions, c.Int(2) != 0);
  SetSearchOptionBits(kSearchWholeWords, c.Int(3) != 0);
  return true;
}

bool ICache(MacroCall& c) {
  c.interpreter.cache().SetEnabled(c.Int(0) != 0);
  return true;
}

constexpr MacroFunctionEntry kFunctions[] = {
    {"RUNCMD", RunCmd},
    {"ISCMDENABLED", IsCmdEnabled},
    {"LOADSEARCHPATTERN", LoadSearchPattern},
    {"ICACHE", ICache},
};

}  // namespace

std::span<const MacroFunctionEntry> CommandFunctions() {
  return kFunctions;
}

}  // namespace codalith
