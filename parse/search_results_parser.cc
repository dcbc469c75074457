/*
 * Scans every line for a heading of the form "---- TEXT Matches " and adds a Search Result symbol
 * named TEXT through AddOpenSymbol, starting at the column just after the prefix.
 */
#include "parse/search_results_parser.h"

#include <string_view>

#include "parse/line_symbols.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

constexpr std::size_t kPollInterval = 10;
constexpr std::string_view kHeadingStart = "---- ";
constexpr std::string_view kHeadingEnd = " Matches ";

}  // namespace

bool ParseSearchResults(SymbolList& list, LineSource& source,
                        const std::function<bool()>& inputPending) {
  const std::size_t count = source.LineCount();
  for (std::size_t ln = 0; ln < count; ++ln) {
    if (inputPending && ln % kPollInterval == kPollInterval - 1 && inputPending()) return false;
    const std::string_view text = source.Line(ln);
    if (!text.starts_with(kHeadingStart)) continue;
    const std::size_t end = text.rfind(kHeadingEnd);
    // The second test rejects a " Matches " that overlaps the prefix; for example, in "----
    // Matches x" it is found at index 4, below 5.
    if (end == std::string_view::npos || end < kHeadingStart.size()) continue;
    const std::size_t start = kHeadingStart.size();
    AddOpenSymbol(list, static_cast<uint8_t>(SymbolType::SearchResult), ln, start,
                  text.substr(start, end - start));
  }
  // The last heading still open is closed at the final line; an empty source has nothing to close.
  if (count > 0) list.CloseOpen(count - 1);
  return true;
}

}  // namespace codalith
