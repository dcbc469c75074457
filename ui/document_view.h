#pragma once
// The widget of a document window (window class "swmgr"): it paints the core's DocumentWindow
// record row by row as the core lays it out and colours it (view/window_rows.h) — the margin
// with its marks, the text in its syntax colours, the selection highlight and the caret — and
// turns keys, mouse buttons, the wheel, the scroll bars, focus and the close box into core
// messages. It holds no editing state of its own; the core owns the window and decides which
// rows must be drawn again after each command.
//
// Mouse: a press or double click posts its mouse key code and point; while a button is held,
// every move and the release post the point and the buttons still held. While the left button
// is held outside the text, a timer repeats the last point so that the core keeps scrolling.

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "base/core_message.h"
#include "view/document_window.h"
#include "view/window_rows.h"

namespace codalith {

class MessageQueue;

}  // namespace codalith

class QScrollBar;

namespace codalith {

// Pixel metrics of the window font, for the core's layout and conversions.
class QtWindowMetrics final : public WindowMetrics {
 public:
  explicit QtWindowMetrics(const QFont& font);
  // A new font: the widths are measured again and cached layouts become stale.
  void SetFont(const QFont& font);
  int32_t Rows(const DocumentWindow& window) const override;
  int32_t CharWidth(const DocumentWindow& window, char32_t c) const override;
  int32_t HorizontalStep(const DocumentWindow& window, int32_t tabWidth) const override;
  int32_t LineHeight(const DocumentWindow&) const override { return lineHeight_; }
  int32_t SystemNWidth(const DocumentWindow&) const override { return systemNWidth_; }
  uint32_t FontGeneration() const override { return generation_; }

  int32_t charWidth() const { return charWidth_; }
  int32_t lineHeight() const { return lineHeight_; }
  int32_t ascent() const { return ascent_; }
  const QFont& font() const { return font_; }
  // The font's glyphs, for drawing every character at its laid-out x.
  const QRawFont& rawFont() const { return raw_; }

 private:
  QFont font_;
  QRawFont raw_;
  bool fixedPitch_ = true;
  int32_t charWidth_ = 8;
  int32_t lineHeight_ = 16;
  int32_t ascent_ = 12;
  int32_t systemNWidth_ = 8;
  uint32_t generation_ = 0;
  std::array<int32_t, 128> ascii_{};
  mutable std::unordered_map<char32_t, int32_t> other_;  // proportional fonts only
};

class DocumentView final : public QWidget {
  Q_OBJECT

 public:
  // The view of window `windowId` of `windows`, which must outlive it.
  DocumentView(const WindowList& windows, WindowId windowId, MessageQueue& queue,
               const QtWindowMetrics& metrics, const QFont& font, QWidget* parent = nullptr);
  WindowId windowId() const { return windowId_; }

  // Brings the drawing up to date after a command: moves rows that moved as pixels, asks for
  // the rows that changed, and sets the scroll bars.
  void Refresh();
  // Draws every row now (benchmarks and tests).
  void PaintAllNow();
  // Shows or hides the horizontal scroll bar.
  void SetHorizontalBar(bool on);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

 private:
  DocumentWindow* Window() const;
  void PostButton(QMouseEvent* e, bool doubleClick);
  void PostMove(QPoint point, Qt::MouseButtons buttons);
  void PostScroll(ScrollAction action, int32_t amount);
  void RepeatOutsideText();
  void ShapePointer(QPoint point);
  void LayOutBars();
  void SyncScrollBars();
  void PaintRow(QPainter& p, DocumentWindow& w, int32_t row, int32_t clearRight);
  void DrawMargin(QPainter& p, const DocumentWindow& w, const RowPaint& row);
  void DrawCaret(QPainter& p, DocumentWindow& w);
  void BlinkCaret();

  const WindowList& windows_;
  WindowId windowId_;
  MessageQueue& queue_;
  const QtWindowMetrics& metrics_;
  QFont font_;
  QScrollBar* vbar_;
  QScrollBar* hbar_;
  bool settingBars_ = false;  // the bars' own signals are not scrolls while they are set
  QTimer dragTimer_;          // repeats the held pointer's position outside the text
  QPoint dragPoint_;          // the last point posted while the left button is held
  QTimer caretTimer_;         // the caret blinks while the window has the focus
  bool caretOn_ = true;
  QRect caretRect_;    // where the caret was drawn last
  QPoint wheelRest_;   // touchpad pixels not yet worth a line or a step
  uint64_t look_ = 0;  // DisplayFingerprint of the last refresh
};

}  // namespace codalith
