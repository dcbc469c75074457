#pragma once
// Runs macro source held in a buffer and reads back what the run left: the variables of its
// outermost context, and the message of a "Macro Error" box.

#include <optional>
#include <string>

#include "editor/editing_fixture.h"
#include "macro/macro_commands.h"
#include "macro/macro_interpreter.h"

namespace codalith {

class MacroTest : public EditingTest {
 protected:
  MacroInterpreter& Interpreter() { return *ProgramMacroInterpreter(app()); }
  int runs_ = 0;

  // Runs `source` as "Run Macro" does from its first line (the run ends at the end of the
  // text or at a `}` that closes the outermost block). True when it ran to its end.
  bool RunSource(const std::string& source) {
    FileBuffer* b = Load(source, "t" + std::to_string(++runs_) + ".em");
    return Interpreter().RunMacro(*b, 0, 0, MacroEntry::AtCursor);
  }
  // The variable `name` after the run, as a string ("<none>" when it was never set).
  std::string Var(const std::string& name = "r") {
    std::optional<MacroValue> v = Interpreter().LastRunVariable(name);
    return v ? v->AsString() : "<none>";
  }
  // The message of the last "Macro Error" box, without the place ("" when none was shown).
  std::string MacroError() {
    std::string found;
    for (const std::string& e : Errors()) {
      if (e.rfind("Macro Error: ", 0) == 0) found = e.substr(13, e.find('\n') - 13);
    }
    return found;
  }
  // The line number the last "Macro Error" box names.
  int MacroErrorLine() {
    int line = 0;
    for (const std::string& e : Errors()) {
      const std::size_t at = e.find(" on line ");
      if (e.rfind("Macro Error: ", 0) == 0 && at != std::string::npos)
        line = std::stoi(e.substr(at + 9));
    }
    return line;
  }
};

}  // namespace codalith
