#pragma once
// The run table of a FileBuffer: which disk file, and where in it, each stretch of lines lies.
//
//   entries: [first line | flags+file | offset] [..] ... [sentinel: first line = line count]
//   flags+file: bit 0 pending, bit 3 changed, bits 8..23 disk-file number, other bits 0
//
// A run covers the lines from its first line up to the next entry's first line; those lines
// lie back to back in its file, each taking exactly its stored length (terminator included).
// The sentinel's offset is the end of the text as it was loaded (0 when nothing was loaded);
// Restore Lines uses it as the end of the last unchanged stretch.
//
// Invariants (RunTable::Check, run by CheckInvariants after every mutation in debug builds):
//   1. there is at least the sentinel; the first entry starts at line 0;
//   2. first lines strictly increase up to the sentinel (every run holds at least one line);
//   3. a pending run holds exactly one line; the sentinel is neither pending nor changed.
// Sizes and offsets are unsigned 32 bits: the files behind them never pass 4 GB.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codalith {

inline constexpr uint32_t kRunPending = 1;
inline constexpr uint32_t kRunChanged = 8;

struct LineRun {
  uint32_t firstLine = 0;
  uint32_t flagsAndFile = 0;
  uint32_t offset = 0;

  int file() const { return static_cast<int>((flagsAndFile >> 8) & 0xFFFF); }
  bool pending() const { return flagsAndFile & kRunPending; }
  bool changed() const { return flagsAndFile & kRunChanged; }
  void SetFile(int file) {
    flagsAndFile = (flagsAndFile & 0xFFu) | ((static_cast<uint32_t>(file) & 0xFFFF) << 8);
  }
  void SetFlag(uint32_t bit, bool on) {
    flagsAndFile = on ? (flagsAndFile | bit) : (flagsAndFile & ~bit);
  }
  static LineRun Make(uint32_t firstLine, int file, uint32_t offset, bool changed) {
    LineRun r;
    r.firstLine = firstLine;
    r.SetFile(file);
    r.SetFlag(kRunChanged, changed);
    r.offset = offset;
    return r;
  }
  bool operator==(const LineRun&) const = default;
};

// Bytes of one entry in a stored run table.
inline constexpr uint32_t kLineRunSize = 12;

class RunTable {
 public:
  // A table with only the sentinel at line 0 (no lines), pointing at `file`.
  explicit RunTable(int file = 0) {
    entries_.push_back(LineRun::Make(0, file, 0, /*changed=*/false));
  }

  size_t size() const { return entries_.size(); }  // sentinel included
  size_t runCount() const { return entries_.size() - 1; }
  LineRun& operator[](size_t i) { return entries_[i]; }
  const LineRun& operator[](size_t i) const { return entries_[i]; }
  LineRun& sentinel() { return entries_.back(); }
  const LineRun& sentinel() const { return entries_.back(); }
  std::vector<LineRun>& entries() { return entries_; }
  const std::vector<LineRun>& entries() const { return entries_; }

  // The index of the run that holds `line` (line < line count), by binary search.
  size_t FindRun(uint32_t line) const;
  // End line (exclusive) of run i.
  uint32_t RunEnd(size_t i) const { return entries_[i + 1].firstLine; }

  // Makes `line` the first line of a run and returns that run's index (the sentinel's index
  // when line is the line count). The new entry is in the same file at `offsetOfLine`, not
  // pending. Throws std::bad_alloc (callers reserve first).
  size_t SplitAt(uint32_t line, uint32_t offsetOfLine);

  // Removes entry i when it can join entry i-1: neither is the sentinel nor pending, both
  // point into the same file with the same changed bit, and entry i-1 ends (`endOfPrevious`)
  // exactly where entry i starts. True when merged.
  bool MergeWithPrevious(size_t i, uint32_t endOfPrevious);

  // Adds `delta` to the first line of every entry from index i on.
  void ShiftFrom(size_t i, int64_t delta);

  bool Check(uint32_t lineCount) const;

  bool operator==(const RunTable&) const = default;

 private:
  std::vector<LineRun> entries_;
};

}  // namespace codalith
