/*
 * Places the caret, or a selection anchored at the window's anchor, in a document window and
 * scrolls so the moving end stays in view. MoveCaret orders the range against the anchor, clamps
 * it to the buffer, updates the goal x when asked, then calls MakeCaretVisible, which takes the
 * moving end from MovingEnd, fixes topLine through MakeLineVisible, and shifts the horizontal
 * offset. ScrollLines and ScrollPixels scroll one window, then repeat the amount it actually moved
 * on the windows that scroll with it, using the kWinLinkVisited flag to reach each linked window
 * once.
 */
#include "editor/caret_placement.h"

#include <algorithm>
#include <vector>

#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/typing_state.h"
#include "view/document_window.h"
#include "view/window_list.h"

namespace codalith {

CaretMove MoveInMode(const TypingState& typing) {
  return typing.extend ? CaretMove::Extend : CaretMove::Place;
}

TextPoint MovingEnd(const DocumentWindow& w, CaretMove move) {
  const EditRange& r = w.selection.range;
  const Anchor& a = w.anchor;
  // The far end moves only when extending with the anchor at the selection's start; a selection
  // grown backwards from its anchor moves its start.
  if (move == CaretMove::Extend && r.fExtended && a.line == r.lnFirst && a.index == r.ichFirst) {
    // An ichLim past the line's text means the selection takes the line break, so it is shown as
    // the next line's start, except on the last line.
    if (r.ichLim > LineLength(w.Buffer(), r.lnLast) && r.lnLast + 1 < w.Buffer().lineCount)
      return {r.lnLast + 1, 0};
    return {r.lnLast, r.ichLim};
  }
  return {r.lnFirst, r.ichFirst};
}

void MakeLineVisible(DocumentWindow& w, int32_t line) {
  const int32_t rows = w.Rows();
  const int32_t count = w.Buffer().lineCount;
  if (count == 0) {
    w.topLine = 0;
    return;
  }
  line = std::clamp(line, 0, count - 1);
  // Already among the shown rows: no scrolling and no row update.
  if (line >= w.topLine && line < w.topLine + rows) return;
  if (line >= w.topLine + rows && line + 1 - rows <= w.topLine + 3) {
    w.topLine = line + 1 - rows;
  } else if (line < w.topLine && line >= w.topLine - 3) {
    w.topLine = line;
  } else {
    w.topLine = std::max(0, rows >= 4 ? line - rows / 4 : line);
  }
  w.flags |= kWinUpdateRows;
}

void MakeCaretVisible(DocumentWindow& w, const TypingState& typing) {
  MakeCaretVisible(w, MoveInMode(typing));
}

void MakeCaretVisible(DocumentWindow& w, CaretMove move) {
  const TextPoint caret = MovingEnd(w, move);
  MakeLineVisible(w, caret.line);
  if (w.Buffer().lineCount == 0) {
    w.horizontalOffset = 0;
    return;
  }
  const int32_t x = w.IndexToX(caret.line, caret.index);
  const int32_t step = 2 * w.Metrics().HorizontalStep(w, w.Options().tabWidth);
  if (x < w.textLeft) {
    // Scrolls left by at least the step, or the whole distance to the caret when larger, never
    // below offset 0.
    w.horizontalOffset = std::max(0, w.horizontalOffset - std::max(step, w.textLeft - x));
  } else if (x >= w.textRight) {
    const int32_t o = x - w.textRight + 1;
    // Just past the right edge scrolls one step; farther, it scrolls past the caret by half of
    // textRight: textRight 800 and x 1000 give o = 201, so the offset grows by 601.
    w.horizontalOffset += o < step ? step : o + w.textRight / 2;
  }
}

void MoveCaret(DocumentWindow& w, int32_t line, uint32_t index, CaretMove move, GoalX goal) {
  FileBuffer& b = w.Buffer();
  // Any placement turns a column selection back into a stream selection.
  w.selection.flags &= ~kSelColumn;
  if (move == CaretMove::Extend) {
    w.selection.flags &= ~kSelMargin;
    const Anchor a = w.anchor;
    // The anchor stays put; whichever of it and the new place comes first becomes the range's
    // start.
    if (PositionKey(line, index) < PositionKey(a.line, a.index)) {
      w.selection.range.Set(line, index, a.line, a.index);
    } else {
      w.selection.range.Set(a.line, a.index, line, index);
    }
    ClampRange(b, w.selection.range);
  } else {
    w.selection.range.SetCaret(line, index);
    ClampRange(b, w.selection.range);
    // The anchor is reset after clamping, so it sits on a valid position for later extends.
    w.AnchorAtSelectionStart();
  }
  // Keep leaves goalX alone so repeated up and down moves aim for the same x.
  if (goal == GoalX::Follow) w.goalX = w.IndexToX(line, index);
  MakeCaretVisible(w, move);
}

namespace {

int32_t ScrollOneByLines(DocumentWindow& w, int32_t lines) {
  const int32_t count = w.Buffer().lineCount;
  // An empty buffer clamps the top to 0.
  const int32_t top = std::clamp(w.topLine + lines, 0, std::max(0, count - 1));
  const int32_t e = top - w.topLine;
  w.topLine = top;
  if (e != 0) w.flags |= kWinUpdateRows;
  // The amount actually moved, smaller than asked near either end; linked windows receive this
  // amount.
  return e;
}

int32_t ScrollOneSideways(DocumentWindow& w, int32_t pixels) {
  const int32_t offset = std::max(0, w.horizontalOffset + pixels);
  const int32_t e = offset - w.horizontalOffset;
  w.horizontalOffset = offset;
  return e;
}

// Applies `scroll` to the windows that scroll with `w`: every document window under "Link All
// Windows", else the chain of links from it (each window once, however the links loop).
template <typename Scroll>
void ScrollLinked(DocumentWindow& w, int32_t amount, Scroll scroll) {
  // Nothing moved in `w`, so linked windows stay too.
  if (amount == 0) return;
  if (w.list && w.list->allLinked) {
    for (DocumentWindow* other : w.list->byCreation())
      if (other != &w && (other->flags & kWinDocument)) scroll(*other, amount);
    return;
  }
  if (!w.linkedWindow) return;
  // `w` is marked first so a chain that loops back to it stops there.
  w.flags |= kWinLinkVisited;
  std::vector<DocumentWindow*> visited{&w};
  for (DocumentWindow* l = w.linkedWindow; l && !(l->flags & kWinLinkVisited);
       l = l->linkedWindow) {
    l->flags |= kWinLinkVisited;
    visited.push_back(l);
    scroll(*l, amount);
  }
  // The marks are cleared so the next scroll can walk the chain again.
  for (DocumentWindow* v : visited) v->flags &= ~kWinLinkVisited;
}

}  // namespace

int32_t ScrollLines(DocumentWindow& w, int32_t lines) {
  const int32_t e = ScrollOneByLines(w, lines);
  ScrollLinked(w, e, ScrollOneByLines);
  return e;
}

int32_t ScrollPixels(DocumentWindow& w, int32_t pixels) {
  const int32_t e = ScrollOneSideways(w, pixels);
  ScrollLinked(w, e, ScrollOneSideways);
  return e;
}

void SelectText(DocumentWindow& w, const TypingState& typing, TextPoint first, TextPoint last) {
  w.selection.flags &= ~(kSelColumn | kSelMargin);
  w.selection.range.Set(first.line, first.index, last.line, last.index);
  ClampRange(w.Buffer(), w.selection.range);
  // The goal x and the anchor both sit at the selection's start.
  w.goalX = w.IndexToX(first.line, first.index);
  w.AnchorAtSelectionStart();
  MakeCaretVisible(w, typing);
}

}  // namespace codalith
