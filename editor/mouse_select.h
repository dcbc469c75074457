#pragma once
// Selecting with the mouse in a document window: the hit test that classifies a point, and one
// mouse selection at a time — a press that places the caret or extends the selection, the
// moves that follow the pointer (scrolling the window while the pointer is outside the text),
// and the release.
//
// The windowing layer never holds the selection: it reports presses, moves and the release as
// core messages (editor/mouse_actions.h), and these functions turn window pixels into
// positions through the window's metrics (view/document_window.h). Time comes in as
// clock milliseconds so that the auto-scroll speed is exact in tests. The selection in
// progress is a MouseDrag (core/mouse_tracking.h) that the caller keeps (App::mouse.drag).
//
// Invariants of the one selection in progress:
//   1. at most one window is being selected in; destroying or re-pressing ends the old one;
//   2. the anchor is the end that stays fixed; every move sets the selection to anchor ..
//      pointer in document order, grown by the selection mode;
//   3. the release makes the selection's start the window's extend anchor.

#include <cstdint>
#include <utility>

#include "core/mouse_tracking.h"

namespace codalith {

struct DocumentWindow;
class WindowList;

// What lies under a point of a document window.
enum class HitZone : uint8_t {
  None = 0,          // outside the text and the margin
  Text = 1,          // in the text
  Margin = 2,        // in the left margin
  SourceLink = 3,    // on the source-link icon of a line that has one
  BetweenLines = 4,  // the top third of a row, near the start of its text
  Bookmark = 5,      // on the bookmark icon of a line that has one
};

struct HitResult {
  HitZone zone = HitZone::None;
  int32_t line = 0;
  uint32_t index = 0;
};

// Widths of the margin icons: the source-link icon starts 2 pixels into the margin, the bookmark
// icon follows it.
inline constexpr int32_t kFileLinkIconWidth = 12;
inline constexpr int32_t kBookMarkIconWidth = 12;
// The margin proper ends this many pixels left of the text.
inline constexpr int32_t kMarginGap = 6;

// Classifies the client point (x, y) of `window`. A row below the last line stands for the last
// line at its end. The margin icons come from the window list's MarginMarkQuery.
HitResult HitTest(const DocumentWindow& window, int32_t x, int32_t y);

// Where a mouse selection starts.
enum class MouseStart : uint8_t {
  AtPointer,        // the selection becomes a caret at the pointer, grown by the mode
  ExtendNearerEnd,  // the end of the selection nearer to the pointer moves there
};

// Starts a mouse selection `drag` in `window` at the client point (x, y) (ending any other).
// With MouseStart::ExtendNearerEnd, a pointer after the selection's start but in its first half
// replaces the start, one further on replaces the end, one before the start replaces the start;
// the other end is the anchor. In the Words mode the pointer stands for the character under it
// rather than the nearest boundary, so that a double click selects the word it hits. In the
// Columns mode the pointer's x itself is the column bound. The Symbols mode takes the symbol
// extents of the buffer's parse, and whole lines where there is no symbol.
void BeginMouseSelect(MouseDrag& drag, DocumentWindow& window, int32_t x, int32_t y,
                      MouseStart from, SelectionMode mode);
// The pointer moved, or is held still outside the text (the caller repeats the last point on a
// timer so that the window keeps scrolling); the window is found in `windows`. Returns true
// when the window changed.
bool TrackMouseSelect(MouseDrag& drag, WindowList& windows, int32_t x, int32_t y, uint64_t nowMs);
// The button was released: the selection in progress ends and its start becomes the window's
// extend anchor. Nothing happens when no selection is in progress.
void EndMouseSelect(MouseDrag& drag, WindowList& windows);

// The line and index under the client point of `window` as a mouse selection takes them: the
// line of the row under y, or the last line at its end below the text. With `characterUnder`,
// the index of the character whose cell holds x rather than the nearest boundary.
std::pair<int32_t, uint32_t> PositionAtPoint(const DocumentWindow& window, int32_t x, int32_t y,
                                             bool characterUnder = false);

}  // namespace codalith
