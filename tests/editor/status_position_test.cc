// The status bar's position text and the rules that decide how long a message stays.

#include "editor/status_position.h"

#include <gtest/gtest.h>

#include "base/status_bar.h"
#include "editor/editing_fixture.h"
#include "search/search_options.h"

namespace codalith {
namespace {

class StatusPositionTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    ResetStatusBar();
    ResetStatusPosition();
    ResetSearchState();
  }
  void TearDown() override {
    ResetSearchState();
    ResetStatusBar();
    EditingTest::TearDown();
  }
  // What the bar shows after the idle loop asked once more, a while later.
  std::string Shown() {
    fx_->clock.Advance(300);
    UpdateStatusPosition(app());
    return StatusBar().message;
  }
  // A command as the main loop runs it: the dispatcher, then the position update.
  std::string AfterCommand(CommandNumber command) {
    Run(command);
    UpdateStatusPosition(app());
    return StatusBar().message;
  }
};

TEST_F(StatusPositionTest, PositionTextShowsLineColumnAndBytes) {
  SetOptions(0, 4);
  DocumentWindow* w = Open("ab\tc\r\nsecond\r\n");
  Caret(w, 0, 3);
  EXPECT_EQ(Shown(), "Line 1  Col 5  ") << "a tab before the caret counts to its stop";
  Caret(w, 1, 2);
  EXPECT_EQ(Shown(), "Line 2  Col 3  ");
  // "Line, Col, Char, Byte": the byte offset counts the stored line ends.
  SetOptions(1u << kDocStatusBarShift, 4);
  Caret(w, 1, 1);
  EXPECT_EQ(Shown(), "Line 2  Col 2  Char 2  Byte 7  ");
  // Without a document window both texts are cleared.
  app().windows.DestroyAll();
  EXPECT_EQ(Shown(), "");
}

TEST_F(StatusPositionTest, TheTextIsBuiltAgainOnlyWhenThePositionChanged) {
  DocumentWindow* w = Open("one\ntwo\n");
  EXPECT_EQ(Shown(), "Line 1  Col 1  ");
  // At most every 250 ms for the same buffer.
  Caret(w, 1, 0);
  UpdateStatusPosition(app());
  EXPECT_EQ(StatusBar().message, "Line 1  Col 1  ");
  EXPECT_EQ(Shown(), "Line 2  Col 1  ");
}

TEST_F(StatusPositionTest, AMessageStaysUntilThePositionChangesOrTheNextCommand) {
  DocumentWindow* w = Open("one\ntwo\nthree\n");
  EXPECT_EQ(Shown(), "Line 1  Col 1  ");
  // Show File Status stands while the caret stays where it is.
  EXPECT_EQ(AfterCommand(kCmdShowFileStatus), "3 lines; 14 bytes");
  EXPECT_EQ(Shown(), "3 lines; 14 bytes");
  Caret(w, 2, 1);
  EXPECT_EQ(Shown(), "Line 3  Col 2  ");
  // A search that finds nothing holds its message through idle updates, however the caret
  // moves, and the next command lets it go.
  SetSearchPattern("absent");
  EXPECT_EQ(AfterCommand(kCmdSearchForward), "Pattern not Found");
  Caret(w, 0, 0);
  EXPECT_EQ(Shown(), "Pattern not Found");
  EXPECT_EQ(AfterCommand(kCmdCursorDown), "Line 2  Col 1  ");
}

TEST_F(StatusPositionTest, LocksPushesAndTheDragPosition) {
  DocumentWindow* w = Open("one\ntwo\n");
  EXPECT_EQ(Shown(), "Line 1  Col 1  ");
  LockStatusMessages();
  ShowStatusMessage("inner");
  Caret(w, 1, 0);
  EXPECT_EQ(Shown(), "Line 1  Col 1  ") << "nothing changes while the lock is raised";
  UnlockStatusMessages();
  PushStatusMessage("outer work");
  PushStatusMessage("nested");
  EXPECT_EQ(StatusBar().message, "outer work");
  PopStatusMessage();
  PopStatusMessage();
  EXPECT_EQ(StatusBar().message, "Line 1  Col 1  ");
  // A mouse selection shows the position under the pointer, then the caret's again.
  ShowDragPosition(1, 2);
  EXPECT_EQ(Shown(), "Line 2  Col 3  ");
  ReleaseStatusMessage();
  EXPECT_EQ(Shown(), "Line 2  Col 1  ");
}

// Kernel sources want tabs of 8: the C type's tab width drives the layout, the caret's x and the
// column in the status bar (the program's own provider, not the test's).
TEST_F(StatusPositionTest, TheDocumentTypesTabWidthDrivesLayoutAndColumn) {
  App& a = app();
  a.windows.SetOptionsProvider([&a](const FileBuffer& b) {
    return a.docTypes.CurrentOptions(a.docTypes.TypeForFile(b.name));
  });
  DocumentType c = a.docTypes.Type(a.docTypes.TypeForFile("x.c"));
  ASSERT_EQ(c.options.language, static_cast<int32_t>(Language::C));
  c.options.tabWidth = 8;
  a.docTypes.AddOrReplaceType(c);
  DocumentWindow* w = Open("\tif (x)\n", "sched.c");
  DocumentWindow* t = Open("\tif (x)\n", "notes.txt");
  EXPECT_EQ(w->IndexToX(0, 1) - w->textLeft, 64) << "8 columns of 8 pixels";
  EXPECT_EQ(t->IndexToX(0, 1) - t->textLeft, 32) << "the Default type keeps 4";
  EXPECT_EQ(w->XToIndex(0, w->textLeft + 66), 1u);
  a.windows.Activate(w);
  Caret(w, 0, 1);
  EXPECT_EQ(Shown(), "Line 1  Col 9  ");
}

TEST_F(StatusPositionTest, FileStatusNotesNewAndModifiedFiles) {
  DocumentWindow* w = Open("abc\n");
  EXPECT_EQ(FileStatusText(w->Buffer()), "1 lines; 4 bytes");
  w->Buffer().flags |= kBufDirty;
  EXPECT_EQ(FileStatusText(w->Buffer()), "1 lines; 4 bytes [Modified]");
  w->Buffer().name = dir_.File("not-there.c");
  EXPECT_EQ(FileStatusText(w->Buffer()), "1 lines; 4 bytes [New File] [Modified]");
}

}  // namespace
}  // namespace codalith
