// The block search of FindNext against the line-by-line reference, on edited buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "buffers/line_store_fixture.h"
#include "platform/file_io.h"
#include "search/find.h"
#include "search/literal_scan.h"
#include "search/pattern.h"

namespace codalith {
namespace {

class FindBlocksTest : public LineStoreTest {};

std::unique_ptr<CompiledPattern> Compile(const std::string& text, PatternOptions options) {
  std::unique_ptr<CompiledPattern> p;
  EXPECT_EQ(TryCompilePattern(text, options, p), PatternStatus::Ok) << text;
  return p;
}

TEST(RequiredLiteral, IsALiteralEveryMatchHoldsAndItsRarestByte) {
  const struct {
    const char* pattern;
    bool regex, fold;
    const char* key;  // "" when there is none
    char anchor;
  } cases[] = {
      {"mutex_lock", false, false, "mutex_lock", 'x'},
      {"mutex_lock", false, true, "MUTEX_LOCK", 'X'},  // a letter stands for both its cases
      {"a.*z", true, false, "z", 'z'},
      {"ab*", true, false, "a", 'a'},  // `b` may be absent
      {"q+e", true, false, "q", 'q'},  // `q` is there at least once
      {"^\\(foo\\)$", true, false, "foo", 'f'},
      {"[a-z]*", true, false, "", 0},
      {"$", true, false, "", 0},
      {".", true, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto p = Compile(c.pattern, {.regularExpression = c.regex, .foldCase = c.fold});
    const std::optional<ScanKey> key = RequiredLiteral(*p);
    if (!*c.key) {
      EXPECT_FALSE(key);
      continue;
    }
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text, c.key);
    EXPECT_EQ(key->text[key->anchor], c.anchor);
  }
}

TEST(LiteralScanner, FindsEveryOccurrenceInBothDirectionsAndFolded) {
  const std::string bytes = "xAbab-aB\nab";
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const struct {
    const char* key;
    bool fold;
    std::vector<std::size_t> at;
  } cases[] = {
      {"ab", false, {3, 9}}, {"AB", true, {1, 3, 6, 9}},
      {"B-A", true, {4}},    {"b\na", false, {}},  // the block's bytes hold no such run
      {"\nab", false, {8}},
  };
  for (const auto& c : cases) {
    for (std::size_t anchor = 0; anchor < std::strlen(c.key); ++anchor) {
      SCOPED_TRACE(::testing::Message() << c.key << " anchor " << anchor);
      ScanKey key{c.key, c.fold, anchor};
      LiteralScanner scanner(key);
      std::vector<std::size_t> forwards, backwards;
      for (std::size_t lo = 0;;) {
        const std::size_t s = scanner.FindFirst(data, lo, bytes.size());
        if (s == LiteralScanner::kNone) break;
        forwards.push_back(s);
        lo = s + 1;
      }
      scanner.Reset();
      for (std::size_t hi = bytes.size();;) {
        const std::size_t s = scanner.FindLast(data, 0, hi);
        if (s == LiteralScanner::kNone) break;
        backwards.insert(backwards.begin(), s);
        hi = s + key.text.size() - 1;
      }
      EXPECT_EQ(forwards, c.at);
      EXPECT_EQ(backwards, c.at);
    }
  }
}

// Lines of a few bytes that often hold "fo"/"oo" in both cases, sometimes a blank, a line end
// or a high byte inside, and now and then a line of several kilobytes.
std::string RandomLine(std::mt19937& rng) {
  static const char* const kPieces[] = {"foo", "FOO", "fo", "o",        " ",   "x", "_",
                                        "\t",  "\r",  "\n", "\xC3\xA9", "oof", "f", "Foo"};
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string s;
  const int pieces = pick(0, 30) == 0 ? 3000 : pick(0, 6);
  for (int i = 0; i < pieces; ++i)
    s += pick(0, 4) == 0 ? kPieces[pick(0, 13)] : std::string(1, "abxyz "[pick(0, 5)]);
  return s;
}

TEST_F(FindBlocksTest, GivesTheLineByLineResultOnEditedBuffers) {
  const struct {
    const char* text;
    bool regex;
  } patterns[] = {
      {"foo", false},      {"o", false},    {"oo f", false},  {"f[a-z]*o", true},  {"fo*", true},
      {"^foo", true},      {"oo$", true},   {"x.*foo", true}, {"\\(fo\\)o", true}, {"o+f", true},
      {"\xC3\xA9", false}, {"o\nf", false},  // found across a line end in the bytes, and inside
                                             // inserted lines
  };
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Mixed line ends and more lines than one load run holds.
    std::string file;
    for (int i = 0; i < 1200; ++i) file += RandomLine(rng) + (pick(0, 5) == 0 ? "\r\n" : "\n");
    file += "foo without a final line end";
    FileBuffer& b = *Load(file, "f" + std::to_string(seed));

    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const int32_t n = LineCount(b);
      switch (pick(0, 5)) {  // an edit: new runs in the scratch file, the pending line
        case 0:
          ASSERT_TRUE(InsertLine(b, pick(0, n), RandomLine(rng)));
          break;
        case 1:
          ASSERT_TRUE(ReplaceLine(b, pick(0, n - 1), RandomLine(rng)));
          break;
        case 2:
          if (n > 10) {
            ASSERT_TRUE(DeleteLines(b, pick(0, n - 5), pick(1, 4)));
          }
          break;
        case 3: {
          const int32_t at = pick(0, n - 1);
          EditBracket edit(b);
          std::string t;
          ASSERT_TRUE(BeginLineEdit(b, at, t));
          ASSERT_TRUE(SetPendingText(t + RandomLine(rng)));
          ASSERT_TRUE(edit.End());
          break;
        }
        case 4: {
          const int32_t first = pick(0, n - 1), count = pick(1, std::min(40, n - first));
          ASSERT_TRUE(CopyLines(b, first, count, b, pick(0, n), 0, pick(0, 1) == 1));
          break;
        }
        default:
          break;
      }
      // The store's run memory can outlive an insertion (a read after InsertLine may go to the
      // wrong run); the reference reads lines through it, so it starts afresh here.
      ForgetLineCursor();
      const auto& pt = patterns[pick(0, static_cast<int>(std::size(patterns)) - 1)];
      const bool wholeWords = pick(0, 3) == 0;  // the draws in a fixed order
      const bool foldCase = pick(0, 1) == 1;
      auto fast = Compile(
          pt.text, {.regularExpression = pt.regex, .foldCase = foldCase, .wholeWords = wholeWords});
      auto slow = Compile(pt.text, {.regularExpression = pt.regex,
                                    .foldCase = fast->foldCase,
                                    .wholeWords = fast->wholeWords});
      for (int probe = 0; probe < 8; ++probe) {
        const int32_t count = LineCount(b);
        const int32_t first = pick(0, 3) == 0 ? pick(0, count) : 0;
        const int32_t limit = pick(0, 3) == 0 ? pick(0, count) : count;
        int32_t line = pick(-1, count), start = pick(-1, 8), end = -7;
        fast->forward = slow->forward = pick(0, 1) == 1;
        SCOPED_TRACE(::testing::Message()
                     << pt.text << " fold " << fast->foldCase << " whole " << fast->wholeWords
                     << " forward " << fast->forward << " from " << line << ":" << start << " in ["
                     << first << ", " << limit << ")");
        int32_t l2 = line, s2 = start, e2 = end;
        const FindResult want = FindNextByLines(b, first, limit, l2, s2, e2, *slow);
        const FindResult got = FindNext(b, first, limit, line, start, end, *fast);
        ASSERT_EQ(got, want);
        ASSERT_EQ(line, l2);
        ASSERT_EQ(start, s2);
        ASSERT_EQ(end, e2);
        for (std::size_t g = 0; g < slow->groups.size() && want == FindResult::Found; ++g) {
          EXPECT_EQ(fast->groups[g].start, slow->groups[g].start);
          EXPECT_EQ(fast->groups[g].end, slow->groups[g].end);
        }
      }
    }
  }
}

TEST_F(FindBlocksTest, LinesLongerThanABlockAreSearchedWhole) {
  // 1.5 MB lines: longer than the largest block, so read and matched on their own.
  const std::string huge(1'500'000, 'y');
  FileBuffer& b = *Load("a\n" + huge + "needle" + huge + "\nb\nneedle\n");
  auto p = Compile("needle", {});
  const struct {
    bool forward;
    int32_t line, start, foundLine, foundStart;
  } cases[] = {
      {true, 0, 0, 1, 1'500'000},
      {true, 1, 1'500'001, 3, 0},
      {false, 3, 0, 1, 1'500'000},
  };
  for (const auto& c : cases) {
    int32_t line = c.line, start = c.start, end = 0;
    p->forward = c.forward;
    EXPECT_EQ(FindNext(b, 0, LineCount(b), line, start, end, *p), FindResult::Found);
    EXPECT_EQ(line, c.foundLine);
    EXPECT_EQ(start, c.foundStart);
  }
}

TEST_F(FindBlocksTest, AKeyRunningIntoALineEndIsNoCandidate) {
  // Line 1 holds a line feed in its text; in the scratch file its bytes and line 2's read
  // "o\nfzzo\nf\n", so the last "o\nf" of the block runs into line 1's terminator.
  FileBuffer& b = *Load("zz\n");
  ASSERT_TRUE(InsertLine(b, 1, "o\nfzzo"));
  ASSERT_TRUE(InsertLine(b, 2, "f"));
  ASSERT_TRUE(WritePendingLine());
  ForgetLineCursor();
  auto p = Compile("o\nf", {});
  for (bool forward : {true, false}) {
    p->forward = forward;
    int32_t line = forward ? 0 : 3, start = 0, end = 0;
    EXPECT_EQ(FindNext(b, 0, LineCount(b), line, start, end, *p), FindResult::Found) << forward;
    EXPECT_EQ(line, 1);
    EXPECT_EQ(start, 0);
  }
}

TEST_F(FindBlocksTest, AnUnreadableBlockIsAReadFailureNotAMiss) {
  std::string text = "needle\n";
  for (int i = 0; i < 400; ++i) text += "filler line " + std::to_string(i) + "\n";
  FileBuffer& b = *Load(text + "tail\n");  // the small cache keeps only the last pages
  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Read);
  SetFileSystem(&faulty);
  auto p = Compile("needle", {});
  p->forward = false;
  int32_t line = LineCount(b) - 1, start = 0, end = 0;
  EXPECT_EQ(FindNext(b, 0, LineCount(b), line, start, end, *p), FindResult::ReadFailed);
  EXPECT_EQ(line, LineCount(b) - 1);
  SetFileSystem(nullptr);
}

}  // namespace
}  // namespace codalith
