#pragma once
// Characters and words in a line's bytes.
//
// Text is bytes. A character is one well-formed UTF-8 sequence, or a single byte that does
// not start one (an invalid byte counts as one character). The caret and every character
// step land on character boundaries only.

#include <cstdint>
#include <string_view>

namespace codalith {

// Bytes of the character that starts at `i` (1 for an invalid byte; 0 at or past the end).
uint32_t CharBytesAt(std::string_view text, uint32_t i);
// The index after the character at `i` (the end when `i` is at or past it).
uint32_t NextCharIndex(std::string_view text, uint32_t i);
// The start of the character that ends at `i` (0 at 0). Past the end: the end's previous.
uint32_t PrevCharIndex(std::string_view text, uint32_t i);
// `i` moved back to the start of the character it lies in (unchanged on a boundary).
uint32_t CharBoundaryAtOrBefore(std::string_view text, uint32_t i);
// Characters in text[0, i): the display column without tab expansion.
uint32_t CharCount(std::string_view text, uint32_t i);
// The display column of index `i`: characters count 1, a tab reaches the next tab stop.
uint32_t ColumnOfIndex(std::string_view text, uint32_t i, int32_t tabWidth);
// The index whose display column is `column`, or the end of the text when the text is shorter.
uint32_t IndexOfColumn(std::string_view text, uint32_t column, int32_t tabWidth);

// Word classes: blanks (space, tab), word characters (letters, digits, '_', '~', '$' and every
// byte of a non-ASCII character), control characters, each parenthesis alone, punctuation.
enum class CharClass : uint8_t { Blank, Word, Control, Paren, Punct };
CharClass ClassOf(unsigned char c);

// The three word operations, on the text with a blank appended at its end.
uint32_t WordEnd(std::string_view text, uint32_t i);
uint32_t NextWordStart(std::string_view text, uint32_t i);
uint32_t WordStart(std::string_view text, uint32_t i);

bool IsBlankLine(std::string_view text);
// Bytes of leading spaces and tabs.
uint32_t IndentBytes(std::string_view text);

}  // namespace codalith
