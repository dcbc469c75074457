#pragma once
// Internals shared by the files of the line store (line_store.cc, pending_line.cc,
// line_load.cc, restore_lines.cc, undo.cc). Not for other modules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "buffers/file_buffer.h"

namespace codalith::detail {

// The one pending line of the program: its text is in memory, its run is marked pending.
struct PendingLine {
  FileBuffer* owner = nullptr;
  int32_t line = 0;
  std::string text;
};
PendingLine& Pending();

// Forgets the cursor and the run-search memory; called by everything that changes runs.
void RunsChanged();
// For operations that read positions (split offsets) and then change the table: forgets on
// entry and again on exit, since the reads in between remember the table as it was.
class RunsChange {
 public:
  RunsChange() { RunsChanged(); }
  ~RunsChange() { RunsChanged(); }
  RunsChange(const RunsChange&) = delete;
  RunsChange& operator=(const RunsChange&) = delete;
};

struct Located {
  size_t run = 0;
  uint32_t offset = 0;  // in the run's file; 0 for the pending run
};
// Where line `line` (0 <= line < line count) lies.
Located Locate(const FileBuffer& buffer, int32_t line);
// The offset just past run i's last line in its file.
uint32_t RunEndOffset(const FileBuffer& buffer, size_t run);
// The offset of `line` for splitting at it (the sentinel's offset at the line count).
uint32_t SplitOffset(const FileBuffer& buffer, int32_t line);

// Appends bytes to the end of the scratch file; its offset, or nullopt with kEditDiskWrite
// recorded. Alerts from the disk layer are held back: the edit reports the failure once.
std::optional<uint32_t> AppendToScratch(std::string_view bytes);
// Reads exactly `count` bytes at `offset` of `file` into out; false on a short read.
bool ReadExactly(int file, uint32_t offset, uint32_t count, std::string& out);

// Makes room for `runs` more entries and `lines` more lines; false with kEditOutOfMemory
// recorded when the memory cannot be had.
bool Reserve(FileBuffer& buffer, size_t runs, size_t lines);
// Sets the dirty flag (and SomethingChanged for ordinary buffers) without LinesChanged.
void MarkDirty(FileBuffer& buffer);
// Forgets the pending line when it belongs to the buffer (its text is dropped).
void DropPending(const FileBuffer& buffer);

// Asserts CheckInvariants in debug builds.
void DebugCheck(const FileBuffer& buffer);

// Adds/removes buffers from the program-wide list (file_buffer.cc).
FileBuffer* AddBuffer(std::unique_ptr<FileBuffer> buffer);
void FreeAllBuffers();

}  // namespace codalith::detail

namespace codalith::detail {
// Copies `count` bytes at `offset` of `file` to the end of the scratch file; the new offset,
// or nullopt (nothing reported: the caller knows what failed).
std::optional<uint32_t> CopyToScratch(int file, uint32_t offset, uint32_t count);
// Appends bytes to the end of `file` (an undo file); its offset or nullopt. Quiet.
std::optional<uint32_t> AppendQuietly(int file, std::string_view bytes);
}  // namespace codalith::detail
