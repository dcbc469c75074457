/*
 * Keeps one program-wide circular list of jump positions and walks it for Go Back, Go Forward and
 * Go Back Toggle. An entry pairs a buffer with a history-mark number, so its line and column are
 * read through the mark when used, and FindValid skips entries whose buffer or mark is gone.
 * Recording writes just after the current index and makes that the newest entry, where Go Forward
 * stops. A line listener records before each edit checkpoint of the current buffer, and the list
 * can be saved as a 32-byte header plus 8-byte entries and restored.
 */
#include "editor/jump_history.h"

#include <algorithm>
#include <vector>

#include "base/command_numbers.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "editor/file_commands.h"
#include "platform/byte_order.h"
#include "search/mark_lists.h"
#include "view/document_window.h"

namespace codalith {

namespace {

// The buffer may have been closed since, so it is checked with IsLiveBuffer before its mark is
// looked up.
struct JumpEntry {
  FileBuffer* buffer = nullptr;
  uint32_t mark = 0;
};

struct JumpHistory {
  std::vector<JumpEntry> entries;
  // The entry Go Back and Go Forward start from; -1 only while the list is empty.
  int32_t current = -1;
  int32_t newest = -1;  // the entry recorded last: Go Forward stops there
  // True when Go Back Toggle goes forward next; recording a new position clears it.
  bool toggle = false;
};

JumpHistory g_history;

const Mark* MarkOf(const JumpEntry& e) {
  return IsLiveBuffer(e.buffer) ? FindHistoryMark(*e.buffer, e.mark) : nullptr;
}

int32_t Count() {
  return static_cast<int32_t>(g_history.entries.size());
}

// The entry recorded longest ago: Go Back stops there.
int32_t Oldest() {
  // Once full the list wraps, so the oldest entry follows the newest: with 100 entries and newest
  // 5, Go Back stops at 6.
  return Count() < kJumpHistorySize ? 0 : (g_history.newest + 1) % Count();
}

// From the current index towards older entries (step -1) or newer ones (+1): the first entry
// whose mark still exists, at most once round. The current index moves there; false when none
// is left.
bool FindValid(int32_t step) {
  JumpHistory& h = g_history;
  const int32_t n = Count();
  if (n == 0 || h.current < 0) return false;
  for (int32_t tries = 0; tries < n; ++tries) {
    if (MarkOf(h.entries[static_cast<std::size_t>(h.current)])) return true;
    // Reaching the newest or oldest entry ends the search rather than wrapping past it.
    if (h.current == (step > 0 ? h.newest : Oldest())) return false;
    // Adding n keeps the index non-negative: stepping back from 0 over 100 entries gives 99.
    h.current = (h.current + step + n) % n;
  }
  return false;
}

// The buffer and line of the current window's selection start.
bool CurrentPlace(App& app, FileBuffer** buffer, int32_t* line, uint32_t* column) {
  DocumentWindow* w = app.windows.current();
  if (!w || !w->buffer) return false;
  *buffer = w->buffer;
  *line = w->selection.range.lnFirst;
  *column = w->selection.range.ichFirst;
  return true;
}

void GoTo(App& app, const JumpEntry& e) {
  const Mark* m = MarkOf(e);
  if (!m) return;
  const int32_t line = m->line;
  const uint32_t column = m->column;
  if (DocumentWindow* w = ShowBuffer(app, *e.buffer, line)) {
    MoveCaret(*w, line, column, CaretMove::Place);
    app.frontend.RefreshWindows();
  }
}

CommandStatus GoBack(App& app) {
  // Recording first makes the caret's place the newest entry, so Go Forward can return to it.
  RecordCurrentPosition(app);
  if (!FindValid(-1)) return CommandStatus::Failed;
  JumpHistory& h = g_history;
  FileBuffer* b = nullptr;
  int32_t line = 0;
  uint32_t column = 0;
  const Mark* m = MarkOf(h.entries[static_cast<std::size_t>(h.current)]);
  // When the entry found is on the caret's own line, jumping would not move, so it steps one
  // older.
  if (CurrentPlace(app, &b, &line, &column) &&
      h.entries[static_cast<std::size_t>(h.current)].buffer == b && m->line == line) {
    if (h.current == Oldest()) return CommandStatus::Failed;
    h.current = (h.current - 1 + Count()) % Count();
    if (!FindValid(-1)) return CommandStatus::Failed;
  }
  GoTo(app, h.entries[static_cast<std::size_t>(h.current)]);
  return CommandStatus::Done;
}

CommandStatus GoForward(App& app) {
  RecordCurrentPosition(app);
  JumpHistory& h = g_history;
  // Go Forward stops at the newest entry even when older recordings lie beyond it in the array.
  if (Count() == 0 || h.current < 0 || h.current == h.newest) return CommandStatus::Cancelled;
  const int32_t from = h.current;
  h.current = (h.current + 1) % Count();
  if (!FindValid(+1)) {
    // No live entry ahead: the current index goes back to where it was.
    h.current = from;
    return CommandStatus::Cancelled;
  }
  GoTo(app, h.entries[static_cast<std::size_t>(h.current)]);
  return CommandStatus::Done;
}

// Records the position where the current buffer is about to change.
class CheckpointRecorder final : public LineListener {
 public:
  explicit CheckpointRecorder(App& app) : app_(app) {}
  void BeforeCheckpoint(FileBuffer& b) override {
    // Only edits of the buffer in the current window are recorded, at that window's selection
    // start.
    if (app_.windows.currentBuffer() == &b) RecordCurrentPosition(app_);
  }

 private:
  App& app_;
};

std::unique_ptr<CheckpointRecorder> g_recorder;

}  // namespace

void RecordJumpPosition(FileBuffer& b, int32_t line, uint32_t column) {
  if (line < 0 || line >= LineCount(b)) return;
  JumpHistory& h = g_history;
  // FindValid may move the current index back over dead entries; a position on the same buffer and
  // line as that live entry is not recorded again, whatever its column.
  if (FindValid(-1)) {
    const JumpEntry& e = h.entries[static_cast<std::size_t>(h.current)];
    if (e.buffer == &b && MarkOf(e)->line == line) return;
  }
  const std::optional<uint32_t> mark = AddHistoryMark(b, line, column);
  if (!mark) return;
  // The slot after the current one wraps to 0 at capacity; after going back it already holds an
  // entry, which is overwritten, losing that forward path.
  const int32_t at = h.current + 1 >= kJumpHistorySize ? 0 : h.current + 1;
  if (at < Count()) {
    JumpEntry& old = h.entries[static_cast<std::size_t>(at)];
    if (IsLiveBuffer(old.buffer)) RemoveHistoryMark(*old.buffer, old.mark);
    old = {&b, *mark};
  } else {
    h.entries.push_back({&b, *mark});
  }
  h.current = at;
  h.newest = at;
  h.toggle = false;
}

void RecordCurrentPosition(App& app) {
  FileBuffer* b = nullptr;
  int32_t line = 0;
  uint32_t column = 0;
  if (CurrentPlace(app, &b, &line, &column)) RecordJumpPosition(*b, line, column);
}

void ForgetBufferHistory(const FileBuffer& buffer) {
  JumpHistory& h = g_history;
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (h.entries[static_cast<std::size_t>(i)].buffer != &buffer) continue;
    h.entries.erase(h.entries.begin() + i);
    // Erasing shifts later entries down, so indices at or after the removed one drop by one; the
    // clamps below keep them at 0 or more while entries remain.
    if (i <= h.current) --h.current;
    if (i <= h.newest) --h.newest;
  }
  if (h.entries.empty()) {
    h.current = h.newest = -1;
  } else {
    h.current = std::max(h.current, 0);
    h.newest = std::max(h.newest, 0);
  }
}

namespace {

constexpr std::size_t kJumpHeaderSize = 32;

}  // namespace

std::string EncodeJumpHistory(const std::function<int32_t(const FileBuffer*)>& identityOf) {
  const JumpHistory& h = g_history;
  std::string items;
  int32_t kept = 0, current = -1, newest = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    const JumpEntry& e = h.entries[static_cast<std::size_t>(i)];
    const int32_t id = IsLiveBuffer(e.buffer) ? identityOf(e.buffer) : 0;
    if (id == 0) continue;
    // Indices are remapped onto kept entries: with entries 0 to 3, current 2 and entry 1 dropped,
    // the kept ones become 0, 1, 2 and current becomes 1.
    if (i <= h.current) current = kept;
    if (i <= h.newest) newest = kept;
    AppendU32(items, static_cast<uint32_t>(id));
    AppendU32(items, e.mark);
    ++kept;
  }
  std::string out;
  AppendU32(out, static_cast<uint32_t>(kept));
  AppendU32(out, static_cast<uint32_t>(current));
  AppendU32(out, static_cast<uint32_t>(newest));
  AppendU32(out, h.toggle ? 1 : 0);
  AppendU32(out, kJumpHistorySize);
  // Five 4-byte fields plus 12 zeros make the 32-byte header.
  out.append(12, '\0');
  return out + items;
}

void RestoreJumpHistory(std::string_view bytes,
                        const std::function<FileBuffer*(int32_t)>& bufferOf) {
  // Resetting first means every early return below leaves an empty history.
  ResetJumpHistory();
  if (bytes.size() < kJumpHeaderSize) return;
  const uint32_t n = LoadU32At(bytes, 0);
  // The count may not exceed capacity, and the bytes must hold n 8-byte entries after the header.
  if (n > static_cast<uint32_t>(kJumpHistorySize) || bytes.size() < kJumpHeaderSize + 8u * n)
    return;
  const auto current = static_cast<int32_t>(LoadU32At(bytes, 4));
  const auto newest = static_cast<int32_t>(LoadU32At(bytes, 8));
  JumpHistory& h = g_history;
  for (uint32_t i = 0; i < n; ++i) {
    const std::size_t at = kJumpHeaderSize + 8u * i;
    FileBuffer* b = bufferOf(static_cast<int32_t>(LoadU32At(bytes, at)));
    // Decided before a missing buffer skips the entry, so the stored current and newest move to
    // the last entry kept at or before them.
    const bool before = static_cast<int32_t>(i) <= current;
    const bool beforeNewest = static_cast<int32_t>(i) <= newest;
    if (!b) continue;
    h.entries.push_back({b, LoadU32At(bytes, at + 4)});
    if (before) h.current = Count() - 1;
    if (beforeNewest) h.newest = Count() - 1;
  }
  if (!h.entries.empty()) {
    h.current = std::max(h.current, 0);
    h.newest = std::max(h.newest, h.current);
  }
  // The toggle flag is the u32 at offset 12.
  h.toggle = LoadU32At(bytes, 12) != 0;
}

void ResetJumpHistory() {
  g_history = {};
}

int32_t JumpHistorySize() {
  return Count();
}

bool CurrentJumpPosition(FileBuffer** buffer, int32_t* line, uint32_t* column) {
  // Moves the current index back past dead entries, so the mark below is never null.
  if (!FindValid(-1)) return false;
  const JumpEntry& e = g_history.entries[static_cast<std::size_t>(g_history.current)];
  const Mark* m = MarkOf(e);
  *buffer = e.buffer;
  *line = m->line;
  *column = m->column;
  return true;
}

void RegisterJumpHistory(App& app) {
  // Unregistering first leaves a single recorder listening and empties the history.
  UnregisterJumpHistory();
  g_recorder = std::make_unique<CheckpointRecorder>(app);
  AddLineListener(g_recorder.get());
}

void UnregisterJumpHistory() {
  ResetJumpHistory();
  if (!g_recorder) return;
  RemoveLineListener(g_recorder.get());
  g_recorder.reset();
}

CommandStatus HandleJumpHistory(App& app, CommandNumber command) {
  switch (command) {
    case kCmdGoForward:
      return GoForward(app);
    case kCmdGoBackToggle: {
      RecordCurrentPosition(app);
      // Read after recording: a new position clears the toggle, so the first toggle from a new
      // place goes back, and each toggle then flips it.
      const bool forward = g_history.toggle;
      const CommandStatus status = forward ? GoForward(app) : GoBack(app);
      g_history.toggle = !forward;
      return status;
    }
    default:
      return GoBack(app);
  }
}

}  // namespace codalith
