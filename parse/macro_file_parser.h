#pragma once
// The parser of editor macro files: every `MACRO Name(params) { ... }` definition becomes an
// Editor Macro symbol spanning from the line of the keyword to the line of the closing brace,
// named at the name token, with the keyword's column in bits 16..31 of the extra word and the
// number of tokens between the parentheses in bits 0..7.
//
// Tokens are read in the macro language's mode (commas and semicolons are blanks, C comments
// skipped). Reaching the end of the text ends the parse successfully (a definition cut off by
// it is not added); a definition that does not fit the form ends it as failed ("syntax").

#include <functional>

#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

// Column and parameter count packed into an Editor Macro symbol's extra word.
inline constexpr uint32_t MacroExtraWord(std::size_t column, std::size_t paramTokens) {
  return static_cast<uint32_t>((column & 0xFFFF) << 16) | static_cast<uint32_t>(paramTokens & 0xFF);
}
inline constexpr std::size_t MacroColumnOf(uint32_t extra) {
  return extra >> 16;
}
inline constexpr std::size_t MacroParamCountOf(uint32_t extra) {
  return extra & 0xFF;
}

// Adds the definitions of the whole source to the list. In background mode `inputPending` is
// polled every 50 tokens and a true answer ends the parse as failed.
bool ParseMacroFile(SymbolList& list, LineSource& source,
                    const std::function<bool()>& inputPending);

}  // namespace codalith
