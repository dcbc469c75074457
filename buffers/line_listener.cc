#include "buffers/line_listener.h"

#include <algorithm>
#include <vector>

#include "buffers/file_buffer.h"

namespace codalith {
namespace {

std::vector<LineListener*>& Listeners() {
  static std::vector<LineListener*> listeners;
  return listeners;
}

// A copy, so that a listener may unregister itself while it is told.
std::vector<LineListener*> Snapshot() {
  return Listeners();
}

}  // namespace

void AddLineListener(LineListener* listener) {
  auto& l = Listeners();
  if (std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void RemoveLineListener(LineListener* listener) {
  auto& l = Listeners();
  l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

void NotifyLinesChanged(FileBuffer& buffer, int32_t first, int32_t last) {
  buffer.flags |= kBufDirty;
  if (!buffer.special()) SetSomethingChanged(true);
  for (LineListener* l : Snapshot()) l->LinesChanged(buffer, first, last);
}

void NotifyLinesRemoved(FileBuffer& buffer, int32_t first, int32_t last) {
  for (LineListener* l : Snapshot()) l->LinesRemoved(buffer, first, last);
}

void NotifyLinesShifted(FileBuffer& buffer, int32_t index, int32_t count) {
  for (LineListener* l : Snapshot()) l->LinesShifted(buffer, index, count);
}

void NotifyBufferRestored(FileBuffer& buffer) {
  for (LineListener* l : Snapshot()) l->BufferRestored(buffer);
}

}  // namespace codalith
