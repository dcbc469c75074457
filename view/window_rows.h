#pragma once
// A document window's rows: laying its lines out and colouring them, what each row draws (text,
// colours, margin marks, the selection highlight, the caret), and bringing the rows up to date
// after changes with as little drawing as possible. The user interface only paints what these
// functions decide; they run and are tested without it.
//
// The row cache (DocumentWindow::rowCache) records what each row of the screen shows: its line
// (-1: empty or not valid), its right edge, whether the line starts and ends inside a "/*"
// comment, and whether it must be drawn again. The comment state at a line's start comes from
// the row above when that row shows the line above; otherwise from a search back over at most
// 200 lines for the nearest "/*" (for HTML the nearest '<' or '>'), never from the top of the
// file.
//
// Minimum redraw (UpdateWindowRows): after a command, rows that moved (lines inserted or
// deleted above them, a scroll by lines) are moved as pixels; only rows whose line changed,
// whose comment state at the start changed, or whose highlight or caret differs are drawn again.

#include <cstdint>
#include <vector>

#include "view/document_window.h"
#include "view/line_layout.h"

namespace codalith {

// Lines looked at when the comment state at a line's start must be searched for.
inline constexpr int32_t kCommentSearchLines = 200;

// The layout of a line of the window's buffer. One layout is cached program-wide (the
// conversions ask for the same line again and again); any change to a buffer's lines drops it.
// With `colour` the colour runs are built when syntax colouring applies.
const LineLayout& LayoutLine(const DocumentWindow& window, int32_t line, bool colour);
void DropCachedLayout();

// The lexer state at the start of `line` (1: inside a comment or a tag), from the row above
// when it shows the line above, else from a bounded search back.
int LineStartState(const DocumentWindow& window, int32_t line);

// What a row's margin shows.
struct MarginMarks {
  bool changed = false;       // revision mark: changed or added since load or save
  bool deletedAbove = false;  // revision mark "^": lines deleted just above
  bool sourceLink = false;
  bool bookmark = false;
};
MarginMarks MarksOfLine(const DocumentWindow& window, int32_t line);

// Everything one row draws. x values are client pixels.
struct RowPaint {
  int32_t row = 0;
  int32_t line = -1;  // -1: past the end of the buffer, the row is cleared
  int32_t y = 0;
  int32_t textX = 0;  // client x of the line's first character (text left - offset)
  const LineLayout* layout = nullptr;  // valid until the next LayoutLine
  MarginMarks marks;
  int32_t selLeft = 0, selRight = 0;  // the highlight, empty when selLeft >= selRight
};

// Lays out and records row `row` (its line, right edge, comment bits, redraw bit cleared).
void PrepareRow(DocumentWindow& window, int32_t row, RowPaint& out);
// After the rows of a paint were prepared: with `allRows`, the full-redraw flags are cleared and
// the widest row measured; the selection and offset drawn are remembered.
void FinishPaint(DocumentWindow& window, bool allRows);

// Where the caret stands.
struct CaretPlace {
  bool visible = false;  // false while the selection is extended or its line is not shown
  int32_t x = 0, y = 0, height = 0;
  int32_t width = 2;          // a block as wide as the character under it in overstrike mode
  bool betweenLines = false;  // the margin flag: it points at the boundary above its line
};
CaretPlace CaretOf(const DocumentWindow& window, bool overstrike);

// The rows to draw again after a command (UpdateWindowRows).
struct RowScroll {
  int32_t fromRow = 0;  // the rows from here down move
  int32_t by = 0;       // rows, positive downwards
};
struct WindowDamage {
  bool all = false;                               // draw every row
  std::vector<RowScroll> scrolls;                 // first, in order
  std::vector<std::pair<int32_t, int32_t>> rows;  // [first, end) ranges to draw
  bool margin = false;                            // the margin of every row
  bool Empty() const { return !all && scrolls.empty() && rows.empty() && !margin; }
};
WindowDamage UpdateWindowRows(DocumentWindow& window);

// A digest of everything outside the text that decides how rows look: the style colours, the
// display options, the keyword tables, the window's document options and font. When it
// changes (an option dialog, Syntax Color) every row must be drawn again.
uint64_t DisplayFingerprint(const DocumentWindow& window);

// The row cache follows the line store's notifications (called by WindowList).
void RowsShifted(DocumentWindow& window, int32_t index, int32_t count);
void RowsTouched(DocumentWindow& window, int32_t first, int32_t last, bool removed);

// The row cache sized to the window's rows (new rows -1).
void FitRowCache(DocumentWindow& window);

}  // namespace codalith
