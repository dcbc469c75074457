/*
 * Handles mouse selection in document windows. HitTest classifies a client point, and
 * PositionAtPoint turns one into a line and index. BeginMouseSelect, TrackMouseSelect and
 * EndMouseSelect drive one MouseDrag kept by the caller: Begin sets the anchor and last point,
 * each Track scrolls the window while the pointer is outside the text and then takes the new
 * point, and End sets the window's extend anchor and clears the drag. ApplySelection rebuilds the
 * whole selection from the anchor and the last point on every call, so the growth of a mode
 * (words, lines, paragraphs, symbols, columns) never piles up.
 */
#include "editor/mouse_select.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "base/status_bar.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "editor/caret_placement.h"
#include "editor/symbol_navigation.h"
#include "view/document_window.h"
#include "view/edit_options.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// Past this, the speed factor is whole elapsed seconds: 2500 ms gives 2 and 3500 ms gives 3.
constexpr uint64_t kSpeedUpAfterMs = 2000;  // auto-scrolling speeds up after this long
// Sideways scrolling may go this many pixels past the widest visible line.
constexpr int32_t kScreenPixelsPerInch = 96;

std::string TextOfLine(const DocumentWindow& w, int32_t line) {
  std::string text;
  GetLineBytes(w.Buffer(), line, text);
  return text;
}

// The position key that the halves rule compares: an index past 2046 counts as 2046.
int64_t HalvesKey(int32_t line, uint32_t index) {
  // Example: (2, 5) gives 4097, and (2, 5000) gives 4092 + 2046 = 6138. The cap limits how much a
  // long index weighs in the midpoint that BeginMouseSelect computes.
  return static_cast<int64_t>(line) * 2046 + std::min<uint32_t>(index, 2046);
}

bool IsBlank(const DocumentWindow& w, int32_t line) {
  return IsBlankLine(TextOfLine(w, line));
}

// The first line of the paragraph at `line` (from a blank line, the paragraph above it).
int32_t ParagraphStart(const DocumentWindow& w, int32_t line) {
  while (line > 0 && IsBlank(w, line)) --line;
  while (line > 0 && !IsBlank(w, line - 1)) --line;
  return line;
}

// The first blank line after the paragraph at `line`, or the last line.
int32_t ParagraphEnd(const DocumentWindow& w, int32_t line) {
  // From a blank line it returns that line at once. The end blank line is part of the selection,
  // because the caller selects to kLineEndIndex.
  const int32_t last = w.Buffer().lineCount - 1;
  while (line < last && !IsBlank(w, line)) ++line;
  return line;
}

// Sets the window's selection to anchor .. pointer in document order, grown by the mode.
void ApplySelection(DocumentWindow& w, const MouseDrag& d) {
  // Column mode needs at least one line; an empty buffer falls through to the stream path. The
  // column bounds are the anchor's and the pointer's x, whatever the text there.
  Selection& s = w.selection;
  FileBuffer& b = w.Buffer();
  if (d.mode == SelectionMode::Columns && b.lineCount > 0) {
    s.flags |= kSelColumn;
    s.range.Set(std::min(d.anchorLine, d.lastLine), 0, std::max(d.anchorLine, d.lastLine),
                kLineEndIndex);
    ClampRange(b, s.range);
    s.xLeft = std::min(d.anchorX, d.lastX);
    s.xRight = std::max(d.anchorX, d.lastX);
    w.goalX = s.xLeft;
    return;
  }
  int32_t l1 = d.anchorLine, l2 = d.lastLine;
  uint32_t i1 = d.anchorIndex, i2 = d.lastIndex;
  // After the swap, (l1, i1) is the earlier end in document order.
  if (PositionKey(l2, i2) < PositionKey(l1, i1)) {
    std::swap(l1, l2);
    std::swap(i1, i2);
  }
  // The goal column comes from the earlier end before growth, so a Lines selection still remembers
  // the pointer's x rather than index 0.
  const int32_t goalLine = l1;
  const uint32_t goalIndex = i1;
  switch (d.mode) {
    case SelectionMode::Words: {
      // Both ends stand for characters: the start's word begins the selection, the end's word
      // ends it.
      const std::string t1 = TextOfLine(w, l1);
      const std::string t2 = TextOfLine(w, l2);
      // The start index is clamped to the line's length before WordStart; the end is clamped after
      // WordEnd.
      i1 = WordStart(t1, std::min<uint32_t>(i1, static_cast<uint32_t>(t1.size())));
      i2 = std::min<uint32_t>(WordEnd(t2, i2), static_cast<uint32_t>(t2.size()));
      break;
    }
    case SelectionMode::Lines:
      i1 = 0;
      i2 = kLineEndIndex;
      break;
    case SelectionMode::Paragraphs:
      if (b.lineCount > 0) {
        l1 = ParagraphStart(w, l1);
        l2 = ParagraphEnd(w, l2);
      }
      i1 = 0;
      i2 = kLineEndIndex;
      break;
    case SelectionMode::Symbols:
      // l1 moves up to the first line of its symbol, and l2 only ever moves down, to the last line
      // of its symbol. A line with no symbol stays as it is, as a whole line.
      if (auto e = BufferSymbolExtentAtLine(b, l1)) l1 = e->first;
      if (auto e = BufferSymbolExtentAtLine(b, l2)) l2 = std::max(l2, e->second);
      i1 = 0;
      i2 = kLineEndIndex;
      break;
    case SelectionMode::Characters:
    case SelectionMode::Columns:
      break;
  }
  // Every stream mode clears column mode and then clamps the range into the buffer.
  s.flags &= ~kSelColumn;
  s.range.Set(l1, i1, l2, i2);
  ClampRange(b, s.range);
  w.goalX = w.IndexToX(goalLine, goalIndex);
}

// Scrolls `w` sideways by `d` pixels within its content width; returns the pixels moved.
int32_t ScrollSideways(MouseDrag& drag, DocumentWindow& w, int32_t d) {
  // The widest line is measured over the shown rows, topLine to topLine + Rows inclusive. Example:
  // textRight 800, offset 0, widest 900 gives content 996 and a maximum offset of 196, so d = 300
  // is clamped to 196.
  int32_t widest = 0;
  const int32_t lines = w.Buffer().lineCount;
  for (int32_t l = w.topLine; l < lines && l <= w.topLine + w.Rows(); ++l)
    widest = std::max(widest,
                      w.IndexToX(l, LineLength(w.Buffer(), l)) - w.textLeft + w.horizontalOffset);
  const int32_t content = std::max(w.textRight, w.horizontalOffset + widest + kScreenPixelsPerInch);
  const int32_t offset = std::clamp(w.horizontalOffset + d, 0, std::max(0, content - w.textRight));
  const int32_t e = offset - w.horizontalOffset;
  // When clamping leaves the offset unchanged, nothing moves and nothing is redrawn.
  if (e == 0) return 0;
  w.horizontalOffset = offset;
  // Column bounds and the goal are window pixels: they move with the text.
  if (w.selection.column()) {
    w.selection.xLeft -= e;
    w.selection.xRight -= e;
  }
  w.goalX -= e;
  // Only the drag's own window shifts its anchor x; lastX is set again by the next move.
  if (drag.windowId == w.id) drag.anchorX -= e;
  w.flags |= kWinRedrawAll;
  return e;
}

}  // namespace

HitResult HitTest(const DocumentWindow& w, int32_t x, int32_t y) {
  HitResult hit;
  const WindowMetrics& m = w.Metrics();
  const int32_t lh = std::max(1, m.LineHeight(w));
  const int32_t marginLeft = w.textLeft - w.marginWidth;
  // One partly shown row below the whole rows still belongs to the client area.
  if (y < 0 || y >= (w.Rows() + 1) * lh) return hit;
  if (x < marginLeft || x >= w.textRight) return hit;
  const FileBuffer& b = w.Buffer();
  const int32_t row = y / lh;
  int32_t line = w.topLine + row;
  // The margin is divided into the 12-pixel source-link icon and then the 12-pixel bookmark icon.
  // Each counts only when the window list's query reports a mark on that line; without a list
  // there are no icons.
  if (x < w.textLeft - kMarginGap) {
    hit.line = std::clamp(line, 0, std::max(0, b.lineCount - 1));
    hit.zone = HitZone::Margin;
    static const MarginMarkQuery kNoMarks;
    const MarginMarkQuery& marks = w.list ? w.list->marginMarks() : kNoMarks;
    if (x < marginLeft + kFileLinkIconWidth) {
      if (marks.hasSourceLink && marks.hasSourceLink(b, hit.line)) hit.zone = HitZone::SourceLink;
    } else if (x < marginLeft + kFileLinkIconWidth + kBookMarkIconWidth) {
      if (marks.hasBookmark && marks.hasBookmark(b, hit.line)) hit.zone = HitZone::Bookmark;
    }
    return hit;
  }
  hit.zone = HitZone::Text;
  // In an empty buffer, every text point is (0, 0).
  if (b.lineCount == 0) return hit;
  // Rows below the last line stand for the end of the last line.
  if (line >= b.lineCount) {
    hit.line = b.lineCount - 1;
    hit.index = LineLength(b, hit.line);
    return hit;
  }
  hit.line = line;
  hit.index = w.XToIndex(line, x);
  // Only the top third of a row can be BetweenLines. With lh 15, offsets 0 to 4 qualify. A line
  // height under 3 never does.
  if (y - row * lh >= lh / 3 && lh >= 3) return hit;
  // The top third of a row, near where its text starts: the boundary above the line.
  const std::string text = TextOfLine(w, line);
  const int32_t n = m.SystemNWidth(w);
  bool between;
  // Example: with n 8 and the indent ending at x 40, the text zone becomes BetweenLines for x from
  // 34 to 42, or anywhere within n of textLeft.
  if (IsBlankLine(text)) {
    between = x <= w.textLeft;
  } else {
    const int32_t indentX = w.IndexToX(line, IndentBytes(text));
    between = x < w.textLeft + n || (x >= indentX - n + 2 && x <= indentX + 2);
  }
  if (between) hit.zone = HitZone::BetweenLines;
  return hit;
}

std::pair<int32_t, uint32_t> PositionAtPoint(const DocumentWindow& w, int32_t x, int32_t y,
                                             bool characterUnder) {
  // A negative y reads as the top row, and a row past the last line gives the last line at
  // kLineEndIndex.
  const int32_t lh = std::max(1, w.Metrics().LineHeight(w));
  const int32_t count = w.Buffer().lineCount;
  if (count == 0) return {0, 0};
  const int32_t line = w.topLine + (y < 0 ? 0 : y / lh);
  if (line >= count) return {count - 1, kLineEndIndex};
  uint32_t index = w.XToIndex(line, x);
  // XToIndex gives the nearest boundary. With cells 'a' 0–8 and 'b' 8–16, x 13 gives boundary 2 at
  // x 16, which lies right of x, so the index steps back to 1, the 'b' under the pointer.
  if (characterUnder && index > 0 && w.IndexToX(line, index) > x)
    index = PrevCharIndex(TextOfLine(w, line), index);
  return {line, index};
}

void BeginMouseSelect(MouseDrag& drag, DocumentWindow& w, int32_t x, int32_t y, MouseStart from,
                      SelectionMode mode) {
  // The old drag is overwritten as a whole, without EndMouseSelect's anchoring step.
  MouseDrag d;
  d.windowId = w.id;
  d.mode = mode;
  std::tie(d.lastLine, d.lastIndex) = PositionAtPoint(w, x, y, mode == SelectionMode::Words);
  d.lastX = x;
  d.anchorLine = d.lastLine;
  d.anchorIndex = d.lastIndex;
  d.anchorX = x;
  if (from == MouseStart::ExtendNearerEnd) {
    const EditRange& r = w.selection.range;
    const int64_t p = HalvesKey(d.lastLine, d.lastIndex);
    const int64_t start = HalvesKey(r.lnFirst, r.ichFirst);
    const int64_t middle = (start + HalvesKey(r.lnLast, r.ichLim)) / 2;
    // The end that stays: the old end when the pointer replaces the start, else the old start.
    const bool keepEnd = p <= start || p < middle;
    d.anchorLine = keepEnd ? r.lnLast : r.lnFirst;
    d.anchorIndex = keepEnd ? r.ichLim : r.ichFirst;
    // In column mode the anchor x is the column bound farther from the pointer. For a stream
    // selection it is the x of the kept end.
    if (mode == SelectionMode::Columns) {
      if (w.selection.column()) {
        d.anchorX = std::abs(x - w.selection.xLeft) > std::abs(x - w.selection.xRight)
                        ? w.selection.xLeft
                        : w.selection.xRight;
      } else {
        d.anchorX = w.IndexToX(d.anchorLine, d.anchorIndex);
      }
    }
  }
  drag = d;
  ApplySelection(w, drag);
}

bool TrackMouseSelect(MouseDrag& drag, WindowList& windows, int32_t x, int32_t y, uint64_t nowMs) {
  // A drag whose window or buffer is gone is cleared rather than tracked.
  if (!drag.active()) return false;
  DocumentWindow* wp = windows.Find(drag.windowId);
  if (!wp || !wp->buffer) {
    drag = {};
    return false;
  }
  DocumentWindow& w = *wp;
  const int32_t lh = std::max(1, w.Metrics().LineHeight(w));
  const int32_t rows = w.Rows();
  const int32_t count = w.Buffer().lineCount;
  const bool above = y < 0, below = y >= rows * lh;
  // Left counts only when the window is scrolled sideways, because there is nothing to scroll back
  // to otherwise.
  const bool left = x < w.textLeft + 1 && w.horizontalOffset > 0, right = x >= w.textRight;
  // Auto-scrolling speeds up once it has gone on without a break for more than two seconds.
  int32_t speed = 1;
  if (above || below || left || right) {
    // The timer starts at the first move outside the text and resets as soon as the pointer is
    // back inside.
    if (!drag.autoScrollSince) drag.autoScrollSince = nowMs;
    const uint64_t elapsed = nowMs - *drag.autoScrollSince;
    if (elapsed > kSpeedUpAfterMs) speed = static_cast<int32_t>(elapsed / 1000);
  } else {
    drag.autoScrollSince.reset();
  }
  bool scrolled = false;
  int32_t rowY = y;
  if (above) {
    // Division truncates toward zero. With lh 15, y = -5 scrolls (-20)/15 = -1 line and y = -40
    // scrolls -3 lines. The position then comes from the top row.
    scrolled = ScrollLines(w, ((y - lh) * speed) / lh) != 0;
    rowY = 0;
  } else if (below) {
    // The window scrolls down only while the last line is not yet on screen. Just below the text,
    // the amount is at least one line.
    if (w.topLine + rows - 1 < count - 1)
      scrolled = ScrollLines(w, ((y - rows * lh + lh) * speed) / lh) != 0;
    rowY = (rows - 1) * lh;
  }
  const int32_t step = w.Metrics().HorizontalStep(w, w.Options().tabWidth);
  if (left) {
    // Each step is the larger of half the horizontal step and a third of the pointer's distance
    // past the edge, times the speed.
    scrolled |= ScrollSideways(drag, w, -std::max(step / 2, (w.textLeft - x) / 3) * speed) != 0;
  } else if (right) {
    scrolled |= ScrollSideways(drag, w, std::max(step / 2, (x - w.textRight) / 3) * speed) != 0;
  }
  const bool words = drag.mode == SelectionMode::Words;
  const auto [line, index] = PositionAtPoint(w, x, rowY, words);
  // A column selection follows the pointer's x, so x alone counts as a move. Other modes change
  // only with the line or index.
  const bool moved = drag.mode == SelectionMode::Columns
                         ? line != drag.lastLine || x != drag.lastX
                         : line != drag.lastLine || index != drag.lastIndex;
  // No move and no scroll returns false, so a repeated timer point costs no redraw.
  if (!moved && !scrolled) return false;
  drag.lastLine = line;
  drag.lastIndex = index;
  drag.lastX = x;
  ApplySelection(w, drag);
  ShowDragPosition(line, index);
  return true;
}

void EndMouseSelect(MouseDrag& drag, WindowList& windows) {
  if (!drag.active()) return;
  // The window is anchored only if it still exists; the drag is cleared and the status message
  // released in any case.
  if (DocumentWindow* w = windows.Find(drag.windowId)) w->AnchorAtSelectionStart();
  drag = {};
  ReleaseStatusMessage();
}

}  // namespace codalith
