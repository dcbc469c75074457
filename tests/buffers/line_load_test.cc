// LoadLines against a byte-at-a-time reference: random texts (LF and CR LF mixed, lone
// carriage returns, empty lines, long lines, NUL and high bytes, with or without a final line
// feed), whole files and byte ranges, some pages already in the cache, and line ends placed
// across every likely block boundary. Also: a read that fails half-way leaves the buffer as
// it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>

#include "buffers/line_store_fixture.h"

namespace codalith {
namespace {

// The line table of bytes [s, e) of `text`, found one byte at a time: what LoadLines must
// build. The last line, when it has no line feed, is in the scratch file; `runs` holds only
// the runs into the loaded file, and `tail` the bytes of that last line.
struct Expected {
  std::vector<uint32_t> lengths;
  std::vector<LineEnd> lineEnds;
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // first line, offset
  std::optional<std::string> tail;
  uint32_t sentinelOffset = 0;
  bool sawCr = false, highByte = false;
};

Expected Reference(const std::string& text, uint32_t s, uint32_t e, bool whole) {
  Expected x;
  uint32_t lineStart = s;
  x.runs.emplace_back(0, s);
  for (uint32_t i = s; i < e; ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) > 127) x.highByte = true;
    if (c == '\r') x.sawCr = true;
    if (c != '\n') continue;
    const uint32_t length = i + 1 - lineStart;
    x.lengths.push_back(length);
    x.lineEnds.push_back(length >= 2 && text[i - 1] == '\r' ? LineEnd::kCrLf : LineEnd::kLf);
    lineStart = i + 1;
    if (whole && x.lengths.size() % kLinesPerLoadRun == 0 && lineStart < e)
      x.runs.emplace_back(static_cast<uint32_t>(x.lengths.size()), lineStart);
  }
  const uint32_t count = static_cast<uint32_t>(x.lengths.size());
  if (lineStart < e) x.tail = text.substr(lineStart, e - lineStart);
  // A run left without lines (the text ended, or only the tail follows) is dropped.
  if (x.runs.back().first == count) x.runs.pop_back();
  x.sentinelOffset = lineStart;
  return x;
}

std::string RandomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> percent(0, 99), shortLine(0, 40);
  std::string text;
  const int lines = std::uniform_int_distribution<int>(0, 2000)(rng);
  for (int i = 0; i < lines; ++i) {
    const int kind = percent(rng);
    size_t length = kind < 10 ? 0 : kind < 98 ? shortLine(rng) : 1 + rng() % 70000;
    for (size_t j = 0; j < length; ++j) {
      const int r = percent(rng);
      text += r < 2 ? '\r' : r < 3 ? '\0' : r < 4 ? static_cast<char>(0x80 + r) : 'a' + r % 26;
    }
    const int end = percent(rng);
    text += end < 50 ? "\n" : end < 90 ? "\r\n" : "\r\r\n";
  }
  if (percent(rng) < 50) text += std::string(rng() % 100, 'z');  // no final line feed
  return text;
}

class LineLoadTest : public LineStoreTest {
 protected:
  // Loads bytes [s, e) of the file holding `text` (whole when e is -1) and compares every
  // part of the result with the reference.
  void LoadAndCompare(const std::string& text, int64_t s, int64_t e, std::mt19937& rng) {
    const std::string path = dir_.File("t" + std::to_string(loads_++));
    testing::WriteFileBytes(path, text);
    const int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
    ASSERT_GE(file, 0);
    // Some pages in the cache already: the load reads those through it, the others around it.
    std::string page(kPageSize, '\0');
    for (int i = 0; i < 3 && !text.empty(); ++i) {
      ASSERT_TRUE(DiskFiles().SeekDiskFile(file, static_cast<uint32_t>(rng() % text.size())));
      ASSERT_GE(DiskFiles().ReadBytes(file, page.data(), kPageSize), 0);
    }
    FileBuffer* b = NewFileBuffer(path, /*ownFile=*/false);
    ASSERT_TRUE(LoadLines(*b, file, s, e));
    const bool whole = e < 0;
    const Expected x = Reference(text, whole ? 0 : static_cast<uint32_t>(s),
                                 whole ? static_cast<uint32_t>(text.size()) : e, whole);
    const LineEnd newEnd = x.sawCr ? LineEnd::kCrLf : LineEnd::kLf;
    std::vector<uint32_t> lengths = x.lengths;
    std::vector<LineEnd> lineEnds = x.lineEnds;
    if (x.tail) {
      lengths.push_back(static_cast<uint32_t>(x.tail->size()) + LineEndBytes(newEnd));
      lineEnds.push_back(newEnd);
    }
    ASSERT_EQ(b->lineCount, static_cast<int32_t>(lengths.size()));
    for (size_t i = 0; i < lengths.size(); ++i) {
      ASSERT_EQ(b->lines.Length(i), lengths[i]) << i;
      ASSERT_EQ(b->lines.End(i), lineEnds[i]) << i;
    }
    const auto& runs = b->runs.entries();
    ASSERT_EQ(runs.size(), x.runs.size() + (x.tail ? 2 : 1));
    for (size_t i = 0; i < x.runs.size(); ++i)
      EXPECT_EQ(runs[i], LineRun::Make(x.runs[i].first, file, x.runs[i].second, /*changed=*/false))
          << i;
    if (x.tail) {
      const LineRun& last = runs[runs.size() - 2];
      EXPECT_EQ(last.firstLine, static_cast<uint32_t>(x.lengths.size()));
      EXPECT_EQ(last.file(), ScratchFile());
      EXPECT_FALSE(last.changed());
      std::string stored;
      ASSERT_TRUE(GetStoredBytes(*b, b->lineCount - 1, stored));
      EXPECT_EQ(stored, *x.tail + std::string(LineEndText(newEnd)));
    }
    EXPECT_EQ(runs.back(), LineRun::Make(static_cast<uint32_t>(lengths.size()), file,
                                         x.sentinelOffset, /*changed=*/false));
    EXPECT_EQ((b->flags & kBufLastLineTerminated) != 0, !x.tail && !x.lengths.empty());
    EXPECT_EQ((b->flags & kBufHighBytes) != 0, x.highByte);
    EXPECT_EQ(b->lineEndStyle, x.sawCr ? kStyleCrLf : kStyleLf);
    EXPECT_EQ(b->newLineEnd, newEnd);
    EXPECT_TRUE(CheckInvariants(*b));
    FreeFileBuffer(b, /*deleteFile=*/false);
  }

  int loads_ = 0;
};

TEST_F(LineLoadTest, RandomTextsMatchTheByteByByteReference) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const std::string text = RandomText(rng);
    LoadAndCompare(text, -1, -1, rng);
    const uint32_t a = text.empty() ? 0 : rng() % text.size();
    const uint32_t b = text.empty() ? 0 : rng() % text.size();
    LoadAndCompare(text, std::min(a, b), std::max(a, b), rng);
    if (HasFatalFailure()) return;
  }
}

TEST_F(LineLoadTest, LineEndsAcrossBlockBoundaries) {
  // CR LF pairs split at, and line feeds right before and after, every power-of-two offset a
  // reader may step by; a run boundary (line 500) falls among them too.
  std::string text;
  for (int i = 0; i < 700; ++i) text += "l" + std::to_string(i) + "\r\n";
  text.resize(size_t{1} << 21, 'x');
  for (size_t at = 512; at < text.size(); at *= 2) {
    text[at - 3] = '\n';
    text[at - 1] = '\r';
    text[at] = '\n';
    text[at + 2] = '\n';
  }
  text[(size_t{1} << 19) - 1] = '\n';  // a line that ends exactly at a boundary
  std::mt19937 rng(7);
  LoadAndCompare(text, -1, -1, rng);
  LoadAndCompare(text, 1, static_cast<int64_t>(text.size()) - 1, rng);
  LoadAndCompare(text, (1 << 16) - 1, (1 << 18) + 1, rng);
  LoadAndCompare(text + "\n", -1, -1, rng);
  LoadAndCompare(std::string(3 << 18, '\n'), -1, -1, rng);  // nothing but empty lines
}

TEST_F(LineLoadTest, AReadFailingHalfWayLeavesTheBufferAsItWas) {
  std::string text;
  while (text.size() < (size_t{3} << 20)) text += "some line of text\n";
  FileBuffer* b = Load("one\ntwo\n");
  const std::string path = dir_.File("big.txt");
  testing::WriteFileBytes(path, text);
  FaultyFileSystem faulty;
  faulty.OnlyFor(path);
  SetFileSystem(&faulty);
  const int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  ASSERT_GE(file, 0);
  faulty.Fail(FaultyFileSystem::Op::Read, EIO, /*skip=*/1);
  {
    AlertSuppression quiet;
    EXPECT_FALSE(LoadLines(*b, file, -1, -1));
  }
  EXPECT_GE(faulty.Failures(FaultyFileSystem::Op::Read), 1);
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(DiskFiles().fileFlags(file) & kDfSequential);
  EXPECT_TRUE(CheckInvariants(*b));
  SetFileSystem(nullptr);
}

}  // namespace
}  // namespace codalith
