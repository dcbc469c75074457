#pragma once
// Stepping a compiled pattern over the lines of a buffer, forwards or backwards.
//
// Positions are a line index and a byte offset within that line's text (terminator excluded).
// The direction is the pattern's `forward` field. A match never spans lines.

#include <cstdint>
#include <functional>

#include "search/pattern.h"

namespace codalith {

struct FileBuffer;

enum class FindResult {
  Found,
  NotFound,
  Cancelled,   // the cancel check said so (it is asked every kFindCancelInterval lines)
  ReadFailed,  // a line's bytes could not be read; nothing after it was searched
};

inline constexpr int32_t kFindCancelInterval = 40;

// One step over lines [firstLine, limitLine).
//   forwards:  `line` from offset `start`, later lines from offset 0, up to limitLine - 1;
//   backwards: candidates from `start` - 1 down in `line` (from the end of the previous line
//              when `start` is 0 or less), each earlier line from its end, down to firstLine.
// On Found, `line`, `start` and `end` (exclusive) hold the match; otherwise they are unchanged.
// `cancelled`, when given, is asked every kFindCancelInterval lines (at most once per block).
//
// When every match must contain some literal (literal_scan.h), the lines after the start line
// are not read one by one: their bytes are read in large blocks from the runs' disk files and
// scanned for the literal, and only the lines where it occurs are matched. The result is
// always that of FindNextByLines.
FindResult FindNext(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                    int32_t& start, int32_t& end, CompiledPattern& pattern,
                    const std::function<bool()>& cancelled = {});
// The same step, reading and matching every line (the reference for the block search).
FindResult FindNextByLines(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                           int32_t& start, int32_t& end, CompiledPattern& pattern,
                           const std::function<bool()>& cancelled = {});

// FindNext, then, when `wrap` is set and nothing was found, once more from the other end:
// forwards from line 0, offset 0, when limitLine is the buffer's line count and the search did
// not already start there; backwards from the end of the last line, when firstLine is 0 and
// the search did not already start there.
FindResult FindWithWrap(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                        int32_t& start, int32_t& end, CompiledPattern& pattern, bool wrap,
                        const std::function<bool()>& cancelled = {});

}  // namespace codalith
