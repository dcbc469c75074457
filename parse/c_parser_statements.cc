// Statements inside bodies: the control statements, nested {block}s, and the statement skip
// that passes over whatever the other rules do not understand.

#include <memory>
#include <optional>
#include <string>

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

// Reads the rest of a control statement after its keyword `t`. goto, break, continue and return
// end at the next token, and if that is not `;` the loop resumes on the line after it. for, if,
// switch and while pass over the parenthesized condition, within 50 lines. A following `{` then
// opens a nested block inside a body, or is skipped at file level; any other token is given back.
Step CParser::ControlStatement(Token& t, Scope scope) {
  const std::string_view w = t.Text();
  const bool body = scope == Scope::Body;
  Token n;
  auto thenNextToken = [&]() -> Step {
    if (!Next(n)) return Fail();
    if (!n.Is(';')) ResumeNextLine(n.line);
    return Step::Ok;
  };
  if (w == "goto") {
    if (!Next(n)) return Fail();
    return thenNextToken();
  }
  if (w == "break" || w == "continue") return thenNextToken();
  if (w == "return") {
    if (!SkipExpression()) return Fail();
    return thenNextToken();
  }
  if (w == "case" || w == "default") {
    if (w == "case") {
      // The case expression is read up to its `:` within 100 lines; the old limit comes back when
      // `limit` leaves scope.
      LineLimit limit(tok_, 100);
      for (;;) {
        if (!Next(n)) return Fail();
        if (n.Is(':')) break;
      }
      return Step::Ok;
    }
    if (!Next(n)) return Fail();
    if (!n.Is(':')) ResumeNextLine(n.line);
    return Step::Ok;
  }
  auto blockOrGiveBack = [&]() -> Step {
    if (!Next(n)) return Fail();
    if (n.Is('{')) return body ? NestedBlock(n) : SkipStatement(n);
    // A statement without braces is given back, so the statement loop reads it as its next
    // statement.
    tok_.Unget();
    return Step::Ok;
  };
  if (w == "do") {
    if (!Next(n)) return Fail();
    if (!n.Is('{')) {
      tok_.Unget();
      return Step::Ok;
    }
    const Step s = body ? NestedBlock(n) : SkipStatement(n);
    if (s != Step::Ok) return s;
    // The `while` keyword is taken unchecked; its condition is not parsed, so the token after it
    // (usually `(`) is not `;` and the loop resumes on the next line.
    if (!Next(n)) return Fail();  // while
    return thenNextToken();
  }
  if (w == "else") return blockOrGiveBack();
  // for, if, switch, while
  if (!Next(n)) return Fail();
  // Without a `(` the token just read is consumed and the loop goes on after it.
  if (!n.Is('(')) return Step::Ok;
  {
    LineLimit limit(tok_, 50);
    if (!SkipParens()) return Fail();
  }
  return blockOrGiveBack();
}

// Skips to the `;` at brace depth 0, to a `}` that closes an enclosing block, or to a line break
// at depth 0. While inside braces, each read may span up to 1000 lines.
Step CParser::SkipStatement(const Token& first) {
  std::size_t ownLine = first.line;
  int depth = first.Is('{') ? 1 : 0;
  if (first.Is(';')) return Step::Ok;
  Token t;
  for (;;) {
    std::optional<LineLimit> limit;
    if (depth > 0) limit.emplace(tok_, 1000);
    if (!Next(t)) return Fail();
    if (depth == 0 && t.line > ownLine) {
      ResumeNextLine(ownLine);
      return Step::Ok;
    }
    if (t.Is('{')) {
      ++depth;
    } else if (t.Is('}')) {
      if (depth == 0) {
        tok_.Unget();  // closes an enclosing block: the statement loop takes it
        return Step::Ok;
      }
      --depth;
      // After a `}`, the line check counts from that brace's line, so `} name;` still belongs to
      // the statement.
      ownLine = t.line;
    } else if (t.Is(';') && depth == 0) {
      return Step::Ok;
    }
  }
}

Step CParser::NestedBlock(const Token& brace) {
  // Past the nesting limits the block gets no symbol and is skipped by brace matching.
  if (depth_ >= kMaxNestedDepth || level_ >= kMaxNestingLevel) {
    return SkipBraceBody(brace, 0) ? Step::Ok : Fail();
  }
  SymbolSpec s;
  s.name = "{block}";
  s.type = kBlockSymbolType;
  s.lnFirst = s.lnName = brace.line;
  s.ichFirst = s.ichName = brace.column;
  s.lnLast = brace.line;
  s.level = level_;
  const auto at = list_->Add(s);
  if (!at) return Fail();
  ParsedSymbol& block = list_->at(*at);
  block.children = std::make_unique<SymbolList>(list_->language(), list_);
  SymbolList* const outer = list_;
  SymbolList* const inner = block.children.get();
  const std::size_t blockLine = brace.line;
  // The name and instance find the entry again later, because `block` may move as the list grows.
  const std::string blockKey = block.name;
  const uint32_t instance = block.Instance();

  list_ = inner;
  ++level_;
  ++depth_;
  const bool ok = StatementLoop(Scope::Body);
  --depth_;
  --level_;
  list_ = outer;
  if (!ok) return Fail();
  // The block's own entry reaches the closing line (it may have moved while the list grew).
  if (const auto again = outer->Find(blockKey, instance)) {
    ParsedSymbol& b = outer->at(*again);
    const std::size_t end = tok_.LastTokenPosition().line;
    if (b.lineCount == 1 && end > blockLine) b.lineCount = end - blockLine + 1;
  }
  return Step::Ok;
}

}  // namespace codalith::c_parser_internal
