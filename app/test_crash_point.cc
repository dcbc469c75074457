/*
 * Lets a test end the process after a set number of writes. When CODALITH_TEST_CRASH_AFTER_WRITES
 * holds a number, InstallTestCrashPoint sets a FileSystem in front of the real one for the whole
 * program. Each call passes straight through except WriteAt, which counts and, once the count
 * reaches the limit, ends the process with kTestCrashStatus. At a normal exit, the number of
 * writes is printed to stderr.
 */
#include "app/test_crash_point.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file_io.h"

namespace codalith {
namespace {

// Passes every call to the real file system; counts the writes and ends the process before
// the one past the limit.
class CrashingFileSystem final : public FileSystem {
 public:
  explicit CrashingFileSystem(uint64_t limit) : limit_(limit) {}
  uint64_t writes() const { return writes_.load(); }

  int Open(const std::string& path, OpenHow how) override { return real().Open(path, how); }
  int Close(int fd) override { return real().Close(fd); }
  using FileSystem::Lock;
  using FileSystem::ReadAt;
  using FileSystem::WriteAt;
  // The using declarations above keep the base class's other overloads of Lock, ReadAt and WriteAt
  // visible, since overriding one overload would otherwise hide them.
  int64_t ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) override {
    return real().ReadAt(fd, slices, count, offset);
  }
  int64_t WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) override {
    // fetch_add returns the count before this call. With a limit of 3, calls 0, 1 and 2 write, and
    // the fourth exits without writing; a limit of 0 exits at the first write. _exit skips atexit
    // handlers, so ReportWrites does not run on this path.
    if (writes_.fetch_add(1) >= limit_) _exit(kTestCrashStatus);
    return real().WriteAt(fd, slices, count, offset);
  }
  int Truncate(int fd, uint64_t size) override { return real().Truncate(fd, size); }
  int Sync(int fd) override { return real().Sync(fd); }
  int Stat(const std::string& path, FileStat* out) override { return real().Stat(path, out); }
  int LinkStat(const std::string& path, FileStat* out) override {
    return real().LinkStat(path, out);
  }
  int FStat(int fd, FileStat* out) override { return real().FStat(fd, out); }
  int Rename(const std::string& from, const std::string& to) override {
    return real().Rename(from, to);
  }
  int Unlink(const std::string& path) override { return real().Unlink(path); }
  int SetMode(int fd, uint32_t mode) override { return real().SetMode(fd, mode); }
  int SetOwner(int fd, uint32_t user, uint32_t group) override {
    return real().SetOwner(fd, user, group);
  }
  int CopyAttributes(int from, int to) override { return real().CopyAttributes(from, to); }
  int SyncDirectory(const std::string& path) override { return real().SyncDirectory(path); }
  int Lock(int fd, LockHow how, LockWait wait) override { return real().Lock(fd, how, wait); }
  int MakeDirectory(const std::string& path, uint32_t mode) override {
    return real().MakeDirectory(path, mode);
  }
  int ListDirectory(const std::string& path, std::vector<DirEntry>* out) override {
    return real().ListDirectory(path, out);
  }
  int RealPath(const std::string& path, std::string* out) override {
    return real().RealPath(path, out);
  }
  int FreeSpace(const std::string& path, uint64_t* bytes) override {
    return real().FreeSpace(path, bytes);
  }
  int CheckWritable(const std::string& path) override { return real().CheckWritable(path); }
  int TouchModified(const std::string& path) override { return real().TouchModified(path); }

 private:
  // The real file system is fetched on each call rather than stored.
  static FileSystem& real() { return RealFileSystem(); }
  const uint64_t limit_;
  std::atomic<uint64_t> writes_{0};
};

CrashingFileSystem* g_crashing = nullptr;

void ReportWrites() {
  if (g_crashing)
    fprintf(stderr, "test crash point: %llu writes\n",
            static_cast<unsigned long long>(g_crashing->writes()));
}

}  // namespace

void InstallTestCrashPoint() {
  const char* value = getenv("CODALITH_TEST_CRASH_AFTER_WRITES");
  // An unset or empty variable leaves the real file system in place.
  if (!value || !*value) return;
  char* end = nullptr;
  errno = 0;
  const unsigned long long limit = strtoull(value, &end, 10);
  // Trailing characters, as in "12x", or an out-of-range value end the process with status 2.
  if (errno != 0 || *end != '\0') {
    fprintf(stderr, "codalith: CODALITH_TEST_CRASH_AFTER_WRITES is not a number: %s\n", value);
    _exit(2);
  }
  // Lives until the process ends: the program-wide FileSystem is used to the last close.
  g_crashing = new CrashingFileSystem(limit);
  SetFileSystem(g_crashing);
  // ReportWrites prints the count of this file system at a normal exit only.
  atexit(ReportWrites);
}

}  // namespace codalith
