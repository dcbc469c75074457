#pragma once
// The HTML parser: only tags matter.
//
//   - TITLE, ABSTRACT, ADDRESS and H1..H6 give a Label "TAG: text" with the text up to the
//     matching closing tag, spanning that text;
//   - P and LI give a Label "TAG: text" with the text that follows (at most 10 lines, up to the
//     next tag);
//   - B, I, U, BR, IMG, A, FONT, CENTER, STRONG and EM give nothing;
//   - any other tag gives a Label named by the tag name in upper case, spanning the tag.
//
// Label texts skip the markup inside them, keep one blank where the source has white space, and
// stop before the name would pass 63 bytes.

#include <functional>

#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// Adds the labels of the whole source. In background mode `inputPending` is polled every 50
// tokens and a true answer ends the parse as failed; the end of the text ends it well.
bool ParseHtml(SymbolList& list, LineSource& source, const std::function<bool()>& inputPending);

}  // namespace codalith
