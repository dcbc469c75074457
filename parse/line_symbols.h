#pragma once
// The two ways the line-based parsers add symbols: a symbol of one line named by the word that
// ends at a position of its line, and an open symbol whose extent the next symbol added (or the
// end of the text) closes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "parse/symbol_list.h"

namespace codalith {

// Adds a one-line symbol named by the word that ends just before `end` in `text` (blanks and
// tabs before `end` are passed over, then word bytes are taken backwards); its name position is
// the word's start. False when there is no word there or the list refuses the name.
bool AddSingleLineSymbol(SymbolList& list, uint8_t type, std::size_t line, std::string_view text,
                         std::size_t end);

// Adds a symbol of line count 0 at the line, named by `name` (cut to 63 bytes) found at column
// `nameStart`; the next symbol added closes its extent.
bool AddOpenSymbol(SymbolList& list, uint8_t type, std::size_t line, std::size_t nameStart,
                   std::string_view name);

}  // namespace codalith
