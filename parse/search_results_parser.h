#pragma once
// The parser of search results: every block heading the multi-file search writes,
// "---- TEXT Matches ...", opens a Search Result symbol named by TEXT, so each block extends to
// the next heading (the last one to the last line).
//
// TEXT runs to the last " Matches " of the line, as a backtracking "^---- \(.*\) Matches " would
// take it; the program's patterns do not backtrack, so the heading is read here directly.

#include <functional>

#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// Adds the headings of the whole source. In background mode `inputPending` is polled every 10
// lines and a true answer ends the parse as failed; nothing else fails.
bool ParseSearchResults(SymbolList& list, LineSource& source,
                        const std::function<bool()>& inputPending);

}  // namespace codalith
