#pragma once
// Renumbering: every run of text that starts with a digit is read as a number (`0x`/`0X` after
// a leading `0`: hexadecimal; a leading `0` followed by a digit: octal; otherwise decimal) and
// rewritten as the next number of a sequence, or shifted by an offset.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace codalith {

struct FileBuffer;

enum class RenumberRadix { Auto, Decimal, Hex, Octal };
enum class RenumberMode { Auto, StartAt, Offset };

struct RenumberSettings {
  RenumberRadix radix = RenumberRadix::Auto;
  RenumberMode mode = RenumberMode::Auto;
  int64_t value = 0;  // StartAt: the first number; Offset: what is added
};

// The sequence across the lines of one run.
struct RenumberCounter {
  bool started = false;
  int64_t next = 0;
};

// The longest line Renumber writes. A line that would grow past it is left as it was (never
// cut), and the sequence goes on as if it had been rewritten.
inline constexpr std::size_t kMaxRenumberedLine = 2045;

// Rewrites the numbers of `text`; lines without numbers come back unchanged.
std::string RenumberText(std::string_view text, const RenumberSettings& settings,
                         RenumberCounter& counter);

// A number as the dialog fields take it: optional sign, then decimal, `0x` hexadecimal or
// leading-`0` octal digits, nothing else but surrounding blanks.
bool ParseRenumberValue(std::string_view text, int64_t& out);

// The text Renumber works on: from (firstLine, first) to (lastLine, lim), an index past the
// end meaning the end of the line; or, when `columns` is set, its [first, lim) of each line
// from firstLine to lastLine.
struct RenumberRange {
  int32_t firstLine = 0;
  int32_t lastLine = 0;
  uint32_t first = 0;
  uint32_t lim = UINT32_MAX;
  std::function<std::pair<uint32_t, uint32_t>(int32_t line)> columns;
};

// One edit bracket over the range; false when it failed (reported by the bracket).
bool RenumberLines(FileBuffer& buffer, const RenumberRange& range,
                   const RenumberSettings& settings);

}  // namespace codalith
