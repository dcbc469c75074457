#pragma once
// Preprocessor directives as the token-based parsers read them: `#define NAME value` gives a
// Constant, `#define NAME(...)` a Macro, any other directive a #-Directive named by its text.
// The extent is the `#` line and its backslash continuations.

#include <cstddef>
#include <cstdint>

#include "parse/symbol_list.h"
#include "parse/tokenizer.h"

namespace codalith {

// Reads the directive whose `#` token was just read and adds its symbol (at the nesting level)
// to the list. Returns the directive's last line; the caller resumes on the line after it. The
// tokenizer's error, if any, is left for the caller to judge.
std::size_t ReadDirective(Tokenizer& tok, const Token& hash, SymbolList& list, uint32_t level);

}  // namespace codalith
