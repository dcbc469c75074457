#pragma once
// The platform file interface. Every byte the disk-file table, the page cache and the save
// code move goes through the program-wide FileSystem, so that tests can put a
// FaultyFileSystem in its place and make reads, writes, renames, syncs or opens fail, or make
// the disk fill up.
//
// Conventions: calls return 0 (or a descriptor, or a byte count) on success and -errno on
// failure; nothing throws. Descriptors are opened close-on-exec. Paths are byte strings and
// are used exactly as given.

#include <cstddef>
#include <cstdint>
#include <string>

namespace codalith {

enum class OpenHow {
  Read,       // existing file, read only
  ReadWrite,  // existing file, read and write
  Create,     // read and write; created (mode 0666 less umask) when missing, never truncated
  CreateNew,  // read and write; a new file with mode 0600, failing with -EEXIST if the name exists
};

enum class LockHow { Shared, Exclusive, Unlock };

struct FileStat {
  uint64_t size = 0;
  int64_t mtimeSec = 0;   // last write, seconds since 1970-01-01 UTC
  int64_t mtimeNsec = 0;  // and nanoseconds within that second
  uint32_t mode = 0;      // permission and type bits as stat reports them
  bool regular = false;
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
  virtual int FStat(int fd, FileStat* out) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Advisory whole-file lock (flock semantics: per open file, dropped at close), never waits:
  // -EWOULDBLOCK when another open file holds a conflicting lock.
  virtual int Lock(int fd, LockHow how) = 0;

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
  using FileSystem::ReadAt;
  using FileSystem::WriteAt;
  int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int Truncate(int fd, uint64_t size) override;
  int Sync(int fd) override;
  int Stat(const std::string& path, FileStat* out) override;
  int FStat(int fd, FileStat* out) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Lock(int fd, LockHow how) override;
};

// The program-wide instance. SetFileSystem(nullptr) restores the real one; tests that install
// another restore it before they end.
FileSystem& CurrentFileSystem();
void SetFileSystem(FileSystem* fs);
PosixFileSystem& RealFileSystem();

// A FileSystem for tests: passes every call to the one it wraps, except those it was told to
// fail. A fault can be limited to descriptors opened from one path.
class FaultyFileSystem final : public FileSystem {
 public:
  enum class Op { Open, Read, Write, Sync, Rename, Unlink, Truncate, Count };

  explicit FaultyFileSystem(FileSystem& inner = RealFileSystem()) : inner_(inner) {}

  // Makes `op` fail with -error after `skip` more calls that succeed, for `times` calls
  // (-1: until Heal).
  void Fail(Op op, int error = 5 /* EIO */, int skip = 0, int times = -1);
  // Writes succeed until `bytes` more bytes have been written (the write that crosses the
  // limit is cut short), then fail with ENOSPC.
  void DiskFullAfter(uint64_t bytes);
  // Limits every fault to this path (and descriptors opened from it); empty: every file.
  void OnlyFor(std::string path) { onlyPath_ = std::move(path); }
  // Removes every fault and the disk-full limit.
  void Heal();
  // Calls of `op` that were failed on purpose.
  int Failures(Op op) const { return rules_[static_cast<int>(op)].failed; }

  int Open(const std::string& path, OpenHow how) override;
  int Close(int fd) override;
  using FileSystem::ReadAt;
  using FileSystem::WriteAt;
  int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) override;
  int Truncate(int fd, uint64_t size) override;
  int Sync(int fd) override;
  int Stat(const std::string& path, FileStat* out) override { return inner_.Stat(path, out); }
  int FStat(int fd, FileStat* out) override { return inner_.FStat(fd, out); }
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  int Lock(int fd, LockHow how) override { return inner_.Lock(fd, how); }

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
  bool AppliesToPath(const std::string& path) const;
  bool AppliesToFd(int fd) const;

  FileSystem& inner_;
  Rule rules_[static_cast<int>(Op::Count)];
  std::string onlyPath_;
  bool diskLimited_ = false;
  uint64_t diskLeft_ = 0;
  // Descriptors opened from onlyPath_.
  static constexpr int kMaxTracked = 64;
  int trackedFds_[kMaxTracked] = {};
  int trackedCount_ = 0;
};

}  // namespace codalith
