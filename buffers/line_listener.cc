/*
 * Keeps one process-wide list of LineListener pointers and passes each store notification on to
 * them in registration order. Every Notify and Collect call walks a copy of the list, so a
 * listener that unregisters itself while it is being told does not disturb the loop.
 * NotifyLinesChanged marks the buffer dirty before any listener hears of the change. The Collect
 * calls stop at the first listener that returns a value.
 */
#include "buffers/line_listener.h"

#include <algorithm>
#include <vector>

#include "buffers/file_buffer.h"

namespace codalith {
namespace {

// A function-local static is built on first use, so listeners can register from any static
// initialiser, whatever the initialisation order.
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
  // Adding a listener that is already registered keeps the single entry, so it is told only once
  // per notification.
  if (std::find(l.begin(), l.end(), listener) == l.end()) l.push_back(listener);
}

void RemoveLineListener(LineListener* listener) {
  auto& l = Listeners();
  // Erase-remove drops the pointer wherever it appears; removing a listener that was never added
  // changes nothing.
  l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

void NotifyLinesChanged(FileBuffer& buffer, int32_t first, int32_t last) {
  buffer.flags |= kBufDirty;
  // Special buffers are marked dirty but do not raise the global SomethingChanged flag.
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

std::optional<WindowStateBytes> CollectWindowState(FileBuffer& buffer) {
  // Registration order decides who answers: once an earlier listener returns state, later
  // listeners are not asked.
  for (LineListener* l : Snapshot())
    if (auto state = l->SaveWindowState(buffer)) return state;
  return std::nullopt;
}

void NotifyWindowStateRestored(FileBuffer& buffer, const WindowStateBytes& state) {
  for (LineListener* l : Snapshot()) l->RestoreWindowState(buffer, state);
}

std::optional<StoredMarkList> CollectMarks(FileBuffer& buffer, int kind) {
  for (LineListener* l : Snapshot())
    if (auto marks = l->SaveMarks(buffer, kind)) return marks;
  return std::nullopt;
}

void NotifyMarksRestored(FileBuffer& buffer, int kind, const std::optional<StoredMarkList>& marks) {
  for (LineListener* l : Snapshot()) l->RestoreMarks(buffer, kind, marks);
}

void NotifyBeforeCheckpoint(FileBuffer& buffer) {
  for (LineListener* l : Snapshot()) l->BeforeCheckpoint(buffer);
}

}  // namespace codalith
