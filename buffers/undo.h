#pragma once
// Undo and redo by whole-buffer snapshots kept in the buffer's undo file.
//
// Undo file (made in the temporary folder at a buffer's first checkpoint, appended to, never
// changed in place except by DetachDiskFile, emptied only when the whole list is emptied):
//
//   snapshot := u32 runTableBytes                        = 12 + 12 × runs
//               u32 count, u32 capacity, u32 12          the run table header (count = capacity)
//               count × (u32 firstLine, u32 flagsAndFile, u32 offset)
//               u32 lineCount n
//               n × u32 stored length                    (32-bit: lines of any length)
//               n × u8 line end (0 CR LF, 1 CR, 2 LF)
//               48 bytes window state
//               3 × mark list                            kinds 1, 2, 3
//   mark list := i32 -1 (no list)  |  i32 count, u32 byteCount, byteCount bytes
//
// All numbers are little-endian. A record (in memory) holds the snapshot's offset, the offset
// of its kind-3 mark list (rewritten at the end of the file when links change) and flags:
// bit 0 the buffer had runs into foreign files, bit 1 it was dirty, bit 2 it had source links,
// bit 3 its last line was terminated. Offsets are 32 bits: an undo file that would pass 4 GB
// refuses the snapshot like a full disk.
//
// Invariants: 0 <= undoPosition <= records; every record's snapshot lies wholly in the file.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/command_row.h"
#include "buffers/line_listener.h"

namespace codalith {

struct FileBuffer;

inline constexpr uint32_t kUndoForeignRuns = 1;
inline constexpr uint32_t kUndoDirty = 2;
inline constexpr uint32_t kUndoHasLinks = 4;
inline constexpr uint32_t kUndoTerminated = 8;

// The window state and the mark lists of a snapshot come from the line listeners
// (buffers/line_listener.h): without one that answers, the window state is "no window" (top
// line -1, zeros) and the mark lists are absent.

// The largest number of records kept; 0 or less: no limit. A source, when one is set, is asked
// at every checkpoint instead (the application reads its general option "undo level limit"
// there, so that a changed option counts from the next edit on); nullptr removes it.
void SetUndoLevels(int32_t levels);
void SetUndoLevelsSource(std::function<int32_t()> source);
int32_t UndoLevels();

bool TakeUndoCheckpoint(FileBuffer& buffer);
bool RestoreUndoSnapshot(FileBuffer& buffer);
void DropUndoList(FileBuffer& buffer);
bool CanUndo(const FileBuffer& buffer);
bool CanRedo(const FileBuffer& buffer);
void SuspendUndo(FileBuffer& buffer);
void ResumeUndo(FileBuffer& buffer);

// The commands: Failed when there was nothing to do (or the snapshot could not be read).
CommandStatus Undo(FileBuffer& buffer);
CommandStatus Redo(FileBuffer& buffer);
CommandStatus UndoAll(FileBuffer& buffer);
CommandStatus RedoAll(FileBuffer& buffer);

// The source-link lists of the buffer's snapshots follow what happens to other buffers (one
// closed, one renamed): for every record that had links, `change` is given the stored list and
// answers the list to keep instead, or nullopt to leave it. A changed list is appended to the
// undo file and the record's link offset moved to it. False when a list could not be read or
// written (that record keeps its old list).
using StoredLinksChange = std::function<std::optional<StoredMarkList>(const StoredMarkList&)>;
bool RewriteSnapshotLinks(FileBuffer& buffer, const StoredLinksChange& change);

// DetachDiskFile's part: in every snapshot of `buffer` with foreign runs, moves the runs into
// `file` to copies at the end of the scratch file. False when a copy or rewrite failed.
bool DetachFileFromSnapshots(FileBuffer& buffer, int file);

}  // namespace codalith
