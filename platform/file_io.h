#pragma once
// The platform file interface. Every file operation of the program goes through the
// program-wide FileSystem: the bytes the disk-file table, the page cache and the save code
// move, and also renames, deletions, folder listings, real paths, free space, writability
// checks, owners, extended attributes, folder syncs and lock files, so that tests can put a
// FaultyFileSystem in its place and make any of them fail, or make the disk fill up.
//
// Conventions: calls return 0 (or a descriptor, or a byte count) on success and -errno on
// failure; nothing throws. Descriptors are opened close-on-exec. Paths are byte strings and
// are used exactly as given; the program hands over absolute paths only (it never relies on
// the process's current folder, which it never changes).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace codalith {

enum class OpenHow {
  Read,       // existing file, read only
  ReadWrite,  // existing file, read and write
  Create,     // read and write; created (mode 0666 less umask) when missing, never truncated
  CreateNew,  // read and write; a new file with mode 0600, failing with -EEXIST if the name exists
  // Read and write; created with mode 0600 when missing, never truncated, and never opened
  // through a symbolic link (-ELOOP): lock files in the program's private folders.
  CreatePrivate,
};

enum class LockHow { Shared, Exclusive, Unlock };
// Whether Lock waits for a conflicting lock to go.
enum class LockWait { Never, UntilFree };

struct FileStat {
  uint64_t size = 0;
  int64_t mtimeSec = 0;   // last write, seconds since 1970-01-01 UTC
  int64_t mtimeNsec = 0;  // and nanoseconds within that second
  uint32_t mode = 0;      // permission and type bits as stat reports them
  bool regular = false;
  bool directory = false;
  bool link = false;  // a symbolic link (only LinkStat, which does not follow one, sees it)
  // Identity and ownership: which file this is, how many names it has and whose it is.
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t links = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  int64_t ctimeSec = 0;  // last change of the file or its attributes (any write sets it)
  int64_t ctimeNsec = 0;
};

// What a name in a folder leads to.
enum class EntryKind : uint8_t { File, Directory, Other };

// One name of a folder listing; "." and ".." are never listed.
struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;  // for a link, what it points at (Other when dangling)
  bool link = false;                  // the name is a symbolic link
};

// One piece of a scattered transfer.
struct IoSlice {
  void* data;
  size_t size;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, OpenHow how) = 0;
  virtual int Close(int fd) = 0;
  // Transfers at an absolute offset; they return the bytes moved (possibly fewer than asked:
  // end of file, full disk) or -errno. The slices are filled or written in order.
  virtual int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) = 0;
  virtual int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) = 0;
  virtual int Truncate(int fd, uint64_t size) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Stat(const std::string& path, FileStat* out) = 0;
  // Stat of the name itself: a symbolic link is not followed.
  virtual int LinkStat(const std::string& path, FileStat* out) = 0;
  virtual int FStat(int fd, FileStat* out) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Permission bits of an open file.
  virtual int SetMode(int fd, uint32_t mode) = 0;
  // Owner and group of an open file (fchown): -EPERM where the process may not give it away.
  virtual int SetOwner(int fd, uint32_t owner, uint32_t group) = 0;
  // Copies every extended attribute of the open file `from` onto `to` (POSIX ACLs travel as
  // attributes). A file system without attributes, where `from` has none, is not a failure.
  virtual int CopyAttributes(int from, int to) = 0;
  // Copies bytes [0, size) of `from` to the same offsets of `to` (neither descriptor's
  // position moves): the number of bytes copied (size, or fewer when `from` ended first) or
  // -errno. This form reads and writes through the calls above; the real one lets the kernel
  // share or copy the blocks.
  virtual int64_t CopyRange(int from, int to, uint64_t size);
  // Makes a folder's entries durable (fsync of the folder): a rename in it survives a crash.
  virtual int SyncDirectory(const std::string& path) = 0;
  // Advisory whole-file lock (flock semantics: per open file, dropped at close). Without
  // waiting, -EWOULDBLOCK when another open file holds a conflicting lock.
  virtual int Lock(int fd, LockHow how, LockWait wait) = 0;
  // One folder (no parents); -EEXIST when the name is taken.
  virtual int MakeDirectory(const std::string& path, uint32_t mode) = 0;
  // Every name of the folder, in no particular order. A listing that breaks off part way is a
  // failure, never a shorter list.
  virtual int ListDirectory(const std::string& path, std::vector<DirEntry>* out) = 0;
  // The absolute path with every symbolic link, "." and ".." resolved; the file must exist.
  virtual int RealPath(const std::string& path, std::string* out) = 0;
  // Bytes an unprivileged writer may still use on the file system holding `path`.
  virtual int FreeSpace(const std::string& path, uint64_t* bytes) = 0;
  // 0 when the process may write the file (the permission bits and a read-only file system
  // both count); -ENOENT when it does not exist.
  virtual int CheckWritable(const std::string& path) = 0;
  // Sets the file's last-write time to now (the contents stay as they are).
  virtual int TouchModified(const std::string& path) = 0;

  // Opens with the descriptor owned: the result closes it through the program-wide
  // FileSystem. Empty on failure, with -errno in `*error` when given.
  UniqueFd OpenOwned(const std::string& path, OpenHow how, int* error = nullptr);
  int Lock(int fd, LockHow how) { return Lock(fd, how, LockWait::Never); }
  // Convenience forms of the scattered transfers.
  int64_t ReadAt(int fd, void* data, size_t size, uint64_t offset) {
    IoSlice s{data, size};
    return ReadAt(fd, &s, 1, offset);
  }
  int64_t WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
    IoSlice s{const_cast<void*>(data), size};
    return WriteAt(fd, &s, 1, offset);
  }
};

// The real POSIX calls.
class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, OpenHow how) override;
  int Close(int fd) override;
  using FileSystem::Lock;
  using FileSystem::ReadAt;
  using FileSystem::WriteAt;
  int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int Truncate(int fd, uint64_t size) override;
  int Sync(int fd) override;
  int Stat(const std::string& path, FileStat* out) override;
  int LinkStat(const std::string& path, FileStat* out) override;
  int FStat(int fd, FileStat* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int SetMode(int fd, uint32_t mode) override;
  int SetOwner(int fd, uint32_t owner, uint32_t group) override;
  int CopyAttributes(int from, int to) override;
  int64_t CopyRange(int from, int to, uint64_t size) override;
  int SyncDirectory(const std::string& path) override;
  int Lock(int fd, LockHow how, LockWait wait) override;
  int MakeDirectory(const std::string& path, uint32_t mode) override;
  int ListDirectory(const std::string& path, std::vector<DirEntry>* out) override;
  int RealPath(const std::string& path, std::string* out) override;
  int FreeSpace(const std::string& path, uint64_t* bytes) override;
  int CheckWritable(const std::string& path) override;
  int TouchModified(const std::string& path) override;
};

// The effective user id of the process (who a new file belongs to).
uint32_t ProcessUserId();

// The program-wide instance. SetFileSystem(nullptr) restores the real one; tests that install
// another restore it before they end.
FileSystem& CurrentFileSystem();
void SetFileSystem(FileSystem* fs);
PosixFileSystem& RealFileSystem();

// Reads the whole regular file at `path` through the program-wide FileSystem: 0 or -errno
// (-EISDIR for a folder, -EINVAL for anything else that is not a regular file). `st`, when
// given, receives the stat of the file as it was opened.
int ReadFileContents(const std::string& path, std::string* bytes, FileStat* st = nullptr);

// A FileSystem for tests: passes every call to the one it wraps, except those it was told to
// fail. A fault can be limited to descriptors opened from one path. Safe to call from several
// threads at once (project synchronization reads files on worker threads).
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Op {
    Open,
    Read,
    Write,
    Sync,
    Rename,
    Unlink,
    Truncate,
    Stat,  // Stat and LinkStat
    SetMode,
    SetOwner,
    CopyAttributes,
    SyncDirectory,
    Lock,
    MakeDirectory,
    List,
    RealPath,
    FreeSpace,
    CheckWritable,
    TouchModified,
    Count
  };

  explicit FaultyFileSystem(FileSystem& inner = RealFileSystem()) : inner_(inner) {}

  // Makes `op` fail with -error after `skip` more calls that succeed, for `times` calls
  // (-1: until Heal).
  void Fail(Op op, int error = 5 /* EIO */, int skip = 0, int times = -1);
  // Writes succeed until `bytes` more bytes have been written (the write that crosses the
  // limit is cut short), then fail with ENOSPC.
  void DiskFullAfter(uint64_t bytes);
  // Limits every fault to this path (and descriptors opened from it); empty: every file.
  void OnlyFor(std::string path);
  // FreeSpace answers `bytes` (for any path) instead of asking the file system.
  void ReportFreeSpace(uint64_t bytes);
  // Removes every fault, the disk-full limit and the reported free space.
  void Heal();
  // Calls of `op` that were failed on purpose.
  int Failures(Op op) const;

  int Open(const std::string& path, OpenHow how) override;
  int Close(int fd) override;
  using FileSystem::Lock;
  using FileSystem::ReadAt;
  using FileSystem::WriteAt;
  int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int Truncate(int fd, uint64_t size) override;
  int Sync(int fd) override;
  int Stat(const std::string& path, FileStat* out) override;
  int LinkStat(const std::string& path, FileStat* out) override;
  int FStat(int fd, FileStat* out) override { return inner_.FStat(fd, out); }
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int SetMode(int fd, uint32_t mode) override;
  int SetOwner(int fd, uint32_t owner, uint32_t group) override;
  int CopyAttributes(int from, int to) override;
  int64_t CopyRange(int from, int to, uint64_t size) override;
  int SyncDirectory(const std::string& path) override;
  int Lock(int fd, LockHow how, LockWait wait) override;
  int MakeDirectory(const std::string& path, uint32_t mode) override;
  int ListDirectory(const std::string& path, std::vector<DirEntry>* out) override;
  int RealPath(const std::string& path, std::string* out) override;
  int FreeSpace(const std::string& path, uint64_t* bytes) override;
  int CheckWritable(const std::string& path) override;
  int TouchModified(const std::string& path) override;

 private:
  struct Rule {
    bool armed = false;
    int error = 0;
    int skip = 0;
    int times = 0;
    int failed = 0;
  };
  // The error to fail with, or 0 to pass the call on.
  int Check(Op op, bool applies);
  int CheckPath(Op op, const std::string& path);
  int CheckFd(Op op, int fd);
  bool AppliesToPath(const std::string& path) const;
  bool AppliesToFd(int fd) const;

  FileSystem& inner_;
  mutable std::mutex mutex_;  // guards everything below
  Rule rules_[static_cast<int>(Op::Count)];
  std::string onlyPath_;
  bool diskLimited_ = false;
  uint64_t diskLeft_ = 0;
  bool freeSpaceReported_ = false;
  uint64_t freeSpace_ = 0;
  // Descriptors opened from onlyPath_.
  static constexpr int kMaxTracked = 64;
  int trackedFds_[kMaxTracked] = {};
  int trackedCount_ = 0;
};

}  // namespace codalith
