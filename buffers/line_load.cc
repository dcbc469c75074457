// Filling buffers in bulk: LoadLines indexes a disk file's bytes as lines without copying
// them (the runs point into the file), and the bulk-append calls write many new lines to the
// scratch file behind one run.
//
// Lines of any length: a line ends only at a line feed, never after a fixed count of bytes,
// so loading and saving a file unchanged gives back exactly its bytes (long lines, NUL bytes
// and invalid UTF-8 included). A line feed preceded by a carriage return ends the line as
// CR LF; any other carriage return is part of the text.
//
// Loading is one sequential pass in large blocks. Reads of whole pages that the page cache
// does not hold go straight from the file into the block (DiskFileTable::ReadBytes), so a
// file that nobody has read yet never passes through the cache. Each block is scanned once,
// 64 bytes at a step with vector compares: a bit mask of its line feeds, and whether it holds
// a carriage return or a byte above 127. The line ends are taken from the mask and appended to
// the buffer's line table (one byte a line for most lines, line_table.h), reserved from the size.

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "platform/memory_advice.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// Bytes read and scanned per step: many pages per read, few enough to stay in the processor's
// cache between the read and the scan.
constexpr uint32_t kLoadBlock = 256 * 1024;
// The line arrays are reserved for one line per 20 bytes of text, but for no more lines than
// this (a file of shorter lines grows them as it goes instead of asking for it all at once).
constexpr uint64_t kMaxReservedLines = uint64_t{1} << 26;
// Line arrays with room for fewer lines than this are cut to size when the load ends. Larger
// ones keep their room: they were filled once from front to back, so the room past the end is
// address space that was never touched and costs no memory, while copying them to an exact
// size would touch every page of a second array.
constexpr size_t kCutRoomBelow = size_t{1} << 18;

// Lines appended since BeginBulkAppend, committed by EndBulkAppend. They are stretches of the
// scratch file; a new stretch starts whenever something else was appended in between.
struct BulkAppend {
  FileBuffer* buffer = nullptr;
  int32_t firstLine = 0;
  std::vector<std::pair<int32_t, uint32_t>> stretches;  // first line, scratch offset
  uint32_t nextOffset = 0;
  LineTable lines;
} g_bulk;

// What a scan of 64 bytes found: a bit per line feed, and whether a carriage return or a byte
// above 127 is among them.
struct Chunk {
  uint64_t lineFeeds;
  bool cr;
  bool high;
};

inline Chunk ScanChunk(const char* p) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i v[4];
  for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
  uint64_t feeds = 0;
  for (int i = 0; i < 4; ++i)
    feeds |=
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], lf))))
        << (16 * i);
  const __m128i crs =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[0], cr), _mm_cmpeq_epi8(v[1], cr)),
                   _mm_or_si128(_mm_cmpeq_epi8(v[2], cr), _mm_cmpeq_epi8(v[3], cr)));
  const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
  return {feeds, _mm_movemask_epi8(crs) != 0, _mm_movemask_epi8(any) != 0};
#else
  Chunk c{0, false, false};
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    if (b == '\n') c.lineFeeds |= uint64_t{1} << i;
    c.cr |= b == '\r';
    c.high |= b > 127;
  }
  return c;
#endif
}

// The line table of a text being loaded, built block by block.
struct LineIndex {
  int file;
  uint32_t end;        // the text ends here in the file
  uint32_t lineStart;  // offset of the line being read
  uint64_t nextRunAt;  // line count at which a new run opens (never, for a range)
  std::vector<LineRun>& runs;
  LineTable& lines;
  bool sawCr = false;
  bool highByte = false;
  // The codes of the short lines of the block being scanned, appended to `lines` in one step
  // (a store through a byte pointer may alias anything, so the scan keeps its state in locals
  // and writes here rather than through the table).
  std::unique_ptr<uint8_t[]> stage;

  // Records the lines that end in `block`, the bytes at [at, at + n) of the file (n at most
  // kLoadBlock). block[-1] is readable: the byte before them (anything, before the text's
  // first byte).
  void Scan(const char* block, uint32_t n, uint32_t at) {
    uint8_t* const staged = stage.get();
    uint8_t* out = staged;
    uint32_t start = lineStart;
    uint64_t count = lines.size();
    uint64_t runAt = nextRunAt;
    bool cr = sawCr, high = highByte;
    // The line that ends with the line feed at block[k].
    auto lineEndsAt = [&](uint32_t k) {
      const uint32_t lineEnd = at + k + 1;
      const uint32_t length = lineEnd - start;
      // The carriage return must belong to this line (a line of only a line feed has none).
      const bool crLf = length >= 2 && (block + k)[-1] == '\r';
      if (length < LineTable::kEscape) [[likely]] {
        *out++ = static_cast<uint8_t>(length | (crLf ? LineTable::kCrLfBit : 0));
      } else {
        lines.AppendCodes(staged, static_cast<size_t>(out - staged));
        out = staged;
        lines.PushBack(length, crLf ? LineEnd::kCrLf : LineEnd::kLf);
      }
      start = lineEnd;
      if (++count == runAt) [[unlikely]] {
        if (lineEnd < end)
          runs.push_back(LineRun::Make(static_cast<uint32_t>(count), file, lineEnd,
                                       /*changed=*/false));
        runAt += kLinesPerLoadRun;
      }
    };
    uint32_t i = 0;
    for (; i + 64 <= n; i += 64) {
      const Chunk c = ScanChunk(block + i);
      cr |= c.cr;
      high |= c.high;
      for (uint64_t feeds = c.lineFeeds; feeds != 0; feeds &= feeds - 1)
        lineEndsAt(i + static_cast<uint32_t>(__builtin_ctzll(feeds)));
    }
    for (; i < n; ++i) {
      const unsigned char b = static_cast<unsigned char>(block[i]);
      cr |= b == '\r';
      high |= b > 127;
      if (b == '\n') lineEndsAt(i);
    }
    lines.AppendCodes(staged, static_cast<size_t>(out - staged));
    lineStart = start;
    nextRunAt = runAt;
    sawCr = cr;
    highByte = high;
  }
};

}  // namespace

bool LoadLines(FileBuffer& b, int file, int64_t start, int64_t end) {
  const bool whole = end < 0;
  uint32_t size = DiskFiles().fileSize(file);
  uint32_t s = whole ? 0 : static_cast<uint32_t>(std::max<int64_t>(start, 0));
  uint32_t e = whole ? size : static_cast<uint32_t>(std::min<int64_t>(end, size));
  if (!DiskFiles().Get(file) || s > e) return false;
  RunTable runs(file);
  LineTable lines;
  bool sawCr = false, highByte = false;
  bool ok = true;
  bool terminated = false;  // the text's last line ends with a line feed
  try {
    uint64_t estimate = std::max<uint64_t>(1, (e - s) / 20);
    lines.Reserve(static_cast<size_t>(std::min(estimate, kMaxReservedLines)));
    // Filled once from front to back: one page fault per 2 MB of lines instead of per 4 KB.
    AdviseHugePages(lines.CodeData(), lines.Capacity());
    auto& entries = runs.entries();
    entries.clear();
    entries.reserve(static_cast<size_t>(std::max<uint64_t>(2, estimate / kLinesPerLoadRun)));
    entries.push_back(LineRun::Make(0, file, s, /*changed=*/false));
    LineIndex index{.file = file,
                    .end = e,
                    .lineStart = s,
                    .nextRunAt = whole ? kLinesPerLoadRun : ~uint64_t{0},
                    .runs = entries,
                    .lines = lines,
                    .stage = std::make_unique<uint8_t[]>(std::min(kLoadBlock, e - s))};
    // block[0] keeps the last byte of the block before, for the carriage-return test.
    std::unique_ptr<char[]> block(new char[1 + std::min(kLoadBlock, e - s)]);
    block[0] = 0;
    DiskFiles().SetFlags(file, kDfSequential);
    for (uint32_t at = s; at < e;) {
      const uint32_t n = std::min(kLoadBlock, e - at);
      char* bytes = block.get() + 1;
      if (!DiskFiles().SeekDiskFile(file, at) || DiskFiles().ReadBytes(file, bytes, n) != n) {
        ok = false;
        break;
      }
      index.Scan(bytes, n, at);
      // A load stops before the line count reaches kMaxLoadLines. Checked per block: the
      // lines found past the limit in this block are thrown away with the rest.
      if (static_cast<int64_t>(lines.size()) >= kMaxLoadLines) {
        Alert(AlertKind::Error, "Too many lines in file.  Cannot open.");
        ok = false;
        break;
      }
      block[0] = bytes[n - 1];
      at += n;
    }
    DiskFiles().ClearFlags(file, kDfSequential);
    if (!ok) return false;
    sawCr = index.sawCr;
    highByte = index.highByte;
    const uint32_t lineStart = index.lineStart;
    LineEnd newEnd = sawCr ? LineEnd::kCrLf : LineEnd::kLf;
    terminated = !lines.empty();
    if (lineStart < e) {
      // The last line has no line feed: it moves to the scratch file with a terminator added,
      // so that every stored line ends with one; the buffer remembers that the text does not.
      uint32_t tail = e - lineStart;
      if (static_cast<uint64_t>(tail) + 2 > 0xFFFFFFFFull) return false;
      std::optional<uint32_t> copied = detail::CopyToScratch(file, lineStart, tail);
      std::optional<uint32_t> added;
      if (copied) {
        std::string_view t = LineEndText(newEnd);
        AlertSuppression quiet;
        added = DiskFiles().SeekDiskFile(ScratchFile(), *copied + tail) &&
                        DiskFiles().WriteBytes(ScratchFile(), t.data(),
                                               static_cast<uint32_t>(t.size())) ==
                            static_cast<int64_t>(t.size())
                    ? copied
                    : std::nullopt;
      }
      if (!added) {
        RecordError("File write error", "File write error");
        return false;
      }
      uint32_t first = static_cast<uint32_t>(lines.size());
      if (entries.back().firstLine == first) entries.pop_back();  // a run would be empty
      entries.push_back(LineRun::Make(first, ScratchFile(), *copied, /*changed=*/false));
      lines.PushBack(tail + LineEndBytes(newEnd), newEnd);
      terminated = false;
    }
    uint32_t count = static_cast<uint32_t>(lines.size());
    if (entries.back().firstLine == count) entries.pop_back();  // nothing loaded at all
    LineRun sentinel = LineRun::Make(count, file, lineStart, /*changed=*/false);
    entries.push_back(sentinel);
    entries.shrink_to_fit();
    if (lines.Capacity() < kCutRoomBelow) lines.ShrinkToFit();
  } catch (const std::bad_alloc&) {
    DiskFiles().ClearFlags(file, kDfSequential);
    RaiseLowMemory();
    return false;
  }
  detail::DropPending(b);
  detail::RunsChanged();
  b.lineCount = static_cast<int32_t>(lines.size());
  b.runs = std::move(runs);
  b.lines = std::move(lines);
  b.lineEndStyle = sawCr ? kStyleCrLf : kStyleLf;
  b.newLineEnd = sawCr ? LineEnd::kCrLf : LineEnd::kLf;
  if (highByte) b.flags |= kBufHighBytes;
  if (terminated) {
    b.flags |= kBufLastLineTerminated;
  } else {
    b.flags &= ~kBufLastLineTerminated;
  }
  detail::DebugCheck(b);
  return true;
}

namespace {

template <typename T>
void Grow(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(std::max<size_t>(64, v.capacity() * 2));
}

}  // namespace

bool BeginBulkAppend(FileBuffer& b) {
  if (!BeginEdit(b)) return false;
  if (!WritePendingLine()) return true;  // recorded: EndBulkAppend rolls back
  g_bulk = BulkAppend{};
  g_bulk.buffer = &b;
  g_bulk.firstLine = b.lineCount;
  return true;
}

bool BulkAppendLine(FileBuffer& b, std::string_view text) {
  if (g_bulk.buffer != &b || EditFailureRecorded() != kEditOk) return false;
  int64_t count = static_cast<int64_t>(b.lineCount) + static_cast<int64_t>(g_bulk.lines.size());
  if (count + 1 > kMaxLinesAfterInsert) {
    EditFailure(kEditTooManyLines);
    return false;
  }
  if (text.size() > kMaxLineBytes) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  LineEnd end = b.newLineEnd;
  std::string bytes;
  try {
    // Room for this line first, so that nothing below can fail half way; the room grows by
    // doubling (a reserve of one more each time would copy every list at every line).
    if (g_bulk.lines.size() == g_bulk.lines.Capacity())
      g_bulk.lines.Reserve(std::max<size_t>(64, g_bulk.lines.Capacity() * 2));
    Grow(g_bulk.stretches);
    bytes.reserve(text.size() + 2);
    bytes.assign(text);
    bytes += LineEndText(end);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    EditFailure(kEditOutOfMemory);
    return false;
  }
  std::optional<uint32_t> at = detail::AppendToScratch(bytes);
  if (!at) return false;
  if (g_bulk.stretches.empty() || *at != g_bulk.nextOffset)
    g_bulk.stretches.emplace_back(static_cast<int32_t>(count), *at);
  g_bulk.nextOffset = *at + static_cast<uint32_t>(bytes.size());
  g_bulk.lines.PushBack(static_cast<uint32_t>(bytes.size()), end);
  return true;
}

bool EndBulkAppend(FileBuffer& b) {
  if (g_bulk.buffer == &b && EditFailureRecorded() == kEditOk && !g_bulk.lines.empty() &&
      detail::Reserve(b, g_bulk.stretches.size(), g_bulk.lines.size())) {
    detail::RunsChanged();
    auto& entries = b.runs.entries();
    for (const auto& [first, offset] : g_bulk.stretches)
      entries.insert(entries.end() - 1, LineRun::Make(static_cast<uint32_t>(first), ScratchFile(),
                                                      offset, /*changed=*/true));
    int32_t c0 = b.lineCount;
    b.lines.Append(g_bulk.lines, 0, g_bulk.lines.size());
    b.lineCount += static_cast<int32_t>(g_bulk.lines.size());
    b.runs.sentinel().firstLine = static_cast<uint32_t>(b.lineCount);
    b.flags |= kBufLastLineTerminated;
    // The first new run may continue the old last one in the scratch file.
    size_t firstNew = b.runs.size() - 1 - g_bulk.stretches.size();
    if (firstNew > 0) b.runs.MergeWithPrevious(firstNew, detail::RunEndOffset(b, firstNew - 1));
    detail::DebugCheck(b);
    NotifyLinesChanged(b, c0, b.lineCount - 1);
  }
  g_bulk = BulkAppend{};
  return EndEdit(b);
}

}  // namespace codalith
