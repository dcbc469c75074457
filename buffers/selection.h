#pragma once
// Positions, ranges and selections.
//
// A position is a line index and a byte index into that line's text, both from 0. The caret
// never rests inside a UTF-8 sequence (utf8_steps.h moves over whole sequences).
//
// End of line. Inside the program a character index of kLineEndIndex means "through the end
// of the line": a range that ends there includes the line's terminator. Any index greater
// than the line's length means the same; an index equal to the length is just before the
// terminator. The records that users and macros see store 2046 for it (kEndOfLine of
// line_store.h); ToStoredIndex and FromStoredIndex convert at that boundary only, so lines
// longer than 2046 bytes keep exact positions everywhere else.

#include <cstdint>

namespace codalith {

struct FileBuffer;

inline constexpr uint32_t kLineEndIndex = 0xFFFFFFFFu;

// The form an index takes in stored records and macro values: kLineEndIndex and anything from
// 2046 on become 2046. The reverse maps 2046 back to kLineEndIndex.
int32_t ToStoredIndex(uint32_t index);
uint32_t FromStoredIndex(int32_t stored);

// One number that orders positions: the line in the high half, the index in the low half.
inline uint64_t PositionKey(int32_t line, uint32_t index) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(line)) << 32) | index;
}

// A position in a buffer: a line and a byte index on it.
struct TextPoint {
  int32_t line = 0;
  uint32_t index = 0;
  bool operator==(const TextPoint&) const = default;
};

struct EditRange {
  int32_t lnFirst = 0;
  int32_t lnLast = 0;
  uint32_t ichFirst = 0;
  uint32_t ichLim = 0;
  bool fExtended = false;

  // Sets the four positions (start must not come after end) and computes fExtended.
  void Set(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2);
  void SetCaret(int32_t line, uint32_t index) { Set(line, index, line, index); }
  uint64_t StartKey() const { return PositionKey(lnFirst, ichFirst); }
  uint64_t EndKey() const { return PositionKey(lnLast, ichLim); }
  bool operator==(const EditRange&) const = default;
};

// A range ending at index 0 of a later line ends through the end of the line before; a start
// past the end of its line moves to the start of the next line; fExtended is recomputed.
EditRange NormalizeRange(const FileBuffer& buffer, EditRange range);

// Selection::flags.
inline constexpr uint32_t kSelColumn = 1;  // fRect
inline constexpr uint32_t kSelMargin = 2;  // caret placed in the line-selection margin

struct Selection {
  FileBuffer* buffer = nullptr;
  uint32_t flags = 0;
  EditRange range;
  int32_t xLeft = 0;  // column selections: window pixel bounds
  int32_t xRight = 0;

  bool column() const { return (flags & kSelColumn) != 0; }
  bool extended() const { return range.fExtended; }
};

// Keeps `range` within the buffer: lines within 0..last, a caret's index within its line.
void ClampRange(const FileBuffer& buffer, EditRange& range);

}  // namespace codalith
