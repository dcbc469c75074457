// Undo snapshots. The layout of the undo file is drawn in undo.h; every snapshot is written
// field by field, little-endian, and read back the same way with every size checked.

#include "buffers/undo.h"

#include <cassert>
#include <cstring>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "buffers/state_file.h"
#include "platform/byte_order.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// The level limit used when no source is set.
int32_t g_levels = 0;
std::function<int32_t()> g_levelsSource;

// Reads little-endian fields from a disk file, remembering the first failure.
class FieldReader {
 public:
  // Every read is checked against the disk file's size before it is done; after the first failure
  // all later reads fail and U32 returns 0, so callers may read a group of fields and test ok()
  // once.
  FieldReader(int file, uint32_t offset) : file_(file), at_(offset) {}
  bool ok() const { return ok_; }
  uint32_t at() const { return at_; }
  uint32_t U32() {
    std::string s;
    if (!Bytes(4, s)) return 0;
    return LoadU32(s.data());
  }
  bool Bytes(uint32_t n, std::string& out) {
    // The sum is taken in 64 bits so that an offset near 2^32 cannot wrap past the check.
    if (!ok_ || static_cast<uint64_t>(at_) + n > DiskFiles().fileSize(file_) ||
        !detail::ReadExactly(file_, at_, n, out)) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }

 private:
  int file_;
  uint32_t at_;
  bool ok_ = true;
};

struct Snapshot {
  RunTable runs;
  LineTable lines;
  int32_t lineCount = 0;
  std::array<uint8_t, kWindowStateSize> window{};
  std::optional<StoredMarkList> marks[3];
  uint32_t linesAt = 0;  // offset of the line count field (for rewriting the run table)
};

// A count of -1 means no list and gives nullopt, but a failed read gives nullopt too, and a failed
// byte read still returns a list, so callers must test in.ok().
std::optional<StoredMarkList> ReadMarks(FieldReader& in) {
  int32_t count = static_cast<int32_t>(in.U32());
  if (!in.ok() || count == -1) return std::nullopt;
  StoredMarkList m;
  m.count = count;
  uint32_t n = in.U32();
  in.Bytes(n, m.bytes);
  return m;
}

void PutRunTable(std::string& out, const RunTable& runs) {
  uint32_t count = static_cast<uint32_t>(runs.size());
  // The first word counts the bytes after it: three header words and the runs; with 2 runs it is
  // 12 + 12 × 2 = 36. The count goes out twice, the second time in the capacity slot that
  // ReadRunTable skips.
  AppendU32(out, 12 + kLineRunSize * count);
  AppendU32(out, count);
  AppendU32(out, count);
  AppendU32(out, kLineRunSize);
  for (const LineRun& r : runs.entries()) {
    AppendU32(out, r.firstLine);
    AppendU32(out, r.flagsAndFile);
    AppendU32(out, r.offset);
  }
}

// The snapshot of the buffer as it is now, and the offset of its kind-3 list within it.
std::string BuildSnapshot(FileBuffer& b, uint32_t* linkAt) {
  // Fields go out in the order ReadSnapshot reads them: run table, line count, lengths, line ends,
  // window state, then the three mark lists.
  std::string out;
  PutRunTable(out, b.runs);
  AppendU32(out, static_cast<uint32_t>(b.lineCount));
  const size_t n = b.lines.size();
  for (size_t i = 0; i < n; ++i) AppendU32(out, b.lines.Length(i));
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(b.lines.End(i)));
  WindowStateBytes window{};
  if (std::optional<WindowStateBytes> state = CollectWindowState(b)) {
    window = *state;
  } else {
    std::memset(window.data(), 0xFF, 4);  // top line -1: no window shows the buffer
  }
  out.append(reinterpret_cast<const char*>(window.data()), window.size());
  for (int kind = 1; kind <= 3; ++kind) {
    // Taken before the kind-3 list is appended, so it points at that list's count word.
    if (kind == 3) *linkAt = static_cast<uint32_t>(out.size());
    AppendStoredMarks(out, CollectMarks(b, kind));
  }
  return out;
}

bool ReadRunTable(FieldReader& in, RunTable& runs) {
  uint32_t bytes = in.U32();
  uint32_t count = in.U32();
  in.U32();  // capacity
  uint32_t size = in.U32();
  // A table needs at least one entry, and its byte count must agree with its run count.
  if (!in.ok() || size != kLineRunSize || count == 0 || bytes != 12 + kLineRunSize * count)
    return false;
  std::string raw;
  if (!in.Bytes(kLineRunSize * count, raw)) return false;
  auto& e = runs.entries();
  e.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* p = raw.data() + i * kLineRunSize;
    e[i].firstLine = LoadU32(p);
    e[i].flagsAndFile = LoadU32(p + 4);
    e[i].offset = LoadU32(p + 8);
  }
  return true;
}

bool ReadSnapshot(int file, const UndoRecord& rec, Snapshot& s) {
  try {
    // The kind-3 list is read from rec.linkOffset by a reader of its own, since
    // RewriteSnapshotLinks may move it to the end of the undo file.
    FieldReader in(file, rec.snapshotOffset);
    if (!ReadRunTable(in, s.runs)) return false;
    s.linesAt = in.at();
    uint32_t n = in.U32();
    if (!in.ok() || n > 0x7FFFFFFFu) return false;
    std::string raw;
    // The product is formed in 64 bits so that a large count cannot wrap into a small read.
    if (!in.Bytes(n * 4ull > 0xFFFFFFFFull ? 0xFFFFFFFFu : n * 4, raw)) return false;
    std::string ends;
    if (!in.Bytes(n, ends)) return false;
    s.lines.Reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t length = LoadU32(raw.data() + 4 * i);
      const uint8_t e = static_cast<uint8_t>(ends[i]);
      // An end code above 2, or a length shorter than the line's own terminator, rejects the whole
      // snapshot.
      if (e > 2 || length < LineEndBytes(static_cast<LineEnd>(e))) return false;
      s.lines.PushBack(length, static_cast<LineEnd>(e));
    }
    s.lineCount = static_cast<int32_t>(n);
    if (!s.runs.Check(n)) return false;
    // The final entry is left out, so a pending run anywhere before it rejects the snapshot.
    for (size_t i = 0; i + 1 < s.runs.size(); ++i)
      if (s.runs[i].pending()) return false;
    if (!in.Bytes(kWindowStateSize, raw)) return false;
    std::memcpy(s.window.data(), raw.data(), kWindowStateSize);
    s.marks[0] = ReadMarks(in);
    s.marks[1] = ReadMarks(in);
    FieldReader links(file, rec.linkOffset);
    s.marks[2] = ReadMarks(links);
    return in.ok() && links.ok();
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    return false;
  }
}

// Unlike DropUndoList, this keeps the undo file and hasUndoList and only truncates the file.
void EmptyUndoList(FileBuffer& b) {
  b.undoList.clear();
  b.undoPosition = 0;
  DiskFiles().TruncateDiskFile(b.undoFile);
}

}  // namespace

void SetUndoLevels(int32_t levels) {
  g_levels = levels;
}

void SetUndoLevelsSource(std::function<int32_t()> source) {
  g_levelsSource = std::move(source);
}

int32_t UndoLevels() {
  // A source, when set, overrides SetUndoLevels.
  return g_levelsSource ? g_levelsSource() : g_levels;
}

namespace {

// A checkpoint that may keep `extraLevels` records beyond the level limit. Undo keeps the
// present state with one extra: that record is not an undo level, so the last `levels` edits
// all stay undoable.
bool Checkpoint(FileBuffer& b, int32_t extraLevels) {
  // The notification goes out even while undo is suspended; a suspended buffer then reports
  // success without writing a snapshot.
  NotifyBeforeCheckpoint(b);
  if (b.undoSuspend > 0) return true;
  if (!WritePendingLine()) return false;
  if (!b.hasUndoList) {
    // The first checkpoint of a buffer creates its undo file.
    b.undoFile = DiskFiles().NewTempFile("UNXXXXXX", std::nullopt, TempDirectory(), nullptr);
    if (b.undoFile == kNoDiskFile) return false;
    b.hasUndoList = true;
    b.undoList.clear();
    b.undoPosition = 0;
  }
  // The first pass runs with emptied false; a second pass happens only after the user agrees to
  // empty the list.
  for (bool emptied = false;; emptied = true) {
    bool ok = false;
    try {
      UndoRecord rec;
      if (b.flags & kBufForeignRuns) rec.flags |= kUndoForeignRuns;
      if (b.flags & kBufDirty) rec.flags |= kUndoDirty;
      if (b.flags & kBufLastLineTerminated) rec.flags |= kUndoTerminated;
      std::optional<StoredMarkList> links = CollectMarks(b, 3);
      if (links && links->count > 0) rec.flags |= kUndoHasLinks;
      uint32_t linkAt = 0;
      std::string bytes = BuildSnapshot(b, &linkAt);
      // Reserving here means a bad_alloc comes before the file is written, and the push_back after
      // a successful append needs no allocation.
      b.undoList.reserve(b.undoList.size() + 1);
      // The list changes only once the snapshot is safely written.
      if (std::optional<uint32_t> at = detail::AppendQuietly(b.undoFile, bytes)) {
        rec.snapshotOffset = *at;
        rec.linkOffset = *at + linkAt;
        size_t pos = static_cast<size_t>(b.undoPosition);
        // Below the top, the record replaces the one at pos and drops the redo records above it:
        // with 5 records and position 3, the list becomes 4 records with position 4.
        if (pos == b.undoList.size()) {
          b.undoList.push_back(rec);
        } else {
          b.undoList[pos] = rec;
          b.undoList.resize(pos + 1);
        }
        b.undoPosition = static_cast<int32_t>(pos + 1);
        const int32_t levels = UndoLevels();
        const int32_t keep = levels + extraLevels;
        // A limit of zero or less keeps every record. With levels 3, extra 1 and 5 records, the
        // oldest one goes and position becomes 4, the new size.
        if (levels > 0 && b.undoList.size() > static_cast<size_t>(keep)) {
          b.undoList.erase(b.undoList.begin(), b.undoList.end() - keep);
          b.undoPosition = keep;
        }
        ok = true;
      }
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
    }
    if (ok) return true;
    // Emptying the list is offered once; when even an empty list cannot take the snapshot
    // the checkpoint fails instead of asking again and again.
    if (emptied) return false;
    PlaySound(kSoundWarning);
    if (AlertF(AlertKind::YesNo,
               "Out of Undo space for %s.  Do you want to empty the Undo list and continue?",
               b.name) != AlertButton::Yes)
      return false;
    EmptyUndoList(b);
  }
}

}  // namespace

bool TakeUndoCheckpoint(FileBuffer& b) {
  return Checkpoint(b, 0);
}

bool RestoreUndoSnapshot(FileBuffer& b) {
  if (b.undoSuspend > 0) return true;
  if (!b.hasUndoList || b.undoPosition <= 0 || b.undoList.empty()) return false;
  // Nothing changes until the snapshot reads back whole, so a damaged snapshot leaves the buffer
  // and its position as they were.
  const UndoRecord rec = b.undoList[static_cast<size_t>(b.undoPosition - 1)];
  Snapshot s;
  if (!ReadSnapshot(b.undoFile, rec, s)) return false;
  --b.undoPosition;
  detail::DropPending(b);
  detail::RunsChanged();
  b.runs = std::move(s.runs);
  b.lines = std::move(s.lines);
  b.lineCount = s.lineCount;
  for (int kind = 1; kind <= 3; ++kind) NotifyMarksRestored(b, kind, s.marks[kind - 1]);
  NotifyWindowStateRestored(b, s.window);
  detail::DebugCheck(b);
  // An empty buffer reports the range 0 to 0.
  NotifyLinesChanged(b, 0, b.lineCount > 0 ? b.lineCount - 1 : 0);
  b.flags = (b.flags & ~(kBufDirty | kBufLastLineTerminated)) |
            ((rec.flags & kUndoDirty) ? kBufDirty : 0) |
            ((rec.flags & kUndoTerminated) ? kBufLastLineTerminated : 0);
  NotifyBufferRestored(b);
  return true;
}

void DropUndoList(FileBuffer& b) {
  if (b.undoFile != kNoDiskFile) DiskFiles().DiscardDiskFile(b.undoFile);
  b.undoFile = kNoDiskFile;
  b.undoList.clear();
  b.undoList.shrink_to_fit();
  b.hasUndoList = false;
  b.undoPosition = 0;
}

bool CanUndo(const FileBuffer& b) {
  // After an undo or redo, the record at index undoPosition is the state now shown, and the
  // records above it are redo states.
  return b.hasUndoList && b.undoPosition > 0;
}

bool CanRedo(const FileBuffer& b) {
  // Redo needs a record above the one now shown, at index position + 1.
  return b.hasUndoList && b.undoList.size() > static_cast<size_t>(b.undoPosition) + 1;
}

void SuspendUndo(FileBuffer& b) {
  ++b.undoSuspend;
}

void ResumeUndo(FileBuffer& b) {
  if (b.undoSuspend > 0) --b.undoSuspend;
}

CommandStatus Undo(FileBuffer& b) {
  if (!CanUndo(b)) return CommandStatus::Failed;
  if (static_cast<size_t>(b.undoPosition) == b.undoList.size()) {
    // Keep the present state, so that Redo can come back to it.
    if (!Checkpoint(b, 1)) return CommandStatus::Failed;
    // Steps past the record just written, so the restore reads the one before it.
    --b.undoPosition;
  }
  if (!RestoreUndoSnapshot(b)) return CommandStatus::Failed;
  SetSomethingChanged(true);
  return CommandStatus::Done;
}

CommandStatus Redo(FileBuffer& b) {
  if (!CanRedo(b)) return CommandStatus::Failed;
  // RestoreUndoSnapshot reads index position − 1 and then lowers the position, so adding 2 reads
  // the record above the shown one and leaves position on it.
  b.undoPosition += 2;
  if (!RestoreUndoSnapshot(b)) {
    b.undoPosition -= 2;
    return CommandStatus::Failed;
  }
  SetSomethingChanged(true);
  return CommandStatus::Done;
}

CommandStatus UndoAll(FileBuffer& b) {
  CommandStatus status = CommandStatus::Failed;
  while (CanUndo(b) && Undo(b) == CommandStatus::Done) status = CommandStatus::Done;
  return status;
}

CommandStatus RedoAll(FileBuffer& b) {
  CommandStatus status = CommandStatus::Failed;
  while (CanRedo(b) && Redo(b) == CommandStatus::Done) status = CommandStatus::Done;
  return status;
}

bool RewriteSnapshotLinks(FileBuffer& b, const StoredLinksChange& change) {
  if (!b.hasUndoList) return true;
  bool ok = true;
  for (UndoRecord& rec : b.undoList) {
    if (!(rec.flags & kUndoHasLinks)) continue;
    FieldReader in(b.undoFile, rec.linkOffset);
    const std::optional<StoredMarkList> links = ReadMarks(in);
    if (!in.ok()) {
      ok = false;
      continue;
    }
    if (!links) continue;
    // A nullopt from change leaves this record's list as it is.
    const std::optional<StoredMarkList> changed = change(*links);
    if (!changed) continue;
    std::string bytes;
    AppendStoredMarks(bytes, changed);
    AlertSuppression quiet;
    // The new list is appended, not written in place, because its size may differ; the record is
    // pointed at the copy and the old bytes stay in the file.
    if (std::optional<uint32_t> at = detail::AppendQuietly(b.undoFile, bytes))
      rec.linkOffset = *at;
    else
      ok = false;
  }
  return ok;
}

bool DetachFileFromSnapshots(FileBuffer& b, int file) {
  if (!b.hasUndoList) return true;
  bool ok = true;
  for (const UndoRecord& rec : b.undoList) {
    if (!(rec.flags & kUndoForeignRuns)) continue;
    Snapshot s;
    if (!ReadSnapshot(b.undoFile, rec, s)) {
      ok = false;
      continue;
    }
    bool moved = false;
    for (size_t i = 0; i + 1 < s.runs.size(); ++i) {
      LineRun& r = s.runs[i];
      if (r.file() != file) continue;
      // The run's bytes are the summed lengths of its lines, from its first line up to the next
      // run's first line.
      const uint64_t bytes = s.lines.Sum(r.firstLine, s.runs.RunEnd(i));
      std::optional<uint32_t> at =
          detail::CopyToScratch(file, r.offset, static_cast<uint32_t>(bytes));
      if (!at) {
        ok = false;
        break;
      }
      r.SetFile(ScratchFile());
      r.offset = *at;
      moved = true;
    }
    if (!moved) continue;
    std::string table;
    PutRunTable(table, s.runs);
    AlertSuppression quiet;
    // The run count is unchanged, so the table written in place has the same size and the lengths,
    // marks and window state after it stay where they were.
    if (!DiskFiles().SeekDiskFile(b.undoFile, rec.snapshotOffset) ||
        DiskFiles().WriteBytes(b.undoFile, table.data(), static_cast<uint32_t>(table.size())) !=
            static_cast<int64_t>(table.size()))
      ok = false;
  }
  return ok;
}

}  // namespace codalith
