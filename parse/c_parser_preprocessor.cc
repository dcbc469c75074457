// Preprocessor lines: a directive read as a statement gives a Constant or Macro (#define) or a
// #-Directive; #defines that brace matching passed over (in skipped bodies, among enumerators)
// give the same symbols from their raw text.

#include <algorithm>
#include <string>

#include "parse/c_parser_internal.h"

namespace codalith::c_parser_internal {

Step CParser::Directive(const Token& hash) {
  const std::size_t hashLine = hash.line;
  // The extent: the `#` line and its backslash continuations.
  std::size_t last = hashLine;
  const std::size_t count = src_.LineCount();
  while (last + 1 < count) {
    std::string_view text = src_.Line(last);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    if (text.empty() || text.back() != '\\') break;
    const std::string_view next = src_.Line(last + 1);
    if (next.find_first_not_of(" \t\r") == std::string_view::npos) break;
    ++last;
  }
  Token w;
  if (Next(w) && w.line == hashLine && IsWord(w)) {
    if (w == "define") {
      Token name;
      if (Next(name) && name.line == hashLine && IsWord(name)) {
        const std::string_view line = src_.Line(hashLine);
        const std::size_t after = name.column + name.fullLength;
        const bool constant = after >= line.size() || line[after] == ' ' || line[after] == '\t';
        AddSymbol({.name = name.Text(),
                   .type = constant ? SymbolType::Constant : SymbolType::Macro,
                   .first = PositionOf(hash),
                   .lastLine = last,
                   .nameAt = PositionOf(name)});
      }
    } else {
      std::string_view line = src_.Line(hashLine).substr(w.column);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
      const std::string name(line.substr(0, std::min(line.size(), kMaxSymbolName)));
      AddSymbol({.name = name,
                 .type = SymbolType::Directive,
                 .first = PositionOf(hash),
                 .lastLine = last,
                 .nameAt = PositionOf(w)});
    }
  }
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
