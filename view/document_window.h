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

// What the user interface measures. Pixel positions are window client coordinates; a text
// x is measured from the start of the line's text (before horizontal scrolling).
class WindowMetrics {
 public:
  virtual ~WindowMetrics() = default;
  // Whole rows that fit in the window.
  virtual int32_t Rows(const DocumentWindow& window) const = 0;
  // Pixels from the line's start to byte index `index` of `text` (an index past the end adds
  // one character width per extra index, kLineEndIndex one width).
  virtual int32_t TextX(const DocumentWindow& window, std::string_view text, uint32_t index,
                        int32_t tabWidth) const = 0;
  // The character boundary at text x `x`: a point in the right half of a character gives the
  // index after it; past the end, the text's length.
  virtual uint32_t IndexAtTextX(const DocumentWindow& window, std::string_view text, int32_t x,
                                int32_t tabWidth) const = 0;
  // Pixels of one sideways scroll step (the tab width in average characters).
  virtual int32_t HorizontalStep(const DocumentWindow& window, int32_t tabWidth) const = 0;
  // Pixels of one row. Rows start at client y 0; row r covers [r, r + 1) line heights.
  virtual int32_t LineHeight(const DocumentWindow& window) const = 0;
  // The width of "N" in the variable-pitch system font: the unit of the hit zones between
  // lines.
  virtual int32_t SystemNWidth(const DocumentWindow& window) const = 0;
};

// Every character `charWidth` pixels wide, tabs to multiples of the tab width, a fixed number
// of rows `lineHeight` pixels high: batch mode and tests.
class FixedMetrics : public WindowMetrics {
 public:
  explicit FixedMetrics(int32_t charWidth = 8, int32_t rows = 40, int32_t lineHeight = 16)
      : charWidth_(charWidth), rows_(rows), lineHeight_(lineHeight) {}
  int32_t Rows(const DocumentWindow&) const override { return rows_; }
  int32_t TextX(const DocumentWindow&, std::string_view text, uint32_t index,
                int32_t tabWidth) const override;
  uint32_t IndexAtTextX(const DocumentWindow&, std::string_view text, int32_t x,
                        int32_t tabWidth) const override;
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
  int32_t horizontalOffset = 0;  // pixels scrolled out at the left, 0 or more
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
