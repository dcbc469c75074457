#pragma once
// Compiles one statement of macro source into a code list (code_list.h), reading tokens in the
// macro language's mode. The statement forms:
//
//   {                          a block opens
//   }                          a block closes
//   name = expression          assignment (row 169)
//   name [ expression ] = expression    indexed assignment (row 266)
//   name . field = expression  field assignment (row 217)
//   MACRO name ( parameters )  the header of a macro
//   Name arguments             a keyword, macro function, editor command or user macro call;
//                              the arguments may stand in parentheses
//
// Expressions, lowest precedence first, all left-associative: `#`; `||`; `&&`; `==` `!=` `<`
// `>` `<=` `>=`; `+` `-`; `*` `/`; then `!`, parentheses and primaries. Inside expressions a
// call needs its parentheses.
//
// After a statement the reader stands at the start of the next token (or at the end of the
// text), so that the position after a statement is the same however it was reached.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_row.h"
#include "macro/code_list.h"
#include "parse/tokenizer.h"

namespace codalith {

struct CompilerHooks {
  // The row a name calls (name table and alternative spellings), or nullopt.
  std::function<std::optional<CommandNumber>(std::string_view)> findRow;
  std::function<const CommandRow&(CommandNumber)> row;
  // The user macro of that name, or null.
  std::function<std::shared_ptr<const MacroTarget>(std::string_view)> findMacro;
  // Whether a variable of that name exists now.
  std::function<bool(std::string_view)> isVariable;
};

enum class CompileResult { Statement, NoMore, Failed };

class StatementCompiler {
 public:
  // Bounds the nesting of parentheses and `!` in one expression.
  static constexpr int kMaxNesting = 100;

  StatementCompiler(Tokenizer& reader, const CompilerHooks& hooks) : tz_(reader), hooks_(hooks) {}

  // Compiles the statement at the reader. NoMore at the end of the text (nothing read);
  // Failed with error() set.
  CompileResult Compile(CodeList& out);
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string_view message);
  bool Next(Token& t);  // a token that must be there
  bool Peek(Token& t);  // the next token, left unread; false at the end of the text
  bool Expect(char c);  // the next token is exactly c, else "syntax"
  void Normalize();     // moves to the start of the next token
  bool PeekBinaryOperator();

  bool Expression(int level);
  bool Unary();
  bool Primary(const Token& t);
  bool Call(CommandNumber row, std::shared_ptr<const MacroTarget> target, bool statementLevel);
  bool Arguments(int count, const char* signature);
  bool VariableNameArgument();
  bool Header();
  void EmitRow(CommandNumber row);
  void EmitCall(std::shared_ptr<const MacroTarget> target);

  Tokenizer& tz_;
  const CompilerHooks& hooks_;
  CodeList* out_ = nullptr;
  std::string error_;
  int nesting_ = 0;
};

// Whether a token is a word: a name or a number, not punctuation or a literal.
bool IsWordToken(const Token& t);
// Whether a word can name a variable (starts with a letter or `_`).
bool IsIdentifier(std::string_view word);

}  // namespace codalith
