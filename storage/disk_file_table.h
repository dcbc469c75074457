#pragma once
// The table of open disk files. A disk file is named everywhere by its slot number, 0..199,
// and kNoDiskFile (-1) for none. Byte counts, sizes and offsets are unsigned 32 bits: files of
// 4 GB or more are refused, and a write that would pass 4 GB fails instead of wrapping.
//
// Failures are results (-1 or false). Where the reason is not shown here it is left in the
// sticky error word (DiskFileTable::errors) and in the last-error record for the caller to report.
//
// The program-wide table and its page cache are reached through DiskFiles() at the end of this
// header; InitDiskFiles replaces them (tests call it with a small cache).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_stamp.h"
#include "platform/unique_fd.h"
#include "storage/page_cache.h"

namespace codalith {

inline constexpr int kDiskFileSlots = 200;
inline constexpr int kNoDiskFile = -1;

// DiskFile::flags.
inline constexpr uint32_t kDfWritten = 1;       // written to since opened
inline constexpr uint32_t kDfReadOnly = 4;      // opened for reading only
inline constexpr uint32_t kDfUncommitted = 8;   // pages written to the system since the last sync
inline constexpr uint32_t kDfSequential = 16;   // being loaded: a missing page reads ahead
inline constexpr uint32_t kDfBusy = 32;         // write access was refused: another holder
inline constexpr uint32_t kDfReferenced = 128;  // other buffers' runs point into this file

// Bits of the sticky error word.
inline constexpr uint32_t kDiskErrRead = 4;
inline constexpr uint32_t kDiskErrWrite = 8;
inline constexpr uint32_t kDiskErrNotFound = 16;  // the file or a folder of its path is missing
inline constexpr uint32_t kDiskErrOpen = 32;      // any other open failure

// Bytes moved per step by CopyBytes.
inline constexpr uint32_t kCopyStepBytes = 2048;

struct DiskFile {
  uint32_t flags = 0;
  UniqueFd fd;            // open for the slot's whole life
  int error = 0;          // errno of the last open attempt, 0 when it succeeded
  uint32_t useStamp = 0;  // value of the table's counter when the slot was filled
  uint32_t size = 0;
  uint32_t position = 0;
  int32_t references = 0;  // openers; 0 means the slot is free
  std::string path;        // as given when opened
  bool exclusive = false;  // holds the exclusive lock (AcquireWriteAccess or a write open)
};

class DiskFileTable {
 public:
  // Throws std::bad_alloc when the cache memory cannot be had.
  explicit DiskFileTable(int cachePages);
  // Flushes and closes every file still open.
  ~DiskFileTable();
  DiskFileTable(const DiskFileTable&) = delete;
  DiskFileTable& operator=(const DiskFileTable&) = delete;

  int OpenDiskFile(std::string_view path, bool create, bool readOnly);
  bool CloseDiskFile(int file);
  int NewTempFile(std::string_view nameTemplate, std::optional<std::string_view> extension,
                  std::string_view directory, std::string* chosenPath);
  bool DiscardDiskFile(int file);
  bool TruncateDiskFile(int file);
  bool SeekDiskFile(int file, uint32_t offset);
  bool SeekDiskFileFromEnd(int file, uint32_t count);
  bool AdvanceDiskFile(int file, uint32_t count);
  int64_t ReadBytes(int file, void* memory, uint32_t count);
  int64_t WriteBytes(int file, const void* memory, uint32_t count);
  bool CopyBytes(int source, uint32_t sourceOffset, int destination, uint32_t count);
  bool FlushDiskFile(int file, bool sync);
  bool AcquireWriteAccess(int file);
  bool ReleaseWriteAccess(int file);
  bool RenameDiskFile(int file, std::string_view newPath);
  // Renames `file` over the path of the open file `replaced` in one atomic step (saving in
  // place). `replaced` keeps its descriptor, so the old contents stay readable through it until
  // it is closed, but it no longer holds a path: it can only be read and closed (discarding it
  // only closes it). False, with nothing changed, when the rename fails.
  bool RenameDiskFileOver(int file, int replaced);
  std::optional<FileStamp> GetFileStamp(int file);
  // Records that bytes [0, size) of `file` were written through its descriptor, behind the
  // cache (a copy the kernel made): the size grows to `size`, the file counts as written and
  // any cached page of it is dropped. False for a number that names no open file.
  bool NoteWrittenBehindCache(int file, uint32_t size);

  // The slot's record, or nullptr for a number that names no open file.
  const DiskFile* Get(int file) const;
  // The open file's fields; 0 (or the empty path) for a number that names no open file.
  uint32_t fileSize(int file) const;
  uint32_t filePosition(int file) const;
  uint32_t fileFlags(int file) const;
  std::string filePath(int file) const;
  void SetFlags(int file, uint32_t bits);
  void ClearFlags(int file, uint32_t bits);
  // Closes every open file (flushing each); used at the very end.
  void CloseAll();

  // The sticky error word; cleared at the start of every command.
  uint32_t errors() const { return errors_; }
  void RaiseErrors(uint32_t bits) { errors_ |= bits; }
  void ClearErrors() { errors_ = 0; }

  PageCache& cache() { return *cache_; }

 private:
  DiskFile* Open(int file);
  int FindPath(std::string_view path) const;
  int FreeSlot() const;
  // Opens the path for the slot with the locks described in disk_file_table.cc.
  UniqueFd OpenHandle(const std::string& path, bool create, bool readOnly, int* errorOut,
                      bool* readOnlyOut);
  int Install(int slot, UniqueFd fd, std::string path, uint32_t flags);
  void Release(int file);

  DiskFile files_[kDiskFileSlots];
  std::unique_ptr<PageCache> cache_;
  uint32_t errors_ = 0;
  uint32_t useCounter_ = 0;
};

// --- The program-wide table ----------------------------------------------------------------

// Creates the table and a cache of `pages` pages (closing any previous table first). When the
// memory cannot be had the count is halved and tried again, twice, then 4 pages are tried;
// when that fails too, "Out of memory for disk cache." is shown and the result is false.
bool InitDiskFiles(int pages);
// Closes every file and releases the cache. The table is created again, with the default
// size, by the next call that needs it.
void ShutdownDiskFiles();
DiskFileTable& DiskFiles();

}  // namespace codalith
