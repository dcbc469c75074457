#include "search/find.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "buffers/line_store.h"
#include "search/literal_scan.h"
#include "search/pattern_match.h"
#include "storage/disk_file_table.h"

namespace codalith {

namespace {

// A whole-buffer search reads the text in blocks of whole lines straight from the runs' disk
// files. The first block is small, so that a search whose match is a few lines on reads
// little more than those lines; each next block doubles, up to kMaxBlockBytes. A line longer
// than the largest block is read and matched on its own.
constexpr uint32_t kFirstBlockBytes = 4 * 1024;
constexpr uint32_t kMaxBlockBytes = 1024 * 1024;

// The block memory, kept for the next search (it only grows, to kMaxBlockBytes).
std::vector<uint8_t>& BlockMemory() {
  static std::vector<uint8_t> memory;
  return memory;
}

bool MatchIn(CompiledPattern& pattern, const std::string& text, int32_t from) {
  const std::size_t length = std::min<std::size_t>(text.size(), kMaxMatchLineLength);
  pattern.matchStart = from;
  return MatchLine(pattern, text.data(), length);
}

int32_t TextLength(const std::string& text) {
  return static_cast<int32_t>(std::min<std::size_t>(text.size(), kMaxMatchLineLength));
}

uint32_t TextBytes(const FileBuffer& b, int32_t line) {
  return b.lines.TextLength(static_cast<size_t>(line));
}

// The offset of line `ln` in the file of run `r` (which holds it), from the run table and the
// stored lengths alone.
uint32_t OffsetInRun(const FileBuffer& b, size_t r, int32_t ln) {
  const uint32_t first = b.runs[r].firstLine;
  const uint32_t to = static_cast<uint32_t>(ln);
  return b.runs[r].offset + (first < to ? static_cast<uint32_t>(b.lines.Sum(first, to)) : 0);
}

// Counts the lines a search walks and asks `cancelled` every kFindCancelInterval of them; a
// block of lines asks at most once.
class CancelCheck {
 public:
  explicit CancelCheck(const std::function<bool()>& cancelled) : cancelled_(cancelled) {}
  bool Walk(int32_t lines) {
    const bool due = (walked_ + lines) / kFindCancelInterval > walked_ / kFindCancelInterval;
    walked_ += lines;
    return due && cancelled_ && cancelled_();
  }

 private:
  const std::function<bool()>& cancelled_;
  int64_t walked_ = 0;
};

// Reads `count` bytes at `offset` of `file` through the disk-file layer; the file's position
// is left as it was. No read-ahead: the whole pages of a block go from the file straight into
// it (DiskFileTable::ReadBytes), and only its partial first and last pages pass through the
// cache; a read-ahead there would copy the next pages of the block twice.
bool ReadBlock(int file, uint32_t offset, uint32_t count, uint8_t* out) {
  DiskFileTable& files = DiskFiles();
  const uint32_t position = files.filePosition(file);
  const bool ok = files.SeekDiskFile(file, offset) &&
                  files.ReadBytes(file, out, count) == static_cast<int64_t>(count);
  files.SeekDiskFile(file, position);
  return ok;
}

// FindNext over lines whose text contains a literal that every match holds: the blocks are
// scanned for the literal, and the matcher runs only on the lines where it occurs. Everything
// else (the first line, the pending line, over-long lines, blocks that cannot be read) goes
// line by line, so that the result is always the line-by-line result.
class BlockSearch {
 public:
  BlockSearch(FileBuffer& buffer, CompiledPattern& pattern, const ScanKey& key,
              std::vector<uint8_t>& block, const std::function<bool()>& cancelled)
      : b_(buffer), p_(pattern), key_(key), scanner_(key), block_(block), cancel_(cancelled) {}

  FindResult Forward(int32_t firstLine, int32_t limitLine, int32_t& line, int32_t& start,
                     int32_t& end);
  FindResult Backward(int32_t firstLine, int32_t limitLine, int32_t& line, int32_t& start,
                      int32_t& end);

 private:
  // The line-by-line step for one line, from `from` (forwards) or below `from` (backwards).
  FindResult OneLine(int32_t ln, int32_t from, int32_t& line, int32_t& start, int32_t& end) {
    if (!GetLineBytes(b_, ln, text_)) return FindResult::ReadFailed;
    if (!p_.forward) from = std::min(from, TextLength(text_));
    if (!MatchIn(p_, text_, from)) return FindResult::NotFound;
    line = ln;
    start = p_.matchStart;
    end = p_.matchEnd;
    return FindResult::Found;
  }
  FindResult LinesOneByOne(int32_t from, int32_t to, int32_t& line, int32_t& start, int32_t& end);
  // Matches the line whose text is at `at` in the block; true when it holds a match.
  bool MatchInBlock(int32_t ln, size_t at, int32_t& line, int32_t& start, int32_t& end) {
    const uint32_t n = TextBytes(b_, ln);
    p_.matchStart = p_.forward ? 0 : static_cast<int32_t>(n);
    if (!MatchLine(p_, reinterpret_cast<const char*>(block_.data() + at), n)) return false;
    line = ln;
    start = p_.matchStart;
    end = p_.matchEnd;
    return true;
  }
  uint32_t NextBlockBytes() {
    const uint32_t bytes = blockBytes_;
    blockBytes_ = std::min(blockBytes_ * 2, kMaxBlockBytes);
    return bytes;
  }

  FileBuffer& b_;
  CompiledPattern& p_;
  const ScanKey& key_;
  LiteralScanner scanner_;
  std::vector<uint8_t>& block_;
  CancelCheck cancel_;
  std::string text_;
  uint32_t blockBytes_ = kFirstBlockBytes;
};

FindResult BlockSearch::LinesOneByOne(int32_t from, int32_t to, int32_t& line, int32_t& start,
                                      int32_t& end) {
  // [from, to) in the search's direction.
  if (p_.forward) {
    for (int32_t ln = from; ln < to; ++ln)
      if (FindResult r = OneLine(ln, 0, line, start, end); r != FindResult::NotFound) return r;
  } else {
    for (int32_t ln = to - 1; ln >= from; --ln)
      if (FindResult r = OneLine(ln, kMaxMatchLineLength, line, start, end);
          r != FindResult::NotFound)
        return r;
  }
  return FindResult::NotFound;
}

FindResult BlockSearch::Forward(int32_t ln, int32_t limitLine, int32_t& line, int32_t& start,
                                int32_t& end) {
  const size_t keyLength = key_.text.size();
  while (ln < limitLine) {
    const size_t r = b_.runs.FindRun(static_cast<uint32_t>(ln));
    const LineRun& run = b_.runs[r];
    const int32_t runEnd = std::min(static_cast<int32_t>(b_.runs.RunEnd(r)), limitLine);
    if (run.pending()) {
      if (cancel_.Walk(1)) return FindResult::Cancelled;
      if (FindResult res = OneLine(ln, 0, line, start, end); res != FindResult::NotFound)
        return res;
      ln = runEnd;
      continue;
    }
    const int file = run.file();
    uint32_t offset = OffsetInRun(b_, r, ln);
    while (ln < runEnd) {
      // The whole lines [ln, stop) that fit the next block.
      const uint32_t room = NextBlockBytes();
      int32_t stop = ln;
      uint32_t bytes = 0;
      while (stop < runEnd && b_.lines.Length(static_cast<size_t>(stop)) <= room - bytes)
        bytes += b_.lines.Length(static_cast<size_t>(stop++));
      if (stop == ln) stop = ln + 1;  // a line longer than any block: on its own
      if (cancel_.Walk(stop - ln)) return FindResult::Cancelled;
      if (bytes == 0 || !ReadBlock(file, offset, bytes, block_.data())) {
        if (FindResult res = LinesOneByOne(ln, stop, line, start, end); res != FindResult::NotFound)
          return res;
      } else {
        scanner_.Reset();
        int32_t cur = ln;
        size_t curStart = 0;  // where line `cur` starts in the block
        for (size_t lo = 0;;) {
          const size_t s = scanner_.FindFirst(block_.data(), lo, bytes);
          if (s == LiteralScanner::kNone) break;
          while (curStart + b_.lines.Length(static_cast<size_t>(cur)) <= s)
            curStart += b_.lines.Length(static_cast<size_t>(cur++));
          // A key that runs into the terminator is no key of this line, nor is a later one.
          if (s + keyLength <= curStart + TextBytes(b_, cur) &&
              MatchInBlock(cur, curStart, line, start, end))
            return FindResult::Found;
          curStart += b_.lines.Length(static_cast<size_t>(cur++));
          lo = curStart;
        }
      }
      offset +=
          static_cast<uint32_t>(b_.lines.Sum(static_cast<size_t>(ln), static_cast<size_t>(stop)));
      ln = stop;
    }
  }
  return FindResult::NotFound;
}

FindResult BlockSearch::Backward(int32_t firstLine, int32_t ln, int32_t& line, int32_t& start,
                                 int32_t& end) {
  // `ln` is the highest line still to search.
  const size_t keyLength = key_.text.size();
  while (ln >= firstLine) {
    const size_t r = b_.runs.FindRun(static_cast<uint32_t>(ln));
    const LineRun& run = b_.runs[r];
    const int32_t runFirst = std::max(static_cast<int32_t>(run.firstLine), firstLine);
    if (run.pending()) {
      if (cancel_.Walk(1)) return FindResult::Cancelled;
      if (FindResult res = OneLine(ln, kMaxMatchLineLength, line, start, end);
          res != FindResult::NotFound)
        return res;
      ln = runFirst - 1;
      continue;
    }
    const int file = run.file();
    // The end of line `ln` in the run's file.
    uint32_t offsetEnd = OffsetInRun(b_, r, ln + 1);
    while (ln >= runFirst) {
      // The whole lines [low, ln] that fit the next block.
      const uint32_t room = NextBlockBytes();
      int32_t low = ln + 1;
      uint32_t bytes = 0;
      while (low > runFirst && b_.lines.Length(static_cast<size_t>(low - 1)) <= room - bytes)
        bytes += b_.lines.Length(static_cast<size_t>(--low));
      if (low == ln + 1) low = ln;  // a line longer than any block: on its own
      if (cancel_.Walk(ln + 1 - low)) return FindResult::Cancelled;
      if (bytes == 0 || !ReadBlock(file, offsetEnd - bytes, bytes, block_.data())) {
        if (FindResult res = LinesOneByOne(low, ln + 1, line, start, end);
            res != FindResult::NotFound)
          return res;
        for (int32_t l = low; l <= ln; ++l) offsetEnd -= b_.lines.Length(static_cast<size_t>(l));
      } else {
        scanner_.Reset();
        int32_t cur = ln;
        size_t curEnd = bytes;  // where line `cur` ends (terminator included) in the block
        for (size_t hi = bytes;;) {
          const size_t s = scanner_.FindLast(block_.data(), 0, hi);
          if (s == LiteralScanner::kNone) break;
          while (curEnd - b_.lines.Length(static_cast<size_t>(cur)) > s)
            curEnd -= b_.lines.Length(static_cast<size_t>(cur--));
          const size_t curStart = curEnd - b_.lines.Length(static_cast<size_t>(cur));
          const size_t textEnd = curStart + TextBytes(b_, cur);
          if (s + keyLength > textEnd) {
            hi = textEnd;  // an earlier key of this line may still lie inside its text
            continue;
          }
          if (MatchInBlock(cur, curStart, line, start, end)) return FindResult::Found;
          hi = curEnd = curStart;
          if (cur-- == low) break;
        }
        offsetEnd -= bytes;
      }
      ln = low - 1;
    }
  }
  return FindResult::NotFound;
}

}  // namespace

FindResult FindNextByLines(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                           int32_t& start, int32_t& end, CompiledPattern& pattern,
                           const std::function<bool()>& cancelled) {
  firstLine = std::max(firstLine, 0);
  limitLine = std::min(limitLine, LineCount(buffer));
  std::string text;
  int32_t walked = 0;
  auto checkCancel = [&]() {
    return ++walked % kFindCancelInterval == 0 && cancelled && cancelled();
  };
  if (pattern.forward) {
    for (int32_t ln = std::max(line, firstLine); ln < limitLine; ++ln) {
      if (checkCancel()) return FindResult::Cancelled;
      if (!GetLineBytes(buffer, ln, text)) return FindResult::ReadFailed;
      const int32_t from = ln == line ? std::max(start, 0) : 0;
      if (MatchIn(pattern, text, from)) {
        line = ln;
        start = pattern.matchStart;
        end = pattern.matchEnd;
        return FindResult::Found;
      }
    }
    return FindResult::NotFound;
  }
  pattern.forward = false;
  int32_t ln = std::min(line, limitLine - 1);
  bool first = ln == line;
  for (; ln >= firstLine; --ln, first = false) {
    if (checkCancel()) return FindResult::Cancelled;
    if (first && start <= 0) continue;  // nothing before the start in this line
    if (!GetLineBytes(buffer, ln, text)) return FindResult::ReadFailed;
    const int32_t from = first ? std::min(start, TextLength(text)) : TextLength(text);
    if (MatchIn(pattern, text, from)) {
      line = ln;
      start = pattern.matchStart;
      end = pattern.matchEnd;
      return FindResult::Found;
    }
  }
  return FindResult::NotFound;
}

FindResult FindNext(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                    int32_t& start, int32_t& end, CompiledPattern& pattern,
                    const std::function<bool()>& cancelled) {
  const std::optional<ScanKey> key = RequiredLiteral(pattern);
  std::vector<uint8_t>& block = BlockMemory();
  if (key && block.size() < kMaxBlockBytes) {
    try {
      block.resize(kMaxBlockBytes);
    } catch (const std::bad_alloc&) {
      block.clear();
    }
  }
  if (!key || block.size() < kMaxBlockBytes)
    return FindNextByLines(buffer, firstLine, limitLine, line, start, end, pattern, cancelled);

  firstLine = std::max(firstLine, 0);
  limitLine = std::min(limitLine, LineCount(buffer));
  BlockSearch search(buffer, pattern, *key, block, cancelled);
  // The start line is searched from the start offset, as line by line; the blocks begin with
  // the line after it (before it, backwards). Results are stored only when found.
  if (pattern.forward) {
    int32_t ln = std::max(line, firstLine);
    if (ln == line && ln < limitLine) {
      const FindResult r =
          FindNextByLines(buffer, firstLine, ln + 1, line, start, end, pattern, cancelled);
      if (r != FindResult::NotFound) return r;
      ++ln;
    }
    return search.Forward(ln, limitLine, line, start, end);
  }
  pattern.forward = false;
  int32_t ln = std::min(line, limitLine - 1);
  if (ln == line && ln >= firstLine) {
    const FindResult r =
        FindNextByLines(buffer, ln, limitLine, line, start, end, pattern, cancelled);
    if (r != FindResult::NotFound) return r;
    --ln;
  }
  return search.Backward(firstLine, ln, line, start, end);
}

FindResult FindWithWrap(FileBuffer& buffer, int32_t firstLine, int32_t limitLine, int32_t& line,
                        int32_t& start, int32_t& end, CompiledPattern& pattern, bool wrap,
                        const std::function<bool()>& cancelled) {
  FindResult r = FindNext(buffer, firstLine, limitLine, line, start, end, pattern, cancelled);
  if (r != FindResult::NotFound || !wrap) return r;
  const int32_t count = LineCount(buffer);
  int32_t l;
  int32_t s;
  if (pattern.forward) {
    if (limitLine != count || (line <= 0 && start <= 0)) return r;
    l = 0;
    s = 0;
  } else {
    if (firstLine != 0 || count == 0) return r;
    l = count - 1;
    s = static_cast<int32_t>(std::min<uint32_t>(LineLength(buffer, l), kMaxMatchLineLength));
    if (line >= l && start >= s) return r;
  }
  r = FindNext(buffer, firstLine, limitLine, l, s, end, pattern, cancelled);
  if (r == FindResult::Found) {
    line = l;
    start = s;
  }
  return r;
}

}  // namespace codalith
