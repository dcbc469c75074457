/*
 * Edits the sorted run entries of a text: FindRun binary-searches for the run holding a line,
 * SplitAt and MergeWithPrevious add and remove boundaries, ShiftFrom moves later first lines by a
 * delta, and Check tests the invariants.
 */
#include "buffers/run_table.h"

#include <algorithm>
#include <cassert>

namespace codalith {

size_t RunTable::FindRun(uint32_t line) const {
  // The last entry whose first line is <= line; the sentinel is never the answer for a line
  // inside the text.
  auto it = std::upper_bound(entries_.begin(), entries_.end() - 1, line,
                             [](uint32_t l, const LineRun& r) { return l < r.firstLine; });
  assert(it != entries_.begin());
  return static_cast<size_t>(it - entries_.begin()) - 1;
}

size_t RunTable::SplitAt(uint32_t line, uint32_t offsetOfLine) {
  if (line >= sentinel().firstLine) return entries_.size() - 1;
  size_t i = FindRun(line);
  if (entries_[i].firstLine == line) return i;
  LineRun r = entries_[i];
  // A pending run holds one line, so a line inside it is always its first line and never reaches
  // this copy.
  assert(!r.pending());
  r.firstLine = line;
  r.offset = offsetOfLine;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1, r);
  return i + 1;
}

bool RunTable::MergeWithPrevious(size_t i, uint32_t endOfPrevious) {
  // Index 0 has no previous entry, and the last index is the sentinel.
  if (i == 0 || i + 1 >= entries_.size()) return false;
  const LineRun& a = entries_[i - 1];
  const LineRun& b = entries_[i];
  if (a.pending() || b.pending() || a.file() != b.file() || a.changed() != b.changed() ||
      endOfPrevious != b.offset)
    return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

void RunTable::ShiftFrom(size_t i, int64_t delta) {
  for (; i < entries_.size(); ++i)
    entries_[i].firstLine =
        static_cast<uint32_t>(static_cast<int64_t>(entries_[i].firstLine) + delta);
}

bool RunTable::Check(uint32_t lineCount) const {
  if (entries_.empty() || entries_.front().firstLine != 0) return false;
  if (sentinel().firstLine != lineCount || sentinel().pending() || sentinel().changed())
    return false;
  for (size_t i = 0; i + 1 < entries_.size(); ++i) {
    if (entries_[i + 1].firstLine <= entries_[i].firstLine) return false;
    if (entries_[i].pending() && RunEnd(i) != entries_[i].firstLine + 1) return false;
    if ((entries_[i].flagsAndFile & ~0x00FFFF09u) != 0) return false;
  }
  return true;
}

}  // namespace codalith
