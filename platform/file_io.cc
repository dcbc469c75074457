/*
 * Implements file access on POSIX calls, and wraps it for tests. PosixFileSystem turns each call
 * into a system call, retries EINTR where it loops, and reports failure as a negative errno, so 0
 * or a count means success. CurrentFileSystem hands out whichever FileSystem SetFileSystem
 * installed, falling back to one never-destroyed PosixFileSystem; ReadFileContents and the base
 * CopyRange work only through that interface. FaultyFileSystem forwards to an inner file system
 * but can fail chosen operations after a number of calls, cap written bytes to act as a full disk,
 * and limit both to one path and the descriptors opened on it.
 */
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace codalith {
namespace {

// Installed by SetFileSystem; while null, CurrentFileSystem falls back to RealFileSystem.
FileSystem* g_fileSystem = nullptr;

// A negative errno for the last failed call; if errno is 0 it gives -EIO instead, so a failure is
// never read as success.
int Errno() {
  return errno ? -errno : -EIO;
}

// Converts slices to iovecs in batches the kernel accepts and loops over interrupted calls.
template <typename Call>
int64_t Vectored(const IoSlice* slices, int count, uint64_t offset, Call call) {
  constexpr int kBatch = 64;
  int64_t total = 0;
  // Each batch starts where the bytes moved so far end: 100 slices of 10 bytes go as 64 slices at
  // offset, then 36 at offset + 640.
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
    // An error after some bytes moved reports those bytes, not the error; only a failure in the
    // first batch returns a negative errno.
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
  out->directory = S_ISDIR(st.st_mode);
  out->link = S_ISLNK(st.st_mode);
  out->device = static_cast<uint64_t>(st.st_dev);
  out->inode = static_cast<uint64_t>(st.st_ino);
  out->links = static_cast<uint64_t>(st.st_nlink);
  out->owner = static_cast<uint32_t>(st.st_uid);
  out->group = static_cast<uint32_t>(st.st_gid);
  out->ctimeSec = static_cast<int64_t>(st.st_ctim.tv_sec);
  out->ctimeNsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
}

// Anything but a regular file or a directory, such as a FIFO or a device, is Other.
EntryKind KindOf(mode_t mode) {
  return S_ISREG(mode) ? EntryKind::File : S_ISDIR(mode) ? EntryKind::Directory : EntryKind::Other;
}

}  // namespace

int PosixFileSystem::Open(const std::string& path, OpenHow how) {
  int flags = O_CLOEXEC;
  mode_t mode = 0;
  // Create uses 0666 so the umask decides the final bits; CreateNew fails with -EEXIST on an
  // existing path; CreatePrivate refuses a final symbolic link but opens an existing file with the
  // mode it already has. The mode only matters when O_CREAT makes a new file.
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
    case OpenHow::CreatePrivate:
      flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
      mode = 0600;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  // Only EINTR is retried; any other failure comes back as a negative errno.
  return fd >= 0 ? fd : Errno();
}

int PosixFileSystem::Close(int fd) {
  return ::close(fd) == 0 ? 0 : Errno();
}

// preadv and pwritev leave the descriptor's file offset unchanged, so transfers at different
// offsets on one descriptor do not disturb each other.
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

int PosixFileSystem::LinkStat(const std::string& path, FileStat* out) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Errno();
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

int PosixFileSystem::SetMode(int fd, uint32_t mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : Errno();
}

int PosixFileSystem::SetOwner(int fd, uint32_t owner, uint32_t group) {
  return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : Errno();
}

int64_t FileSystem::CopyRange(int from, int to, uint64_t size) {
  constexpr size_t kChunk = 1 << 20;
  // Sized to the copy, so a zero-length copy allocates nothing and a small one no more than it
  // needs.
  std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(size, kChunk)));
  uint64_t at = 0;
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - at, kChunk));
    const int64_t got = ReadAt(from, chunk.data(), want, at);
    if (got < 0) return got;
    if (got == 0) break;
    for (int64_t put = 0; put < got;) {  // a short write is continued until it fails
      const int64_t n = WriteAt(to, chunk.data() + put, static_cast<size_t>(got - put),
                                at + static_cast<uint64_t>(put));
      if (n < 0) return n;
      // A write that moves nothing would loop for ever, so it is reported as -EIO.
      if (n == 0) return -EIO;
      put += n;
    }
    at += static_cast<uint64_t>(got);
  }
  return static_cast<int64_t>(at);
}

// A clone takes the source file whole, and the count returned is then size as asked; a zero size
// skips the clone.
int64_t PosixFileSystem::CopyRange(int from, int to, uint64_t size) {
  // A file system that shares blocks between files makes the copy at once.
  if (size > 0 && ::ioctl(to, FICLONE, from) == 0) return static_cast<int64_t>(size);
  // Otherwise the kernel copies without passing the bytes through this process.
  loff_t in = 0, out = 0;
  // The kernel advances in and out together with every chunk (at most 1 GiB each), so both files
  // keep matching offsets.
  while (static_cast<uint64_t>(in) < size) {
    const ssize_t n = ::copy_file_range(
        from, &in, to, &out,
        static_cast<size_t>(std::min<uint64_t>(size - static_cast<uint64_t>(in), 1u << 30)), 0);
    if (n > 0) continue;
    // The source ended early: the bytes copied so far are returned.
    if (n == 0) break;
    if (errno == EINTR) continue;
    // Not between these two file systems: the plain copy, from where this one stopped.
    if (in == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
      return FileSystem::CopyRange(from, to, size);
    // A failure after some bytes were copied is not handed to the plain copy; its error is
    // returned.
    return Errno();
  }
  return static_cast<int64_t>(in);
}

int PosixFileSystem::CopyAttributes(int from, int to) {
  // A first call with no buffer asks only for the size of the NUL-separated name list; a source
  // file system without extended attributes (ENOTSUP) counts as nothing to copy.
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? 0 : Errno();
  if (size == 0) return 0;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::flistxattr(from, names.data(), names.size());
  if (size < 0) return Errno();
  // The list may have shrunk between the two calls; one that grew makes the second call fail, and
  // that error is returned.
  names.resize(static_cast<size_t>(size));
  std::string value;
  // Each name ends at its NUL; values are fetched the same two-call way, and the first failure
  // stops the loop with the earlier attributes already set on to.
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    ssize_t n = ::fgetxattr(from, name, nullptr, 0);
    if (n < 0) return Errno();
    value.assign(static_cast<size_t>(n), '\0');
    n = ::fgetxattr(from, name, value.data(), value.size());
    if (n < 0) return Errno();
    if (::fsetxattr(to, name, value.data(), static_cast<size_t>(n), 0) != 0) return Errno();
  }
  return 0;
}

int PosixFileSystem::SyncDirectory(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Errno();
  // The descriptor is closed whether or not the sync worked; only the sync's result is returned.
  int rc = ::fsync(fd) == 0 ? 0 : Errno();
  ::close(fd);
  // Some file systems cannot sync a folder; their renames are as durable as they get.
  return rc == -EINVAL || rc == -EROFS ? 0 : rc;
}

int PosixFileSystem::Lock(int fd, LockHow how, LockWait wait) {
  // Any LockHow other than Shared or Exclusive releases the lock.
  int op = how == LockHow::Shared ? LOCK_SH : how == LockHow::Exclusive ? LOCK_EX : LOCK_UN;
  // With LockWait::Never a lock held elsewhere fails at once with -EWOULDBLOCK instead of waiting.
  if (wait == LockWait::Never) op |= LOCK_NB;
  int rc;
  do {
    rc = ::flock(fd, op);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : Errno();
}

int PosixFileSystem::MakeDirectory(const std::string& path, uint32_t mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : Errno();
}

int PosixFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>* out) {
  // Cleared first so that every failure, at open or midway, leaves out empty.
  out->clear();
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return Errno();
  const int dirFd = ::dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on error; only the reset errno tells them apart.
    errno = 0;
    const dirent* e = ::readdir(dir.get());
    if (!e) {
      if (errno != 0) {
        const int error = -errno;
        out->clear();
        return error;
      }
      return 0;
    }
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    DirEntry entry;
    entry.name = name;
    struct stat st;
    switch (e->d_type) {
      case DT_REG:
        entry.kind = EntryKind::File;
        break;
      case DT_DIR:
        entry.kind = EntryKind::Directory;
        break;
      // A link is marked as one and typed by its target; a dangling link keeps DirEntry's default
      // kind.
      case DT_LNK:
        entry.link = true;
        if (::fstatat(dirFd, name, &st, 0) == 0) entry.kind = KindOf(st.st_mode);
        break;
      case DT_UNKNOWN:
        // File systems that do not fill in the type: ask for it.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          // The entry is first examined without following it; only a link is then followed, so it
          // ends up typed as a DT_LNK entry would be.
          entry.link = S_ISLNK(st.st_mode);
          if (!entry.link)
            entry.kind = KindOf(st.st_mode);
          else if (::fstatat(dirFd, name, &st, 0) == 0)
            entry.kind = KindOf(st.st_mode);
        }
        break;
      // FIFOs, sockets and devices keep DirEntry's default kind.
      default:
        break;
    }
    out->push_back(std::move(entry));
  }
}

int PosixFileSystem::RealPath(const std::string& path, std::string* out) {
  // realpath with a null buffer allocates the result with malloc, so it is released with free.
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), ::free);
  if (!resolved) return Errno();
  *out = resolved.get();
  return 0;
}

int PosixFileSystem::FreeSpace(const std::string& path, uint64_t* bytes) {
  struct statvfs sv;
  // f_bavail counts blocks free to unprivileged users, in units of f_frsize: 1000 blocks of 4096
  // bytes give 4096000.
  if (::statvfs(path.c_str(), &sv) != 0) return Errno();
  *bytes = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
  return 0;
}

int PosixFileSystem::TouchModified(const std::string& path) {
  // A null times array sets both the access and the modification time to now.
  return ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0 ? 0 : -errno;
}

int PosixFileSystem::CheckWritable(const std::string& path) {
  // access checks with the real user and group ids, not the effective ones.
  return ::access(path.c_str(), W_OK) == 0 ? 0 : Errno();
}

UniqueFd FileSystem::OpenOwned(const std::string& path, OpenHow how, int* error) {
  const int fd = Open(path, how);
  // error gets the negative errno, or 0 on success; a failed open returns an empty UniqueFd.
  if (error) *error = fd < 0 ? fd : 0;
  return fd < 0 ? UniqueFd() : UniqueFd(fd, UniqueFd::CloseBy::FileSystem);
}

int ReadFileContents(const std::string& path, std::string* bytes, FileStat* st) {
  FileSystem& fs = CurrentFileSystem();
  FileStat own;
  if (!st) st = &own;
  // Opening a pipe or a device for reading could wait for ever: only regular files are read.
  int rc = fs.Stat(path, st);
  // A directory gives -EISDIR, any other non-regular file -EINVAL.
  if (rc == 0 && !st->regular) rc = st->directory ? -EISDIR : -EINVAL;
  if (rc != 0) return rc;
  UniqueFd fd = fs.OpenOwned(path, OpenHow::Read, &rc);
  if (!fd.valid()) return rc;
  // Checked again on the open descriptor: the path may name another file by now, and st ends up
  // describing the file actually read.
  if ((rc = fs.FStat(fd.get(), st)) != 0) return rc;
  if (!st->regular) return st->directory ? -EISDIR : -EINVAL;
  bytes->assign(static_cast<size_t>(st->size), '\0');
  size_t have = 0;
  for (;;) {
    // Past the size stat gave, the buffer grows: a file that grew meanwhile is read to its end.
    if (have == bytes->size()) bytes->resize(std::max<size_t>(bytes->size() * 2, 4096));
    // Reads until a read returns 0: a 10-byte file fills 10, grows the buffer to 4096, reads 0 and
    // is cut back to 10; a file whose stat size is 0 starts at 4096.
    const int64_t n = fs.ReadAt(fd.get(), bytes->data() + have, bytes->size() - have, have);
    if (n < 0) {
      // No partial contents are left behind on a read error.
      bytes->clear();
      return static_cast<int>(n);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes->resize(have);
  // A failing close is still reported, although the bytes are already in place.
  return fd.Close();
}

uint32_t ProcessUserId() {
  return static_cast<uint32_t>(::geteuid());
}

PosixFileSystem& RealFileSystem() {
  // Never destroyed: tables closed by static destructors at exit still reach it.
  static PosixFileSystem* real = new PosixFileSystem;
  return *real;
}

FileSystem& CurrentFileSystem() {
  return g_fileSystem ? *g_fileSystem : RealFileSystem();
}
// Only the pointer is stored: the caller keeps ownership, the object must stay alive while
// installed, and null returns to the real file system.
void SetFileSystem(FileSystem* fs) {
  g_fileSystem = fs;
}

// --- FaultyFileSystem ---------------------------------------------------------------------

void FaultyFileSystem::Fail(Op op, int error, int skip, int times) {
  // Rewrites the rule for op while its failed count carries on. A negative times fails every
  // applicable call after the skipped ones; 0 fails none.
  std::lock_guard<std::mutex> lock(mutex_);
  Rule& r = rules_[static_cast<int>(op)];
  r.armed = true;
  r.error = error;
  r.skip = skip;
  r.times = times;
}

void FaultyFileSystem::DiskFullAfter(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  diskLimited_ = true;
  // Counts down as writes through applicable descriptors succeed; see WriteAt.
  diskLeft_ = bytes;
}

void FaultyFileSystem::OnlyFor(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty path makes every rule apply everywhere. Otherwise only calls on exactly this path
  // string, and descriptors Open returns for it from now on, are affected.
  onlyPath_ = std::move(path);
}

void FaultyFileSystem::ReportFreeSpace(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  freeSpaceReported_ = true;
  freeSpace_ = bytes;
}

void FaultyFileSystem::Heal() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only disarms: failed counts, the OnlyFor path and the tracked descriptors stay.
  for (Rule& r : rules_) r.armed = false;
  diskLimited_ = false;
  freeSpaceReported_ = false;
}

int FaultyFileSystem::Failures(Op op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rules_[static_cast<int>(op)].failed;
}

// Called with mutex_ held.
int FaultyFileSystem::Check(Op op, bool applies) {
  // Skips are used up only by calls the rule applies to: with skip 2 and times 1, the third
  // applicable call fails and later ones pass.
  Rule& r = rules_[static_cast<int>(op)];
  if (!r.armed || !applies) return 0;
  if (r.skip > 0) {
    --r.skip;
    return 0;
  }
  if (r.times == 0) return 0;
  if (r.times > 0) --r.times;
  // Counts injected failures, which Failures reports.
  ++r.failed;
  return r.error;
}

int FaultyFileSystem::CheckPath(Op op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Check(op, AppliesToPath(path));
}

int FaultyFileSystem::CheckFd(Op op, int fd) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Check(op, AppliesToFd(fd));
}

bool FaultyFileSystem::AppliesToPath(const std::string& path) const {
  return onlyPath_.empty() || path == onlyPath_;
}

bool FaultyFileSystem::AppliesToFd(int fd) const {
  if (onlyPath_.empty()) return true;
  return std::find(trackedFds_, trackedFds_ + trackedCount_, fd) != trackedFds_ + trackedCount_;
}

int FaultyFileSystem::Open(const std::string& path, OpenHow how) {
  // Injected errors are positive errno values, returned negated like real failures, and the inner
  // file system is not called.
  if (int e = CheckPath(Op::Open, path)) return -e;
  int fd = inner_.Open(path, how);
  std::lock_guard<std::mutex> lock(mutex_);
  // Tracked only on success; once kMaxTracked descriptors are tracked, further ones escape
  // descriptor-based faults.
  if (fd >= 0 && !onlyPath_.empty() && path == onlyPath_ && trackedCount_ < kMaxTracked)
    trackedFds_[trackedCount_++] = fd;
  return fd;
}

int FaultyFileSystem::Close(int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Untracked before the real close, so a number reused for another file is no longer taken for
    // the OnlyFor path; the last entry fills the gap.
    int* end = trackedFds_ + trackedCount_;
    int* it = std::find(trackedFds_, end, fd);
    if (it != end) {
      *it = end[-1];
      --trackedCount_;
    }
  }
  return inner_.Close(fd);
}

int64_t FaultyFileSystem::ReadAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  if (int e = CheckFd(Op::Read, fd)) return -e;
  return inner_.ReadAt(fd, slices, count, offset);
}

int64_t FaultyFileSystem::WriteAt(int fd, const IoSlice* slices, int count, uint64_t offset) {
  // The lock also covers the inner write, so the remaining disk budget and the bytes written
  // change together; writes through this object run one at a time.
  std::lock_guard<std::mutex> lock(mutex_);
  bool applies = AppliesToFd(fd);
  if (int e = Check(Op::Write, applies)) return -e;
  if (!diskLimited_ || !applies) return inner_.WriteAt(fd, slices, count, offset);
  if (diskLeft_ == 0) return -ENOSPC;
  // Pass on only the slices (and the part of a slice) that still fit.
  IoSlice cut[64];
  int n = 0;
  uint64_t room = diskLeft_;
  // With 100 bytes left, slices of 60 and 80 pass on 60 and 40; the write returns 100 and the next
  // one gets -ENOSPC. At most 64 slices go on, so a longer list comes back short.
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
  // Truncation leaves the disk-full budget untouched.
  if (int e = CheckFd(Op::Truncate, fd)) return -e;
  return inner_.Truncate(fd, size);
}

int FaultyFileSystem::Sync(int fd) {
  if (int e = CheckFd(Op::Sync, fd)) return -e;
  return inner_.Sync(fd);
}

int FaultyFileSystem::Stat(const std::string& path, FileStat* out) {
  if (int e = CheckPath(Op::Stat, path)) return -e;
  return inner_.Stat(path, out);
}

int FaultyFileSystem::LinkStat(const std::string& path, FileStat* out) {
  // Shares the Stat rule, so a fault set for Op::Stat hits both calls.
  if (int e = CheckPath(Op::Stat, path)) return -e;
  return inner_.LinkStat(path, out);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Applies when either name matches the OnlyFor path.
    if (int e = Check(Op::Rename, AppliesToPath(from) || AppliesToPath(to))) return -e;
  }
  return inner_.Rename(from, to);
}

int FaultyFileSystem::Unlink(const std::string& path) {
  if (int e = CheckPath(Op::Unlink, path)) return -e;
  return inner_.Unlink(path);
}

int FaultyFileSystem::SetMode(int fd, uint32_t mode) {
  if (int e = CheckFd(Op::SetMode, fd)) return -e;
  return inner_.SetMode(fd, mode);
}

int FaultyFileSystem::SetOwner(int fd, uint32_t owner, uint32_t group) {
  if (int e = CheckFd(Op::SetOwner, fd)) return -e;
  return inner_.SetOwner(fd, owner, group);
}

int FaultyFileSystem::CopyAttributes(int from, int to) {
  // Whether the rule applies is decided by the target descriptor.
  if (int e = CheckFd(Op::CopyAttributes, to)) return -e;
  return inner_.CopyAttributes(from, to);
}

// Through this file system's own reads and writes, so that every fault and the disk-full
// limit apply to copies as they do to other transfers.
int64_t FaultyFileSystem::CopyRange(int from, int to, uint64_t size) {
  return FileSystem::CopyRange(from, to, size);
}

int FaultyFileSystem::SyncDirectory(const std::string& path) {
  if (int e = CheckPath(Op::SyncDirectory, path)) return -e;
  return inner_.SyncDirectory(path);
}

int FaultyFileSystem::Lock(int fd, LockHow how, LockWait wait) {
  if (int e = CheckFd(Op::Lock, fd)) return -e;
  return inner_.Lock(fd, how, wait);
}

int FaultyFileSystem::MakeDirectory(const std::string& path, uint32_t mode) {
  if (int e = CheckPath(Op::MakeDirectory, path)) return -e;
  return inner_.MakeDirectory(path, mode);
}

int FaultyFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>* out) {
  if (int e = CheckPath(Op::List, path)) {
    // Like PosixFileSystem, a failure leaves out empty.
    out->clear();
    return -e;
  }
  return inner_.ListDirectory(path, out);
}

int FaultyFileSystem::RealPath(const std::string& path, std::string* out) {
  if (int e = CheckPath(Op::RealPath, path)) return -e;
  return inner_.RealPath(path, out);
}

int FaultyFileSystem::FreeSpace(const std::string& path, uint64_t* bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (int e = Check(Op::FreeSpace, AppliesToPath(path))) return -e;
    // A reported value replaces the real one, and only after an armed FreeSpace fault has had its
    // turn.
    if (freeSpaceReported_) {
      *bytes = freeSpace_;
      return 0;
    }
  }
  return inner_.FreeSpace(path, bytes);
}

int FaultyFileSystem::TouchModified(const std::string& path) {
  if (int e = CheckPath(Op::TouchModified, path)) return -e;
  return inner_.TouchModified(path);
}

int FaultyFileSystem::CheckWritable(const std::string& path) {
  if (int e = CheckPath(Op::CheckWritable, path)) return -e;
  return inner_.CheckWritable(path);
}

}  // namespace codalith
