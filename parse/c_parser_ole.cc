// The OLE declaration macros (with the option "Parse standard C/C++ OLE macros"):
// DECLARE_INTERFACE(name) { ... } gives an Interface whose body is read as a class body, and
// STDMETHOD(name)(...) or STDMETHOD_(type, name)(...) gives a Prototype.

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

Step CParser::OleInterface(const Token& macro) {
  Token t;
  Token name;
  if (!tok_.Expect(t, '(') || !Next(name)) return Fail();
  if (!SkipTo('{', 100)) return Fail();
  const Token brace = [&] {
    Token b;
    b.line = tok_.LastTokenPosition().line;
    b.column = tok_.LastTokenPosition().column;
    return b;
  }();
  if (!SkipBraceBody(brace, 1000)) return Fail();
  AddSymbol({.name = name.Text(),
             .type = SymbolType::Interface,
             .first = PositionOf(macro),
             .lastLine = tok_.LastTokenPosition().line,
             .nameAt = PositionOf(name)});
  const ReaderPosition after = tok_.SavePosition();
  if (!ParseMemberBody(brace.line, brace.column, name.Text()) && Interrupted()) return Step::Fail;
  tok_.ClearError();
  tok_.RestorePosition(after);
  return Step::Ok;
}

Step CParser::OleMethod(const Token& macro, OleMethodForm form) {
  Token t;
  Token name;
  if (!tok_.Expect(t, '(')) return Fail();
  if (form == OleMethodForm::TypeAndName) {
    // The type expression, up to the comma at depth 0.
    int depth = 0;
    for (;;) {
      if (!Next(t)) return Fail();
      if (t.Is('(')) ++depth;
      if (t.Is(')') && depth-- == 0) return Fail();
      if (t.Is(',') && depth == 0) break;
    }
  }
  if (!Next(name) || !tok_.Expect(t, ')') || !tok_.Expect(t, '(') || !SkipParens()) return Fail();
  if (!SkipTo(';', 100)) return Fail();
  AddSymbol({.name = name.Text(),
             .type = SymbolType::Prototype,
             .first = PositionOf(macro),
             .lastLine = tok_.LastTokenPosition().line,
             .nameAt = PositionOf(name)});
  return Step::Ok;
}

}  // namespace codalith::c_parser_internal
