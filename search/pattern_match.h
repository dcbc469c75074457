#pragma once
// Matching a compiled pattern against one line of bytes, forwards or backwards.
//
// The matcher never backtracks: from each candidate start it walks the element list once, and
// a repetition decides once how much it takes. A repetition of anything but `.` takes as many
// bytes as its operand accepts; `.*` and `.+` stop at the first position from which the rest of
// the pattern matches (the shortest stretch; `.+` takes at least one byte). Whether the rest
// matches is remembered per line and position in the pattern's scratch memo, so a search costs
// about (line length × repetitions) steps however the pattern is written, and never allocates
// once the memo has grown to the longest line seen.

#include <cstdint>
#include <string_view>

#include "search/pattern.h"

namespace codalith {

// Line lengths above this are searched over their first kMaxMatchLineLength bytes (offsets are
// 32-bit signed).
inline constexpr std::int32_t kMaxMatchLineLength = 0x7FFFFFF0;
// The length-prefixed entry form cuts its line to this many bytes.
inline constexpr std::size_t kMaxShortLineLength = 254;

// ASCII upper case: only `a`..`z` change.
constexpr std::uint8_t FoldByte(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

// A word byte is neither white space nor punctuation in the C locale, or one of `_`, `$`, `~`.
// Letters, digits, control bytes other than blanks, and bytes above 127 are word bytes.
bool IsWordByte(std::uint8_t c);

// Searches `line` with the pattern. Before the call set `pattern.forward` and
// `pattern.matchStart` (the position the search begins from):
//   forwards:  candidates from max(start, 0) to the last byte; a start at or past the end finds
//              nothing, so an empty line never matches (except `^` patterns and `$`).
//   backwards: candidates from start-1 down to 0 (a match may run past start); a start of 0 or
//              less finds nothing; patterns that begin with `^` are never found backwards.
// On a match returns true with matchStart/matchEnd set (end exclusive) and the group slots
// filled; otherwise returns false and leaves matchStart as it was.
bool MatchLine(CompiledPattern& pattern, const char* line, std::size_t length);
inline bool MatchLine(CompiledPattern& pattern, std::string_view line) {
  return MatchLine(pattern, line.data(), line.size());
}
// The form for short strings: the line is first cut to kMaxShortLineLength bytes.
inline bool MatchShortLine(CompiledPattern& pattern, std::string_view line) {
  return MatchLine(pattern, line.substr(0, kMaxShortLineLength));
}

}  // namespace codalith
