#pragma once
// The parser of resource scripts (token-based, C comments skipped). Each statement gives at most
// one Resource symbol:
//
//   - `NAME BITMAP|CURSOR|FONT|LANGUAGE|MESSAGETABLE|ICON ...`: a one-line symbol NAME;
//   - `NAME ACCELERATORS|DIALOG|MENU|VERSIONINFO|RCDATA ... BEGIN ... END`: NAME spanning to the
//     end of the block (BEGIN and `{`, END and `}` count alike);
//   - `STRINGTABLE ... BEGIN ID, "text" ... END`: one symbol per string identifier, then
//     STRINGTABLE spanning the table;
//   - `#` lines are directives, as in C.
//
// Keywords are compared without regard to letter case. An interruption or an end of the text
// inside a statement fails the parse; any other surprise moves the scan to the next line.

#include <functional>

#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// Adds the symbols of the whole source. In background mode `inputPending` is polled every 50
// tokens and a true answer ends the parse as failed.
bool ParseResourceFile(SymbolList& list, LineSource& source,
                       const std::function<bool()>& inputPending);

}  // namespace codalith
