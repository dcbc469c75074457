// The mouse in a document window widget: Qt mouse events become core messages that the main
// loop hands to the core, which moves the caret and selects.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWindow>
#include <memory>

#include "buffers/line_store_fixture.h"
#include "core/app_fixture.h"
#include "core/main_loop.h"
#include "editor/mouse_select.h"
#include "qt_test_app.h"
#include "ui/document_view.h"
#include "ui/frame_window.h"
#include "ui/qt_frontend.h"
#include "view/document_window.h"

namespace codalith {
namespace {

class DocumentViewMouseTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    fx_ = std::make_unique<testing::AppFixture>();
    qt_ = std::make_unique<QtFrontend>(fx_->queue);
    qt_->AttachWindows(&fx_->app.windows);
    ASSERT_TRUE(qt_->CreateFrame({0, 0, 640, 480}, FrameShow::Normal));
    FileBuffer* b = Load("first line\nsecond line\nthird line\n", "m.txt");
    window_ = fx_->app.windows.Create(*b);
    qt_->DocumentWindowOpened(window_->id, "m.txt");
    view_ =
        qobject_cast<DocumentView*>(qt_->frame()->clientArea()->subWindowList().front()->widget());
    ASSERT_NE(view_, nullptr);
    view_->resize(400, 300);
  }
  void TearDown() override {
    qt_->AttachWindows(nullptr);
    qt_.reset();
    fx_.reset();
    LineStoreTest::TearDown();
  }

  // The client point in the middle of the cell of `col` on `line` (the window shows line 0 first).
  QPoint At(int32_t line, int32_t col) const {
    const auto& m = static_cast<const QtWindowMetrics&>(fx_->app.windows.metrics());
    return {window_->textLeft + col * m.charWidth() + m.charWidth() / 4,
            line * m.lineHeight() + m.lineHeight() / 2};
  }
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(view_->mapToGlobal(p)), button, held, mods);
    QApplication::sendEvent(view_, &e);
  }
  // Sends a mouse event as the platform delivers it: to the frame's window, past the program's
  // input watcher, and from there to the widget under the pointer or to the one that holds the
  // implicit grab of a pressed button.
  void SendThroughWindow(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* frame = qt_->frame();
    const QPointF local = QPointF(view_->mapTo(frame, p));
    QMouseEvent e(type, local, local, frame->mapToGlobal(local), button, held, mods);
    QCoreApplication::sendEvent(frame->windowHandle(), &e);
  }
  // A press (or double click) and the release at the same point.
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
             QEvent::Type press = QEvent::MouseButtonPress) {
    Send(press, p, Qt::LeftButton, Qt::LeftButton, mods);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
  }
  // Runs what the widget posted, as the main loop would.
  void RunPosted() {
    while (auto m = fx_->queue.Take()) fx_->app.loop->Dispatch(std::move(*m));
  }
  static EditRange Range(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    EditRange r;
    r.Set(l1, i1, l2, i2);
    return r;
  }

  std::unique_ptr<testing::AppFixture> fx_;
  std::unique_ptr<QtFrontend> qt_;
  DocumentWindow* window_ = nullptr;
  DocumentView* view_ = nullptr;
};

TEST_F(DocumentViewMouseTest, ClickMovesTheCaret) {
  Click(At(1, 3));
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(1, 3, 1, 3));
}

TEST_F(DocumentViewMouseTest, DragSelectsAndShiftClickExtends) {
  Send(QEvent::MouseButtonPress, At(0, 2), Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, At(1, 5), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseMove, At(2, 4), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, At(2, 4), Qt::LeftButton, Qt::NoButton);
  // A move after the release (no button held) is not a drag.
  Send(QEvent::MouseMove, At(0, 0), Qt::NoButton, Qt::NoButton);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(0, 2, 2, 4));

  Click(At(2, 8), Qt::ShiftModifier);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(0, 2, 2, 8));
}

TEST_F(DocumentViewMouseTest, DragThroughTheFrameWindowSelects) {
  // Every event passes the input watcher first, which notes it as input; the drag must survive
  // the watcher's messages.
  QWidget* frame = qt_->frame();
  ASSERT_NE(frame->windowHandle(), nullptr);
  ASSERT_EQ(frame->childAt(view_->mapTo(frame, At(0, 2))), view_);
  ASSERT_EQ(frame->childAt(view_->mapTo(frame, At(2, 4))), view_);
  SendThroughWindow(QEvent::MouseButtonPress, At(0, 2), Qt::LeftButton, Qt::LeftButton);
  SendThroughWindow(QEvent::MouseMove, At(1, 5), Qt::NoButton, Qt::LeftButton);
  SendThroughWindow(QEvent::MouseMove, At(2, 4), Qt::NoButton, Qt::LeftButton);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(0, 2, 2, 4));  // while the button is held
  EXPECT_EQ(fx_->app.mouse.drag.windowId, window_->id);
  SendThroughWindow(QEvent::MouseButtonRelease, At(2, 4), Qt::LeftButton, Qt::NoButton);
  SendThroughWindow(QEvent::MouseMove, At(0, 0), Qt::NoButton, Qt::NoButton);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(0, 2, 2, 4));
  EXPECT_EQ(fx_->app.mouse.drag.windowId, kNoWindow);

  // Dragging backwards keeps the press point as the anchor.
  SendThroughWindow(QEvent::MouseButtonPress, At(2, 6), Qt::LeftButton, Qt::LeftButton);
  SendThroughWindow(QEvent::MouseMove, At(1, 2), Qt::NoButton, Qt::LeftButton);
  SendThroughWindow(QEvent::MouseButtonRelease, At(1, 2), Qt::LeftButton, Qt::NoButton);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(1, 2, 2, 6));

  // A click and a Shift+click through the window.
  SendThroughWindow(QEvent::MouseButtonPress, At(0, 1), Qt::LeftButton, Qt::LeftButton);
  SendThroughWindow(QEvent::MouseButtonRelease, At(0, 1), Qt::LeftButton, Qt::NoButton);
  SendThroughWindow(QEvent::MouseButtonPress, At(1, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier);
  SendThroughWindow(QEvent::MouseButtonRelease, At(1, 3), Qt::LeftButton, Qt::NoButton,
                    Qt::ShiftModifier);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(0, 1, 1, 3));
}

TEST_F(DocumentViewMouseTest, AltDragMakesAColumnSelection) {
  Send(QEvent::MouseButtonPress, At(0, 1), Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
  Send(QEvent::MouseMove, At(2, 4), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
  Send(QEvent::MouseButtonRelease, At(2, 4), Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
  RunPosted();
  const Selection& s = window_->selection;
  EXPECT_TRUE(s.column());
  EXPECT_EQ(s.range.lnFirst, 0);
  EXPECT_EQ(s.range.lnLast, 2);
  EXPECT_EQ(s.xLeft, At(0, 1).x());
  EXPECT_EQ(s.xRight, At(2, 4).x());
}

TEST_F(DocumentViewMouseTest, DoubleClickSelectsTheWord) {
  Click(At(1, 8));
  Click(At(1, 8), Qt::NoModifier, QEvent::MouseButtonDblClick);
  RunPosted();
  EXPECT_EQ(window_->selection.range, Range(1, 7, 1, 11));
}

}  // namespace
}  // namespace codalith
