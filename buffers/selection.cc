/*
 * Converts indexes to and from their stored form, and keeps edit ranges ordered and inside a
 * buffer.
 */
#include "buffers/selection.h"

#include "buffers/line_store.h"

namespace codalith {

int32_t ToStoredIndex(uint32_t index) {
  // Example: 5000 and kLineEndIndex both become kEndOfLine, while 17 stays 17.
  return index >= static_cast<uint32_t>(kEndOfLine) ? kEndOfLine : static_cast<int32_t>(index);
}

uint32_t FromStoredIndex(int32_t stored) {
  if (stored < 0) return 0;
  return stored >= kEndOfLine ? kLineEndIndex : static_cast<uint32_t>(stored);
}

void EditRange::Set(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
  lnFirst = l1;
  ichFirst = i1;
  lnLast = l2;
  ichLim = i2;
  fExtended = PositionKey(l1, i1) != PositionKey(l2, i2);
}

EditRange NormalizeRange(const FileBuffer& buffer, EditRange r) {
  if (!r.fExtended) return r;
  if (r.ichLim == 0 && r.lnLast > r.lnFirst) {
    --r.lnLast;
    r.ichLim = kLineEndIndex;
  }
  if (r.lnFirst < r.lnLast && r.ichFirst > LineLength(buffer, r.lnFirst)) {
    ++r.lnFirst;
    r.ichFirst = 0;
  }
  // A start at or past the end collapses the range to a caret at its start.
  if (PositionKey(r.lnFirst, r.ichFirst) >= PositionKey(r.lnLast, r.ichLim)) {
    r.Set(r.lnFirst, r.ichFirst, r.lnFirst, r.ichFirst);
  } else {
    r.Set(r.lnFirst, r.ichFirst, r.lnLast, r.ichLim);
  }
  return r;
}

void ClampRange(const FileBuffer& buffer, EditRange& r) {
  const int32_t last = buffer.lineCount > 0 ? buffer.lineCount - 1 : 0;
  auto clampLine = [&](int32_t l) { return l < 0 ? 0 : (l > last ? last : l); };
  if (buffer.lineCount == 0) {
    r.SetCaret(0, 0);
    return;
  }
  int32_t l1 = clampLine(r.lnFirst);
  int32_t l2 = clampLine(r.lnLast);
  uint32_t i1 = r.ichFirst, i2 = r.ichLim;
  if (r.lnLast > last) i2 = kLineEndIndex;
  if (!r.fExtended) {
    uint32_t len = LineLength(buffer, l1);
    if (i1 > len) i1 = len;
    r.SetCaret(l1, i1);
    return;
  }
  // When clamping leaves the start after the end, the start moves to index 0 of its line.
  if (PositionKey(l1, i1) > PositionKey(l2, i2)) i1 = 0;
  r.Set(l1, i1, l2, i2);
}

}  // namespace codalith
