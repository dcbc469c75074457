// The search, replace and go-to-line commands run through the dispatcher.

#include "editor/search_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/edit_history.h"
#include "editor/editing_fixture.h"
#include "search/search_options.h"

namespace codalith {
namespace {

class SearchCommandsTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    // CurrentSearch is shared outside the fixture, so its pattern and options are reset on both
    // sides of each test to keep them from carrying over into the next test.
    ResetSearchState();
  }
  void TearDown() override {
    ResetSearchState();
    EditingTest::TearDown();
  }
  // Sets the `on` bits and then clears the `off` bits, so a bit named in both ends up clear; for
  // example, on = A|B and off = B leaves A set and B clear.
  static void Options(uint32_t on, uint32_t off = 0) {
    SearchOptions& o = CurrentSearch().options;
    o.flags = (o.flags | on) & ~off;
  }
  bool Said(const std::string& line) const {
    const auto& l = fx_->frontend.lines;
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  static EditRange Range(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    EditRange r;
    r.Set(l1, i1, l2, i2);
    return r;
  }
};

// "foo x foo\nfoo\n" has matches at 0:0-3, 0:6-9 and 1:0-3; the match that starts at, or contains,
// the cursor or selection is skipped in every case.
TEST_F(SearchCommandsTest, SearchForwardNeverFindsTheMatchAtTheCursorAgain) {
  const struct {
    EditRange from;
    EditRange found;
  } cases[] = {
      {Range(0, 0, 0, 0), Range(0, 6, 0, 9)},  // bare cursor right before `foo`
      {Range(0, 0, 0, 3), Range(0, 6, 0, 9)},  // this `foo` selected
      {Range(0, 7, 0, 7), Range(1, 0, 1, 3)},  // inside a match
      {Range(0, 9, 0, 9), Range(1, 0, 1, 3)},  // at the end of the line
  };
  DocumentWindow* w = Open("foo x foo\nfoo\n");
  SetSearchPattern("foo");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.lnFirst << ":" << c.from.ichFirst);
    Sel(w, c.from.lnFirst, c.from.ichFirst, c.from.lnLast, c.from.ichLim);
    EXPECT_TRUE(Run(kCmdSearchForward));
    EXPECT_EQ(w->selection.range, c.found);
  }
}

TEST_F(SearchCommandsTest, NotFoundAndWrapAround) {
  DocumentWindow* w = Open("foo\nbar\nfoo bar\n");
  SetSearchPattern("foo");
  Sel(w, 2, 0, 2, 3);  // the last match
  // Without wrap-around, searching forward from the last match fails and leaves the selection
  // where it was.
  EXPECT_FALSE(Run(kCmdSearchForward));
  EXPECT_EQ(w->selection.range, Range(2, 0, 2, 3));
  EXPECT_TRUE(Said("status: Pattern not Found"));
  EXPECT_TRUE(Said("beep: 5"));
  EXPECT_TRUE(Said("status: Searching for foo"));

  Options(kSearchWrapAround);
  EXPECT_TRUE(Run(kCmdSearchForward));
  EXPECT_EQ(w->selection.range, Range(0, 0, 0, 3));
  // Backwards from the first match wraps to the last one.
  EXPECT_TRUE(Run(kCmdSearchBackward));
  EXPECT_EQ(w->selection.range, Range(2, 0, 2, 3));
  // Searching backward is stored in the shared options, so a later plain search would also go
  // backward.
  EXPECT_TRUE(CurrentSearch().options.Has(kSearchBackward));
  EXPECT_TRUE(Run(kCmdSearchBackward));
  EXPECT_EQ(w->selection.range, Range(0, 0, 0, 3));
}

// The second line starts with é, which is the two bytes C3 A9, so the match after it is at index
// 2: indexes count bytes.
TEST_F(SearchCommandsTest, WithoutSelectWhenFoundTheCursorStepsFromMatchToMatch) {
  DocumentWindow* w = Open(
      "ab ab\n\xC3\xA9"
      "ab\n");
  SetSearchPattern("ab");
  Options(0, kSearchSelectWhenFound);
  Caret(w, 0, 0);
  // Starting at 0:0, the match at the cursor is skipped, and the cursor lands on the start of each
  // later match rather than selecting it.
  const EditRange expected[] = {Range(0, 3, 0, 3), Range(1, 2, 1, 2)};
  for (const auto& e : expected) {
    EXPECT_TRUE(Run(kCmdSearchForward));
    EXPECT_EQ(w->selection.range, e);
  }
  EXPECT_FALSE(Run(kCmdSearchForward));
}

TEST_F(SearchCommandsTest, SearchAgainWithoutAPatternWarns) {
  Open("text\n");
  EXPECT_FALSE(Run(kCmdSearchBackward));
  EXPECT_TRUE(Said("status: No search pattern specified"));
  EXPECT_TRUE(Said("beep: 3"));
}

TEST_F(SearchCommandsTest, SearchingForTheSelectionOrTheWordAtTheCursor) {
  DocumentWindow* w = Open("bar foo_1 x foo_1 bar\n");
  // Column 6 lies inside foo_1, which takes in the underscore and digit; the forward search then
  // finds the second foo_1 at 12-17.
  Caret(w, 0, 6);  // inside foo_1
  EXPECT_TRUE(Run(kCmdSearchForwardForSelection));
  EXPECT_EQ(CurrentSearch().pattern, "foo_1");
  EXPECT_EQ(w->selection.range, Range(0, 12, 0, 17));

  Caret(w, 0, 21);  // at the end of the line: the word ending before it
  // Searching backward for "bar" skips the "bar" that ends at the cursor and finds the first one
  // at 0-3.
  EXPECT_TRUE(Run(kCmdSearchBackwardForSelection));
  EXPECT_EQ(CurrentSearch().pattern, "bar");
  EXPECT_EQ(w->selection.range, Range(0, 0, 0, 3));

  Sel(w, 0, 10, 0, 12);  // "x " : the blank is dropped
  EXPECT_TRUE(Run(kCmdLoadSearchString));
  EXPECT_EQ(CurrentSearch().pattern, "x");
  EXPECT_EQ(w->selection.range, Range(0, 10, 0, 12));  // Load Search String does not select

  Caret(w, 0, 3);  // a blank after a word: the word before it
  std::string word;
  EXPECT_TRUE(GetSelectedWord(*w, word, /*select=*/false, /*widen=*/false, kMaxSelectedWordLength));
  EXPECT_EQ(word, "bar");
  Sel(w, 0, 5, 0, 7);  // part of a word, widened
  // Widening 5-7 gives "foo_1", the limit of 3 cuts it to "foo", and the selection becomes 4-7.
  EXPECT_TRUE(GetSelectedWord(*w, word, /*select=*/true, /*widen=*/true, 3));
  EXPECT_EQ(word, "foo");  // cut to the maximum length
  EXPECT_EQ(w->selection.range, Range(0, 4, 0, 7));
}

TEST_F(SearchCommandsTest, SearchDialogTakesThePatternAndTheSelectionsLines) {
  DocumentWindow* w = Open("foo\nbar\nbar foo\nfoo\n");
  frontend().ExpectDialog("Search", {"set Find = bar", "escape"});
  EXPECT_FALSE(Run(kCmdSearch));
  EXPECT_EQ(CurrentSearch().pattern, "");

  Caret(w, 0, 0);
  frontend().ExpectDialog("Search", {"set Find = bar"});
  EXPECT_TRUE(Run(kCmdSearch));
  EXPECT_EQ(w->selection.range, Range(1, 0, 1, 3));
  EXPECT_EQ(CurrentSearch().pattern, "bar");

  // Lines 1 and 2 selected: the search stays inside them, once.
  Sel(w, 1, 0, 3, 0);
  frontend().ExpectDialog("Search", {"set Find = foo"});
  EXPECT_TRUE(Run(kCmdSearch));
  EXPECT_EQ(w->selection.range, Range(2, 4, 2, 7));
  EXPECT_FALSE(CurrentSearch().oneShotRange.has_value());
  // Line 1 selected whole: `foo` lies only in later lines.
  Sel(w, 1, 0, 2, 0);
  frontend().ExpectDialog("Search", {"set Find = foo"});
  EXPECT_FALSE(Run(kCmdSearch));
  EXPECT_TRUE(Said("status: Pattern not Found"));
}

TEST_F(SearchCommandsTest, ReplaceAllCountsAndUndoesAsOneStep) {
  const std::string text = "a1 a2\nb\na3\n";
  DocumentWindow* w = Open(text);
  // Confirmation is turned off so that all three matches are replaced without a question; the
  // backward flag is set to check that Replace clears it.
  Options(0, kSearchConfirmReplacements);
  Options(kSearchBackward);
  frontend().ExpectDialog("Replace", {"set Old = a", "set New = x"});
  EXPECT_TRUE(Run(kCmdReplace));
  EXPECT_EQ(Text(w), "x1 x2\nb\nx3\n");
  EXPECT_TRUE(Said("status: 3 replacements"));
  EXPECT_FALSE(CurrentSearch().options.Has(kSearchBackward));
  EXPECT_EQ(CurrentSearch().replacement, "x");
  EXPECT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Text(w), text);

  frontend().ExpectDialog("Replace", {"set Old = zz", "set New = "});
  EXPECT_TRUE(Run(kCmdReplace));
  EXPECT_TRUE(Said("status: No replacements"));
  EXPECT_EQ(Text(w), text);
}

TEST_F(SearchCommandsTest, ReplaceAsksForEachMatchWhenConfirming) {
  DocumentWindow* w = Open("a a a\na\n");
  frontend().ExpectDialog("Replace", {"set Old = a", "set New = b"});
  // Answering No, Yes, then All keeps the first "a", replaces the second, and replaces the rest
  // without further questions: 3 replacements.
  for (const char* button : {"No", "Yes", "All"}) {
    frontend().ExpectDialog("Replace ?", {std::string("press ") + button});
  }
  EXPECT_TRUE(Run(kCmdReplace));
  EXPECT_EQ(Text(w), "a b b\nb\n");
  EXPECT_TRUE(Said("status: 3 replacements"));

  frontend().ExpectDialog("Replace", {"set Old = a", "set New = c"});
  // Only the first "a" remains; after the Yes, the next question gets no scripted answer, so the
  // run replaces just that one.
  frontend().ExpectDialog("Replace ?", {"press Yes"});  // the second question is not answered
  Run(kCmdReplace);
  EXPECT_EQ(Text(w), "c b b\nb\n");
  EXPECT_TRUE(Said("status: 1 replacements"));
}

TEST_F(SearchCommandsTest, GoToLine) {
  DocumentWindow* w = Open("one\ntwo\nthree\n");
  const struct {
    const char* answer;
    bool ok;
    int32_t line;
  } cases[] = {{"1", true, 0},  {"3", true, 2},  {" 2 ", true, 1},        {"99", true, 2},
               {"0", false, 2}, {"x", false, 2}, {"2147483648", false, 2}};
  Caret(w, 1, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    frontend().promptAnswers.push_back(std::string(c.answer));
    EXPECT_EQ(Run(kCmdGoToLine), c.ok);
    EXPECT_EQ(w->selection.range, Range(c.line, 0, c.line, 0));
  }
}

TEST_F(SearchCommandsTest, SearchReplaceAndLoadSearchStringEnterTheEditHistory) {
  DocumentWindow* w = Open("foo bar\nbaz foo\n");
  fx_->frontend.ExpectDialog("Search", {"set Find = bar"});
  EXPECT_TRUE(Run(kCmdSearch));
  fx_->frontend.ExpectDialog("Replace", {"set Old = baz", "set New = qux"});
  fx_->frontend.ExpectDialog("Replace ?", {"press All"});
  EXPECT_TRUE(Run(kCmdReplace));
  Caret(w, 1, 5);
  EXPECT_TRUE(Run(kCmdLoadSearchString));
  // Entries are newest first: "bar" from the search, "baz" and then "qux" from the replace, and
  // "foo", the word at 1:5, from Load Search String.
  EXPECT_EQ(ProgramEditHistory().Entries(), (std::vector<std::string>{"foo", "qux", "baz", "bar"}));
}

}  // namespace
}  // namespace codalith
