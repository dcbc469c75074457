/*
 * Builds SymbolSpec records for the line-based parsers and appends them to the list, which decides
 * whether to accept each one.
 */
#include "parse/line_symbols.h"

#include "search/pattern_match.h"

namespace codalith {

bool AddSingleLineSymbol(SymbolList& list, uint8_t type, std::size_t line, std::string_view text,
                         std::size_t end) {
  // Clamping keeps the backward scans inside the text. For "int foo  " with end 9, the scan skips
  // two blanks to 7, walks back to 4 and names the symbol "foo".
  if (end > text.size()) end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  std::size_t start = end;
  while (start > 0 && IsWordByte(static_cast<std::uint8_t>(text[start - 1]))) --start;
  if (start == end) return false;
  SymbolSpec s;
  s.name = text.substr(start, end - start);
  s.type = type;
  s.lnFirst = s.lnName = line;
  s.lnLast = line;
  s.ichFirst = s.ichName = start;
  return list.Append(s);
}

bool AddOpenSymbol(SymbolList& list, uint8_t type, std::size_t line, std::size_t nameStart,
                   std::string_view name) {
  SymbolSpec s;
  // Names are cut to kMaxSymbolName bytes; lnLast is not set here because the next symbol added
  // closes the extent.
  s.name = name.substr(0, kMaxSymbolName);
  s.type = type;
  s.lnFirst = s.lnName = line;
  s.ichFirst = s.ichName = nameStart;
  return list.Append(s);
}

}  // namespace codalith
