// The window commands through the dispatcher: more windows on a file, cycling, tiling,
// splitting and linking, as the core records them.

#include "editor/window_commands.h"

#include <gtest/gtest.h>

#include "base/key_code.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "editing_fixture.h"
#include "editor/file_commands.h"
#include "editor/workspace_file.h"
#include "view/window_list.h"

namespace codalith {
namespace {

class WindowCommandsTest : public EditingTest {
 protected:
  // Three windows on three files, made a, b, c: c is current, then b, then a.
  void ThreeFiles() {
    a_ = Open("alpha\n", "a.txt");
    b_ = Open("beta\n", "b.txt");
    c_ = Open("gamma\n", "c.txt");
  }
  DocumentWindow* Current() { return app().windows.current(); }
  std::vector<DocumentWindow*> Order() { return app().windows.byActivation(); }
  DocumentWindow* a_ = nullptr;
  DocumentWindow* b_ = nullptr;
  DocumentWindow* c_ = nullptr;
};

TEST_F(WindowCommandsTest, NewWindowSharesTheFileAndSplitTwiceReturnsToOneMaximizedWindow) {
  DocumentWindow* w = Open("one\ntwo\nthree\nfour\n");
  w->topLine = 2;
  // The checks below read lnLast 3 and ichLim 2 back from the new window, so New Window must copy
  // the selection as well as the buffer and the top line.
  Sel(w, 2, 1, 3, 2);
  ASSERT_TRUE(Run(kCmdNewWindow));
  DocumentWindow* second = Current();
  ASSERT_NE(second, w);
  EXPECT_EQ(second->buffer, w->buffer);
  EXPECT_EQ(second->topLine, 2);
  EXPECT_EQ(second->selection.range.lnLast, 3);
  EXPECT_EQ(second->selection.range.ichLim, 2u);

  // Close Window with two windows on the file closes one, without a question.
  ASSERT_TRUE(Run(kCmdCloseWindow));
  // The count drops from two windows to one, and the empty frontend lines show that no question
  // was put to the user.
  EXPECT_EQ(app().windows.byCreation().size(), 1u);
  EXPECT_TRUE(frontend().lines.empty());

  // Split with a single window makes a second window on the file and tiles both horizontally, so
  // neither window stays maximized.
  ASSERT_TRUE(Run(kCmdSplitWindow));
  ASSERT_EQ(app().windows.byCreation().size(), 2u);
  for (DocumentWindow* o : app().windows.byCreation()) EXPECT_EQ(o->show, WindowShow::Normal);
  ASSERT_FALSE(frontend().arranged.empty());
  EXPECT_EQ(frontend().arranged.back().how, WindowArrangement::TileHorizontal);
  EXPECT_EQ(frontend().arranged.back().windows.size(), 2u);

  // A second Split, now with two windows, removes one of them and maximizes the one left, so Split
  // works as a toggle.
  ASSERT_TRUE(Run(kCmdSplitWindow));
  ASSERT_EQ(app().windows.byCreation().size(), 1u);
  EXPECT_EQ(Current()->show, WindowShow::Maximized);
}

TEST_F(WindowCommandsTest, SelectNextVisitsEveryWindowAndPreviousGoesBack) {
  ThreeFiles();
  // Next follows the activation order c, b, a and then wraps round to c.
  ASSERT_TRUE(Run(kCmdSelectNextWindow));
  EXPECT_EQ(Current(), b_);
  ASSERT_TRUE(Run(kCmdSelectNextWindow));
  EXPECT_EQ(Current(), a_);
  ASSERT_TRUE(Run(kCmdSelectNextWindow));
  EXPECT_EQ(Current(), c_);
  // From c, Previous wraps backwards to a and then reaches b.
  ASSERT_TRUE(Run(kCmdSelectPreviousWindow));
  EXPECT_EQ(Current(), a_);
  ASSERT_TRUE(Run(kCmdSelectPreviousWindow));
  EXPECT_EQ(Current(), b_);
}

TEST_F(WindowCommandsTest, LastWindowTogglesAndCyclesWhileCtrlIsHeld) {
  ThreeFiles();
  // Separate presses go back and forth between the two latest windows.
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), b_);
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), c_);

  // One hold of Ctrl: each press steps on in the order the windows had at the first press.
  frontend().ctrlHold = 7;
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), b_);
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), a_);

  // A new hold starts again from the window used before.
  frontend().ctrlHold = 8;
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), b_);

  // With Shift: the last window of the activation list.
  frontend().ctrlHold = 9;
  // Order() is read before the run, so last is the window at the back of the list before the
  // switch.
  frontend().heldModifiers = kKeyCtrl | kKeyShift;
  const DocumentWindow* last = Order().back();
  ASSERT_TRUE(Run(kCmdLastWindow));
  EXPECT_EQ(Current(), last);
}

TEST_F(WindowCommandsTest, TilingMinimizesTheOthersAndZoomToggles) {
  ThreeFiles();
  // Tile Two keeps the current window and the one before it, in that order, and minimizes every
  // other window.
  ASSERT_TRUE(Run(kCmdTileTwoWindows));
  EXPECT_EQ(c_->show, WindowShow::Normal);
  EXPECT_EQ(b_->show, WindowShow::Normal);
  EXPECT_EQ(a_->show, WindowShow::Minimized);
  EXPECT_EQ(frontend().arranged.back().windows, (std::vector<WindowId>{c_->id, b_->id}));

  // Tile One also minimizes b, which leaves only c to arrange.
  ASSERT_TRUE(Run(kCmdTileOneWindow));
  EXPECT_EQ(b_->show, WindowShow::Minimized);
  EXPECT_EQ(frontend().arranged.back().windows, (std::vector<WindowId>{c_->id}));

  ASSERT_TRUE(Run(kCmdZoomWindow));
  EXPECT_EQ(c_->show, WindowShow::Maximized);
  ASSERT_TRUE(Run(kCmdZoomWindow));
  EXPECT_EQ(c_->show, WindowShow::Normal);

  // Cascading leaves minimized windows where they are.
  ASSERT_TRUE(Run(kCmdCascadeWindows));
  EXPECT_EQ(frontend().arranged.back().how, WindowArrangement::Cascade);
  EXPECT_EQ(frontend().arranged.back().windows, (std::vector<WindowId>{c_->id}));
}

TEST_F(WindowCommandsTest, LinkingTwoWayAndUnlinkingBoth) {
  ThreeFiles();
  // The script is queued for the next Link Window dialog: choose b's file and press OK. The link
  // is then set on both sides.
  ASSERT_TRUE(frontend().ExpectDialog("Link Window",
                                      {"set Link Window To = " + b_->buffer->name, "press OK"}));
  ASSERT_TRUE(Run(kCmdLinkWindow));
  EXPECT_EQ(c_->linkedWindow, b_);
  EXPECT_EQ(b_->linkedWindow, c_);

  ASSERT_TRUE(frontend().ExpectDialog("Link Window", {"set Link Window To = <none>", "press OK"}));
  ASSERT_TRUE(Run(kCmdLinkWindow));
  EXPECT_EQ(c_->linkedWindow, nullptr);
  EXPECT_EQ(b_->linkedWindow, nullptr);

  // Linking all windows asks a question that Ok answers, while the second run turns the flag off
  // with no answer queued.
  frontend().answers = {AlertButton::Ok};
  ASSERT_TRUE(Run(kCmdLinkAllWindows));
  EXPECT_TRUE(app().windows.allLinked);
  ASSERT_TRUE(Run(kCmdLinkAllWindows));  // unlinking asks nothing
  EXPECT_FALSE(app().windows.allLinked);
}

TEST_F(WindowCommandsTest, AWorkspaceBringsBackEveryWindowOfAFileAndTheirLinks) {
  const std::string f = Write("f.txt", "one\ntwo\nthree\nfour\nfive\n");
  ASSERT_TRUE(OpenFileInWindow(app(), f, 0));
  DocumentWindow* first = Current();
  ASSERT_TRUE(Run(kCmdNewWindow));
  DocumentWindow* second = Current();
  second->topLine = 3;
  // The link is set directly on both windows rather than through the dialog.
  first->linkedWindow = second;
  second->linkedWindow = first;
  frontend().answers = {AlertButton::Ok};
  // All windows are linked before the workspace is written so the flag is saved, and are unlinked
  // afterwards so that only reading the file can set it again.
  ASSERT_TRUE(Run(kCmdLinkAllWindows));
  const std::string wk = dir_.File("T.WK");
  ASSERT_TRUE(WriteWorkspaceFile(app(), wk));
  ASSERT_TRUE(Run(kCmdLinkAllWindows));
  // Closing the file's buffer without asking removes both of its windows.
  ASSERT_TRUE(CloseFileBuffer(first->Buffer(), CloseQuestion::DontAsk, CurrentFileOptions(app()),
                              MakeFileCloseHooks(app())));
  ASSERT_EQ(app().windows.byCreation().size(), 0u);

  ASSERT_TRUE(ReadWorkspaceFile(app(), wk, WorkspaceWindows::Restore));
  const std::vector<DocumentWindow*> windows = app().windows.byCreation();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->buffer, windows[1]->buffer);
  EXPECT_EQ(windows[0]->linkedWindow, windows[1]);
  EXPECT_EQ(windows[1]->linkedWindow, windows[0]);
  // The order in which windows are restored is not assumed, so either window may carry the top
  // line.
  EXPECT_TRUE(windows[0]->topLine == 3 || windows[1]->topLine == 3);
  EXPECT_TRUE(app().windows.allLinked);
}

}  // namespace
}  // namespace codalith
