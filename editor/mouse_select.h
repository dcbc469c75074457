#pragma once
// Selecting with the mouse in a document window: the hit test that classifies a point, and one
// mouse selection at a time — a press that places the caret or extends the selection, the
// moves that follow the pointer (scrolling the window while the pointer is outside the text),
// and the release.
//
// The windowing layer never holds the selection: it reports presses, moves and the release as
// core messages (view/mouse_actions.h), and these functions turn window pixels into
// positions through the window's metrics (view/document_window.h). Time comes in as
// clock milliseconds so that the auto-scroll speed is exact in tests.
//
// Invariants of the one selection in progress:
//   1. at most one window is being selected in; destroying or re-pressing ends the old one;
//   2. the anchor is the end that stays fixed; every move sets the selection to anchor ..
//      pointer in document order, grown by the selection mode;
//   3. the release makes the selection's start the extend-mode anchor.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace codalith {

struct DocumentWindow;
struct FileBuffer;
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

// The margin icons a line shows. Mark lists answer these; without them no line has a mark.
struct MarginMarkQuery {
  std::function<bool(const FileBuffer&, int32_t line)> hasSourceLink;
  std::function<bool(const FileBuffer&, int32_t line)> hasBookmark;
};
void SetMarginMarkQuery(MarginMarkQuery query);

// Classifies the client point (x, y) of `window`. A row below the last line stands for the last
// line at its end.
HitResult HitTest(const DocumentWindow& window, int32_t x, int32_t y);

// How the ends of a mouse selection grow.
enum class SelectionMode : uint8_t {
  Characters = 0,
  Words = 2,       // whole words at both ends
  Lines = 3,       // whole lines
  Paragraphs = 4,  // whole paragraphs (runs of non-blank lines)
  Symbols = 5,     // the symbol extent around each end
  Columns = 8,     // a column selection between two pixel x positions
};

// The whole lines of the symbol extent around `line` of the buffer, for the Symbols mode;
// parse/ installs it. Without it, or where there is no symbol, the mode selects whole lines.
using SymbolExtentFinder =
    std::function<std::optional<std::pair<int32_t, int32_t>>(FileBuffer& buffer, int32_t line)>;
void SetSymbolExtentFinder(SymbolExtentFinder finder);

// Starts a mouse selection in `window` at the client point (x, y). Without `extend` the
// selection becomes a caret at the pointer, grown by `mode`. With `extend` the end nearer to the
// pointer moves there: a pointer after the selection's start but in its first half replaces the
// start, one further on replaces the end, one before the start replaces the start; the other end
// is the anchor. In the Words mode the pointer stands for the character under it rather than the
// nearest boundary, so that a double click selects the word it hits. In the Columns mode the
// pointer's x itself is the column bound.
void BeginMouseSelect(DocumentWindow& window, int32_t x, int32_t y, bool extend,
                      SelectionMode mode);
// The pointer moved, or is held still outside the text (the caller repeats the last point on a
// timer so that the window keeps scrolling). Returns true when the window changed.
bool TrackMouseSelect(WindowList& windows, int32_t x, int32_t y, uint64_t nowMs);
// The button was released: the selection in progress ends and its start becomes the extend
// anchor. Nothing happens when no selection is in progress.
void EndMouseSelect(WindowList& windows);
// The id of the window being selected in, or 0.
int32_t MouseSelectWindow();
// Drops a selection in progress without touching any window (the window went away, tests).
void CancelMouseSelect();

// The line and index under the client point of `window` as a mouse selection takes them: the
// line of the row under y, or the last line at its end below the text. With `characterUnder`,
// the index of the character whose cell holds x rather than the nearest boundary.
std::pair<int32_t, uint32_t> PositionAtPoint(const DocumentWindow& window, int32_t x, int32_t y,
                                             bool characterUnder = false);

}  // namespace codalith
