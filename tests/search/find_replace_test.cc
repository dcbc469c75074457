// Stepping a pattern over a buffer's lines, and the replace run.

#include <gtest/gtest.h>

#include <memory>

#include "buffers/line_store.h"
#include "editor/editing_fixture.h"
#include "search/find.h"
#include "search/replace_run.h"
#include "search/replacement.h"

namespace codalith {
namespace {

class FindReplaceTest : public EditingTest {
 protected:
  std::unique_ptr<CompiledPattern> Compile(const std::string& text, bool regex = false) {
    std::unique_ptr<CompiledPattern> p;
    EXPECT_EQ(TryCompilePattern(text, {.regularExpression = regex}, p), PatternStatus::Ok) << text;
    return p;
  }
};

TEST_F(FindReplaceTest, FindNextStepsForwardsAndBackwards) {
  const std::string longLine = std::string(4500, 'x') + "foo" + std::string(600, 'y');
  FileBuffer* b = Load("foo bar\n\xC3\xA9t\xC3\xA9 foo\n\nbar\n" + longLine + "\nfoo\n");
  const struct {
    bool forward;
    int32_t line, start;
    FindResult result;
    int32_t foundLine, foundStart;
  } cases[] = {
      {true, 0, 0, FindResult::Found, 0, 0},
      {true, 0, 1, FindResult::Found, 1, 6},     // after two 2-byte characters and a blank
      {true, 1, 7, FindResult::Found, 4, 4500},  // past the empty line, deep into a long line
      {true, 4, 4501, FindResult::Found, 5, 0},
      {true, 5, 1, FindResult::NotFound, 5, 1},
      {false, 5, 0, FindResult::Found, 4, 4500},  // start 0: from the end of the line before
      {false, 4, 4500, FindResult::Found, 1, 6},  // a match may not start at the start itself
      {false, 1, 7, FindResult::Found, 1, 6},     // but may run past it
      {false, 1, 6, FindResult::Found, 0, 0},
      {false, 0, 0, FindResult::NotFound, 0, 0},
  };
  auto p = Compile("foo");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.forward << " " << c.line << ":" << c.start);
    int32_t line = c.line, start = c.start, end = -1;
    p->forward = c.forward;
    EXPECT_EQ(FindNext(*b, 0, LineCount(*b), line, start, end, *p), c.result);
    EXPECT_EQ(line, c.foundLine);
    EXPECT_EQ(start, c.foundStart);
    if (c.result == FindResult::Found) {
      EXPECT_EQ(end, start + 3);
    } else {
      EXPECT_EQ(end, -1);
    }
  }
}

TEST_F(FindReplaceTest, WrapAroundHappensOnceAndOnlyFromTheFileEnds) {
  FileBuffer* b = Load("foo\nbar\nfoo bar\n");
  auto p = Compile("foo");
  const struct {
    bool forward;
    int32_t first, limit, line, start;
    bool wrap;
    FindResult result;
    int32_t foundLine;
  } cases[] = {
      {true, 0, 3, 2, 1, false, FindResult::NotFound, 2},
      {true, 0, 3, 2, 1, true, FindResult::Found, 0},
      {true, 0, 2, 1, 1, true, FindResult::NotFound, 1},  // the limit is not the end
      {false, 0, 3, 0, 0, false, FindResult::NotFound, 0},
      {false, 0, 3, 0, 0, true, FindResult::Found, 2},
      {false, 1, 3, 1, 0, true, FindResult::NotFound, 1},  // the first line is not 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.forward << " " << c.line << ":" << c.start);
    int32_t line = c.line, start = c.start, end = 0;
    p->forward = c.forward;
    EXPECT_EQ(FindWithWrap(*b, c.first, c.limit, line, start, end, *p, c.wrap), c.result);
    EXPECT_EQ(line, c.foundLine);
  }
  // A pattern that is not in the file at all: one wrap, then an answer.
  auto none = Compile("zzz");
  int32_t line = 1, start = 1, end = 0;
  EXPECT_EQ(FindWithWrap(*b, 0, 3, line, start, end, *none, /*wrap=*/true), FindResult::NotFound);
}

TEST_F(FindReplaceTest, ReplaceRunsEndAndCountWhatTheyDid) {
  const struct {
    const char* text;
    const char* pattern;
    bool regex;
    const char* replacement;
    bool onePerLine;
    const char* after;
    int32_t count;
  } cases[] = {
      {"aaa\nbab\n", "a", false, "b", true, "baa\nbbb\n", 2},
      {"aaa\nbab\n", "a", false, "b", false, "bbb\nbbb\n", 4},
      // The engine finds nothing forwards in an empty line, so `$` is not found there.
      {"abc\n\nd\n", "$", true, ";", false, "abc;\n\nd;\n", 2},
      {"ab\ncd\n", "^", true, "> ", false, "> ab\n> cd\n", 2},
      // Empty matches with an empty replacement: nothing changes, and the run ends.
      {"abc\nxx\n", "x*", true, "", false, "abc\n\n", 4},
      // No empty match right where the previous replacement ended.
      {"xxa\n", "x*", true, "y", false, "ya\n", 1},
      {"\xC3\xA9t\xC3\xA9\n", "\xC3\xA9", false, "e", false, "ete\n", 2},
      {"foo(1) foo(22)\n", "foo(\\([0-9]*\\))", true, "bar[\\1]", false, "bar[1] bar[22]\n", 2},
      {"abab\n", "ab", false, "abab", false, "abababab\n", 2},  // no re-matching of output
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    FileBuffer* b = Load(c.text, "r" + std::to_string(n++));
    auto p = Compile(c.pattern, c.regex);
    ReplaceSettings s;
    s.useRegularExpressions = c.regex;
    s.oneOccurrencePerLine = c.onePerLine;
    int32_t count = -1;
    EXPECT_EQ(ReplaceInBuffer(*b, 0, LineCount(*b), *p, c.replacement, s, count),
              ReplaceOutcome::Done);
    EXPECT_EQ(Saved(*b), c.after);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(FindReplaceTest, ConfirmationAnswersSkipStopOrStopAsking) {
  const struct {
    std::vector<ReplaceAnswer> answers;
    const char* after;
    int32_t count;
    ReplaceOutcome outcome;
    int asked;
  } cases[] = {
      {{ReplaceAnswer::No, ReplaceAnswer::Yes, ReplaceAnswer::No, ReplaceAnswer::No},
       "a b\na a\n",
       1,
       ReplaceOutcome::Done,
       4},
      {{ReplaceAnswer::Yes, ReplaceAnswer::All}, "b b\nb b\n", 4, ReplaceOutcome::Done, 2},
      {{ReplaceAnswer::Yes, ReplaceAnswer::Cancel}, "b a\na a\n", 1, ReplaceOutcome::Cancelled, 2},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    FileBuffer* b = Load("a a\na a\n", "c" + std::to_string(n++));
    auto p = Compile("a");
    ReplaceSettings s;
    std::size_t asked = 0;
    std::vector<int32_t> starts;
    s.confirm = [&](FileBuffer&, int32_t, int32_t start, int32_t) {
      starts.push_back(start);
      return asked < c.answers.size() ? c.answers[asked++] : ReplaceAnswer::Cancel;
    };
    int32_t count = -1;
    EXPECT_EQ(ReplaceInBuffer(*b, 0, LineCount(*b), *p, "b", s, count), c.outcome);
    EXPECT_EQ(Saved(*b), c.after);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(static_cast<int>(asked), c.asked);
  }
}

TEST_F(FindReplaceTest, ALineThatWouldGrowTooLongStopsTheRunAndKeepsEarlierWork) {
  const std::string nearly(kMaxReplacedLine - 3, 'z');
  FileBuffer* b = Load("ab\n" + nearly + "aa\nab\n");
  auto p = Compile("a");
  int32_t count = -1;
  int32_t stopLine = -1;
  // Each line is announced once, as it was, before its first replacement.
  std::vector<std::string> listed;
  ReplaceSettings s;
  s.beforeLine = [&](int32_t line, std::string_view text) {
    listed.push_back(std::to_string(line) + ":" + std::string(text.substr(0, 4)));
    return true;
  };
  EXPECT_EQ(ReplaceInBuffer(*b, 0, LineCount(*b), *p, "XY", s, count, &stopLine),
            ReplaceOutcome::LineTooLong);
  // Line 1: the first replacement makes it 2040 bytes, so it is not made; line 2 is not reached.
  EXPECT_EQ(Saved(*b), "XYb\n" + nearly + "aa\nab\n");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(stopLine, 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"0:ab"}));
  EXPECT_EQ(LineTooLongMessage("f.c", stopLine),
            "Replacing stopped at line 2 of f.c: the line would pass the limit of 2039 "
            "characters.");
}

TEST_F(FindReplaceTest, ABadReplacementChangesNothing) {
  FileBuffer* b = Load("abc\n");
  auto p = Compile("b", /*regex=*/true);
  ReplaceSettings s;
  s.useRegularExpressions = true;
  int32_t count = -1;
  EXPECT_EQ(ReplaceInBuffer(*b, 0, 1, *p, "\\3", s, count), ReplaceOutcome::BadReplacement);
  EXPECT_EQ(Saved(*b), "abc\n");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Errors(), std::vector<std::string>{kReplacementErrorMessage});
}

}  // namespace
}  // namespace codalith
