// The line store's reading and line operations. The layout of a buffer is drawn in
// file_buffer.h and run_table.h; CheckInvariants below states what holds after every change:
//
//   1. lineCount >= 0, and the line table holds exactly lineCount entries (and holds);
//   2. the run table holds (run_table.h), its sentinel at lineCount;
//   3. every line's stored length is at least its terminator's bytes;
//   4. every run that is not pending names an open disk file and lies wholly inside it;
//   5. a pending run exists only for the one pending line, in its owner, at its index, and
//      the pending line's stored length is its text plus its terminator.
//
// The sequential-read cursor and the run-search memory are forgotten by every change to any
// buffer's runs (detail::RunsChanged), so they never describe a stale table.

#include "buffers/line_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_listener.h"
#include "buffers/line_store_detail.h"
#include "buffers/undo.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// The disk file that new and edited line text is appended to. It is kNoDiskFile before
// InitLineStore and after ShutdownLineStore.
int g_scratchFile = kNoDiskFile;
std::string g_tempDirectory;

// The line after the one read last.
struct LineCursor {
  const FileBuffer* buffer = nullptr;
  // -1 means there is no cursor. ReadLine sets it after each read, so a later read of the next
  // line finds its offset without a search or a sum.
  int32_t line = -1;
  size_t run = 0;
  // The file offset of that next line, or 0 when its run is pending.
  uint32_t offset = 0;
} g_cursor;

// The run found last.
struct RunMemory {
  // The run FindRun returned last, with its line range [first, end). Locate reuses it for any line
  // in that range, skipping the search.
  const FileBuffer* buffer = nullptr;
  size_t run = 0;
  uint32_t first = 0;
  uint32_t end = 0;
} g_runMemory;

bool InText(const FileBuffer& b, int32_t line) {
  return line >= 0 && line < b.lineCount;
}

}  // namespace

// Copies at most kLineTextRoom bytes and NUL-terminates them. It returns false when the text was
// cut short, for example when s is kLineTextRoom + 5 bytes long.
bool LineText::Set(std::string_view s) {
  size_t n = std::min(s.size(), static_cast<size_t>(kLineTextRoom));
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
  length = static_cast<int32_t>(n);
  return n == s.size();
}

namespace detail {

// The single pending line shared by every buffer. At most one buffer owns it at a time.
PendingLine& Pending() {
  static PendingLine pending;
  return pending;
}

// Both caches hold run indexes and offsets, so any change to any buffer's runs must clear them.
void RunsChanged() {
  g_cursor = LineCursor{};
  g_runMemory = RunMemory{};
}

Located Locate(const FileBuffer& b, int32_t line) {
  assert(InText(b, line));
  uint32_t l = static_cast<uint32_t>(line);
  // This is the fast path when the line asked for is the one right after the last read.
  if (g_cursor.buffer == &b && g_cursor.line == line) return {g_cursor.run, g_cursor.offset};
  size_t r;
  if (g_runMemory.buffer == &b && g_runMemory.first <= l && l < g_runMemory.end) {
    r = g_runMemory.run;
  } else {
    r = b.runs.FindRun(l);
    g_runMemory = {&b, r, b.runs[r].firstLine, b.runs.RunEnd(r)};
  }
  const LineRun& run = b.runs[r];
  // A pending line's text is in memory, so it has no file offset.
  if (run.pending()) return {r, 0};
  uint32_t first = run.firstLine;
  if (g_cursor.buffer == &b && g_cursor.run == r && g_cursor.line >= 0) {
    uint32_t c = static_cast<uint32_t>(g_cursor.line);
    uint32_t fromCursor = c > l ? c - l : l - c;
    if (fromCursor < l - first) {
      uint32_t off = g_cursor.offset;
      if (c < l) {
        off += static_cast<uint32_t>(b.lines.Sum(c, l));
      } else {
        off -= static_cast<uint32_t>(b.lines.Sum(l, c));
      }
      return {r, off};
    }
  }
  uint32_t off = run.offset;
  off += static_cast<uint32_t>(b.lines.Sum(first, l));
  return {r, off};
}

// The file offset just past the run's last line. Merges compare it with the next run's offset to
// see whether that run continues this one.
uint32_t RunEndOffset(const FileBuffer& b, size_t r) {
  uint32_t off = b.runs[r].offset;
  return off + static_cast<uint32_t>(b.lines.Sum(b.runs[r].firstLine, b.runs.RunEnd(r)));
}

uint32_t SplitOffset(const FileBuffer& b, int32_t line) {
  // The sentinel's offset stands in for line lineCount, because Locate asserts that the line is
  // inside the text.
  if (line >= b.lineCount) return b.runs.sentinel().offset;
  return Locate(b, line).offset;
}

// Appends at the end of the scratch file and returns the offset where the bytes start. Offsets are
// 32-bit, so an append that would end past 0xFFFFFFFF fails, and kEditDiskWrite is recorded for
// the edit.
std::optional<uint32_t> AppendToScratch(std::string_view bytes) {
  uint32_t at = DiskFiles().fileSize(g_scratchFile);
  bool ok;
  {
    AlertSuppression quiet;  // the edit reports the failure once, as "Operation failed"
    ok = static_cast<uint64_t>(at) + bytes.size() <= 0xFFFFFFFFull &&
         DiskFiles().SeekDiskFile(g_scratchFile, at) &&
         DiskFiles().WriteBytes(g_scratchFile, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
             static_cast<int64_t>(bytes.size());
  }
  if (!ok) {
    EditFailure(kEditDiskWrite);
    return std::nullopt;
  }
  return at;
}

// Same as AppendToScratch but for any file and without recording an edit failure; the caller
// decides how to report it.
std::optional<uint32_t> AppendQuietly(int file, std::string_view bytes) {
  uint32_t at = DiskFiles().fileSize(file);
  AlertSuppression quiet;
  bool ok = static_cast<uint64_t>(at) + bytes.size() <= 0xFFFFFFFFull &&
            DiskFiles().SeekDiskFile(file, at) &&
            DiskFiles().WriteBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                static_cast<int64_t>(bytes.size());
  if (!ok) return std::nullopt;
  return at;
}

// Copies count bytes from file at offset to the end of the scratch file and returns where they
// start. Failure is silent here.
std::optional<uint32_t> CopyToScratch(int file, uint32_t offset, uint32_t count) {
  uint32_t at = DiskFiles().fileSize(g_scratchFile);
  bool ok;
  {
    AlertSuppression quiet;
    ok = static_cast<uint64_t>(at) + count <= 0xFFFFFFFFull &&
         DiskFiles().SeekDiskFile(g_scratchFile, at) &&
         DiskFiles().CopyBytes(file, offset, g_scratchFile, count);
  }
  if (!ok) return std::nullopt;
  return at;
}

bool ReadExactly(int file, uint32_t offset, uint32_t count, std::string& out) {
  out.resize(count);
  if (!DiskFiles().SeekDiskFile(file, offset)) return false;
  int64_t got = DiskFiles().ReadBytes(file, out.data(), count);
  if (got != static_cast<int64_t>(count)) {
    // On a short read, out keeps what arrived; a negative result leaves it empty.
    out.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return false;
  }
  return true;
}

// Reserves room for the extra runs and lines up front, so the inserts that follow cannot throw
// part way through a change.
bool Reserve(FileBuffer& b, size_t runs, size_t lines) {
  try {
    b.runs.entries().reserve(b.runs.size() + runs);
    b.lines.Reserve(b.lines.size() + lines);
    return true;
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    EditFailure(kEditOutOfMemory);
    return false;
  }
}

// Deletions do not go through NotifyLinesChanged, so they set the dirty flag here instead.
void MarkDirty(FileBuffer& b) {
  b.flags |= kBufDirty;
  if (!b.special()) SetSomethingChanged(true);
}

// Discards the pending text without writing it, and only when b owns it.
void DropPending(const FileBuffer& b) {
  PendingLine& p = Pending();
  if (p.owner != &b) return;
  p.owner = nullptr;
  p.text.clear();
}

void DebugCheck([[maybe_unused]] const FileBuffer& b) {
#ifndef NDEBUG
  assert(CheckInvariants(b));
#endif
}

}  // namespace detail

using detail::Pending;

bool InitLineStore(int scratchFile, std::string_view tempDirectory) {
  // Re-initialising first shuts down, freeing every buffer and clearing the pending line and
  // caches.
  ShutdownLineStore();
  if (!DiskFiles().Get(scratchFile)) return false;
  g_scratchFile = scratchFile;
  g_tempDirectory = std::string(tempDirectory);
  if (g_tempDirectory.empty()) {
    std::string path = DiskFiles().filePath(scratchFile);
    size_t slash = path.rfind('/');
    // For example, "/tmp/x/scratch" gives "/tmp/x", and a path with no slash gives ".".
    g_tempDirectory = slash == std::string::npos ? "." : path.substr(0, slash);
  }
  return true;
}

void ShutdownLineStore() {
  detail::FreeAllBuffers();
  Pending() = detail::PendingLine{};
  detail::RunsChanged();
  ResetEditBrackets();
  g_scratchFile = kNoDiskFile;
}

int ScratchFile() {
  return g_scratchFile;
}

const std::string& TempDirectory() {
  return g_tempDirectory;
}

// --- Reading ---------------------------------------------------------------------------------

int32_t LineCount(const FileBuffer& b) {
  return b.lineCount;
}

int32_t LastLineIndex(const FileBuffer& b) {
  // Both an empty buffer and a one-line buffer give 0.
  return b.lineCount > 0 ? b.lineCount - 1 : 0;
}

uint32_t LineLength(const FileBuffer& b, int32_t line) {
  if (!InText(b, line)) return 0;
  return b.lines.TextLength(line);
}

uint32_t StoredLength(const FileBuffer& b, int32_t line) {
  return InText(b, line) ? b.lines.Length(line) : 0;
}

LineEnd LineEndOf(const FileBuffer& b, int32_t line) {
  // A line outside the text reports the buffer's style for new lines.
  return InText(b, line) ? b.lines.End(line) : b.newLineEnd;
}

namespace {

// Reads up to `limit` bytes of the line's text (its stored bytes when `withEnd`) and moves
// the cursor past it. False on a short read (`out` then holds what arrived).
bool ReadLine(FileBuffer& b, int32_t line, uint64_t limit, bool withEnd, std::string& out) {
  out.clear();
  // A line outside the text reads as empty, succeeds, and leaves the cursor alone.
  if (!InText(b, line)) return true;
  detail::Located at = detail::Locate(b, line);
  const LineRun& run = b.runs[at.run];
  bool ok = true;
  if (run.pending()) {
    const std::string& t = Pending().text;
    out.assign(t, 0, static_cast<size_t>(std::min<uint64_t>(t.size(), limit)));
    // The pending text holds no terminator; one is added from the line table's end style.
    if (withEnd) out += LineEndText(b.lines.End(line));
  } else {
    uint32_t stored = b.lines.Length(line);
    uint32_t text = stored - LineEndBytes(b.lines.End(line));
    // When withEnd is set, limit is ignored and the whole stored line is read.
    uint32_t want = withEnd ? stored : static_cast<uint32_t>(std::min<uint64_t>(text, limit));
    ok = detail::ReadExactly(run.file(), at.offset, want, out);
  }
  // The cursor moves to the next line.
  int32_t next = line + 1;
  if (next >= b.lineCount) {
    g_cursor = LineCursor{};
  } else {
    size_t r = at.run;
    uint32_t off = at.offset + b.lines.Length(line);
    // The next line begins the following run. Because next < lineCount, that run is a real one and
    // not the sentinel.
    if (static_cast<uint32_t>(next) >= b.runs.RunEnd(r)) {
      ++r;
      off = b.runs[r].offset;
    }
    g_cursor = {&b, next, r, b.runs[r].pending() ? 0 : off};
  }
  return ok;
}

}  // namespace

bool GetLine(FileBuffer& b, int32_t line, LineText& out) {
  std::string s;
  bool ok = ReadLine(b, line, kMaxReadLine, /*withEnd=*/false, s);
  // On a failed read, the bytes that arrived become '?' of the same count, so the caller still
  // gets a placeholder of that length.
  if (!ok) s.assign(s.size(), '?');
  out.Set(s);
  return ok;
}

bool GetLineShort(FileBuffer& b, int32_t line, std::string& out) {
  bool ok = ReadLine(b, line, kMaxShortLine, /*withEnd=*/false, out);
  if (!ok) out.assign(out.size(), '?');
  return ok;
}

bool GetLineBytes(FileBuffer& b, int32_t line, std::string& out) {
  // On failure the caller gets an empty string, never partial bytes.
  if (ReadLine(b, line, UINT64_MAX, /*withEnd=*/false, out)) return true;
  out.clear();
  return false;
}

bool GetStoredBytes(FileBuffer& b, int32_t line, std::string& out) {
  if (ReadLine(b, line, UINT64_MAX, /*withEnd=*/true, out)) return true;
  out.clear();
  return false;
}

uint64_t ByteOffsetOfLine(const FileBuffer& b, int32_t line) {
  int32_t end = std::min(line, b.lineCount);
  return end > 0 ? b.lines.Sum(0, static_cast<size_t>(end)) : 0;
}

// A linear walk over the lengths. With lines of 3 and 5 bytes, offset 4 gives {1, 1}, and offset 8
// or more gives {lineCount, 0}.
LinePosition LineAtByteOffset(const FileBuffer& b, uint64_t offset) {
  uint64_t sum = 0;
  for (int32_t i = 0; i < b.lineCount; ++i) {
    const uint32_t length = b.lines.Length(i);
    if (offset < sum + length) return {i, static_cast<uint32_t>(offset - sum)};
    sum += length;
  }
  return {b.lineCount, 0};
}

LineLocation LocateLine(const FileBuffer& b, int32_t line) {
  if (!InText(b, line)) return {};
  detail::Located at = detail::Locate(b, line);
  const LineRun& run = b.runs[at.run];
  // A pending line has no file and always counts as changed.
  if (run.pending()) return {kNoDiskFile, 0, true};
  return {run.file(), at.offset, run.changed()};
}

void ForgetLineCursor() {
  detail::RunsChanged();
}

// --- Changing lines --------------------------------------------------------------------------

bool ReplaceLine(FileBuffer& b, int32_t line, std::string_view text) {
  if (!BeginEdit(b)) return false;
  // An out-of-range line records the failure, and EndEdit reports it. Otherwise BeginLineEdit
  // supplies the old text before the line's new text is set.
  if (!InText(b, line)) {
    EditFailure(kEditNotAllowed);
  } else {
    std::string old;
    if (BeginLineEdit(b, line, old)) SetPendingText(text);
  }
  return EndEdit(b);
}

bool InsertLine(FileBuffer& b, int32_t index, std::string_view text) {
  return InsertLine(b, index, text, b.newLineEnd);
}

bool InsertLine(FileBuffer& b, int32_t index, std::string_view text, LineEnd end) {
  if (b.macroRunning) {
    EditFailure(kEditMacroRunning);
    return false;
  }
  if (index < 0 || index > b.lineCount || text.size() > kMaxLineBytes) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  detail::RunsChange runsChange;
  // Only one line can be pending, so any other pending line is written out before the new line
  // becomes the pending one.
  if (!WritePendingLine()) return false;
  if (static_cast<int64_t>(b.lineCount) + 1 > kMaxLinesAfterInsert) {
    EditFailure(kEditTooManyLines);
    return false;
  }
  std::string copy;
  try {
    copy.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    EditFailure(kEditOutOfMemory);
    return false;
  }
  // This reserves two runs (one for the split and one for the new pending run) and one line before
  // anything changes, so nothing below can fail half way.
  if (!detail::Reserve(b, 2, 1)) return false;
  uint32_t at = static_cast<uint32_t>(index);
  size_t r = b.runs.SplitAt(at, detail::SplitOffset(b, index));
  LineRun run = LineRun::Make(at, ScratchFile(), 0, /*changed=*/true);
  run.SetFlag(kRunPending, true);
  b.runs.entries().insert(b.runs.entries().begin() + static_cast<std::ptrdiff_t>(r), run);
  b.runs.ShiftFrom(r + 1, 1);
  NotifyLinesShifted(b, index, 1);
  // The stored length is the text plus its terminator, which CheckInvariants demands of the
  // pending line.
  b.lines.Insert(static_cast<size_t>(index), static_cast<uint32_t>(copy.size() + LineEndBytes(end)),
                 end);
  ++b.lineCount;
  detail::PendingLine& p = Pending();
  p.owner = &b;
  p.line = index;
  p.text = std::move(copy);
  detail::DebugCheck(b);
  NotifyLinesChanged(b, index, index);
  return true;
}

bool DeleteLines(FileBuffer& b, int32_t first, int32_t count) {
  if (b.macroRunning) {
    EditFailure(kEditMacroRunning);
    return false;
  }
  // A zero count succeeds before first is checked.
  if (count == 0) return true;
  // The sum is done in 64 bits, so a huge count cannot wrap past the bounds test.
  if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > b.lineCount) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  detail::RunsChange runsChange;
  detail::PendingLine& p = Pending();
  // A pending line among the deleted ones is dropped without being written.
  bool dropPending = p.owner == &b && p.line >= first && p.line < first + count;
  if (!dropPending && !WritePendingLine()) return false;
  if (!detail::Reserve(b, 2, 0)) return false;
  uint32_t a = static_cast<uint32_t>(first);
  uint32_t e = a + static_cast<uint32_t>(count);
  // Both offsets are taken before either split changes the run table.
  uint32_t offA = detail::SplitOffset(b, first);
  uint32_t offE = detail::SplitOffset(b, first + count);
  size_t i = b.runs.SplitAt(a, offA);
  size_t j = b.runs.SplitAt(e, offE);
  // Listeners hear of the removal while the lines still exist, so they can drop what is anchored
  // on them.
  NotifyLinesRemoved(b, first, first + count - 1);
  auto& entries = b.runs.entries();
  // Runs [i, j) hold exactly the deleted lines after the two splits.
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i),
                entries.begin() + static_cast<std::ptrdiff_t>(j));
  b.runs.ShiftFrom(i, -static_cast<int64_t>(count));
  if (dropPending) detail::DropPending(b);
  NotifyLinesShifted(b, first, -count);
  b.lines.Erase(static_cast<size_t>(first), static_cast<size_t>(count));
  b.lineCount -= count;
  // This rejoins the runs on either side of the gap. The check i + 1 < size keeps the sentinel out
  // of the merge.
  if (i > 0 && i + 1 < b.runs.size()) b.runs.MergeWithPrevious(i, detail::RunEndOffset(b, i - 1));
  // An empty buffer has no last line to be terminated.
  if (b.lineCount == 0) b.flags &= ~kBufLastLineTerminated;
  detail::MarkDirty(b);
  detail::DebugCheck(b);
  return true;
}

bool CopyLines(FileBuffer& s, int32_t first, int32_t count, FileBuffer& t, int32_t targetIndex,
               int32_t replace, bool changed) {
  detail::RunsChange runsChange;
  if (!WritePendingLine()) return false;
  // The pending line is written before the edit bracket opens, so the runs copied below hold no
  // pending run.
  if (!BeginEdit(t)) return false;
  bool ok = true;
  if (first < 0 || count < 0 || static_cast<int64_t>(first) + count > s.lineCount ||
      targetIndex < 0 || replace < 0 || static_cast<int64_t>(targetIndex) + replace > t.lineCount) {
    EditFailure(kEditNotAllowed);
    ok = false;
  }
  // The source lines as they are now, before any deletion in the target (which may be s).
  std::vector<LineRun> segment;
  LineTable lines;
  if (ok && count > 0) {
    try {
      uint32_t a = static_cast<uint32_t>(first);
      uint32_t e = a + static_cast<uint32_t>(count);
      // Room for the two splits is reserved, so SplitAt cannot throw between them.
      s.runs.entries().reserve(s.runs.size() + 2);
      size_t i = s.runs.SplitAt(a, detail::SplitOffset(s, first));
      size_t j = s.runs.SplitAt(e, detail::SplitOffset(s, first + count));
      segment.assign(s.runs.entries().begin() + static_cast<std::ptrdiff_t>(i),
                     s.runs.entries().begin() + static_cast<std::ptrdiff_t>(j));
      lines = s.lines.Slice(static_cast<size_t>(first), static_cast<size_t>(count));
      // Join the source's runs again where they were split (the end first: indexes stay).
      if (j < s.runs.size() - 1) s.runs.MergeWithPrevious(j, detail::RunEndOffset(s, j - 1));
      if (i > 0) s.runs.MergeWithPrevious(i, detail::RunEndOffset(s, i - 1));
      detail::DebugCheck(s);
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
      EditFailure(kEditOutOfMemory);
      ok = false;
    }
  }
  // The target's lines are deleted only after the segment is copied, because t may be s and the
  // deletion could remove the source lines.
  if (ok && replace > 0) ok = DeleteLines(t, targetIndex, replace);
  if (ok && count > 0 && static_cast<int64_t>(t.lineCount) + count > kMaxLinesAfterInsert) {
    EditFailure(kEditTooManyLines);
    ok = false;
  }
  // The extra run is for the split in t at targetIndex.
  if (ok && count > 0 && detail::Reserve(t, segment.size() + 1, lines.size())) {
    detail::RunsChanged();
    s.flags |= kBufLinesCopiedOut;
    bool foreignSeen = false;
    for (const LineRun& r : segment) {
      // Files of copied runs are marked referenced unless the target is the clipboard or the run
      // lies in the target's own backing file.
      if (t.role != BufferRole::Clipboard && r.file() != t.backingFile)
        DiskFiles().SetFlags(r.file(), kDfReferenced);
      // The target is flagged once if any copied run lies outside both the scratch file and its
      // own backing file.
      if (!foreignSeen && r.file() != ScratchFile() && r.file() != t.backingFile) {
        t.flags |= kBufForeignRuns;
        foreignSeen = true;
      }
    }
    uint32_t b = static_cast<uint32_t>(targetIndex);
    size_t at = t.runs.SplitAt(b, detail::SplitOffset(t, targetIndex));
    NotifyLinesShifted(t, targetIndex, count);
    t.lines.Insert(static_cast<size_t>(targetIndex), lines, 0, lines.size());
    uint32_t base = segment.front().firstLine;
    for (LineRun& r : segment) {
      // For example, segment runs starting at 10 and 12 copied to index 3 start at 3 and 5.
      r.firstLine = r.firstLine - base + b;
      r.SetFlag(kRunChanged, changed);
    }
    auto& entries = t.runs.entries();
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(),
                   segment.end());
    t.runs.ShiftFrom(at + segment.size(), count);
    t.lineCount += count;
    // Merge at both seams when the neighbours happen to continue each other.
    size_t after = at + segment.size();
    // The after + 1 < size test keeps the sentinel out of the merge.
    if (after + 1 < t.runs.size())
      t.runs.MergeWithPrevious(after, detail::RunEndOffset(t, after - 1));
    if (at > 0) t.runs.MergeWithPrevious(at, detail::RunEndOffset(t, at - 1));
    detail::DebugCheck(t);
    NotifyLinesChanged(t, targetIndex, targetIndex + count - 1);
  }
  // EndEdit runs even after a failure, so the edit bracket opened above is always closed.
  bool ended = EndEdit(t);
  return ok && ended;
}

bool ClearBuffer(FileBuffer& b) {
  if (b.macroRunning) {
    EditFailure(kEditMacroRunning);
    return false;
  }
  detail::RunsChange runsChange;
  // A pending line in b is discarded without being written.
  detail::DropPending(b);
  int32_t n = b.lineCount;
  if (n > 0) NotifyLinesRemoved(b, 0, n - 1);
  b.runs = RunTable(ScratchFile());
  b.lines.Clear();
  b.flags &= ~kBufLastLineTerminated;
  b.lineCount = 0;
  // Clearing an empty buffer sends no notification and leaves it clean.
  if (n > 0) {
    NotifyLinesShifted(b, 0, -n);
    detail::MarkDirty(b);
  }
  detail::DebugCheck(b);
  return true;
}

// --- Checks ----------------------------------------------------------------------------------

bool CheckInvariants(const FileBuffer& b) {
  if (b.lineCount < 0) return false;
  size_t n = static_cast<size_t>(b.lineCount);
  if (b.lines.size() != n || !b.lines.CheckInvariants()) return false;
  if (!b.runs.Check(static_cast<uint32_t>(b.lineCount))) return false;
  const detail::PendingLine& p = Pending();
  // The sentinel is skipped because it describes no lines.
  for (size_t r = 0; r + 1 < b.runs.size(); ++r) {
    const LineRun& run = b.runs[r];
    if (run.pending()) {
      if (p.owner != &b || static_cast<uint32_t>(p.line) != run.firstLine) return false;
      if (b.lines.Length(run.firstLine) != p.text.size() + LineEndBytes(b.lines.End(run.firstLine)))
        return false;
      continue;
    }
    if (!DiskFiles().Get(run.file())) return false;
    // The sum is 64-bit, so a run ending past the file size is caught instead of wrapping.
    uint64_t end = run.offset + b.lines.Sum(run.firstLine, b.runs.RunEnd(r));
    if (end > DiskFiles().fileSize(run.file())) return false;
  }
  // This checks the reverse of the loop: the owner's pending index must be in the text and must
  // fall inside a pending run.
  if (p.owner == &b) {
    if (!InText(b, p.line)) return false;
    if (!b.runs[b.runs.FindRun(static_cast<uint32_t>(p.line))].pending()) return false;
  }
  return true;
}

}  // namespace codalith
