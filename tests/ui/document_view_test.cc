// Document windows in the Qt front end: a core window gets its "swmgr" widget in the client
// area, the widget reports its rows to the core, and its close box asks the core instead of
// closing.

#include "ui/document_view.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "base/command_numbers.h"
#include "base/message_queue.h"
#include "buffers/line_store_fixture.h"
#include "qt_test_app.h"
#include "ui/frame_window.h"
#include "ui/qt_frontend.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// Pairs a WindowList with a Qt front end attached to it and a frame already created; documents
// come from LineStoreTest's Load.
class DocumentViewTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    qt_ = std::make_unique<QtFrontend>(queue_);
    qt_->AttachWindows(&windows_);
    ASSERT_TRUE(qt_->CreateFrame({0, 0, 640, 480}, FrameShow::Normal));
  }
  void TearDown() override {
    // The front end is detached and freed before the core windows it shows are destroyed.
    qt_->AttachWindows(nullptr);
    qt_.reset();
    windows_.DestroyAll();
    LineStoreTest::TearDown();
  }
  MessageQueue queue_;
  // Windows on a.c and b.c, opened in that order (b.c in front).
  std::pair<DocumentWindow*, DocumentWindow*> TwoWindows() {
    DocumentWindow* wa = windows_.Create(*Load("alpha\n", "a.c"));
    DocumentWindow* wb = windows_.Create(*Load("beta\n", "b.c"));
    qt_->DocumentWindowOpened(wa->id, "a.c");
    qt_->DocumentWindowOpened(wb->id, "b.c");
    return {wa, wb};
  }
  WindowList windows_;
  std::unique_ptr<QtFrontend> qt_;
};

TEST_F(DocumentViewTest, CoreWindowsGetWidgetsThatAskTheCoreToClose) {
  FileBuffer* b = Load("int main(void)\n{\n\treturn 0;\n}\n", "main.c");
  DocumentWindow* w = windows_.Create(*b);
  qt_->DocumentWindowOpened(w->id, "main.c");
  QMdiArea* area = qt_->frame()->clientArea();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QMdiSubWindow* sub = area->subWindowList().front();
  auto* view = qobject_cast<DocumentView*>(sub->widget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->objectName(), "swmgr");
  EXPECT_EQ(w->platformWindow, view);
  view->resize(400, 300);
  EXPECT_GT(w->Rows(), 1) << "rows come from the widget's height and the font";

  // Drops what setup posted, so the two messages taken next are the ones the close produced.
  queue_.Clear();
  // The close box posts a WindowFocus for w followed by a kCmdCloseWindow command, and the
  // sub-window stays until the core answers.
  sub->close();
  EXPECT_EQ(area->subWindowList().size(), 1) << "the core decides whether it closes";
  auto focus = queue_.Take();
  auto close = queue_.Take();
  ASSERT_TRUE(focus && close);
  EXPECT_EQ(focus->kind, MessageKind::WindowFocus);
  EXPECT_EQ(focus->window, w->id);
  EXPECT_EQ(close->kind, MessageKind::Command);
  EXPECT_EQ(close->command, kCmdCloseWindow);

  // The widget goes when the core reports the close: the area empties and platformWindow is
  // cleared.
  qt_->DocumentWindowClosed(w->id);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_EQ(w->platformWindow, nullptr);
}

TEST_F(DocumentViewTest, TheWindowLeftWhenAMaximizedNeighbourClosesFillsTheArea) {
  auto [wa, wb] = TwoWindows();
  QMdiArea* area = qt_->frame()->clientArea();
  ASSERT_EQ(area->subWindowList().size(), 2);
  // front() is a.c's sub-window, the first one opened and the one left after b.c's goes.
  QMdiSubWindow* left = area->subWindowList().front();

  // The order follows the core: the front end hears of the close, the core destroys wb, then a.c's
  // window is activated.
  qt_->DocumentWindowClosed(wb->id);
  windows_.Destroy(wb);
  qt_->DocumentWindowActivated(wa->id);
  ASSERT_EQ(area->subWindowList().size(), 1);
  EXPECT_TRUE(left->isMaximized()) << "not a title strip in an empty area";
  EXPECT_EQ(area->activeSubWindow(), left);
}

TEST_F(DocumentViewTest, RestoredAndTiledWindowsHaveRealSizes) {
  auto [wa, wb] = TwoWindows();
  QMdiArea* area = qt_->frame()->clientArea();
  // Restoring a window that was only ever maximized gives it a size, not a title strip.
  qt_->DocumentWindowShown(wb->id, WindowShow::Normal);
  // back() is b.c's sub-window, the later of the two.
  QMdiSubWindow* right = area->subWindowList().back();
  EXPECT_FALSE(right->isMaximized());
  EXPECT_GT(right->height(), area->viewport()->height() / 2);

  // A horizontal tile stacks both windows at full viewport width. The -1 in the height check
  // allows for an odd viewport height split in two.
  qt_->ArrangeDocumentWindows(WindowArrangement::TileHorizontal, {wb->id, wa->id});
  const QList<QMdiSubWindow*> subs = area->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  for (QMdiSubWindow* sub : subs) {
    EXPECT_EQ(sub->width(), area->viewport()->width());
    EXPECT_GE(sub->height(), area->viewport()->height() / 2 - 1);
  }
  // Different tops show the two are stacked rather than placed on one another.
  EXPECT_NE(subs[0]->y(), subs[1]->y());
}

}  // namespace
}  // namespace codalith
