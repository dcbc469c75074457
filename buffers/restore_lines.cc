// Restore Lines and the detaching of a disk file: the two operations that reach back to the
// original bytes behind a buffer's runs.
//
// The original text of a buffer is its backing file: every run that is not changed and lies
// in the backing file points into it, in order, and the sentinel's offset is the end of the
// text as loaded. So the original bytes of a changed block, or of lines deleted between two
// unchanged runs, are exactly those between the end of the unchanged run before and the start
// of the unchanged run after.

#include "base/alerts.h"
#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"
#include "buffers/line_store_detail.h"
#include "buffers/undo.h"
#include "storage/disk_file_table.h"

namespace codalith {

bool RestoreOriginalLines(FileBuffer& b, int32_t line) {
  if (b.backingFile == kNoDiskFile || b.backingFile == ScratchFile()) {
    Alert(AlertKind::Error, "Cannot revert to original lines because the file is not saved yet.");
    return false;
  }
  if (line < 0 || line > b.lineCount) return false;
  if (!WritePendingLine()) return false;
  const RunTable& runs = b.runs;
  const size_t sentinel = runs.size() - 1;
  auto changed = [&](size_t i) { return i < sentinel && runs[i].changed(); };
  auto inBacking = [&](size_t i) { return i < sentinel && runs[i].file() == b.backingFile; };
  // The start of run i in the backing file (the end of the loaded text for the sentinel, and
  // for an unchanged run elsewhere: the last line a load moved to the scratch file).
  auto startOf = [&](size_t i) { return inBacking(i) ? runs[i].offset : runs.sentinel().offset; };

  size_t r = line == b.lineCount ? sentinel : runs.FindRun(static_cast<uint32_t>(line));
  int32_t blockFirst, blockEnd;
  size_t next;
  bool hasPrevious;
  size_t previous = 0;
  if (changed(r)) {
    size_t i0 = r, i1 = r;
    while (i0 > 0 && changed(i0 - 1)) --i0;
    while (changed(i1 + 1)) ++i1;
    blockFirst = static_cast<int32_t>(runs[i0].firstLine);
    blockEnd = static_cast<int32_t>(runs[i1 + 1].firstLine);
    next = i1 + 1;
    hasPrevious = i0 > 0;
    previous = i0 - (hasPrevious ? 1 : 0);
  } else {
    hasPrevious = r > 0;
    previous = r - (hasPrevious ? 1 : 0);
    uint32_t previousEnd =
        hasPrevious && inBacking(previous) ? detail::RunEndOffset(b, previous) : 0;
    if ((hasPrevious && changed(previous)) || previousEnd == startOf(r) ||
        static_cast<uint32_t>(line) != runs[r].firstLine) {
      Alert(AlertKind::Error,
            "Cannot revert to original lines because the selected lines are unchanged.");
      return false;
    }
    blockFirst = blockEnd = line;
    next = r;
  }
  if (hasPrevious && !inBacking(previous)) return false;
  uint32_t from = hasPrevious ? detail::RunEndOffset(b, previous) : 0;
  uint32_t to = startOf(next);
  if (from > to) return false;

  if (!BeginEdit(b)) return false;
  int32_t restored = 0;
  if (from < to) {
    FileBuffer original;
    original.name = b.name;
    if (!LoadLines(original, b.backingFile, from, to)) {
      EditFailure(kEditDiskRead);
    } else {
      restored = original.lineCount;
      CopyLines(original, 0, restored, b, blockFirst, 0, /*changed=*/false);
    }
  }
  if (EditFailureRecorded() == kEditOk)
    DeleteLines(b, blockFirst + restored, blockEnd - blockFirst);
  return EndEdit(b);
}

bool DetachDiskFile(int file, FileBuffer* closing) {
  if (closing && PendingLineOwner() == closing) {
    // Quietly: the caller reports a failed detach ("Out of disk space.  Unable to close").
    QuietEditFailures quiet;
    if (!WritePendingLine()) return false;
  }
  bool ok = true;
  const bool referenced = DiskFiles().fileFlags(file) & kDfReferenced;
  for (FileBuffer* b : AllFileBuffers()) {
    if (b == closing) continue;
    for (size_t i = 0; ok && i + 1 < b->runs.size(); ++i) {
      LineRun& run = b->runs[i];
      if (run.pending() || run.file() != file) continue;
      const uint64_t bytes = b->lines.Sum(run.firstLine, b->runs.RunEnd(i));
      std::optional<uint32_t> at =
          detail::CopyToScratch(file, run.offset, static_cast<uint32_t>(bytes));
      if (!at) {
        ok = false;
        break;
      }
      detail::RunsChanged();
      run.SetFile(ScratchFile());
      run.offset = *at;
    }
    detail::DebugCheck(*b);
    if (ok && referenced && (b->flags & kBufForeignRuns)) ok = DetachFileFromSnapshots(*b, file);
    if (!ok) break;
  }
  if (ok) DiskFiles().ClearFlags(file, kDfReferenced);
  return ok;
}

}  // namespace codalith
