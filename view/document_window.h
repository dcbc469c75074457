#pragma once
// Document windows in the core: the DocumentWindow record and the metrics interface through
// which the user interface tells the core how many rows a window shows and how pixels map to
// character indexes. The windows themselves, their order and the current one belong to a
// WindowList (view/window_list.h) that the application record owns.
//
// The core owns every window's state (buffer, selection, extend anchor, top line, horizontal
// offset, goal x); the widget only draws it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/window_id.h"
#include "buffers/selection.h"
#include "parse/document_type.h"

namespace codalith {

struct FileBuffer;
class WindowList;

// DocumentWindow::flags.
inline constexpr uint32_t kWinUpdateRows = 2;
inline constexpr uint32_t kWinRedrawAll = 8;
inline constexpr uint32_t kWinRedrawMargin = 16;
inline constexpr uint32_t kWinLinkVisited = 32;
inline constexpr uint32_t kWinSelectionShown = 64;
inline constexpr uint32_t kWinDocument = 0x100;

struct DocumentWindow;

// What the user interface measures. Pixel positions are window client coordinates. The core
// lays lines out itself (view/line_layout.h) from the widths of single characters, so that the
// caret, hit testing and drawing all agree on where each character stands.
class WindowMetrics {
 public:
  virtual ~WindowMetrics() = default;
  // Whole rows that fit in the window.
  virtual int32_t Rows(const DocumentWindow& window) const = 0;
  // The advance of one character of the window's font: a code point (U+FFFD stands for a byte
  // that is no UTF-8). A character that takes two cells of a fixed-pitch font (Chinese,
  // Japanese) answers two cells' width.
  virtual int32_t CharWidth(const DocumentWindow& window, char32_t c) const = 0;
  // Pixels of one sideways scroll step (the tab width in average characters).
  virtual int32_t HorizontalStep(const DocumentWindow& window, int32_t tabWidth) const = 0;
  // Pixels of one row. Rows start at client y 0; row r covers [r, r + 1) line heights.
  virtual int32_t LineHeight(const DocumentWindow& window) const = 0;
  // The width of "N" in the variable-pitch system font: the unit of the hit zones between
  // lines and of the highlight past a line's end.
  virtual int32_t SystemNWidth(const DocumentWindow& window) const = 0;
  // Changes whenever a font or the character widths change: layouts cached with another value
  // are stale.
  virtual uint32_t FontGeneration() const { return 0; }
};

// Every character `charWidth` pixels wide (two cells for wide characters), a fixed number of
// rows `lineHeight` pixels high: batch mode and tests.
class FixedMetrics : public WindowMetrics {
 public:
  explicit FixedMetrics(int32_t charWidth = 8, int32_t rows = 40, int32_t lineHeight = 16)
      : charWidth_(charWidth), rows_(rows), lineHeight_(lineHeight) {}
  int32_t Rows(const DocumentWindow&) const override { return rows_; }
  int32_t CharWidth(const DocumentWindow&, char32_t c) const override;
  int32_t HorizontalStep(const DocumentWindow&, int32_t tabWidth) const override {
    return tabWidth * charWidth_;
  }
  int32_t LineHeight(const DocumentWindow&) const override { return lineHeight_; }
  int32_t SystemNWidth(const DocumentWindow&) const override { return charWidth_; }
  void SetRows(int32_t rows) { rows_ = rows; }

 private:
  int32_t charWidth_;
  int32_t rows_;
  int32_t lineHeight_;
};

// The metrics of a window without a list, and of a list without metrics of its own: 8 pixels a
// character, 40 rows of 16 pixels (batch runs and tests).
const WindowMetrics& DefaultWindowMetrics();

// The end of a selection that extending keeps fixed: movement in extend mode and the Select
// commands make the selection run from here to the new caret. A window that becomes current
// takes its selection's start.
struct Anchor {
  int32_t line = 0;
  uint32_t index = 0;
};

// One entry of a window's row cache: what the row shows and what drawing it found out.
inline constexpr uint16_t kRowEndsInComment = 1;
inline constexpr uint16_t kRowStartsInComment = 2;
inline constexpr uint16_t kRowRedraw = 4;
struct RowEntry {
  int32_t line = -1;      // buffer line drawn in the row, -1 when empty or not valid
  int32_t rightEdge = 0;  // client x just after the drawn text
  uint16_t flags = 0;     // kRow* bits
};

struct DocumentWindow {
  WindowId id;  // stable handle, never reused while its list lives
  FileBuffer* buffer = nullptr;
  DocumentWindow* linkedWindow = nullptr;
  uint32_t flags = kWinUpdateRows | kWinRedrawAll | kWinDocument;
  Selection selection;
  Anchor anchor;
  int32_t goalX = 0;        // pixel x that vertical movement tries to keep
  int32_t textLeft = 32;    // pixel x where text starts (the margin lies left of it)
  int32_t textRight = 640;  // pixel x where the text area ends
  int32_t marginWidth = 32;
  int32_t topLine = 0;
  int32_t horizontalOffset = 0;    // pixels scrolled out at the left, 0 or more
  int32_t widestRow = 0;           // largest row right edge of the last full paint, 0 unknown
  std::vector<RowEntry> rowCache;  // one entry per row (view/window_rows.h keeps it)
  bool horizontalBar = false;      // the window shows a horizontal scroll bar
  int32_t dropLine = -1;           // the drag-and-drop mark shown, line -1 when none
  uint32_t dropIndex = 0;
  // What the rows on the screen were drawn with: a change of either redraws only the rows
  // whose highlight or caret differs, or everything when the text moved sideways.
  Selection shownSelection;
  int32_t shownOffset = -1;
  // Maximized, restored or minimized in the client area. The core sets it (window commands,
  // macros); the user interface shows it and reports the user's own changes back here.
  WindowShow show = WindowShow::Maximized;
  void* platformWindow = nullptr;  // the widget; the user interface owns it
  WindowList* list = nullptr;      // the owner; it supplies the metrics and the edit options

  FileBuffer& Buffer() const { return *buffer; }
  // The metrics of the owning list (the built-in FixedMetrics without one).
  const WindowMetrics& Metrics() const;
  // The edit options of the window's buffer, within their limits.
  DocumentOptions Options() const;
  int32_t Rows() const;
  // Pixel x in the client area of index `index` of line `line`, and the reverse.
  int32_t IndexToX(int32_t line, uint32_t index) const;
  uint32_t XToIndex(int32_t line, int32_t x) const;
  // Sets the extend anchor to the selection's start.
  void AnchorAtSelectionStart() { anchor = {selection.range.lnFirst, selection.range.ichFirst}; }
};

}  // namespace codalith
