// The C++ forms the parser reads beyond C: template parameter lists, namespaces and using
// declarations.

#include <algorithm>

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

// After a `<`: to its matching `>`, passing over nested lists and parenthesized expressions
// (template <int N = (1 > 0)>). A `;`, `{` or `}` on the way means this was no list.
bool CParser::SkipAngles() {
  LineLimit limit(tok_, 20);
  int depth = 1;
  Token t;
  while (depth > 0) {
    if (!Next(t)) return false;
    if (t.Is('<')) {
      ++depth;
    } else if (t.Is('>')) {
      --depth;
    } else if (t == ">>") {
      depth -= 2;
    } else if (t.Is('(')) {
      if (!SkipParens()) return false;
    } else if (t.Is(';') || t.Is('{') || t.Is('}')) {
      tok_.Raise(TokenError::Syntax);
      return false;
    }
  }
  return true;
}

// template <...>: the parameter list is passed over and the declaration that follows is a
// statement of its own (template <class T> class List { ... };). A template body is not
// instantiated, so its symbols are those of the text.
Step CParser::TemplateHead() {
  Token t;
  if (!Next(t)) return Fail();
  if (!t.Is('<')) {
    tok_.Unget();  // an explicit instantiation: template class List<int>;
    return Step::Ok;
  }
  return SkipAngles() ? Step::Ok : Fail();
}

// namespace Name { ... }: like extern "C" { ... }, the contents are file-level statements and
// the closing brace is ignored. Namespaces give no symbol of their own; an alias (namespace
// fs = std::filesystem;) gives nothing either.
Step CParser::Namespace(const Token& keyword) {
  LineLimit limit(tok_, 10);
  Token t;
  for (;;) {
    if (!Next(t)) return Fail();
    if (t.Is('{')) return Step::Ok;
    if (t.Is(';')) return Step::Ok;
    if (t.Is('=')) return SkipStatement(keyword);
    if (!IsWord(t) && t != "::" && !t.Is('(') && !t.Is(')') && !t.Is('[') && !t.Is(']'))
      return SkipStatement(keyword);
  }
}

// using Name = type;: an alias, a Typedef. Other using declarations (using namespace std;,
// using Base::f;) give nothing.
Step CParser::Using(const Token& keyword) {
  Token name;
  Token eq;
  if (!Next(name)) return Fail();
  if (IsWord(name) && name != "namespace" && Next(eq) && eq.Is('=')) {
    const Step s = SkipStatement(eq);
    if (s != Step::Ok) return s;
    AddSymbol({.name = name.Text(),
               .type = SymbolType::Typedef,
               .first = PositionOf(keyword),
               .lastLine = std::max(tok_.LastTokenPosition().line, name.line),
               .nameAt = PositionOf(name)});
    return Step::Ok;
  }
  if (tok_.HasError()) return Fail();
  if (name.Is(';') || eq.Is(';')) return Step::Ok;
  return SkipStatement(keyword);
}

}  // namespace codalith::c_parser_internal
