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
//
// Listeners that keep state anchored on a buffer's lines (windows, mark lists) also put that
// state into the buffer's undo snapshots (buffers/undo.h) and take it back on undo: the first
// listener that answers for the buffer fills the snapshot's part, and every listener is
// offered what a restored snapshot held.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace codalith {

struct FileBuffer;

// The window state an undo snapshot keeps: 48 bytes that only the windows read.
inline constexpr size_t kWindowStateSize = 48;
using WindowStateBytes = std::array<uint8_t, kWindowStateSize>;

// A mark list in its stored form: an entry count and the entries' bytes.
struct StoredMarkList {
  int32_t count = 0;
  std::string bytes;
};

class LineListener {
 public:
  virtual ~LineListener() = default;
  virtual void LinesChanged(FileBuffer&, int32_t /*first*/, int32_t /*last*/) {}
  virtual void LinesRemoved(FileBuffer&, int32_t /*first*/, int32_t /*last*/) {}
  virtual void LinesShifted(FileBuffer&, int32_t /*index*/, int32_t /*count*/) {}
  virtual void BufferRestored(FileBuffer&) {}

  // Undo snapshots. The state this listener keeps for the buffer, nullopt when it keeps none;
  // marks are asked for by kind (1..3).
  virtual std::optional<WindowStateBytes> SaveWindowState(FileBuffer&) { return std::nullopt; }
  virtual void RestoreWindowState(FileBuffer&, const WindowStateBytes&) {}
  virtual std::optional<StoredMarkList> SaveMarks(FileBuffer&, int /*kind*/) {
    return std::nullopt;
  }
  virtual void RestoreMarks(FileBuffer&, int /*kind*/, const std::optional<StoredMarkList>&) {}
  // Before a checkpoint of the buffer (the jump history records the position there).
  virtual void BeforeCheckpoint(FileBuffer&) {}
};

void AddLineListener(LineListener* listener);
void RemoveLineListener(LineListener* listener);

// Sent by the store; other modules do not call these.
void NotifyLinesChanged(FileBuffer& buffer, int32_t first, int32_t last);
void NotifyLinesRemoved(FileBuffer& buffer, int32_t first, int32_t last);
void NotifyLinesShifted(FileBuffer& buffer, int32_t index, int32_t count);
void NotifyBufferRestored(FileBuffer& buffer);
// The snapshot side: the first answer of a listener, and the restored state handed to all.
std::optional<WindowStateBytes> CollectWindowState(FileBuffer& buffer);
void NotifyWindowStateRestored(FileBuffer& buffer, const WindowStateBytes& state);
std::optional<StoredMarkList> CollectMarks(FileBuffer& buffer, int kind);
void NotifyMarksRestored(FileBuffer& buffer, int kind, const std::optional<StoredMarkList>& marks);
void NotifyBeforeCheckpoint(FileBuffer& buffer);

}  // namespace codalith
