// Searching a text read whole from disk: line splitting, the cut, the literal pre-scan and the
// read failures.

#include "search/file_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "search/pattern.h"
#include "search/pattern_match.h"
#include "test_support.h"

namespace codalith {
namespace {

using Found = std::vector<std::pair<int32_t, std::string>>;

std::unique_ptr<CompiledPattern> Compile(const std::string& text, PatternOptions how) {
  std::unique_ptr<CompiledPattern> p;
  EXPECT_EQ(TryCompilePattern(text, how, p), PatternStatus::Ok) << text;
  return p;
}

Found Scan(std::string_view text, CompiledPattern& p, ListedLines listed = ListedLines::Matching) {
  Found found;
  ScanTextLines(text, p, listed, [&](int32_t line, std::string_view t) {
    found.emplace_back(line, std::string(t));
    return true;
  });
  return found;
}

// The reference: every line split and matched on its own.
Found ScanLineByLine(std::string_view text, CompiledPattern& p, ListedLines listed) {
  Found found;
  int32_t line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string l(text.substr(start, end - start));
    if (end < text.size() && !l.empty() && l.back() == '\r') l.pop_back();
    l.resize(std::min(l.size(), kMaxDiskLineLength));
    p.forward = true;
    p.matchStart = 0;
    if (MatchLine(p, l) == (listed == ListedLines::Matching)) found.emplace_back(line, l);
    start = end + 1;
  }
  return found;
}

TEST(FileScanTest, LinesAreSplitCutAndNumberedAsAFileHoldsThem) {
  const std::string longLine = std::string(kMaxDiskLineLength - 2, 'x') + "key" + "tail key";
  const struct {
    std::string text;
    std::string pattern;
    PatternOptions how;
    Found found;
  } cases[] = {
      // CR LF and LF ends; the text is handed on without them; the last line needs no LF.
      {"a key\r\nno\nkey b", "key", {}, {{0, "a key"}, {2, "key b"}}},
      // A lone CR is no line end.
      {"one\rkey\n", "key", {}, {{0, "one\rkey"}}},
      // The LF after the last line makes no empty line; an empty file has no lines.
      {"key\n", "^$", {.regularExpression = true}, {}},
      {"", "key", {}, {}},
      // A key that runs past the cut is not in the line searched; the next line is.
      {longLine + "\nkey\n", "key", {}, {{1, "key"}}},
      // Case folding and whole words reach the lines the pre-scan hands over.
      {"KEY\nkeys\nmonkey key\n",
       "key",
       {.foldCase = true, .wholeWords = true},
       {{0, "KEY"}, {2, "monkey key"}}},
      // A key found only across a line end is no match.
      {"ke\ny\n", "ke.y", {.regularExpression = true}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " in " + c.text.substr(0, 40));
    auto p = Compile(c.pattern, c.how);
    EXPECT_EQ(Scan(c.text, *p), c.found);
  }
}

TEST(FileScanTest, ThePreScanFindsWhatMatchingEveryLineFinds) {
  std::mt19937 random(7);
  const std::string alphabet = "ab_ \t\r\nAB$x";
  const struct {
    const char* pattern;
    PatternOptions how;
  } patterns[] = {
      {"ab", {}},
      {"ab", {.foldCase = true, .wholeWords = true}},
      {"a\\$x", {.regularExpression = true}},
      {"b*a_", {.regularExpression = true}},
      {"[ab]x", {.regularExpression = true}},
  };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const std::size_t length = random() % 300;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    for (const auto& pt : patterns) {
      for (ListedLines listed : {ListedLines::Matching, ListedLines::NonMatching}) {
        auto p = Compile(pt.pattern, pt.how);
        auto q = Compile(pt.pattern, pt.how);
        ASSERT_EQ(Scan(text, *p, listed), ScanLineByLine(text, *q, listed))
            << pt.pattern << " in \"" << text << "\"";
      }
    }
  }
}

TEST(FileScanTest, TheSinkCanStopAndUnreadableFilesSayWhy) {
  auto p = Compile("x", {});
  int calls = 0;
  EXPECT_EQ(ScanTextLines("x\nx\nx\n", *p, ListedLines::Matching,
                          [&](int32_t, std::string_view) { return ++calls < 2; }),
            ScanEnd::Stopped);
  EXPECT_EQ(calls, 2);

  testing::ScopedTempDir dir;
  FileReadBuffer scratch;
  Found found;
  auto sink = [&](int32_t line, std::string_view t) {
    found.emplace_back(line, std::string(t));
    return true;
  };
  EXPECT_EQ(ScanDiskFile(dir.File("missing.c"), *p, ListedLines::Matching, sink, scratch), -ENOENT);
  EXPECT_EQ(ScanDiskFile(dir.path(), *p, ListedLines::Matching, sink, scratch), -EISDIR);
  EXPECT_TRUE(found.empty());
  testing::WriteFileBytes(dir.File("a.c"), "y\r\nx\r\n");
  EXPECT_EQ(ScanDiskFile(dir.File("a.c"), *p, ListedLines::Matching, sink, scratch), 0);
  EXPECT_EQ(found, (Found{{1, "x"}}));
  // A large file after a small one is read whole, and an empty one has no lines.
  found.clear();
  testing::WriteFileBytes(dir.File("big.c"), std::string(100000, '\n') + "x\n");
  EXPECT_EQ(ScanDiskFile(dir.File("big.c"), *p, ListedLines::Matching, sink, scratch), 0);
  testing::WriteFileBytes(dir.File("empty.c"), "");
  EXPECT_EQ(ScanDiskFile(dir.File("empty.c"), *p, ListedLines::NonMatching, sink, scratch), 0);
  EXPECT_EQ(found, (Found{{100000, "x"}}));
}

}  // namespace
}  // namespace codalith
