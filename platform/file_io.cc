#include "platform/file_io.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace codalith {
namespace {

FileSystem* g_fileSystem = nullptr;

int Errno() {
  return errno ? -errno : -EIO;
}

// Converts slices to iovecs in batches the kernel accepts and loops over interrupted calls.
template <typename Call>
int64_t Vectored(const IoSlice* slices, int count, uint64_t offset, Call call) {
  constexpr int kBatch = 64;
  int64_t total = 0;
  for (int first = 0; first < count; first += kBatch) {
    int n = std::min(kBatch, count - first);
    iovec iov[kBatch];
    size_t want = 0;
    for (int i = 0; i < n; ++i) {
      iov[i].iov_base = slices[first + i].data;
      iov[i].iov_len = slices[first + i].size;
      want += slices[first + i].size;
    }
    ssize_t got;
    do {
      got = call(iov, n, static_cast<off_t>(offset + static_cast<uint64_t>(total)));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return total > 0 ? total : Errno();
    total += got;
    if (static_cast<size_t>(got) < want) break;  // short transfer: the caller decides
  }
  return total;
}

void FillStat(const struct stat& st, FileStat* out) {
  out->size = static_cast<uint64_t>(st.st_size);
  out->mtimeSec = static_cast<int64_t>(st.st_mtim.tv_sec);
  out->mtimeNsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
  out->mode = static_cast<uint32_t>(st.st_mode);
  out->regular = S_ISREG(st.st_mode);
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, OpenHow how) {
  int flags = O_CLOEXEC;
  mode_t mode = 0;
  switch (how) {
    case OpenHow::Read:
      flags |= O_RDONLY;
      break;
    case OpenHow::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenHow::Create:
      flags |= O_RDWR | O_CREAT;
      mode = 0666;
      break;
    case OpenHow::CreateNew:
      flags |= O_RDWR | O_CREAT | O_EXCL;
      mode = 0600;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? fd : Errno();
}

int PosixFileSystem::Close(int fd) {
  return ::close(fd) == 0 ? 0 : Errno();
}

int64_t PosixFileSystem::ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  return Vectored(slices, count, offset,
                  [fd](iovec* iov, int n, off_t at) { return ::preadv(fd, iov, n, at); });
}

int64_t PosixFileSystem::WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  return Vectored(slices, count, offset,
                  [fd](iovec* iov, int n, off_t at) { return ::pwritev(fd, iov, n, at); });
}

int PosixFileSystem::Truncate(int fd, uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : Errno();
}

int PosixFileSystem::Sync(int fd) {
  return ::fsync(fd) == 0 ? 0 : Errno();
}

int PosixFileSystem::Stat(const std::string& path, FileStat* out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Errno();
  FillStat(st, out);
  return 0;
}

int PosixFileSystem::FStat(int fd, FileStat* out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Errno();
  FillStat(st, out);
  return 0;
}

int PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : Errno();
}

int PosixFileSystem::Unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : Errno();
}

int PosixFileSystem::Lock(int fd, LockHow how) {
  int op = how == LockHow::Shared ? LOCK_SH : how == LockHow::Exclusive ? LOCK_EX : LOCK_UN;
  int rc;
  do {
    rc = ::flock(fd, op | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : Errno();
}

PosixFileSystem& RealFileSystem() {
  // Never destroyed: tables closed by static destructors at exit still reach it.
  static PosixFileSystem* real = new PosixFileSystem;
  return *real;
}

FileSystem& CurrentFileSystem() {
  return g_fileSystem ? *g_fileSystem : RealFileSystem();
}
void SetFileSystem(FileSystem* fs) {
  g_fileSystem = fs;
}

// --- FaultyFileSystem ---------------------------------------------------------------------

void FaultyFileSystem::Fail(Op op, int error, int skip, int times) {
  Rule& r = rules_[static_cast<int>(op)];
  r.armed = true;
  r.error = error;
  r.skip = skip;
  r.times = times;
}

void FaultyFileSystem::DiskFullAfter(uint64_t bytes) {
  diskLimited_ = true;
  diskLeft_ = bytes;
}

void FaultyFileSystem::Heal() {
  for (Rule& r : rules_) r.armed = false;
  diskLimited_ = false;
}

int FaultyFileSystem::Check(Op op, bool applies) {
  Rule& r = rules_[static_cast<int>(op)];
  if (!r.armed || !applies) return 0;
  if (r.skip > 0) {
    --r.skip;
    return 0;
  }
  if (r.times == 0) return 0;
  if (r.times > 0) --r.times;
  ++r.failed;
  return r.error;
}

bool FaultyFileSystem::AppliesToPath(const std::string& path) const {
  return onlyPath_.empty() || path == onlyPath_;
}

bool FaultyFileSystem::AppliesToFd(int fd) const {
  if (onlyPath_.empty()) return true;
  return std::find(trackedFds_, trackedFds_ + trackedCount_, fd) != trackedFds_ + trackedCount_;
}

int FaultyFileSystem::Open(const std::string& path, OpenHow how) {
  if (int e = Check(Op::Open, AppliesToPath(path))) return -e;
  int fd = inner_.Open(path, how);
  if (fd >= 0 && !onlyPath_.empty() && path == onlyPath_ && trackedCount_ < kMaxTracked)
    trackedFds_[trackedCount_++] = fd;
  return fd;
}

int FaultyFileSystem::Close(int fd) {
  int* end = trackedFds_ + trackedCount_;
  int* it = std::find(trackedFds_, end, fd);
  if (it != end) {
    *it = end[-1];
    --trackedCount_;
  }
  return inner_.Close(fd);
}

int64_t FaultyFileSystem::ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  if (int e = Check(Op::Read, AppliesToFd(fd))) return -e;
  return inner_.ReadAt(fd, slices, count, offset);
}

int64_t FaultyFileSystem::WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  bool applies = AppliesToFd(fd);
  if (int e = Check(Op::Write, applies)) return -e;
  if (!diskLimited_ || !applies) return inner_.WriteAt(fd, slices, count, offset);
  if (diskLeft_ == 0) return -ENOSPC;
  // Pass on only the slices (and the part of a slice) that still fit.
  IoSlice cut[64];
  int n = 0;
  uint64_t room = diskLeft_;
  for (int i = 0; i < count && room > 0 && n < 64; ++i) {
    size_t take = static_cast<size_t>(std::min<uint64_t>(slices[i].size, room));
    cut[n++] = IoSlice{slices[i].data, take};
    room -= take;
  }
  int64_t got = inner_.WriteAt(fd, cut, n, offset);
  if (got > 0) diskLeft_ -= static_cast<uint64_t>(got);
  return got;
}

int FaultyFileSystem::Truncate(int fd, uint64_t size) {
  if (int e = Check(Op::Truncate, AppliesToFd(fd))) return -e;
  return inner_.Truncate(fd, size);
}

int FaultyFileSystem::Sync(int fd) {
  if (int e = Check(Op::Sync, AppliesToFd(fd))) return -e;
  return inner_.Sync(fd);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (int e = Check(Op::Rename, AppliesToPath(from) || AppliesToPath(to))) return -e;
  return inner_.Rename(from, to);
}

int FaultyFileSystem::Unlink(const std::string& path) {
  if (int e = Check(Op::Unlink, AppliesToPath(path))) return -e;
  return inner_.Unlink(path);
}

}  // namespace codalith
