/*
 * Turns one preprocessor directive into one symbol after the caller has read its `#` token.
 * ReadDirective first measures the extent by scanning physical lines for a trailing backslash. It
 * then reads the directive word from the tokenizer and, for `define`, the name after it. Finally
 * it hands a filled SymbolSpec to the local Add helper, and the returned last line tells the
 * caller where to resume.
 */
#include "parse/directive.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "parse/c_parser_internal.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

// The symbol starts at the `#` token, takes its name position from nameAt, and its last line
// includes any continuation lines.
void Add(SymbolList& list, std::string_view name, SymbolType type, const Token& hash,
         std::size_t last, const Token& nameAt, uint32_t level) {
  SymbolSpec s;
  s.name = name;
  s.type = static_cast<uint8_t>(type);
  s.lnFirst = hash.line;
  s.ichFirst = hash.column;
  s.lnLast = last;
  s.lnName = nameAt.line;
  s.ichName = nameAt.column;
  s.level = level;
  list.Append(s);
}

}  // namespace

std::size_t ReadDirective(Tokenizer& tok, const Token& hash, SymbolList& list, uint32_t level) {
  LineSource& src = tok.Source();
  const std::size_t hashLine = hash.line;
  // The extent: the `#` line and its backslash continuations.
  std::size_t last = hashLine;
  const std::size_t count = src.LineCount();
  // The loop stops one line short of the end, so the final line is never counted as continued even
  // when it ends in a backslash.
  while (last + 1 < count) {
    std::string_view text = src.Line(last);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    if (text.empty() || text.back() != '\\') break;
    const std::string_view next = src.Line(last + 1);
    if (next.find_first_not_of(" \t\r") == std::string_view::npos) break;
    ++last;
  }
  Token w;
  // The directive word must be on the `#` line itself; a bare `#` adds no symbol but still returns
  // its extent.
  if (tok.NextToken(w) && w.line == hashLine && c_parser_internal::IsWord(w)) {
    if (w == "define") {
      Token name;
      if (tok.NextToken(name) && name.line == hashLine && c_parser_internal::IsWord(name)) {
        const std::string_view line = src.Line(hashLine);
        const std::size_t after = name.column + name.fullLength;
        // The byte right after the name decides the kind: `#define N 3` has a blank there, giving
        // Constant; `#define F(x)` has '(' there, giving Macro; a name that ends the line is a
        // Constant.
        const bool constant = after >= line.size() || line[after] == ' ' || line[after] == '\t';
        Add(list, name.Text(), constant ? SymbolType::Constant : SymbolType::Macro, hash, last,
            name, level);
      }
    } else {
      // Other directives are named by the rest of the `#` line from the word on, trimmed at the
      // end and cut to kMaxSymbolName bytes, e.g. `#include <x.h>` gives "include <x.h>";
      // continuation lines are not part of the name.
      std::string_view line = src.Line(hashLine).substr(w.column);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
      const std::string name(line.substr(0, std::min(line.size(), kMaxSymbolName)));
      Add(list, name, SymbolType::Directive, hash, last, w, level);
    }
  }
  return last;
}

}  // namespace codalith
