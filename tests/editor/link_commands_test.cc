// Source links, bookmarks, the selection history and the jump history through the dispatcher,
// over real files: results of Search Files lead to their lines after edits, link walking
// skips gone links, Go Back and Go Forward retrace jumps, Apply Result Edits writes edited
// result lines back.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/batch_frontend.h"
#include "base/command_numbers.h"
#include "base/edit_history.h"
#include "base/format.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "editor/editing_fixture.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/link_commands.h"
#include "editor/result_edits.h"
#include "editor/results_buffer.h"
#include "editor/search_files_dialog.h"
#include "editor/workspace_file.h"
#include "platform/file_io.h"
#include "search/mark_lists.h"
#include "search/search_dialog_driver.h"
#include "search/search_options.h"
#include "search/source_links.h"
#include "test_support.h"

namespace codalith {
namespace {

using codalith::testing::Click;
using codalith::testing::Type;

EditRange CaretRange(int32_t line, uint32_t index) {
  EditRange r;
  r.SetCaret(line, index);
  return r;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  return out;
}

class LinkCommandsTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    ResetSearchState();
    ResetSourceLinks();
    ResetJumpHistory();
    app().dirs.startup = dir_.path();
    CurrentSearch().options.flags &= ~(kSearchNormalizeFileNames | kSearchConfirmReplacements);
  }
  void TearDown() override {
    ResetSearchState();
    ResetSourceLinks();
    EditingTest::TearDown();
  }
  // Lines "line 1".. "line n", with "key" appended to the lines numbered in `keys` (from 1).
  static std::string Numbered(int n, std::vector<int> keys = {}) {
    std::string s;
    for (int i = 1; i <= n; ++i) {
      s += "line " + std::to_string(i);
      if (std::count(keys.begin(), keys.end(), i)) s += " key";
      s += "\n";
    }
    return s;
  }
  void SearchFiles(const std::string& pattern, const std::string& files) {
    frontend().dialogScripts.push_back([=](Dialog& d) {
      Type(d, kFilesPatternId, pattern);
      Type(d, kFilesNameId, files);
      Click(d, kFilesAllId);
    });
    ASSERT_TRUE(Run(kCmdSearchFiles));
  }
  FileBuffer* Results() { return FindFileBuffer(dir_.File(kResultsFileName)); }
  DocumentWindow* Current() { return app().windows.current(); }
  std::string CurrentLineText() {
    std::string text;
    GetLineBytes(Current()->Buffer(), Current()->selection.range.lnFirst, text);
    return text;
  }
  // The results window with the caret on result line `line`.
  void OnResult(int32_t line) {
    DocumentWindow* w = ShowBuffer(app(), *Results(), line);
    ASSERT_NE(w, nullptr);
    Caret(w, line, 0);
  }
  void EditLines(FileBuffer& b, const std::function<void()>& f) {
    EditBracket e(b);
    ASSERT_TRUE(e.ok());
    f();
    ASSERT_TRUE(e.End());
  }
  bool Said(const std::string& line) const {
    const auto& l = fx_->frontend.lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

TEST_F(LinkCommandsTest, ResultLinksLeadToTheirLinesAfterEditsAndWalkingSkipsGoneOnes) {
  const std::string a = Write("a.c", Numbered(200, {100, 150}));
  const std::string b = Write("b.c", Numbered(5, {3}));
  EXPECT_FALSE(Run(kCmdActivateSearchResults));  // no results yet
  EXPECT_TRUE(Said(std::string("status: ") + kMsgNoSearchResults));
  SearchFiles("key", "*.c");
  ASSERT_NE(Results(), nullptr);
  ASSERT_EQ(LinkSourceCount(*Results()), 3);
  EXPECT_TRUE(HasLinkOnLine(*Results(), 1));
  EXPECT_FALSE(HasLinkOnLine(*Results(), 0));  // the header

  // a.c opened and ten lines inserted above its results: the links follow.
  ASSERT_TRUE(OpenFileInWindow(app(), a, 0));
  FileBuffer& fa = Current()->Buffer();
  EditLines(fa, [&] {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(InsertLine(fa, 0, "inserted"));
  });
  OnResult(1);
  EXPECT_TRUE(Run(kCmdJumpToLink));
  EXPECT_EQ(&Current()->Buffer(), &fa);
  EXPECT_EQ(Current()->selection.range.lnFirst, 109);
  EXPECT_EQ(CurrentLineText(), "line 100 key");
  // Jump To Link on the destination line leads back to the result.
  EXPECT_TRUE(Run(kCmdJumpToLink));
  EXPECT_EQ(&Current()->Buffer(), Results());
  EXPECT_EQ(Current()->selection.range.lnFirst, 1);

  // The destination line deleted: the link is gone, and walking skips it.
  EditLines(fa, [&] { ASSERT_TRUE(DeleteLines(fa, 109, 1)); });
  OnResult(1);
  EXPECT_FALSE(Run(kCmdJumpToLink));
  EXPECT_EQ(Errors().back(), kMsgNoLink);
  OnResult(0);
  EXPECT_TRUE(Run(kCmdGoToFirstLink));
  EXPECT_EQ(CurrentLineText(), "line 150 key");
  EXPECT_TRUE(Run(kCmdGoToNextLink));
  EXPECT_EQ(Current()->Buffer().name, b);  // opened for the walk
  EXPECT_EQ(CurrentLineText(), "line 3 key");
  EXPECT_FALSE(Run(kCmdGoToNextLink));
  EXPECT_TRUE(Said(std::string("status: ") + kMsgNoLinks));
  EXPECT_TRUE(Run(kCmdGoToPreviousLink));
  EXPECT_EQ(CurrentLineText(), "line 150 key");

  // Go To Previous Link on the first link stays there.
  EditLines(fa, [&] { ASSERT_TRUE(InsertLine(fa, 0, "one more")); });
  OnResult(2);
  EXPECT_TRUE(Run(kCmdGoToPreviousLink));
  EXPECT_EQ(CurrentLineText(), "line 150 key");
  EXPECT_EQ(Current()->selection.range.lnFirst, 159);

  // Without any link here and with a current link buffer, Jump To Link brings the results up.
  Caret(Current(), 0, 0);
  EXPECT_TRUE(Run(kCmdJumpToLink));
  EXPECT_EQ(&Current()->Buffer(), Results());
  ShowBuffer(app(), fa, 0);
  EXPECT_TRUE(Run(kCmdActivateSearchResults));
  EXPECT_EQ(&Current()->Buffer(), Results());
}

TEST_F(LinkCommandsTest, ParseSourceLinksTurnsToolOutputIntoLinks) {
  const std::string src = Write("foo.c", Numbered(20));
  DocumentWindow* w = Open("foo.c(12) : error C2065\nnoise\nfoo.c(3) : warning\n", "build.log");
  frontend().ExpectDialog("Parse Source Links", {"press OK"});
  EXPECT_TRUE(Run(kCmdParseSourceLinks));
  // Go To First Link ran: foo.c at line 12.
  EXPECT_EQ(Current()->Buffer().name, src);
  EXPECT_EQ(CurrentLineText(), "line 12");
  EXPECT_EQ(LinkSourceCount(w->Buffer()), 2);
  // A pattern without a group is refused, and the dialog stays open for another try.
  frontend().ExpectDialog("Parse Source Links", {"set Pattern = ^[a-z]*", "press OK", "escape"});
  ShowBuffer(app(), w->Buffer(), 0);
  EXPECT_FALSE(Run(kCmdParseSourceLinks));
  EXPECT_EQ(Errors().back(), kMsgNoLinkGroup);
  EXPECT_EQ(LinkSourceCount(w->Buffer()), 2);
}

TEST_F(LinkCommandsTest, GoBackAndGoForwardRetraceJumpsAndSkipPositionsThatAreGone) {
  DocumentWindow* w = Open(Numbered(50), "f.txt");
  Caret(w, 4, 2);
  for (const char* line : {"20", "40"}) {
    frontend().promptAnswers.push_back(std::string(line));
    ASSERT_TRUE(Run(kCmdGoToLine));
  }
  EXPECT_EQ(w->selection.range.lnFirst, 39);
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(w->selection.range.lnFirst, 19);
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(w->selection.range, CaretRange(4, 2));
  EXPECT_FALSE(Run(kCmdGoBack));  // nothing older
  EXPECT_TRUE(Run(kCmdGoForward));
  EXPECT_EQ(w->selection.range.lnFirst, 19);
  EXPECT_TRUE(Run(kCmdGoForward));
  EXPECT_EQ(w->selection.range.lnFirst, 39);
  EXPECT_FALSE(Run(kCmdGoForward));  // nothing newer

  // Go Back Toggle twice comes back to where it started.
  EXPECT_TRUE(Run(kCmdGoBackToggle));
  EXPECT_EQ(w->selection.range.lnFirst, 19);
  EXPECT_TRUE(Run(kCmdGoBackToggle));
  EXPECT_EQ(w->selection.range.lnFirst, 39);

  // Positions move with the text; a deleted one is skipped.
  FileBuffer& b = w->Buffer();
  EditLines(b, [&] {
    ASSERT_TRUE(InsertLine(b, 0, "new"));
    ASSERT_TRUE(DeleteLines(b, 20, 1));  // the line that was line 20
  });
  Caret(w, 45, 0);
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(w->selection.range.lnFirst, 39);  // still at "line 40": one line in, one out above
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(w->selection.range.lnFirst, 5);  // line 20 is gone: on to line 5

  // Closing the file forgets its positions.
  ForgetBufferHistory(b);
  EXPECT_EQ(JumpHistorySize(), 0);
}

TEST_F(LinkCommandsTest, AHundredAndOneJumpsForgetTheOldest) {
  DocumentWindow* w = Open(Numbered(120), "f.txt");
  for (int32_t i = 0; i <= kJumpHistorySize; ++i) RecordJumpPosition(w->Buffer(), i, 0);
  EXPECT_EQ(JumpHistorySize(), kJumpHistorySize);
  // Going back from the newest reaches line 1 (index 1), not line 0.
  Caret(w, 100, 0);
  int32_t oldest = 100;
  while (Run(kCmdGoBack)) oldest = w->selection.range.lnFirst;
  EXPECT_EQ(oldest, 1);
}

TEST_F(LinkCommandsTest, TheMarkDialogSetsGoesToAndRemovesBookmarks) {
  DocumentWindow* f = Open(Numbered(30), "f.txt");
  DocumentWindow* g = Open(Numbered(30), "g.txt");
  Caret(f, 7, 3);
  ShowBuffer(app(), f->Buffer(), -1);
  frontend().ExpectDialog("Position Marks", {"set Name = Zeta", "press Set"});
  EXPECT_TRUE(Run(kCmdMark));
  Caret(g, 12, 0);
  ShowBuffer(app(), g->Buffer(), -1);
  frontend().ExpectDialog("Position Marks", {"set Name = alpha", "press Set"});
  EXPECT_TRUE(Run(kCmdMark));
  EXPECT_TRUE(app().windows.marginMarks().hasBookmark(f->Buffer(), 7));
  // The list is sorted by name without regard to case; the rows say where and which line.
  std::vector<std::string> rows;
  frontend().dialogScripts.push_back([&](Dialog& d) {
    const int list = d.IndexOf(102);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) rows.push_back(d.ItemText(list, i));
    EXPECT_EQ(d.GetControlText(101), "alpha");  // the mark on the cursor's line
    d.UserSelect(list, 1);
    d.Notify(d.IndexOf(104), ControlNotice::Clicked);  // Go To
  });
  EXPECT_TRUE(Run(kCmdMark));
  EXPECT_EQ(rows,
            (std::vector<std::string>{"alpha      g.txt  Line 13", "Zeta       f.txt  Line 8"}));
  EXPECT_EQ(app().windows.current(), f);
  EXPECT_EQ(f->selection.range, CaretRange(7, 3));
  // Remove keeps the dialog open with the mark gone.
  frontend().dialogScripts.push_back([&](Dialog& d) {
    d.UserSelect(d.IndexOf(102), 0);
    d.Notify(d.IndexOf(105), ControlNotice::Clicked);
    EXPECT_EQ(d.ItemCount(d.IndexOf(102)), 1);
    d.Escape();
  });
  EXPECT_FALSE(Run(kCmdMark));
  EXPECT_EQ(MarkOnLine(g->Buffer(), MarkListKind::Bookmarks, 12), nullptr);

  // The selection history lists the recorded positions of all files, oldest first.
  std::vector<std::string> history;
  frontend().dialogScripts.push_back([&](Dialog& d) {
    const int list = d.IndexOf(102);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) history.push_back(d.ItemText(list, i));
    EXPECT_EQ(d.GetControlValue(102), d.ItemCount(list) - 1);  // the newest, at first
    d.UserSelect(list, 0);
    d.PressDefault();
  });
  EXPECT_TRUE(Run(kCmdSelectionHistory));
  // Go To recorded where it left and where it landed.
  EXPECT_EQ(history, (std::vector<std::string>{"g.txt  Line 13", "f.txt  Line 8"}));
  EXPECT_EQ(app().windows.current(), g);
  EXPECT_EQ(g->selection.range.lnFirst, 12);
}

TEST_F(LinkCommandsTest, MarksLinksJumpsAndTypedStringsComeBackWithTheWorkspace) {
  const std::string f = Write("f.txt", Numbered(30));
  const std::string g = Write("g.txt", Numbered(30));
  ASSERT_TRUE(OpenFileInWindow(app(), f, 0));
  FileBuffer* fb = &Current()->Buffer();
  ASSERT_TRUE(SetBookmark(*fb, "here", 7, 2));
  ASSERT_TRUE(AddSourceLink(*fb, 2, g, 5));
  RecordJumpPosition(*fb, 3, 0);
  RecordJumpPosition(*fb, 12, 4);
  ProgramEditHistory().Assign({"newest", "older"});
  const std::string wk = dir_.File("T.WK");
  ASSERT_TRUE(WriteWorkspaceFile(app(), wk));
  ProgramEditHistory().Clear();
  ASSERT_TRUE(CloseFileBuffer(*fb, CloseQuestion::DontAsk, CurrentFileOptions(app()),
                              MakeFileCloseHooks(app())));
  EXPECT_EQ(JumpHistorySize(), 0);

  ASSERT_TRUE(ReadWorkspaceFile(app(), wk, WorkspaceWindows::Restore));
  fb = FindFileBuffer(f);
  ASSERT_NE(fb, nullptr);
  const Mark* m = MarkOnLine(*fb, MarkListKind::Bookmarks, 7);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "here");
  EXPECT_EQ(ResolveLink(*fb, 2).file, g);
  EXPECT_EQ(ResolveLink(*fb, 2).line, 5);
  EXPECT_EQ(JumpHistorySize(), 2);
  // The typed search strings of that session are offered again.
  EXPECT_EQ(ProgramEditHistory().Entries(), (std::vector<std::string>{"newest", "older"}));
  ProgramEditHistory().Clear();
  Caret(Current(), 20, 0);
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(Current()->selection.range, CaretRange(12, 4));
  EXPECT_TRUE(Run(kCmdGoBack));
  EXPECT_EQ(Current()->selection.range.lnFirst, 3);
}

TEST_F(LinkCommandsTest, ApplyResultEditsWritesEditedResultLinesBackAndRefusesChangedTargets) {
  // Four files, two of them open (one with unsaved changes); five results in each.
  std::vector<std::string> names = {"p.c", "q.c", "r.c", "s.c"};
  std::vector<std::string> before;
  before.assign(names.size(), Numbered(40, {2, 9, 17, 25, 33}));
  for (std::size_t i = 0; i < names.size(); ++i) Write(names[i], before[i]);
  ASSERT_TRUE(OpenFileInWindow(app(), dir_.File("q.c"), 0));
  ASSERT_TRUE(OpenFileInWindow(app(), dir_.File("s.c"), 0));
  FileBuffer& s = Current()->Buffer();
  EditLines(s, [&] { ASSERT_TRUE(InsertLine(s, 0, "unsaved first line")); });
  SearchFiles("key", "*.c");
  FileBuffer& out = *Results();
  ASSERT_EQ(LinkSourceCount(out), 20);

  // Every result line's text edited.
  EditLines(out, [&] {
    for (int32_t i = 0; i < LinkSourceCount(out); ++i) {
      const int32_t line = LinkSourceAt(out, i)->line;
      std::string text;
      ASSERT_TRUE(GetLineBytes(out, line, text));
      ASSERT_TRUE(ReplaceLine(out, line, text + " // edited"));
    }
  });
  ShowBuffer(app(), out, 0);
  EXPECT_TRUE(Run(kCmdApplyResultEdits));
  EXPECT_TRUE(Said("status: 20 result edits applied"));

  // The closed files were saved: each differs from before in exactly its five result lines.
  for (std::size_t i : {0u, 2u}) {
    const std::string after = Read(names[i]);
    std::vector<std::string> was = SplitLines(before[i]);
    std::vector<std::string> now = SplitLines(after);
    ASSERT_EQ(was.size(), now.size());
    int differ = 0;
    for (std::size_t l = 0; l < was.size(); ++l) {
      if (was[l] == now[l]) continue;
      ++differ;
      EXPECT_EQ(now[l], was[l] + " // edited");
    }
    EXPECT_EQ(differ, 5) << names[i];
    EXPECT_EQ(FindFileBuffer(dir_.File(names[i])), nullptr);  // closed again
  }
  // The open ones were changed in place, as one undo step each, and not saved.
  FileBuffer& q = *FindFileBuffer(dir_.File("q.c"));
  EXPECT_EQ(Read("q.c"), before[1]);
  std::string text;
  ASSERT_TRUE(GetLineBytes(q, 8, text));
  EXPECT_EQ(text, "line 9 key // edited");
  ASSERT_TRUE(GetLineBytes(s, 9, text));  // one line lower: the unsaved line above
  EXPECT_EQ(text, "line 9 key // edited");
  ASSERT_EQ(Undo(q), CommandStatus::Done);
  ASSERT_TRUE(GetLineBytes(q, 8, text));
  EXPECT_EQ(text, "line 9 key");
  ASSERT_EQ(Redo(q), CommandStatus::Done);

  // Applying again changes nothing; a target changed since the search is refused and named.
  EditLines(q, [&] { ASSERT_TRUE(ReplaceLine(q, 16, "someone else's change")); });
  const int32_t qLine17 = [&] {
    for (int32_t i = 0; i < LinkSourceCount(out); ++i)
      if (ResolveLink(out, LinkSourceAt(out, i)->line).file == q.name &&
          ResolveLink(out, LinkSourceAt(out, i)->line).line == 16)
        return LinkSourceAt(out, i)->line;
    return -1;
  }();
  ASSERT_GE(qLine17, 0);
  EditLines(out, [&] {
    ASSERT_TRUE(GetLineBytes(out, qLine17, text));
    ASSERT_TRUE(ReplaceLine(out, qLine17, text + " again"));
  });
  EXPECT_FALSE(Run(kCmdApplyResultEdits));
  EXPECT_EQ(Errors().back(), Format(kMsgResultEditsRefused, 0, q.name + ":17"));
  ASSERT_TRUE(GetLineBytes(q, 16, text));
  EXPECT_EQ(text, "someone else's change");
}

}  // namespace
}  // namespace codalith
