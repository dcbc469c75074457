// Search... and Replace... through the dispatcher, with the dialogs answered by scripts that
// work the dialog as a user would.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>

#include "app/batch_frontend.h"
#include "app/command_table.h"
#include "base/edit_history.h"
#include "base/key_code.h"
#include "buffers/file_buffer.h"
#include "editor/editing_fixture.h"
#include "editor/results_buffer.h"
#include "editor/search_commands.h"
#include "search/search_dialog.h"
#include "search/search_dialog_driver.h"
#include "search/search_options.h"

namespace codalith {
namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;
using codalith::testing::Press;
using codalith::testing::SetBackward;
using codalith::testing::SetBox;
using codalith::testing::Shown;
using codalith::testing::Type;

// Rows 125 and 126 get a handler that counts its runs (the multi-file dialogs are elsewhere).
int g_filesRuns[2];
CommandStatus CountFilesRun(App&, CommandNumber command) {
  ++g_filesRuns[command - kCmdSearchFiles];
  return CommandStatus::Done;
}
const CommandRow& RowsWithFileCommands(CommandNumber row) {
  static CommandRow rows[2];
  if (row != kCmdSearchFiles && row != kCmdReplaceFiles) return CommandTableRow(row);
  CommandRow& r = rows[row - kCmdSearchFiles];
  r = CommandTableRow(row);
  r.handler = CountFilesRun;
  return r;
}

class SearchDialogCommandsTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    ResetSearchState();
    app().dirs.startup = dir_.path();
    codalith::testing::TestHooksOf(app()).markConfigChanged = [this](App&) { ++configChanges_; };
    // Plain result lines: the names as they are, unless a test asks otherwise.
    CurrentSearch().options.flags &= ~(kSearchNormalizeFileNames | kSearchConfirmReplacements);
  }
  void TearDown() override {
    ResetSearchState();
    EditingTest::TearDown();
  }

  // Answers the next dialog: types the texts, clicks the boxes in order, presses `button`.
  // The state the dialog opened with is kept in `opened_`.
  void Answer(std::string pattern, Button button, std::vector<std::pair<Box, bool>> clicks = {},
              std::optional<std::string> replacement = std::nullopt) {
    Script([this, pattern, button, clicks, replacement](Dialog& d) {
      Type(d, kSearchPatternId, pattern);
      if (replacement) Type(d, kSearchReplacementId, *replacement);
      for (const auto& [box, on] : clicks) SetBox(d, box, on);
      Press(d, button);
    });
  }
  // A script for the next dialog; what the dialog showed when it opened is kept in `opened_`.
  void Script(std::function<void(Dialog&)> script) {
    frontend().dialogScripts.push_back([this, script](Dialog& d) {
      opened_ = Shown(d, d.HasControl(kSearchReplacementId) ? SearchDialogKind::Replace
                                                            : SearchDialogKind::Search);
      script(d);
    });
  }
  static void Options(uint32_t on, uint32_t off = 0) {
    SearchOptions& o = CurrentSearch().options;
    o.flags = (o.flags | on) & ~off;
  }
  static EditRange Range(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    EditRange r;
    r.Set(l1, i1, l2, i2);
    return r;
  }
  bool Said(const std::string& line) const {
    const auto& l = fx_->frontend.lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  FileBuffer* Results() { return FindFileBuffer(dir_.File(kResultsFileName)); }

  SearchDialogState opened_;
  int configChanges_ = 0;
};

TEST_F(SearchDialogCommandsTest, SearchDialogOpensFromTheWindowAndStoresWhatItCloses) {
  DocumentWindow* w = Open("alpha beta\nbeta\ngamma beta\n");
  Options(kSearchWrapAround);
  Sel(w, 0, 7, 0, 8);  // inside "beta": Word widens to the whole word
  std::string word;
  Script([&word](Dialog& d) {
    codalith::testing::Click(d, kSearchWordId);
    word = d.GetControlText(kSearchPatternId);
    Press(d, Button::Cancel);
  });
  EXPECT_FALSE(Run(kCmdSearch));
  EXPECT_EQ(word, "beta");
  EXPECT_TRUE(opened_.Checked(Box::WrapAround));
  EXPECT_FALSE(opened_.Checked(Box::Selection));
  EXPECT_EQ(CurrentSearch().pattern, "");
  EXPECT_EQ(configChanges_, 0) << "Cancel stores nothing";

  // The keys the table binds to Search Forward and Search Backward reach the dialog.
  app().keys.BindKey(kCmdSearchForward, kKeyFunction | 0x72);
  app().keys.BindKey(kCmdSearchBackward, kKeyFunction | kKeyShift | 0x72);
  Script([](Dialog& d) {
    codalith::testing::Click(d, kSearchWordId);
    d.KeyPressed(kKeyFunction | kKeyShift | 0x72);
  });
  Caret(w, 2, 3);  // inside "gamma"
  EXPECT_TRUE(Run(kCmdSearch));
  EXPECT_EQ(CurrentSearch().pattern, "gamma");
  EXPECT_TRUE(CurrentSearch().options.Has(kSearchBackward));
  EXPECT_GE(configChanges_, 1);
  EXPECT_EQ(ProgramEditHistory().Front(), "gamma");
  EXPECT_EQ(w->selection.range, Range(2, 0, 2, 5));

  // Unchecking Select When Found is stored, and the cursor only moves to the match.
  Caret(w, 0, 0);
  Script([](Dialog& d) {
    Type(d, kSearchPatternId, "beta");
    SetBackward(d, false);
    SetBox(d, Box::SelectWhenFound, false);
    Press(d, Button::Search);
  });
  EXPECT_TRUE(Run(kCmdSearch));
  EXPECT_FALSE(CurrentSearch().options.Has(kSearchSelectWhenFound | kSearchBackward));
  EXPECT_EQ(w->selection.range, Range(0, 6, 0, 6));
}

TEST_F(SearchDialogCommandsTest, ScopeBoxesDecideWhereTheSearchRuns) {
  DocumentWindow* w = Open("foo one\nbar\nbar foo\nfoo end\n");
  const struct {
    const char* what;
    EditRange selection;
    std::vector<std::pair<Box, bool>> clicks;
    bool backward;
    bool found;
    EditRange result;
  } cases[] = {
      // Whole File starts at the very first character, so the match there is found.
      {"whole file", Range(3, 0, 3, 0), {{Box::WholeFile, true}}, false, true, Range(0, 0, 0, 3)},
      // Backwards, Whole File finds the file's last match.
      {"whole file back",
       Range(1, 0, 1, 0),
       {{Box::WholeFile, true}},
       true,
       true,
       Range(3, 0, 3, 3)},
      // Lines 1 and 2 selected: Selection starts checked and keeps the search inside them.
      {"selection", Range(1, 0, 3, 0), {}, false, true, Range(2, 4, 2, 7)},
      // Whole File checked over a selection clears Selection: the whole file again.
      {"selection then whole file",
       Range(1, 0, 3, 0),
       {{Box::WholeFile, true}},
       false,
       true,
       Range(0, 0, 0, 3)},
      // Line 1 alone selected: no `foo` inside it.
      {"selection without match", Range(1, 0, 2, 0), {}, false, false, Range(1, 0, 2, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sel(w, c.selection.lnFirst, c.selection.ichFirst, c.selection.lnLast, c.selection.ichLim);
    const bool backward = c.backward;
    auto clicks = c.clicks;
    Script([clicks, backward](Dialog& d) {
      Type(d, kSearchPatternId, "foo");
      SetBackward(d, backward);
      for (const auto& [box, on] : clicks) SetBox(d, box, on);
      Press(d, Button::Search);
    });
    EXPECT_EQ(Run(kCmdSearch), c.found);
    if (c.found) {
      EXPECT_EQ(w->selection.range, c.result);
    }
    EXPECT_FALSE(CurrentSearch().oneShotRange.has_value());
  }

  // Selection starts checked while Wrap Around is stored on, and the selection's lines reach
  // the end of the file: the search still stays inside them.
  Options(kSearchWrapAround);
  DocumentWindow* v = Open("foo\nbar\nbar\n", "g.txt");
  app().windows.Activate(v);
  Sel(v, 1, 0, 2, 3);
  Answer("foo", Button::Search);
  EXPECT_FALSE(Run(kCmdSearch));
  EXPECT_TRUE(opened_.Checked(Box::Selection) && opened_.Checked(Box::WrapAround));
  EXPECT_EQ(v->selection.range, Range(1, 0, 2, 3));
}

TEST_F(SearchDialogCommandsTest, AllListsEveryMatchingLineIntoSearchOut) {
  DocumentWindow* w = Open("int a;\nchar b;\nint c; int d;\n\nint e;\n");
  const std::string name = w->Buffer().name;
  Options(kSearchListLineNumbers);
  Answer("int", Button::All);
  EXPECT_TRUE(Run(kCmdSearch));
  FileBuffer* out = Results();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Lines(*out), (std::vector<std::string>{"---- int Matches (3) ----", name + ":1:int a;",
                                                   name + ":3:int c; int d;", name + ":5:int e;"}));
  EXPECT_TRUE(Said("status: 3 Matches"));
  EXPECT_EQ(&app().windows.current()->Buffer(), out) << "the results window shows the new block";
  EXPECT_EQ(app().windows.current()->selection.range.lnFirst, 0);

  // A second block is appended; the first keeps its count. Selection limits it to lines 1-2,
  // and the pieces follow the listing options.
  app().windows.Activate(w);
  Sel(w, 1, 0, 3, 0);
  Options(0, kSearchListFileNames);
  Answer("[a-z]+ [b-d]", Button::All, {{Box::RegularExpressions, true}});
  EXPECT_TRUE(Run(kCmdSearch));
  const std::vector<std::string> lines = Lines(*out);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "---- int Matches (3) ----");
  EXPECT_EQ(lines[4], "---- [a-z]+ [b-d] Matches (2) ----");
  EXPECT_EQ(lines[5], "2:char b;");
  EXPECT_EQ(lines[6], "3:int c; int d;");
  EXPECT_EQ(app().windows.current()->selection.range.lnFirst, 4);

  // Nothing found: an empty block with its count.
  app().windows.Activate(w);
  Caret(w, 0, 0);
  Answer("nowhere", Button::All, {{Box::RegularExpressions, false}});
  EXPECT_TRUE(Run(kCmdSearch));
  EXPECT_EQ(Lines(*out).back(), "---- nowhere Matches (0) ----");
  EXPECT_TRUE(Said("status: 0 Matches"));

  // "All" on the results file itself is refused, and nothing is added to it.
  const int32_t before = LineCount(*out);
  Answer("int", Button::All);
  EXPECT_FALSE(Run(kCmdSearch));
  EXPECT_EQ(Errors().back(), "Can't search " + out->name + ".");
  EXPECT_EQ(LineCount(*out), before);
}

TEST_F(SearchDialogCommandsTest, ResultLinePiecesAndTheResultsFilesPlace) {
  const struct {
    uint32_t listing;
    std::vector<std::string> lines;
  } cases[] = {
      {kSearchListFileNames | kSearchListLineNumbers | kSearchListLineText,
       {"f.txt (src):1:x = 1", "f.txt (src):2:x = 2"}},
      {kSearchListLineNumbers, {"1", "2"}},
      {kSearchListLineText, {"x = 1", "x = 2"}},
      // File names alone: one line per file.
      {kSearchListFileNames, {"f.txt (src)"}},
  };
  // With a project open, SEARCH.OUT goes into its directory, not the working one.
  codalith::testing::TestHooksOf(app()).projectDirectory = [this](App&) { return dir_.path(); };
  ASSERT_EQ(mkdir(dir_.File("src").c_str(), 0700), 0);
  app().dirs.startup = dir_.File("src");
  DocumentWindow* w = Open("x = 1\nx = 2\ny\n", "src/f.txt");
  for (const auto& c : cases) {
    app().windows.Activate(w);
    Options(c.listing | kSearchNormalizeFileNames,
            (kSearchListFileNames | kSearchListLineNumbers | kSearchListLineText) & ~c.listing);
    Answer("x", Button::All);
    EXPECT_TRUE(Run(kCmdSearch));
    FileBuffer* out = FindFileBuffer(dir_.File("SEARCH.OUT"));
    ASSERT_NE(out, nullptr);
    std::vector<std::string> lines = Lines(*out);
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(c.lines.size()));
    EXPECT_EQ(lines, c.lines);
  }
  EXPECT_EQ(ResultFileName(kSearchNormalizeFileNames, "/elsewhere/g.c", dir_.path()),
            "g.c (/elsewhere)");
  EXPECT_EQ(ResultFileName(0, "/elsewhere/g.c", dir_.path()), "/elsewhere/g.c");
}

TEST_F(SearchDialogCommandsTest, FilesButtonsRunTheMultiFileCommands) {
  app().dispatcher.rowLookup = RowsWithFileCommands;
  g_filesRuns[0] = g_filesRuns[1] = 0;
  Open("text\n");
  Answer("", Button::Files);
  EXPECT_TRUE(Run(kCmdSearch));
  Answer("old", Button::Files, {}, std::string("new"));
  EXPECT_TRUE(Run(kCmdReplace));
  EXPECT_EQ(g_filesRuns[0], 1);
  EXPECT_EQ(g_filesRuns[1], 1);
  EXPECT_EQ(CurrentSearch().pattern, "old");
  EXPECT_EQ(CurrentSearch().replacement, "new");
  app().dispatcher.rowLookup = CommandTableRow;
}

TEST_F(SearchDialogCommandsTest, ReplaceScopesAndItsOneRunWrapAround) {
  const std::string text = "a\na\na\na\n";
  const struct {
    const char* what;
    EditRange selection;
    std::vector<std::pair<Box, bool>> clicks;
    const char* after;
    int count;
  } cases[] = {
      // No scope box: from the start of the cursor's line to the end.
      {"cursor to end", Range(2, 1, 2, 1), {{Box::WholeFile, false}}, "a\na\nb\nb\n", 2},
      // Wrap Around (which clears Whole File) goes on over the lines before the cursor's.
      {"wrapped", Range(2, 1, 2, 1), {{Box::WrapAround, true}}, "b\nb\nb\nb\n", 4},
      {"whole file", Range(2, 1, 2, 1), {}, "b\nb\nb\nb\n", 4},
      {"selection", Range(1, 0, 3, 0), {}, "a\nb\nb\na\n", 2},
      // Selection checked clears Wrap Around again.
      {"selection after wrap",
       Range(1, 0, 3, 0),
       {{Box::WrapAround, true}, {Box::Selection, true}},
       "a\nb\nb\na\n",
       2},
  };
  int file = 0;
  for (uint32_t storedWrap : {0u, kSearchWrapAround}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (storedWrap ? " (wrap stored)" : ""));
      Options(storedWrap, kSearchWrapAround & ~storedWrap);
      DocumentWindow* w = Open(text, "r" + std::to_string(++file) + ".txt");
      Sel(w, c.selection.lnFirst, c.selection.ichFirst, c.selection.lnLast, c.selection.ichLim);
      Answer("a", Button::Replace, c.clicks, std::string("b"));
      EXPECT_TRUE(Run(kCmdReplace));
      EXPECT_FALSE(opened_.Checked(Box::WrapAround)) << "Replace's Wrap Around starts clear";
      EXPECT_EQ(Text(w), c.after);
      EXPECT_TRUE(Said("status: " + std::to_string(c.count) + " replacements"));
      EXPECT_EQ(CurrentSearch().options.Has(kSearchWrapAround), storedWrap != 0);
      // The whole run, wrapped or not, is one step for Undo.
      EXPECT_TRUE(Run(kCmdUndo));
      EXPECT_EQ(Text(w), text);
      app().windows.DestroyAll();
    }
  }
}

TEST_F(SearchDialogCommandsTest, ReplaceStoresItsOptionsButNotTheDirection) {
  DocumentWindow* w = Open("Foo foo FOO\nfoo\n");
  Options(kSearchBackward | kSearchIgnoreCase);
  Caret(w, 0, 0);
  Answer("foo", Button::Replace,
         {{Box::CaseSensitive, true}, {Box::OneOccurrencePerLine, true}, {Box::WholeFile, true}},
         std::string("bar"));
  EXPECT_TRUE(Run(kCmdReplace));
  EXPECT_EQ(Text(w), "Foo bar FOO\nbar\n");
  const SearchOptions& o = CurrentSearch().options;
  EXPECT_FALSE(o.Has(kSearchIgnoreCase));
  EXPECT_TRUE(o.Has(kSearchOneOccurrencePerLine));
  EXPECT_FALSE(o.Has(kSearchBackward));
  EXPECT_EQ(ProgramEditHistory().Entries(), (std::vector<std::string>{"bar", "foo"}));
  EXPECT_GE(configChanges_, 1);
}

}  // namespace
}  // namespace codalith
