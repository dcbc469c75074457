#pragma once
// Document windows in the core: the DocumentWindow record, the creation and activation lists,
// and the metrics interface through which the user interface tells the core how many rows a
// window shows and how pixels map to character indexes.
//
// The core owns every window's state (buffer, selection, top line, horizontal offset, goal x);
// the widget only draws it. The current window is the first of the activation list; the
// context window (no kWinDocument flag) never becomes current.
//
// Windows follow their buffer's changes through a line listener that the first window
// registers: inserted and deleted lines move the top line and the selection; a selection
// that covers text and overlaps removed or changed lines collapses to a caret at the first
// such line, column 0 (commands that keep a selection across their own edits set it again).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "buffers/selection.h"

namespace codalith {

struct FileBuffer;
struct UndoHooks;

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

// The metrics in use; nullptr restores the built-in FixedMetrics (8 px, 40 rows).
void SetWindowMetrics(WindowMetrics* metrics);
WindowMetrics& CurrentWindowMetrics();

struct DocumentWindow {
  int32_t id = 0;  // stable handle, never reused while the program runs
  FileBuffer* buffer = nullptr;
  DocumentWindow* linkedWindow = nullptr;
  uint32_t flags = kWinUpdateRows | kWinRedrawAll | kWinDocument;
  Selection selection;
  int32_t goalX = 0;        // pixel x that vertical movement tries to keep
  int32_t textLeft = 32;    // pixel x where text starts (the margin lies left of it)
  int32_t textRight = 640;  // pixel x where the text area ends
  int32_t marginWidth = 32;
  int32_t topLine = 0;
  int32_t horizontalOffset = 0;    // pixels scrolled out at the left, 0 or more
  void* platformWindow = nullptr;  // the widget; the user interface owns it

  FileBuffer& Buffer() const { return *buffer; }
  int32_t Rows() const;
  // Pixel x in the client area of index `index` of line `line`, and the reverse.
  int32_t IndexToX(int32_t line, uint32_t index) const;
  uint32_t XToIndex(int32_t line, int32_t x) const;
};

// Creates a window on `buffer` with a caret at the buffer's start, at the head of the creation
// list; an ordinary document window (`document`) also becomes the current window.
DocumentWindow* NewDocumentWindow(FileBuffer& buffer, bool document = true);
// Removes the window from both lists and frees it. When it was current, the next window of the
// activation list becomes current.
void DestroyDocumentWindow(DocumentWindow* window);
// Closes every window (tests, the end of a run).
void DestroyAllDocumentWindows();

// Moves the window to the head of the activation list (nullptr: no window is current) and
// makes its selection's start the extend-mode anchor.
void SetCurrentWindow(DocumentWindow* window);
DocumentWindow* CurrentWindow();
FileBuffer* CurrentBuffer();
DocumentWindow* FindDocumentWindow(int32_t id);
// Newest first.
const std::vector<DocumentWindow*>& WindowsByCreation();
// The current window first.
const std::vector<DocumentWindow*>& WindowsByActivation();
// The windows that show `buffer`, current first.
std::vector<DocumentWindow*> WindowsOfBuffer(const FileBuffer& buffer);
// Ordinary document windows open.
int32_t DocumentWindowCount();

// The extend-mode anchor of the current window.
struct Anchor {
  int32_t line = 0;
  uint32_t index = 0;
};
Anchor& ExtendAnchor();

// Fills the window-state hooks of `hooks`: a snapshot keeps the selection, top line and
// offsets of the window that shows the buffer (the current one when it does), and undo puts
// them back.
void AddWindowUndoHooks(UndoHooks& hooks);
// The 48 bytes a snapshot keeps, and putting them back; exposed for tests.
std::array<uint8_t, 48> SaveWindowState(FileBuffer& buffer);
void RestoreWindowState(FileBuffer& buffer, const std::array<uint8_t, 48>& state);

}  // namespace codalith
