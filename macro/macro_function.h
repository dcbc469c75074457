#pragma once
// The built-in functions of the macro language: each is a row of the command table of window
// kind 1, found here by the row's name. A function receives its evaluated arguments (integers
// for `i`, strings for `s` and `v`) and leaves its result in the call; it answers false to end
// the macro, after setting an error (Fail) or, for the functions that end a macro without a
// message, without one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_row.h"
#include "macro/macro_value.h"

namespace codalith {

struct App;
class MacroInterpreter;

struct MacroCall {
  App& app;
  MacroInterpreter& interpreter;
  CommandNumber row = 0;
  std::vector<MacroValue>& args;
  MacroValue result;  // the empty string unless the function leaves something

  int32_t Int(std::size_t i) const { return args[i].integer; }
  const std::string& Str(std::size_t i) const { return args[i].text; }
  bool Return(int32_t value) {
    result = MacroValue::Int(value);
    return true;
  }
  bool Return(std::string_view text) {
    result = MacroValue::Str(text.substr(0, kMaxMacroString));
    return true;
  }
  // Sets the macro error and answers false.
  bool Fail(std::string_view message);
};

using MacroFunction = bool (*)(MacroCall& call);

struct MacroFunctionEntry {
  const char* name;  // the row's name
  MacroFunction function;
};

// The groups of functions, one file each.
std::span<const MacroFunctionEntry> StringFunctions();
std::span<const MacroFunctionEntry> MessageFunctions();
std::span<const MacroFunctionEntry> CommandFunctions();
std::span<const MacroFunctionEntry> BufferFunctions();
std::span<const MacroFunctionEntry> WindowFunctions();
std::span<const MacroFunctionEntry> SymbolFunctions();
std::span<const MacroFunctionEntry> ProjectFunctions();

}  // namespace codalith
