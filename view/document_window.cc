#include "view/document_window.h"

#include <algorithm>
#include <memory>

#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "buffers/undo.h"
#include "view/edit_options.h"
#include "platform/byte_order.h"

namespace codalith {
namespace {

struct WindowLists {
  std::vector<std::unique_ptr<DocumentWindow>> owned;
  std::vector<DocumentWindow*> created;    // newest first
  std::vector<DocumentWindow*> activated;  // current first
  int32_t nextId = 1;
  Anchor anchor;
};

WindowLists& Lists() {
  static WindowLists lists;
  return lists;
}

FixedMetrics g_defaultMetrics;
WindowMetrics* g_metrics = nullptr;

// Window states that an undo snapshot put back; applied once the restored text has been
// announced (the LinesChanged of the whole buffer would otherwise collapse them).
struct RestoredState {
  FileBuffer* buffer;
  std::array<uint8_t, 48> state;
};
std::vector<RestoredState> g_restored;

void ApplyWindowState(FileBuffer& buffer, const std::array<uint8_t, 48>& s);

// Keeps windows in step with their buffers' lines.
class WindowLineListener : public LineListener {
 public:
  void LinesShifted(FileBuffer& b, int32_t index, int32_t count) override {
    for (DocumentWindow* w : Lists().created) {
      if (w->buffer != &b) continue;
      EditRange& r = w->selection.range;
      auto move = [&](int32_t& line) {
        if (count > 0 ? line >= index : line >= index - count) line += count;
      };
      int32_t l1 = r.lnFirst, l2 = r.lnLast;
      move(l1);
      move(l2);
      r.Set(l1, r.ichFirst, l2, r.ichLim);
      if (count > 0 ? w->topLine > index : w->topLine >= index - count) w->topLine += count;
      if (w->topLine < 0) w->topLine = 0;
      w->flags |= kWinUpdateRows;
    }
  }
  void LinesChanged(FileBuffer& b, int32_t first, int32_t last) override { Touch(b, first, last); }
  void LinesRemoved(FileBuffer& b, int32_t first, int32_t last) override {
    for (DocumentWindow* w : Lists().created) {
      if (w->buffer != &b) continue;
      EditRange& r = w->selection.range;
      // A caret on a removed line goes to the first removed line (which the next line fills).
      if (!r.fExtended && r.lnFirst >= first && r.lnFirst <= last) r.SetCaret(first, 0);
    }
    Touch(b, first, last);
  }
  void BufferRestored(FileBuffer& b) override {
    for (auto it = g_restored.begin(); it != g_restored.end(); ++it) {
      if (it->buffer != &b) continue;
      RestoredState s = *it;
      g_restored.erase(it);
      ApplyWindowState(b, s.state);
      return;
    }
  }

 private:
  static void Touch(FileBuffer& b, int32_t first, int32_t last) {
    for (DocumentWindow* w : Lists().created) {
      if (w->buffer != &b) continue;
      w->flags |= kWinUpdateRows;
      EditRange& r = w->selection.range;
      if (r.fExtended && r.lnFirst <= last && r.lnLast >= first) {
        r.SetCaret(std::max(first, r.lnFirst), 0);
        w->selection.flags &= ~kSelColumn;
      }
    }
  }
};

WindowLineListener g_listener;

DocumentWindow* StateWindow(FileBuffer& buffer) {
  for (DocumentWindow* w : Lists().activated)
    if (w->buffer == &buffer) return w;
  return nullptr;
}

void ApplyWindowState(FileBuffer& buffer, const std::array<uint8_t, 48>& s) {
  const int32_t top = static_cast<int32_t>(LoadU32(&s[0]));
  if (top < 0) return;
  DocumentWindow* w = FindDocumentWindow(static_cast<int32_t>(LoadU32(&s[44])));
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
  w->topLine = std::clamp(top, 0, std::max(0, buffer.lineCount - 1));
  w->flags |= kWinUpdateRows | kWinRedrawAll;
  if (w == CurrentWindow()) ExtendAnchor() = {r.lnFirst, r.ichFirst};
}

}  // namespace

int32_t FixedMetrics::TextX(const DocumentWindow&, std::string_view text, uint32_t index,
                            int32_t tabWidth) const {
  if (index == kLineEndIndex) index = static_cast<uint32_t>(text.size()) + 1;
  return static_cast<int32_t>(ColumnOfIndex(text, index, tabWidth)) * charWidth_;
}

uint32_t FixedMetrics::IndexAtTextX(const DocumentWindow&, std::string_view text, int32_t x,
                                    int32_t tabWidth) const {
  if (x <= 0) return 0;
  // The boundary nearest to x: the middle of a character already counts as after it.
  const uint32_t column = static_cast<uint32_t>((x + charWidth_ / 2) / charWidth_);
  uint32_t i = IndexOfColumn(text, column, tabWidth);
  if (i < text.size() && text[i] == '\t') {
    uint32_t start = ColumnOfIndex(text, i, tabWidth) * static_cast<uint32_t>(charWidth_);
    uint32_t end = ColumnOfIndex(text, i + 1, tabWidth) * static_cast<uint32_t>(charWidth_);
    if (static_cast<uint32_t>(x) * 2 >= start + end) ++i;
  }
  return i;
}

void SetWindowMetrics(WindowMetrics* metrics) {
  g_metrics = metrics;
}

WindowMetrics& CurrentWindowMetrics() {
  return g_metrics ? *g_metrics : g_defaultMetrics;
}

int32_t DocumentWindow::Rows() const {
  int32_t rows = CurrentWindowMetrics().Rows(*this);
  return rows > 0 ? rows : 1;
}

namespace {
int32_t TabWidthOf(const FileBuffer& b) {
  return EditOptionsFor(b).tabWidth;
}
}  // namespace

int32_t DocumentWindow::IndexToX(int32_t line, uint32_t index) const {
  std::string text;
  GetLineBytes(*buffer, line, text);
  return textLeft - horizontalOffset +
         CurrentWindowMetrics().TextX(*this, text, index, TabWidthOf(*buffer));
}

uint32_t DocumentWindow::XToIndex(int32_t line, int32_t x) const {
  std::string text;
  GetLineBytes(*buffer, line, text);
  return CurrentWindowMetrics().IndexAtTextX(*this, text, x - textLeft + horizontalOffset,
                                             TabWidthOf(*buffer));
}

DocumentWindow* NewDocumentWindow(FileBuffer& buffer, bool document) {
  WindowLists& l = Lists();
  AddLineListener(&g_listener);
  auto w = std::make_unique<DocumentWindow>();
  w->id = l.nextId++;
  w->buffer = &buffer;
  w->selection.buffer = &buffer;
  if (!document) w->flags &= ~kWinDocument;
  DocumentWindow* p = w.get();
  l.owned.push_back(std::move(w));
  l.created.insert(l.created.begin(), p);
  l.activated.push_back(p);
  if (document) SetCurrentWindow(p);
  return p;
}

void DestroyDocumentWindow(DocumentWindow* window) {
  WindowLists& l = Lists();
  const bool wasCurrent = CurrentWindow() == window;
  std::erase(l.created, window);
  std::erase(l.activated, window);
  for (DocumentWindow* w : l.created)
    if (w->linkedWindow == window) w->linkedWindow = nullptr;
  std::erase_if(l.owned, [&](const auto& p) { return p.get() == window; });
  if (wasCurrent) SetCurrentWindow(l.activated.empty() ? nullptr : l.activated.front());
}

void DestroyAllDocumentWindows() {
  WindowLists& l = Lists();
  l.created.clear();
  l.activated.clear();
  l.owned.clear();
  l.anchor = {};
  g_restored.clear();
}

void SetCurrentWindow(DocumentWindow* window) {
  WindowLists& l = Lists();
  if (!window) return;
  if (!(window->flags & kWinDocument)) return;
  std::erase(l.activated, window);
  l.activated.insert(l.activated.begin(), window);
  l.anchor = {window->selection.range.lnFirst, window->selection.range.ichFirst};
}

DocumentWindow* CurrentWindow() {
  WindowLists& l = Lists();
  if (l.activated.empty()) return nullptr;
  DocumentWindow* w = l.activated.front();
  return (w->flags & kWinDocument) ? w : nullptr;
}

FileBuffer* CurrentBuffer() {
  DocumentWindow* w = CurrentWindow();
  return w ? w->buffer : nullptr;
}

DocumentWindow* FindDocumentWindow(int32_t id) {
  for (DocumentWindow* w : Lists().created)
    if (w->id == id) return w;
  return nullptr;
}

const std::vector<DocumentWindow*>& WindowsByCreation() {
  return Lists().created;
}

const std::vector<DocumentWindow*>& WindowsByActivation() {
  return Lists().activated;
}

std::vector<DocumentWindow*> WindowsOfBuffer(const FileBuffer& buffer) {
  std::vector<DocumentWindow*> out;
  for (DocumentWindow* w : Lists().activated)
    if (w->buffer == &buffer) out.push_back(w);
  return out;
}

int32_t DocumentWindowCount() {
  int32_t n = 0;
  for (DocumentWindow* w : Lists().created)
    if (w->flags & kWinDocument) ++n;
  return n;
}

Anchor& ExtendAnchor() {
  return Lists().anchor;
}

std::array<uint8_t, 48> SaveWindowState(FileBuffer& buffer) {
  std::array<uint8_t, 48> s{};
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
  StoreU32(&s[44], static_cast<uint32_t>(w->id));
  return s;
}

void RestoreWindowState(FileBuffer& buffer, const std::array<uint8_t, 48>& state) {
  ApplyWindowState(buffer, state);
  std::erase_if(g_restored, [&](const RestoredState& r) { return r.buffer == &buffer; });
  g_restored.push_back({&buffer, state});
}

void AddWindowUndoHooks(UndoHooks& hooks) {
  hooks.saveWindowState = [](FileBuffer& b) { return SaveWindowState(b); };
  hooks.restoreWindowState = [](FileBuffer& b, const std::array<uint8_t, kWindowStateSize>& s) {
    RestoreWindowState(b, s);
  };
}

}  // namespace codalith
