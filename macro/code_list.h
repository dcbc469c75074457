#pragma once
// A compiled statement: its entries in postfix order. Values and unresolved words push a value;
// an operator takes the values before it (as many as its argument count) and leaves its result.
//
//   Word      (-3) a word of the source resolved when evaluated: a string literal, a variable
//             known by then, or the word as written
//   String    (-2) a string value (variable and field names, literal results)
//   Integer   (-1) an integer value
//   Operator       a command-table row (keyword, operator, macro function, editor command), a
//                  call of a user macro (row 0), or one of the statement forms the interpreter
//                  handles itself (blocks, the macro header)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/command_row.h"

namespace codalith {

enum class CodeKind : int8_t { Word = -3, String = -2, Integer = -1, Operator = 0 };

enum class StatementForm : uint8_t {
  Row,         // a command-table row, or a macro call when the row is 0
  BlockOpen,   // {
  BlockClose,  // }
  Header,      // MACRO name ( parameters )
};

// Where a user macro is defined, as the symbol lookup found it.
struct MacroTarget {
  std::string name;
  std::string file;  // full path of the macro file
  int32_t line = 0;  // the MACRO keyword
  int32_t column = 0;
  int32_t paramCount = 0;
};

struct CodeEntry {
  CodeKind kind = CodeKind::Word;
  std::string text;
  int32_t number = 0;
  // Operators.
  StatementForm form = StatementForm::Row;
  CommandNumber row = 0;
  uint8_t argc = 0;
  const char* signature = "";
  bool macroRow = false;                      // a row of window kind 1
  std::shared_ptr<const MacroTarget> target;  // row 0: the macro called
  std::vector<std::string> params;            // Header: the parameter names

  static CodeEntry Value(std::string s) {
    CodeEntry e;
    e.kind = CodeKind::String;
    e.text = std::move(s);
    return e;
  }
  static CodeEntry Unresolved(std::string s) {
    CodeEntry e;
    e.kind = CodeKind::Word;
    e.text = std::move(s);
    return e;
  }
};

using CodeList = std::vector<CodeEntry>;

}  // namespace codalith
