#pragma once
// The assembler parser: one symbol at most per line, read as it is with everything from the
// first `;` on ignored.
//
//   - a line holding `cProc` and a blank, then a `,`: a Function named by the word before the
//     comma (without the comma the line gives nothing);
//   - otherwise the second word (blanks and tabs separate words, letter case ignored) decides
//     what the first word names: proc a Function, macro a Macro, equ or = a Constant, dw, db or
//     dd a Variable (trailing colons dropped), struc a Struct.

#include <functional>

#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// Adds the symbols of the whole source. In background mode `inputPending` is polled every 50
// lines and a true answer ends the parse as failed; nothing else fails.
bool ParseAssembler(SymbolList& list, LineSource& source,
                    const std::function<bool()>& inputPending);

}  // namespace codalith
