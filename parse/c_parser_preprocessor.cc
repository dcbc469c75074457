// Preprocessor lines: a directive read as a statement gives a Constant or Macro (#define) or a
// #-Directive; #defines that brace matching passed over (in skipped bodies, among enumerators)
// give the same symbols from their raw text.

#include <algorithm>
#include <string>

#include "parse/c_parser_internal.h"
#include "parse/directive.h"

namespace codalith::c_parser_internal {

Step CParser::Directive(const Token& hash) {
  const std::size_t last = ReadDirective(tok_, hash, *list_, level_);
  tok_.ClearErrorUnlessInterrupted();
  if (tok_.IsInterrupted()) return Step::Fail;
  ResumeNextLine(last);
  return Step::Ok;
}

// The #define lines the last brace match collected become symbols, as Directive would have
// made them had the statement loop read them.
void CParser::AddSkippedDefines() {
  for (const std::size_t ln : defines_) {
    const std::string_view text = src_.Line(ln);
    std::size_t i = text.find('#');
    if (i == std::string_view::npos) continue;
    const std::size_t hash = i;
    i = text.find("define", i);
    if (i == std::string_view::npos) continue;
    i += 6;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && IsWordStart(text[end])) ++end;
    if (end == i) continue;
    std::size_t last = ln;
    while (last + 1 < src_.LineCount()) {
      std::string_view d = src_.Line(last);
      while (!d.empty() && (d.back() == ' ' || d.back() == '\t' || d.back() == '\r'))
        d.remove_suffix(1);
      if (d.empty() || d.back() != '\\') break;
      ++last;
    }
    const std::string_view line = src_.Line(ln);
    const bool constant = end >= line.size() || line[end] == ' ' || line[end] == '\t';
    const std::string name(line.substr(i, end - i));
    AddSymbol({.name = name,
               .type = constant ? SymbolType::Constant : SymbolType::Macro,
               .first = {ln, hash},
               .lastLine = last,
               .nameAt = {ln, i}});
  }
  defines_.clear();
}

// The enumerators were read from `brace` to the closing brace, `#` lines passed over. Macros
// defined on those lines (enum op { OP_A, #define OP_MASK 1 ... }) are file-level symbols like
// any other #define. False only when the user interrupted.
bool CParser::AddDefinesAmongEnumerators(const Token& brace) {
  const std::size_t end = tok_.LastTokenPosition().line;
  if (end <= brace.line || !AtFileLevel()) return true;
  BraceMatcher m = Matcher();
  m.Match(brace.line, brace.column, end - brace.line + 1);
  if (m.Interrupted()) {
    matcherInterrupted_ = true;
    tok_.Raise(TokenError::UserInterrupted);
    return false;
  }
  // A conditional may unbalance the matcher's count; what lies after the body is not ours.
  std::erase_if(defines_, [&](std::size_t ln) { return ln >= end; });
  AddSkippedDefines();
  return true;
}

}  // namespace codalith::c_parser_internal
