#pragma once
// The widget of a document window (window class "swmgr"): it draws the core's DocumentWindow
// record — the buffer's lines from the top line, tabs expanded, in a fixed-pitch font, with
// the selection and the caret — and turns keys, mouse buttons, focus and the close box into
// core messages. It holds no editing state of its own; the core owns the window.
//
// Mouse: a press or double click posts its mouse key code and point; while a button is held,
// every move and the release post the point and the buttons still held. While the left button
// is held outside the text, a timer repeats the last point so that the core keeps scrolling.

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "view/document_window.h"

namespace codalith {

class MessageQueue;

// Pixel metrics of the fixed-pitch font, for the core's conversions.
class QtWindowMetrics final : public WindowMetrics {
 public:
  explicit QtWindowMetrics(const QFont& font);
  int32_t Rows(const DocumentWindow& window) const override;
  int32_t TextX(const DocumentWindow& window, std::string_view text, uint32_t index,
                int32_t tabWidth) const override;
  uint32_t IndexAtTextX(const DocumentWindow& window, std::string_view text, int32_t x,
                        int32_t tabWidth) const override;
  int32_t HorizontalStep(const DocumentWindow& window, int32_t tabWidth) const override;
  int32_t LineHeight(const DocumentWindow&) const override { return lineHeight_; }
  int32_t SystemNWidth(const DocumentWindow&) const override { return systemNWidth_; }

  int32_t charWidth() const { return charWidth_; }
  int32_t lineHeight() const { return lineHeight_; }
  int32_t ascent() const { return ascent_; }

 private:
  int32_t charWidth_;
  int32_t lineHeight_;
  int32_t ascent_;
  int32_t systemNWidth_;
};

class DocumentView final : public QWidget {
  Q_OBJECT

 public:
  // The view of window `windowId` of `windows`, which must outlive it.
  DocumentView(const WindowList& windows, WindowId windowId, MessageQueue& queue,
               const QtWindowMetrics& metrics, const QFont& font, QWidget* parent = nullptr);
  WindowId windowId() const { return windowId_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other

 private:
  DocumentWindow* Window() const;
  void PostButton(QMouseEvent* e, bool doubleClick);
  void PostMove(QPoint point, Qt::MouseButtons buttons);
  void RepeatOutsideText();
  void ShapePointer(QPoint point);
  void DrawMarginIcons(QPainter& p, const FileBuffer& buffer, int32_t line, int32_t marginLeft,
                       int32_t y, int32_t lh);

  const WindowList& windows_;
  WindowId windowId_;
  MessageQueue& queue_;
  const QtWindowMetrics& metrics_;
  QFont font_;
  QTimer dragTimer_;  // repeats the held pointer's position outside the text
  QPoint dragPoint_;  // the last point posted while the left button is held
};

}  // namespace codalith
