#pragma once
// The notifications the line store sends after every change. Windows, parsers and mark lists
// register a listener; the store calls every listener in registration order.
//
//   LinesChanged(first, last)   lines first..last have new text (the store has already set
//                               the dirty flag and, for ordinary buffers, SomethingChanged)
//   LinesRemoved(first, last)   sent before those lines are deleted: drop what is anchored on them
//   LinesShifted(index, count)  lines from `index` on move by `count` (negative: up)
//   BufferRestored()            the whole text was replaced by an undo snapshot (after the
//                               LinesChanged for the whole buffer)
//
// A listener must not change any buffer from inside a notification.

#include <cstdint>

namespace codalith {

struct FileBuffer;

class LineListener {
 public:
  virtual ~LineListener() = default;
  virtual void LinesChanged(FileBuffer&, int32_t /*first*/, int32_t /*last*/) {}
  virtual void LinesRemoved(FileBuffer&, int32_t /*first*/, int32_t /*last*/) {}
  virtual void LinesShifted(FileBuffer&, int32_t /*index*/, int32_t /*count*/) {}
  virtual void BufferRestored(FileBuffer&) {}
};

void AddLineListener(LineListener* listener);
void RemoveLineListener(LineListener* listener);

// Sent by the store; other modules do not call these.
void NotifyLinesChanged(FileBuffer& buffer, int32_t first, int32_t last);
void NotifyLinesRemoved(FileBuffer& buffer, int32_t first, int32_t last);
void NotifyLinesShifted(FileBuffer& buffer, int32_t index, int32_t count);
void NotifyBufferRestored(FileBuffer& buffer);

}  // namespace codalith
