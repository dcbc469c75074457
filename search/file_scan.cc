#include "search/file_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "platform/file_io.h"
#include "platform/unique_fd.h"
#include "search/literal_scan.h"
#include "search/pattern_match.h"

namespace codalith {

namespace {

// The line [start, end of line) of `text` as a search sees it: without CR LF or LF, cut.
std::string_view LineAt(std::string_view text, std::size_t start, std::size_t lineEnd) {
  std::size_t n = lineEnd - start;
  if (lineEnd < text.size() && n > 0 && text[lineEnd - 1] == '\r') --n;
  return text.substr(start, std::min(n, kMaxDiskLineLength));
}

// Where the line that starts at `start` ends (the index of its LF, or the text's size).
std::size_t LineEnd(std::string_view text, std::size_t start) {
  const void* lf = std::memchr(text.data() + start, '\n', text.size() - start);
  return lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
}

// The LF bytes in [from, to), eight bytes at a time.
int32_t CountLineEnds(const char* bytes, std::size_t from, std::size_t to) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  int32_t n = 0;
  std::size_t i = from;
  for (; i + 8 <= to; i += 8) {
    uint64_t v;
    std::memcpy(&v, bytes + i, 8);
    v ^= kOnes * '\n';  // LF bytes become zero
    // The high bit of each byte that is zero, and of no other byte.
    const uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7);
    n += __builtin_popcountll(zero);
  }
  for (; i < to; ++i) n += bytes[i] == '\n';
  return n;
}

// Past this size the read memory is given back after the file.
constexpr std::size_t kKeptReadMemory = 8u << 20;

bool Matches(CompiledPattern& pattern, std::string_view line) {
  pattern.forward = true;
  pattern.matchStart = 0;
  return MatchLine(pattern, line.data(), line.size());
}

ScanEnd EveryLine(std::string_view text, CompiledPattern& pattern, ListedLines listed,
                  const FoundLineSink& found) {
  const bool wanted = listed == ListedLines::Matching;
  int32_t line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    const std::size_t end = LineEnd(text, start);
    const std::string_view l = LineAt(text, start, end);
    if (Matches(pattern, l) == wanted && !found(line, l)) return ScanEnd::Stopped;
    start = end + 1;
  }
  return ScanEnd::Completed;
}

// Only the lines that hold the key are matched.
ScanEnd KeyLines(std::string_view text, CompiledPattern& pattern, const ScanKey& key,
                 const FoundLineSink& found) {
  LiteralScanner scanner(key);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  int32_t line = 0;
  std::size_t lineStart = 0;  // where line `line` starts
  for (;;) {
    const std::size_t s = scanner.FindFirst(bytes, lineStart, text.size());
    if (s == LiteralScanner::kNone) return ScanEnd::Completed;
    // The line that holds the key's first byte.
    if (const void* lf = memrchr(text.data() + lineStart, '\n', s - lineStart)) {
      const auto lastEnd = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
      line += CountLineEnds(text.data(), lineStart, lastEnd + 1);
      lineStart = lastEnd + 1;
    }
    const std::size_t end = LineEnd(text, s);
    const std::string_view l = LineAt(text, lineStart, end);
    // A key that runs past the cut (or into the line end) is not in the line searched.
    if (s + key.text.size() <= lineStart + l.size() && Matches(pattern, l) && !found(line, l))
      return ScanEnd::Stopped;
    if (end >= text.size()) return ScanEnd::Completed;
    lineStart = end + 1;
    ++line;
  }
}

}  // namespace

ScanEnd ScanTextLines(std::string_view text, CompiledPattern& pattern, ListedLines listed,
                      const FoundLineSink& found) {
  if (listed == ListedLines::Matching)
    if (const std::optional<ScanKey> key = RequiredLiteral(pattern))
      return KeyLines(text, pattern, *key, found);
  return EveryLine(text, pattern, listed, found);
}

bool FileReadBuffer::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return true;
  const std::size_t grown = std::max(bytes, capacity_ + capacity_ / 2);
  std::unique_ptr<char[]> bigger(new (std::nothrow) char[grown]);
  if (!bigger) return false;
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = grown;
  return true;
}

int FileReadBuffer::Read(const std::string& path) {
  size_ = 0;
  if (capacity_ > kKeptReadMemory) {
    data_.reset();
    capacity_ = 0;
  }
  FileSystem& fs = CurrentFileSystem();
  // Opening a pipe or a device for reading could wait for ever: only regular files are read.
  FileStat st;
  int rc = fs.Stat(path, &st);
  if (rc == 0 && !st.regular) rc = st.directory ? -EISDIR : -EINVAL;
  if (rc != 0) return rc;
  UniqueFd fd = fs.OpenOwned(path, OpenHow::Read, &rc);
  if (!fd.valid()) return rc;
  // One byte more than the size asks for the end in the same read; a file that grew since
  // is read to its end.
  std::size_t want = static_cast<std::size_t>(st.size) + 1;
  for (;;) {
    if (!Reserve(size_ + want)) return -ENOMEM;
    const int64_t n = fs.ReadAt(fd.get(), data_.get() + size_, want, size_);
    if (n < 0) {
      size_ = 0;
      return static_cast<int>(n);
    }
    size_ += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < want) break;
    want = std::max<std::size_t>(size_, 4096);
  }
  return 0;
}

int ScanDiskFile(const std::string& path, CompiledPattern& pattern, ListedLines listed,
                 const FoundLineSink& found, FileReadBuffer& buffer, ScanEnd* end) {
  if (int rc = buffer.Read(path); rc != 0) return rc;
  const ScanEnd e = ScanTextLines(buffer.text(), pattern, listed, found);
  if (end) *end = e;
  return 0;
}

}  // namespace codalith
