#pragma once
// Bracket and conditional matching over a buffer's text: the scans behind Select Match,
// Select Block and the bracket movements (Paren Left/Right, Block Up/Down). Brackets in
// comments and literals count only against brackets of the same comment or literal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "buffers/selection.h"

namespace codalith {

struct FileBuffer;

// The bracket pairs that Select Match knows: "(" ")", "[" "]", "{" "}", "<" ">". The closing
// half of the pair that `c` opens, and the opening half of the one it closes.
std::optional<char> ClosingOf(char c);
std::optional<char> OpeningOf(char c);

// Whether a forward scan counts a bracket at its starting index.
enum class ScanFrom : uint8_t {
  At,     // the bracket at the start counts (a caret before it)
  After,  // it is the opening bracket being matched
};

// The first unmatched `close` from `from` on, counting the nesting of `open`.
std::optional<TextPoint> ScanForward(FileBuffer& buffer, TextPoint from, char open, char close,
                                     ScanFrom start);
// The last unmatched `open` before `before` (exclusive).
std::optional<TextPoint> ScanBackward(FileBuffer& buffer, TextPoint before, char open, char close);

// What follows the '#' at `hash` of `s`, blanks skipped: the directive ("ifdef X").
std::string_view DirectiveAfterHash(std::string_view s, size_t hash);
// The directive of a line whose first non-blank character is '#'; empty for any other line.
std::string_view DirectiveOf(const std::string& s);

}  // namespace codalith
