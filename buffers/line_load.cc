// Filling buffers in bulk: LoadLines indexes a disk file's bytes as lines without copying
// them (the runs point into the file), and the bulk-append calls write many new lines to the
// scratch file behind one run.
//
// Lines of any length: a line ends only at a line feed, never after a fixed count of bytes,
// so loading and saving a file unchanged gives back exactly its bytes (long lines, NUL bytes
// and invalid UTF-8 included). A line feed preceded by a carriage return ends the line as
// CR LF; any other carriage return is part of the text.

#include <algorithm>
#include <new>

#include "app/alerts.h"
#include "app/last_error.h"
#include "buffers/disk_file_table.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"

namespace codalith {
namespace {

constexpr uint32_t kLoadChunk = 64 * 1024;

// Lines appended since BeginBulkAppend, committed by EndBulkAppend. They are stretches of the
// scratch file; a new stretch starts whenever something else was appended in between.
struct BulkAppend {
  FileBuffer* buffer = nullptr;
  int32_t firstLine = 0;
  std::vector<std::pair<int32_t, uint32_t>> stretches;  // first line, scratch offset
  uint32_t nextOffset = 0;
  std::vector<uint32_t> lengths;
  std::vector<LineEnd> lineEnds;
} g_bulk;

}  // namespace

bool LoadLines(FileBuffer& b, int file, int64_t start, int64_t end) {
  const bool whole = end < 0;
  uint32_t size = DiskFileSize(file);
  uint32_t s = whole ? 0 : static_cast<uint32_t>(std::max<int64_t>(start, 0));
  uint32_t e = whole ? size : static_cast<uint32_t>(std::min<int64_t>(end, size));
  if (!DiskFiles().Get(file) || s > e) return false;
  RunTable runs(file);
  std::vector<uint32_t> lengths;
  std::vector<LineEnd> lineEnds;
  bool sawCr = false, highByte = false;
  bool ok = true;
  bool terminated = false;  // the text's last line ends with a line feed
  try {
    uint64_t estimate = std::max<uint64_t>(1, (e - s) / 20);
    lengths.reserve(static_cast<size_t>(std::min<uint64_t>(estimate, 1u << 24)));
    lineEnds.reserve(lengths.capacity());
    auto& entries = runs.entries();
    entries.clear();
    entries.push_back(LineRun::Make(0, file, s, false));
    SetDiskFileFlags(file, kDfSequential);
    std::string chunk;
    uint32_t lineStart = s;  // offset of the current line
    char previous = 0;
    for (uint32_t at = s; at < e && ok;) {
      uint32_t n = std::min(kLoadChunk, e - at);
      if (!detail::ReadExactly(file, at, n, chunk)) {
        ok = false;
        break;
      }
      for (uint32_t i = 0; i < n; ++i) {
        char c = chunk[i];
        if (static_cast<unsigned char>(c) > 127) highByte = true;
        if (c == '\r') sawCr = true;
        if (c == '\n') {
          if (static_cast<int64_t>(lengths.size()) + 1 >= kMaxLoadLines) {
            Alert(AlertKind::Error, "Too many lines in file.  Cannot open.");
            ok = false;
            break;
          }
          uint32_t lineEnd = at + i + 1;
          lengths.push_back(lineEnd - lineStart);
          lineEnds.push_back(previous == '\r' && lineEnd - lineStart >= 2 ? LineEnd::kCrLf
                                                                          : LineEnd::kLf);
          lineStart = lineEnd;
          if (whole && lengths.size() % kLinesPerLoadRun == 0 && lineEnd < e)
            entries.push_back(
                LineRun::Make(static_cast<uint32_t>(lengths.size()), file, lineEnd, false));
        }
        previous = c;
      }
      at += n;
    }
    ClearDiskFileFlags(file, kDfSequential);
    if (!ok) return false;
    LineEnd newEnd = sawCr ? LineEnd::kCrLf : LineEnd::kLf;
    terminated = !lengths.empty();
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
        added = SeekDiskFile(ScratchFile(), *copied + tail) &&
                        WriteBytes(ScratchFile(), t.data(), static_cast<uint32_t>(t.size())) ==
                            static_cast<int64_t>(t.size())
                    ? copied
                    : std::nullopt;
      }
      if (!added) {
        RecordError("File write error", "File write error");
        return false;
      }
      uint32_t first = static_cast<uint32_t>(lengths.size());
      if (entries.back().firstLine == first) entries.pop_back();  // a run would be empty
      entries.push_back(LineRun::Make(first, ScratchFile(), *copied, false));
      lengths.push_back(tail + LineEndBytes(newEnd));
      lineEnds.push_back(newEnd);
      terminated = false;
    }
    uint32_t count = static_cast<uint32_t>(lengths.size());
    if (entries.back().firstLine == count) entries.pop_back();  // nothing loaded at all
    LineRun sentinel = LineRun::Make(count, file, lineStart, false);
    entries.push_back(sentinel);
    lengths.shrink_to_fit();
    lineEnds.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    ClearDiskFileFlags(file, kDfSequential);
    RaiseLowMemory();
    return false;
  }
  detail::DropPending(b);
  detail::RunsChanged();
  b.lineCount = static_cast<int32_t>(lengths.size());
  b.runs = std::move(runs);
  b.lengths = std::move(lengths);
  b.lineEnds = std::move(lineEnds);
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
  int64_t count = static_cast<int64_t>(b.lineCount) + static_cast<int64_t>(g_bulk.lengths.size());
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
    g_bulk.lengths.reserve(g_bulk.lengths.size() + 1);
    g_bulk.lineEnds.reserve(g_bulk.lineEnds.size() + 1);
    g_bulk.stretches.reserve(g_bulk.stretches.size() + 1);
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
  g_bulk.lengths.push_back(static_cast<uint32_t>(bytes.size()));
  g_bulk.lineEnds.push_back(end);
  return true;
}

bool EndBulkAppend(FileBuffer& b) {
  if (g_bulk.buffer == &b && EditFailureRecorded() == kEditOk && !g_bulk.lengths.empty() &&
      detail::Reserve(b, g_bulk.stretches.size(), g_bulk.lengths.size())) {
    detail::RunsChanged();
    auto& entries = b.runs.entries();
    for (const auto& [first, offset] : g_bulk.stretches)
      entries.insert(entries.end() - 1,
                     LineRun::Make(static_cast<uint32_t>(first), ScratchFile(), offset, true));
    int32_t c0 = b.lineCount;
    b.lengths.insert(b.lengths.end(), g_bulk.lengths.begin(), g_bulk.lengths.end());
    b.lineEnds.insert(b.lineEnds.end(), g_bulk.lineEnds.begin(), g_bulk.lineEnds.end());
    b.lineCount += static_cast<int32_t>(g_bulk.lengths.size());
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
