/*
 * Keeps the document windows of an application record and makes them follow their buffer's edits.
 * Create and Destroy keep three lists in step: owned_ holds the windows, created_ lists them
 * newest first and activated_ current first, and the head of activated_ is current only while it
 * carries kWinDocument. As a line listener, shift, change and remove notices renumber each
 * window's selection and top line, pass the rows on to RowsShifted or RowsTouched and drop the
 * cached layout. Undo snapshots go through StateOf and PutBackState: the state is applied at once
 * and again at BufferRestored, after the whole-buffer change has collapsed the selection.
 */
#include "view/window_list.h"

#include <algorithm>

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "platform/byte_order.h"
#include "view/window_rows.h"

namespace codalith {

WindowList::WindowList() {
  AddLineListener(this);
}

WindowList::~WindowList() {
  RemoveLineListener(this);
}

// Ids come from a counter that only grows, so this list never hands out a closed window's id
// again; a snapshot naming that id then finds no window and ApplyState falls back to StateWindow.
DocumentWindow* WindowList::Create(FileBuffer& buffer, WindowRole role) {
  auto w = std::make_unique<DocumentWindow>();
  w->id = WindowId{nextId_++};
  w->buffer = &buffer;
  w->selection.buffer = &buffer;
  w->list = this;
  if (role == WindowRole::Context) w->flags &= ~kWinDocument;
  // A new window is shown the way the current one is (maximized among maximized windows,
  // overlapping among restored ones), never minimized.
  if (const DocumentWindow* now = current(); now && now->show != WindowShow::Minimized)
    w->show = now->show;
  DocumentWindow* p = w.get();
  owned_.push_back(std::move(w));
  created_.insert(created_.begin(), p);
  // Appended so that Activate can move it to the head; a context window, which Activate refuses,
  // stays at the end of the activation list.
  activated_.push_back(p);
  Activate(p);
  return p;
}

void WindowList::Destroy(DocumentWindow* window) {
  // Read before the window leaves activated_, since current() looks at the list's head.
  const bool wasCurrent = current() == window;
  std::erase(created_, window);
  std::erase(activated_, window);
  // Other windows' links to this one are cleared before it is freed, so none points at freed
  // memory.
  for (DocumentWindow* w : created_)
    if (w->linkedWindow == window) w->linkedWindow = nullptr;
  std::erase_if(owned_, [&](const auto& p) { return p.get() == window; });
  // The new head may be the context window, which Activate ignores; current() then answers
  // nullptr.
  if (wasCurrent && !activated_.empty()) Activate(activated_.front());
}

void WindowList::DestroyAll() {
  created_.clear();
  activated_.clear();
  owned_.clear();
  restored_.clear();
}

void WindowList::Activate(DocumentWindow* window) {
  if (!window || !(window->flags & kWinDocument)) return;
  std::erase(activated_, window);
  activated_.insert(activated_.begin(), window);
  window->AnchorAtSelectionStart();
}

void WindowList::SendToBack(DocumentWindow* window) {
  // A window that is not in the list is not added.
  if (std::find(activated_.begin(), activated_.end(), window) == activated_.end()) return;
  std::erase(activated_, window);
  activated_.push_back(window);
}

DocumentWindow* WindowList::current() const {
  if (activated_.empty()) return nullptr;
  DocumentWindow* w = activated_.front();
  return (w->flags & kWinDocument) ? w : nullptr;
}

FileBuffer* WindowList::currentBuffer() const {
  DocumentWindow* w = current();
  return w ? w->buffer : nullptr;
}

DocumentWindow* WindowList::Find(WindowId id) const {
  for (DocumentWindow* w : created_)
    if (w->id == id) return w;
  return nullptr;
}

std::vector<DocumentWindow*> WindowList::OfBuffer(const FileBuffer& buffer) const {
  std::vector<DocumentWindow*> out;
  for (DocumentWindow* w : activated_)
    if (w->buffer == &buffer) out.push_back(w);
  return out;
}

int32_t WindowList::documentCount() const {
  return static_cast<int32_t>(std::count_if(
      created_.begin(), created_.end(), [](auto* w) { return (w->flags & kWinDocument) != 0; }));
}

const WindowMetrics& WindowList::metrics() const {
  return metrics_ ? *metrics_ : DefaultWindowMetrics();
}

DocumentOptions WindowList::OptionsFor(const FileBuffer& buffer) const {
  return LimitEditOptions(options_ ? options_(buffer) : DocumentOptions{});
}

void WindowList::LinesShifted(FileBuffer& b, int32_t index, int32_t count) {
  for (DocumentWindow* w : created_) {
    if (w->buffer != &b) continue;
    EditRange& r = w->selection.range;
    auto move = [&](int32_t& line) {
      if (count > 0 ? line >= index : line >= index - count) line += count;
    };
    int32_t l1 = r.lnFirst, l2 = r.lnLast;
    move(l1);
    move(l2);
    r.Set(l1, r.ichFirst, l2, r.ichLim);
    // On insertion a top line equal to index stays put, so the new lines appear at the window's
    // top.
    if (count > 0 ? w->topLine > index : w->topLine >= index - count) w->topLine += count;
    if (w->topLine < 0) w->topLine = 0;
    RowsShifted(*w, index, count);
  }
  DropCachedLayout();
}

void WindowList::LinesChanged(FileBuffer& b, int32_t first, int32_t last) {
  for (DocumentWindow* w : created_)
    if (w->buffer == &b) RowsTouched(*w, first, last, /*removed=*/false);
  Touch(b, first, last);
}

void WindowList::LinesRemoved(FileBuffer& b, int32_t first, int32_t last) {
  for (DocumentWindow* w : created_) {
    if (w->buffer != &b) continue;
    EditRange& r = w->selection.range;
    // A caret on a removed line goes to the first removed line (which the next line fills).
    if (!r.fExtended && r.lnFirst >= first && r.lnFirst <= last) r.SetCaret(first, 0);
    RowsTouched(*w, first, last, /*removed=*/true);
  }
  Touch(b, first, last);
}

void WindowList::Touch(FileBuffer& b, int32_t first, int32_t last) {
  DropCachedLayout();
  for (DocumentWindow* w : created_) {
    if (w->buffer != &b) continue;
    w->flags |= kWinUpdateRows;
    EditRange& r = w->selection.range;
    if (r.fExtended && r.lnFirst <= last && r.lnLast >= first) {
      r.SetCaret(std::max(first, r.lnFirst), 0);
      w->selection.flags &= ~kSelColumn;
    }
  }
}

void WindowList::BufferRestored(FileBuffer& b) {
  // Only the first entry for the buffer is applied, and PutBackState keeps at most one; the entry
  // is copied before erase invalidates the iterator.
  for (auto it = restored_.begin(); it != restored_.end(); ++it) {
    if (it->buffer != &b) continue;
    RestoredState s = *it;
    restored_.erase(it);
    ApplyState(b, s.state);
    return;
  }
}

std::optional<WindowStateBytes> WindowList::SaveWindowState(FileBuffer& b) {
  return StateOf(b);
}

void WindowList::RestoreWindowState(FileBuffer& b, const WindowStateBytes& state) {
  PutBackState(b, state);
}

// The first in activation order, so the current window whenever it shows the buffer.
DocumentWindow* WindowList::StateWindow(const FileBuffer& buffer) const {
  for (DocumentWindow* w : activated_)
    if (w->buffer == &buffer) return w;
  return nullptr;
}

// The 48 bytes hold twelve values of four bytes each, in the order stored below; with no window
// only the first word is set, to all ones, which ApplyState reads as a top line of -1 and skips.
WindowStateBytes WindowList::StateOf(FileBuffer& buffer) const {
  WindowStateBytes s{};
  DocumentWindow* w = StateWindow(buffer);
  if (!w) {
    StoreU32(&s[0], 0xFFFFFFFFu);  // no window
    return s;
  }
  const EditRange& r = w->selection.range;
  StoreU32(&s[0], static_cast<uint32_t>(w->topLine));
  StoreU32(&s[4], static_cast<uint32_t>(r.lnFirst));
  StoreU32(&s[8], r.ichFirst);
  StoreU32(&s[12], static_cast<uint32_t>(r.lnLast));
  StoreU32(&s[16], r.ichLim);
  StoreU32(&s[20], r.fExtended ? 1 : 0);
  StoreU32(&s[24], w->selection.flags);
  StoreU32(&s[28], static_cast<uint32_t>(w->selection.xLeft));
  StoreU32(&s[32], static_cast<uint32_t>(w->selection.xRight));
  StoreU32(&s[36], static_cast<uint32_t>(w->horizontalOffset));
  StoreU32(&s[40], static_cast<uint32_t>(w->goalX));
  StoreU32(&s[44], static_cast<uint32_t>(w->id.value));
  return s;
}

// Kept as well as applied, replacing any earlier entry for the buffer, so that BufferRestored can
// apply it again once the restored text is announced.
void WindowList::PutBackState(FileBuffer& buffer, const WindowStateBytes& state) {
  ApplyState(buffer, state);
  std::erase_if(restored_, [&](const RestoredState& r) { return r.buffer == &buffer; });
  restored_.push_back({&buffer, state});
}

void WindowList::ApplyState(FileBuffer& buffer, const WindowStateBytes& s) {
  const int32_t top = static_cast<int32_t>(LoadU32(&s[0]));
  if (top < 0) return;
  DocumentWindow* w = Find(WindowId{static_cast<int32_t>(LoadU32(&s[44]))});
  // The saved window may be closed or now show another buffer; then the window StateWindow picks
  // takes the state.
  if (!w || w->buffer != &buffer) w = StateWindow(buffer);
  if (!w) return;
  EditRange r;
  r.Set(static_cast<int32_t>(LoadU32(&s[4])), LoadU32(&s[8]), static_cast<int32_t>(LoadU32(&s[12])),
        LoadU32(&s[16]));
  r.fExtended = LoadU32(&s[20]) != 0;
  ClampRange(buffer, r);
  w->selection.range = r;
  w->selection.flags = LoadU32(&s[24]);
  w->selection.xLeft = static_cast<int32_t>(LoadU32(&s[28]));
  w->selection.xRight = static_cast<int32_t>(LoadU32(&s[32]));
  w->horizontalOffset = static_cast<int32_t>(LoadU32(&s[36]));
  w->goalX = static_cast<int32_t>(LoadU32(&s[40]));
  // Example: a saved top line of 120 in a 100-line buffer becomes 99; an empty buffer gives 0.
  w->topLine = std::clamp(top, 0, std::max(0, buffer.lineCount - 1));
  w->flags |= kWinUpdateRows | kWinRedrawAll;
  w->AnchorAtSelectionStart();
}

}  // namespace codalith
