/*
 * Compiles one macro statement at a time from the tokenizer into a postfix code list. Operands are
 * pushed as Value or Unresolved entries, and each operator, function or macro call is emitted
 * after its arguments. Compile picks the statement form from the first token and the one after it:
 * a brace, an assignment, a header or a call. Expressions descend through six binary precedence
 * levels to Unary and Primary. Every step returns a bool so that parsing stops at the first
 * failure, and Fail keeps the first message. Rows, user macros and variables are reached only
 * through the hooks.
 */
#include "macro/statement_compiler.h"

#include <cctype>
#include <cstring>

#include "base/command_numbers.h"

namespace codalith {
namespace {

// Levels 0 to 5 are the binary levels, loosest first: `#`, `||`, `&&`, comparisons, `+ -`, then `*
// /`; level 6 is the unary and primary level.
constexpr int kUnaryLevel = 6;
// This is the most parameters a MACRO header may list, and it fits the uint8_t argc of a call
// entry.
constexpr std::size_t kMaxParameters = 255;

// The row of a binary operator at a precedence level, or 0.
CommandNumber BinaryRow(const Token& t, int level) {
  const std::string_view s = t.Text();
  switch (level) {
    case 0:
      // Concatenation binds loosest, so `a # b + 1` joins a with the sum of b and 1.
      return s == "#" ? kCmdMacroConcat : 0;
    case 1:
      return s == "||" ? kCmdMacroOr : 0;
    case 2:
      return s == "&&" ? kCmdMacroAnd : 0;
    case 3:
      if (s == "==") return kCmdMacroEqual;
      if (s == "!=") return kCmdMacroNotEqual;
      if (s == "<") return kCmdMacroLess;
      if (s == ">") return kCmdMacroGreater;
      if (s == "<=") return kCmdMacroLessOrEqual;
      if (s == ">=") return kCmdMacroGreaterOrEqual;
      return 0;
    case 4:
      if (s == "+") return kCmdMacroAdd;
      if (s == "-") return kCmdMacroSubtract;
      return 0;
    case 5:
      if (s == "*") return kCmdMacroMultiply;
      if (s == "/") return kCmdMacroDivide;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

bool IsWordToken(const Token& t) {
  if (t.length == 0) return false;
  const auto c = static_cast<unsigned char>(t.text[0]);
  // Words may start with a digit, `$` or `~` as well; only a letter or `_` start also passes
  // IsIdentifier.
  return std::isalnum(c) || c == '_' || c == '$' || c == '~';
}

bool IsIdentifier(std::string_view word) {
  if (word.empty()) return false;
  const auto c = static_cast<unsigned char>(word[0]);
  return std::isalpha(c) || c == '_';
}

// Later failures met while unwinding do not overwrite the first cause. It returns false so that
// `return Fail(...)` ends a parse step.
bool StatementCompiler::Fail(std::string_view message) {
  if (error_.empty()) error_.assign(message);
  return false;
}

bool StatementCompiler::Next(Token& t) {
  if (tz_.NextToken(t)) return true;
  // Running out of source gets its own message, apart from an unreadable token.
  if (tz_.IsEndOfFile()) return Fail("unexpected end of file");
  return Fail("syntax");
}

bool StatementCompiler::Peek(Token& t) {
  // A missing next token is not an error here: the tokenizer's error is cleared, and callers take
  // it as the end of the expression.
  if (!tz_.NextToken(t)) {
    tz_.ClearError();
    return false;
  }
  // The token is put back, so the next NextToken returns it again.
  tz_.Unget(1);
  return true;
}

bool StatementCompiler::Expect(char c) {
  Token t;
  if (!Next(t)) return false;
  // A wrong token fails with "syntax"; a missing one has already failed inside Next.
  return t.Is(c) || Fail("syntax");
}

// After a statement, a tokenizer error left by a failed read is cleared; a following token stays
// unread.
void StatementCompiler::Normalize() {
  Token t;
  Peek(t);
}

bool StatementCompiler::PeekBinaryOperator() {
  Token t;
  if (!Peek(t)) return false;
  // True when the next token is a binary operator at any level. Callers use it to tell whether a
  // name or a parenthesis is only the start of a longer expression.
  for (int level = 0; level < kUnaryLevel; ++level) {
    if (BinaryRow(t, level) != 0) return true;
  }
  return false;
}

void StatementCompiler::EmitRow(CommandNumber row) {
  const CommandRow& r = hooks_.row(row);
  CodeEntry e;
  e.kind = CodeKind::Operator;
  e.row = row;
  e.signature = r.signature;
  // The signature has one character per argument, and a `v` marks an argument that names a
  // variable (see Arguments).
  e.argc = static_cast<uint8_t>(std::strlen(r.signature));
  e.macroRow = r.windowKind == WindowKind::MacroFunction;
  e.text = r.name;
  out_->push_back(std::move(e));
}

void StatementCompiler::EmitCall(std::shared_ptr<const MacroTarget> target) {
  CodeEntry e;
  e.kind = CodeKind::Operator;
  e.row = kCmdMacroCall;
  // A user macro takes its argument count from its target's parameter count, since it has no
  // signature.
  e.argc = static_cast<uint8_t>(target->paramCount);
  e.text = target->name;
  e.target = std::move(target);
  out_->push_back(std::move(e));
}

CompileResult StatementCompiler::Compile(CodeList& out) {
  out.clear();
  out_ = &out;
  error_.clear();
  nesting_ = 0;
  Token t;
  // With no first token, end of file gives NoMore, which is not an error; any other failure is a
  // syntax error.
  if (!tz_.NextToken(t)) {
    if (tz_.IsEndOfFile()) {
      tz_.ClearError();
      return CompileResult::NoMore;
    }
    Fail("syntax");
    return CompileResult::Failed;
  }
  // Normalize runs only after a statement has compiled.
  auto done = [&](bool ok) {
    if (!ok) return CompileResult::Failed;
    Normalize();
    return CompileResult::Statement;
  };
  // A brace compiles to a single entry that carries only its BlockOpen or BlockClose form and no
  // row.
  if (t.Is('{') || t.Is('}')) {
    CodeEntry e;
    e.kind = CodeKind::Operator;
    e.form = t.Is('{') ? StatementForm::BlockOpen : StatementForm::BlockClose;
    out.push_back(std::move(e));
    return done(true);
  }
  if (!IsWordToken(t)) {
    // A quoted string at the start of a statement is reported as "unknown command", not "syntax".
    Fail(t.First() == '"' || t.First() == '\'' ? "unknown command" : "syntax");
    return CompileResult::Failed;
  }
  const std::string name(t.Text());
  Token next;
  // Assignment forms are tried before the row lookup, so `x = 1` assigns even when x is also a row
  // name.
  if (IsIdentifier(name) && Peek(next)) {
    if (next.Is('=')) {
      tz_.SkipToken();
      // `x = 1 + 2` gives x, 1, 2, the add row and then the assign row.
      out.push_back(CodeEntry::Value(name));
      const bool ok = Expression(0);
      if (ok) EmitRow(kCmdMacroAssign);
      return done(ok);
    }
    if (next.Is('[')) {
      tz_.SkipToken();
      out.push_back(CodeEntry::Value(name));
      // `x[i] = v` gives x, i, v and then the index-assign row.
      bool ok = Expression(0) && Expect(']') && Expect('=') && Expression(0);
      if (ok) EmitRow(kCmdMacroAssignIndex);
      return done(ok);
    }
    if (next.Is('.')) {
      tz_.SkipToken();
      Token field;
      if (!Next(field)) return CompileResult::Failed;
      if (!IsWordToken(field)) {
        Fail("syntax");
        return CompileResult::Failed;
      }
      out.push_back(CodeEntry::Value(name));
      // `r.f = v` gives r, f, v and then the field-assign row; the field only needs to be a word
      // token.
      out.push_back(CodeEntry::Value(std::string(field.Text())));
      const bool ok = Expect('=') && Expression(0);
      if (ok) EmitRow(kCmdMacroAssignField);
      return done(ok);
    }
  }
  if (std::optional<CommandNumber> row = hooks_.findRow(name)) {
    if (*row == kCmdMacroKeyword) return done(Header());
    // Peek leaves the brace unread, so the next statement compiled is the block close.
    if (*row == kCmdMacroReturn && Peek(next) && next.Is('}')) {
      out.push_back(CodeEntry::Value(""));  // a bare RETURN before the closing brace
      EmitRow(*row);
      return done(true);
    }
    // Rows are looked up before user macros, so a user macro that has a row's name is not found
    // here.
    return done(Call(*row, nullptr, /*statementLevel=*/true));
  }
  if (std::shared_ptr<const MacroTarget> target = hooks_.findMacro(name))
    return done(Call(kCmdMacroCall, std::move(target), /*statementLevel=*/true));
  Fail("unknown command");
  return CompileResult::Failed;
}

bool StatementCompiler::Header() {
  Token t;
  if (!Next(t)) return false;
  if (!IsWordToken(t)) return Fail("syntax");
  if (!Expect('(')) return false;
  CodeEntry e;
  e.kind = CodeKind::Operator;
  e.form = StatementForm::Header;
  e.text.assign(t.Text());
  for (;;) {
    if (!Next(t)) return false;
    if (t.Is(')')) break;
    // Parameters are identifiers up to `)` with nothing between them; any other token, or more
    // than kMaxParameters, fails.
    if (!IsIdentifier(t.Text()) || e.params.size() >= kMaxParameters) return Fail("syntax");
    e.params.emplace_back(t.Text());
  }
  out_->push_back(std::move(e));
  return true;
}

bool StatementCompiler::Call(CommandNumber row, std::shared_ptr<const MacroTarget> target,
                             bool statementLevel) {
  // A user macro has an empty signature, so all of its arguments are expressions; a row's count is
  // the length of its signature.
  int count = 0;
  const char* signature = "";
  if (target) {
    count = target->paramCount;
  } else {
    const CommandRow& r = hooks_.row(row);
    signature = r.signature;
    count = static_cast<int>(std::strlen(signature));
  }
  auto emit = [&] {
    if (target) {
      EmitCall(target);
    } else {
      EmitRow(row);
    }
    return true;
  };
  Token t;
  const bool parenthesis = Peek(t) && t.Is('(');
  if (!statementLevel) {
    // Inside an expression the caller has seen the parenthesis: the arguments and `)` follow.
    return Arguments(count, signature) && Expect(')') && emit();
  }
  // With no arguments, an optional empty `()` is consumed.
  if (count == 0) {
    if (parenthesis) {
      tz_.SkipToken();
      if (!Expect(')')) return false;
    }
    return emit();
  }
  if (parenthesis) {
    // `Name(a b)`: try the parenthesis as the argument list; when something other than the end
    // of the statement follows it, it was the start of the first argument instead.
    const ReaderPosition start = tz_.SavePosition();
    const std::size_t mark = out_->size();
    tz_.SkipToken();
    // In `F("a") # "b"` with one argument, a binary operator follows the `)`, so the parenthesis
    // only opened the first argument and the statement is parsed again from it.
    if (Arguments(count, signature) && Expect(')') && !PeekBinaryOperator()) return emit();
    // The trial is undone in full, covering the reading position, the tokenizer error, the emitted
    // entries and the message, so that the second parse starts clean.
    tz_.RestorePosition(start);
    tz_.ClearError();
    out_->resize(mark);
    error_.clear();
  }
  return Arguments(count, signature) && emit();
}

bool StatementCompiler::Arguments(int count, const char* signature) {
  for (int i = 0; i < count; ++i) {
    // An empty signature makes every argument an expression; otherwise count equals the
    // signature's length, so signature[i] stays within it.
    const bool name = signature[0] != '\0' && signature[i] == 'v';
    if (!(name ? VariableNameArgument() : Expression(0))) return false;
  }
  return true;
}

// An argument that names a variable: a bare name stands for itself; anything else is an
// expression whose value is the name.
bool StatementCompiler::VariableNameArgument() {
  Token t;
  if (!Peek(t)) return Expression(0);
  if (!IsIdentifier(t.Text())) return Expression(0);
  const std::string name(t.Text());
  tz_.SkipToken();
  Token after;
  // A name followed by `[`, `.`, `(` or a binary operator is put back and parsed as a whole
  // expression for its value; a bare name pushes its own text.
  const bool more =
      Peek(after) && (after.Is('[') || after.Is('.') || after.Is('(') || PeekBinaryOperator());
  if (more) {
    tz_.Unget(1);
    return Expression(0);
  }
  out_->push_back(CodeEntry::Value(name));
  return true;
}

bool StatementCompiler::Expression(int level) {
  if (level == kUnaryLevel) return Unary();
  if (!Expression(level + 1)) return false;
  for (;;) {
    Token t;
    // Having no next token ends the expression without error.
    if (!Peek(t)) return true;
    const CommandNumber row = BinaryRow(t, level);
    if (row == 0) return true;
    tz_.SkipToken();
    // Looping at one level makes operators left-associative: `a - b - c` gives a, b, subtract, c,
    // subtract.
    if (!Expression(level + 1)) return false;
    EmitRow(row);
  }
}

bool StatementCompiler::Unary() {
  Token t;
  if (!Next(t)) return false;
  if (t.Is('!') || t.Is('(')) {
    // Each nested `!` or `(` counts against kMaxNesting, which bounds the recursion on input such
    // as many opening parentheses.
    if (++nesting_ > kMaxNesting) return Fail("syntax");
    bool ok;
    if (t.Is('!')) {
      // `!` takes a single unary operand, so `!a == b` negates a before the comparison.
      ok = Unary();
      if (ok) EmitRow(kCmdMacroNot);
    } else {
      ok = Expression(0) && Expect(')');
    }
    --nesting_;
    return ok;
  }
  return Primary(t);
}

bool StatementCompiler::Primary(const Token& t) {
  if (t.First() == '"') {
    // The whole literal, however long: the line still holds it.
    std::string literal(t.Text());
    const std::string_view line = tz_.CurrentLineText();
    // The token's text may be shorter than the literal (length below fullLength); the full span is
    // then copied from the current line when it lies within that line.
    if (t.fullLength > t.length && t.column + t.fullLength <= line.size())
      literal.assign(line.substr(t.column, t.fullLength));
    // The literal, opening quote included, is left unresolved for evaluation to interpret.
    out_->push_back(CodeEntry::Unresolved(std::move(literal)));
    return true;
  }
  if (!IsWordToken(t)) return Fail("syntax");
  const std::string name(t.Text());
  Token next;
  if (!Peek(next)) {
    out_->push_back(CodeEntry::Unresolved(name));
    return true;
  }
  // The `(` is consumed here, and Call relies on that when statementLevel is false.
  if (next.Is('(')) {
    tz_.SkipToken();
    if (std::optional<CommandNumber> row = hooks_.findRow(name))
      return Call(*row, nullptr, /*statementLevel=*/false);
    if (std::shared_ptr<const MacroTarget> target = hooks_.findMacro(name))
      return Call(kCmdMacroCall, std::move(target), /*statementLevel=*/false);
    return Fail("unknown command");
  }
  // `x[i]` gives i, x and then the index-read row.
  if (next.Is('[') && IsIdentifier(name)) {
    tz_.SkipToken();
    if (!Expression(0) || !Expect(']')) return false;
    out_->push_back(CodeEntry::Value(name));
    EmitRow(kCmdMacroIndexRead);
    return true;
  }
  if (next.Is('.') && IsIdentifier(name)) {
    tz_.SkipToken();
    Token field;
    if (!Next(field)) return false;
    if (!IsWordToken(field)) return Fail("syntax");
    // A field read pushes the field before the name, the reverse of the order the field assignment
    // uses.
    out_->push_back(CodeEntry::Value(std::string(field.Text())));
    out_->push_back(CodeEntry::Value(name));
    EmitRow(kCmdMacroFieldRead);
    return true;
  }
  // Only a name the hooks know as a variable becomes a variable read; any other word, a number for
  // one, is left unresolved.
  if (IsIdentifier(name) && hooks_.isVariable(name)) {
    out_->push_back(CodeEntry::Value(name));
    EmitRow(kCmdMacroVariableRead);
    return true;
  }
  out_->push_back(CodeEntry::Unresolved(name));
  return true;
}

}  // namespace codalith
