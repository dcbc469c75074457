// The disk-file table: 200 slots, each an open descriptor with its size and position; the
// bytes themselves go through the page cache.
//
// Locks (advisory flock, whole file): a file opened for writing holds an exclusive lock, a
// file opened for reading tries for a shared one and opens anyway when it cannot have it.
// So another running copy of the program can read a file this one writes, but cannot take
// write access to a file this one has open: its exclusive lock is refused and the file is
// busy. Descriptors stay open for the slot's whole life.
//
// Invariants: a slot is free exactly when references == 0 (and then fd is empty and no cache
// page belongs to it); no two open slots hold the same path (paths compare byte for byte);
// kDfReadOnly is set exactly when the descriptor cannot write.

#include "storage/disk_file_table.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;  // sizes and offsets are 32 bits

bool DeniesWriting(const FileStat& st) {
  return (st.mode & 0222) == 0;
}

}  // namespace

DiskFileTable::DiskFileTable(int cachePages)
    : cache_(std::make_unique<PageCache>(*this, cachePages)) {}

DiskFileTable::~DiskFileTable() {
  CloseAll();
}

const DiskFile* DiskFileTable::Get(int file) const {
  if (file < 0 || file >= kDiskFileSlots) return nullptr;
  const DiskFile& f = files_[file];
  return f.references > 0 ? &f : nullptr;
}

DiskFile* DiskFileTable::Open(int file) {
  return const_cast<DiskFile*>(Get(file));
}

uint32_t DiskFileTable::fileSize(int file) const {
  const DiskFile* f = Get(file);
  return f ? f->size : 0;
}

uint32_t DiskFileTable::filePosition(int file) const {
  const DiskFile* f = Get(file);
  return f ? f->position : 0;
}

uint32_t DiskFileTable::fileFlags(int file) const {
  const DiskFile* f = Get(file);
  return f ? f->flags : 0;
}

std::string DiskFileTable::filePath(int file) const {
  const DiskFile* f = Get(file);
  return f ? f->path : std::string();
}

void DiskFileTable::SetFlags(int file, uint32_t bits) {
  if (DiskFile* f = Open(file)) f->flags |= bits;
}

void DiskFileTable::ClearFlags(int file, uint32_t bits) {
  if (DiskFile* f = Open(file)) f->flags &= ~bits;
}

int DiskFileTable::FindPath(std::string_view path) const {
  for (int i = 0; i < kDiskFileSlots; ++i)
    if (files_[i].references > 0 && files_[i].path == path) return i;
  return -1;
}

int DiskFileTable::FreeSlot() const {
  for (int i = 0; i < kDiskFileSlots; ++i)
    if (files_[i].references == 0) return i;
  return -1;
}

UniqueFd DiskFileTable::OpenHandle(const std::string& path, bool create, bool readOnly,
                                   int* errorOut, bool* readOnlyOut) {
  FileSystem& fs = CurrentFileSystem();
  *readOnlyOut = false;
  int rc = 0;
  if (create) {
    UniqueFd fd = fs.OpenOwned(path, OpenHow::Create, &rc);
    // Lock before truncating: a file another holder has open must keep its contents.
    if (rc == 0) rc = fs.Lock(fd.get(), LockHow::Exclusive);
    if (rc == 0) rc = fs.Truncate(fd.get(), 0);
    if (rc != 0) {
      *errorOut = -rc;
      return UniqueFd();
    }
    return fd;
  }
  // Opening a pipe or a device for reading could wait for ever; only regular files qualify.
  FileStat st;
  if (rc = fs.Stat(path, &st); rc != 0) {
    *errorOut = -rc;
    return UniqueFd();
  }
  if (!st.regular) {
    *errorOut = EINVAL;
    return UniqueFd();
  }
  if (!readOnly) {
    UniqueFd fd = fs.OpenOwned(path, OpenHow::ReadWrite, &rc);
    if (fd.valid()) {
      FileStat fst;
      if (fs.FStat(fd.get(), &fst) == 0 && !DeniesWriting(fst) &&
          fs.Lock(fd.get(), LockHow::Exclusive) == 0) {
        return fd;
      }
    } else {
      *errorOut = -rc;
    }
  }
  // Read only: asked for, or writing was refused (attributes, permissions, another holder).
  UniqueFd fd = fs.OpenOwned(path, OpenHow::Read, &rc);
  if (!fd.valid()) {
    *errorOut = -rc;
    return fd;
  }
  fs.Lock(fd.get(), LockHow::Shared);  // a reader opens even when a writer holds the file
  *readOnlyOut = true;
  return fd;
}

int DiskFileTable::Install(int slot, UniqueFd fd, std::string path, uint32_t flags) {
  FileStat st;
  int rc = CurrentFileSystem().FStat(fd.get(), &st);
  if (rc != 0) {
    RecordErrorF(-rc, "Cannot open file: %s", path);
    errors_ |= kDiskErrOpen;
    return kNoDiskFile;
  }
  if (st.size > kMaxFileSize) {
    AlertF(AlertKind::Error, "File is too large to open: %s", path);
    return kNoDiskFile;
  }
  DiskFile& f = files_[slot];
  f = DiskFile{};
  f.flags = flags;
  f.fd = std::move(fd);
  f.useStamp = ++useCounter_;
  f.size = static_cast<uint32_t>(st.size);
  f.references = 1;
  f.path = std::move(path);
  f.exclusive = !(flags & kDfReadOnly);
  return slot;
}

int DiskFileTable::OpenDiskFile(std::string_view pathView, bool create, bool readOnly) {
  std::string path(pathView);
  if (int open = FindPath(path); open >= 0) {
    if (create) {
      RecordErrorF(EBUSY, "Cannot create file: %s", path);
      errors_ |= kDiskErrOpen;
      return kNoDiskFile;
    }
    ++files_[open].references;
    return open;
  }
  int slot = FreeSlot();
  if (slot < 0) {
    RecordErrorF(EMFILE, "Cannot open file: %s", path);
    errors_ |= kDiskErrOpen;
    return kNoDiskFile;
  }
  int error = 0;
  bool openedReadOnly = false;
  UniqueFd fd = OpenHandle(path, create, readOnly, &error, &openedReadOnly);
  files_[slot].error = fd.valid() ? 0 : error;
  if (!fd.valid()) {
    RecordErrorF(error, create ? "Cannot create file: %s" : "Cannot open file: %s", path);
    errors_ |= (error == ENOENT || error == ENOTDIR) ? kDiskErrNotFound : kDiskErrOpen;
    return kNoDiskFile;
  }
  return Install(slot, std::move(fd), std::move(path), openedReadOnly ? kDfReadOnly : 0);
}

void DiskFileTable::Release(int file) {
  DiskFile& f = files_[file];
  cache_->DropFile(file);
  if (int rc = f.fd.Close(); rc != 0) RecordError("Error closing file", "Error closing file", -rc);
  f = DiskFile{};
}

bool DiskFileTable::CloseDiskFile(int file) {
  DiskFile* f = Open(file);
  if (!f) return false;
  if (--f->references > 0) return true;
  f->references = 1;  // still open while its pages are written
  // A failed write was shown by the flush; the slot goes all the same, and the caller learns
  // from the result that the file on disk is incomplete.
  bool ok = cache_->FlushFile(file);
  Release(file);
  return ok;
}

void DiskFileTable::CloseAll() {
  for (int i = 0; i < kDiskFileSlots; ++i) {
    if (files_[i].references > 0) {
      cache_->FlushFile(i);
      Release(i);
    }
  }
}

int DiskFileTable::NewTempFile(std::string_view nameTemplate,
                               std::optional<std::string_view> extension,
                               std::string_view directory, std::string* chosenPath) {
  int slot = FreeSlot();
  if (slot < 0) {
    RecordErrorF(EMFILE, "Cannot create file: %s", JoinPath(directory, nameTemplate));
    errors_ |= kDiskErrOpen;
    return kNoDiskFile;
  }
  FileSystem& fs = CurrentFileSystem();
  std::string path;
  int rc = -EEXIST;
  UniqueFd fd;
  auto create = [&] {
    if (FindPath(path) >= 0)
      rc = -EEXIST;
    else
      fd = fs.OpenOwned(path, OpenHow::CreateNew, &rc);
  };
  // Every candidate is created with O_EXCL: a name is never checked first and taken later.
  if (!extension) {
    // The template's leading characters before its X's (at most three) stay; the rest of
    // the name, at least six characters, is random letters and digits.
    size_t keep = std::min<size_t>(nameTemplate.find('X'), 3);
    keep = std::min(keep, nameTemplate.size());
    size_t random = std::max<size_t>(nameTemplate.size() - keep, 6);
    for (int attempt = 0; attempt < 100 && rc == -EEXIST; ++attempt) {
      path = JoinPath(directory, std::string(nameTemplate.substr(0, keep)) + RandomChars(random));
      create();
    }
  } else {
    std::string prefix(nameTemplate.substr(0, std::min<size_t>(2, nameTemplate.size())));
    uint32_t number = static_cast<uint32_t>(SteadyClock().NowMs() & 0xFFFF);
    for (int attempt = 0; attempt < 65536 && rc == -EEXIST; ++attempt) {
      path = JoinPath(directory, Format("%s%06u%s", prefix, number, *extension));
      create();
      number = (number + 1) & 0xFFFF;
    }
  }
  if (!fd.valid()) {
    int error = -rc;
    files_[slot].error = error;
    RecordErrorF(error, "Cannot create file: %s", path);
    errors_ |= (error == ENOENT || error == ENOTDIR) ? kDiskErrNotFound : kDiskErrOpen;
    return kNoDiskFile;
  }
  fs.Lock(fd.get(), LockHow::Exclusive);  // a new 0600 file: nobody else can hold it
  int result = Install(slot, std::move(fd), path, 0);
  if (result < 0) {
    fs.Unlink(path);
    return kNoDiskFile;
  }
  if (chosenPath) *chosenPath = path;
  return result;
}

bool DiskFileTable::DiscardDiskFile(int file) {
  DiskFile* f = Open(file);
  if (!f) return false;
  std::string path = f->path;
  Release(file);
  if (path.empty()) return true;  // renamed over (RenameDiskFileOver): nothing to delete
  int rc = CurrentFileSystem().Unlink(path);
  if (rc != 0) RecordErrorF(-rc, "Cannot create file: %s", path);
  return rc == 0;
}

bool DiskFileTable::TruncateDiskFile(int file) {
  DiskFile* f = Open(file);
  if (!f) return false;
  // Emptying in place keeps the descriptor and its lock; the file is never absent from disk.
  cache_->DropFile(file);
  int rc = (f->flags & kDfReadOnly) ? -EBADF : CurrentFileSystem().Truncate(f->fd.get(), 0);
  if (rc != 0) {
    RecordError("File write error", "File write error", -rc);
    errors_ |= kDiskErrWrite;
    return false;
  }
  f->size = 0;
  f->position = 0;
  return true;
}

bool DiskFileTable::SeekDiskFile(int file, uint32_t offset) {
  DiskFile* f = Open(file);
  if (!f) return false;
  f->position = offset;
  return true;
}

bool DiskFileTable::SeekDiskFileFromEnd(int file, uint32_t count) {
  DiskFile* f = Open(file);
  if (!f || count > f->size) return false;
  f->position = f->size - count;
  return true;
}

bool DiskFileTable::AdvanceDiskFile(int file, uint32_t count) {
  DiskFile* f = Open(file);
  if (!f || static_cast<uint64_t>(f->position) + count > kMaxFileSize) return false;
  f->position += count;
  return true;
}

int64_t DiskFileTable::ReadBytes(int file, void* memory, uint32_t count) {
  DiskFile* f = Open(file);
  if (!f) return -1;
  uint32_t start = f->position;
  uint32_t n = start >= f->size ? 0 : std::min(count, f->size - start);
  auto* out = static_cast<uint8_t*>(memory);
  uint32_t done = 0;
  bool direct = true;
  while (done < n) {
    uint32_t at = start + done;
    uint32_t within = at % kPageSize;
    // A long read goes around the cache for whole pages it does not hold: they are on disk as
    // they are, and one read of many pages beats a page at a time (an index of megabytes).
    // After a failed direct read the pages go through the cache, which reports the failure.
    if (direct && within == 0 && n - done >= 2 * kPageSize) {
      uint32_t pages = 0;
      while ((pages + 1) * kPageSize <= n - done && !cache_->Holds(file, at / kPageSize + pages))
        ++pages;
      if (pages >= 2) {
        const uint32_t want = pages * kPageSize;
        FileSystem& fs = CurrentFileSystem();
        uint32_t got = 0;
        while (got < want) {
          int64_t r = fs.ReadAt(f->fd.get(), out + done + got, want - got, uint64_t{at} + got);
          if (r <= 0) break;
          got += static_cast<uint32_t>(r);
        }
        done += got / kPageSize * kPageSize;
        if (got < want) direct = false;
        continue;
      }
    }
    uint32_t chunk = std::min(kPageSize - within, n - done);
    const uint8_t* page = cache_->GetPage(file, at / kPageSize, /*forWrite=*/false);
    if (!page) {
      f->position = at;
      return -1;
    }
    std::memcpy(out + done, page + within, chunk);
    done += chunk;
  }
  f->position = start + n;
  return n;
}

int64_t DiskFileTable::WriteBytes(int file, const void* memory, uint32_t count) {
  DiskFile* f = Open(file);
  if (!f) return -1;
  if (f->flags & kDfReadOnly) {
    // Pages dirtied here could never be written back.
    RecordError("File write error", "File write error", EBADF);
    return -1;
  }
  uint32_t start = f->position;
  if (static_cast<uint64_t>(start) + count > kMaxFileSize) {
    RecordError("File write error", "File write error", EFBIG);
    return -1;
  }
  if (start > f->size && count > 0) {
    // A write past the end leaves a gap that no page will ever hold. Extend the file on disk
    // first, so that the gap reads back as zeros instead of a read of nothing (an error).
    FileSystem& fs = CurrentFileSystem();
    FileStat st;
    int rc = fs.FStat(f->fd.get(), &st);
    if (rc == 0 && st.size < start) rc = fs.Truncate(f->fd.get(), start);
    if (rc != 0) {
      RecordError("File write error", "File write error", -rc);
      errors_ |= kDiskErrWrite;
      return -1;
    }
    f->size = start;
  }
  const auto* in = static_cast<const uint8_t*>(memory);
  uint32_t done = 0;
  while (done < count) {
    uint32_t at = start + done;
    uint32_t within = at % kPageSize;
    uint32_t chunk = std::min(kPageSize - within, count - done);
    uint8_t* page = cache_->GetPage(file, at / kPageSize, /*forWrite=*/true);
    if (!page) {
      f->position = at;
      return -1;
    }
    std::memcpy(page + within, in + done, chunk);
    done += chunk;
    // The size grows with each page, so that a flush started by a later page writes this one.
    f->size = std::max(f->size, at + chunk);
    f->flags |= kDfWritten;
  }
  f->position = start + count;
  return count;
}

bool DiskFileTable::CopyBytes(int source, uint32_t sourceOffset, int destination, uint32_t count) {
  DiskFile* src = Open(source);
  DiskFile* dst = Open(destination);
  if (!src || !dst) return false;
  uint8_t buffer[kCopyStepBytes];
  uint32_t readAt = sourceOffset;
  uint32_t writeAt = dst->position;
  cache_->SetStreamedFile(source);
  bool ok = true;
  while (count > 0) {
    uint32_t n = std::min(count, kCopyStepBytes);
    // Positions are set for every step, so copying within one file works too.
    src->position = readAt;
    if (ReadBytes(source, buffer, n) != n) {
      ok = false;
      break;
    }
    readAt += n;
    dst->position = writeAt;
    if (WriteBytes(destination, buffer, n) != n) {
      ok = false;
      break;
    }
    writeAt += n;
    count -= n;
  }
  cache_->SetStreamedFile(-1);
  if (source != destination) src->position = readAt;
  if (ok) dst->position = writeAt;
  return ok;
}

bool DiskFileTable::FlushDiskFile(int file, bool sync) {
  DiskFile* f = Open(file);
  if (!f) return false;
  if (!cache_->FlushFile(file)) return false;
  if (!sync) return true;
  if (int rc = CurrentFileSystem().Sync(f->fd.get()); rc != 0) {
    RecordError("File write error", "File write error", -rc);
    AlertF(AlertKind::Error, "Error writing to file: %s.", f->path);
    errors_ |= kDiskErrWrite;
    return false;
  }
  f->flags &= ~kDfUncommitted;
  return true;
}

bool DiskFileTable::AcquireWriteAccess(int file) {
  DiskFile* f = Open(file);
  if (!f) return false;
  if (f->exclusive && !(f->flags & kDfReadOnly)) return true;
  FileSystem& fs = CurrentFileSystem();
  UniqueFd rw = fs.OpenOwned(f->path, OpenHow::ReadWrite);
  if (rw.valid()) {
    FileStat st;
    if (fs.FStat(rw.get(), &st) == 0 && !DeniesWriting(st)) {
      // Our own shared lock would refuse the exclusive one: give it up first.
      fs.Lock(f->fd.get(), LockHow::Unlock);
      if (fs.Lock(rw.get(), LockHow::Exclusive) == 0) {
        f->fd = std::move(rw);
        f->exclusive = true;
        f->flags &= ~(kDfReadOnly | kDfBusy);
        return true;
      }
      fs.Lock(f->fd.get(), LockHow::Shared);
    }
  }
  f->flags |= kDfReadOnly | kDfBusy;
  return false;
}

bool DiskFileTable::ReleaseWriteAccess(int file) {
  DiskFile* f = Open(file);
  if (!f) return false;
  if (f->flags & kDfReadOnly) return true;
  // Pages that cannot be written keep the write access: a read-only descriptor could never
  // write them later.
  if (!FlushDiskFile(file, /*sync=*/false)) return false;
  FileSystem& fs = CurrentFileSystem();
  int rc = 0;
  UniqueFd ro = fs.OpenOwned(f->path, OpenHow::Read, &rc);
  if (!ro.valid()) {
    RecordErrorF(-rc, "Cannot open file: %s", f->path);
    return false;
  }
  f->fd.Close();
  fs.Lock(ro.get(), LockHow::Shared);
  f->fd = std::move(ro);
  f->exclusive = false;
  f->flags |= kDfReadOnly;
  return true;
}

bool DiskFileTable::RenameDiskFile(int file, std::string_view newPathView) {
  DiskFile* f = Open(file);
  if (!f) return false;
  std::string newPath(newPathView);
  if (int other = FindPath(newPath); other >= 0 && other != file) {
    // Two slots must never hold one path.
    RecordErrorF(EBUSY, "Cannot create file: %s", newPath);
    return false;
  }
  if (int rc = CurrentFileSystem().Rename(f->path, newPath); rc != 0) {
    RecordErrorF(-rc, "Cannot create file: %s", newPath);
    return false;
  }
  f->path = std::move(newPath);
  return true;
}

bool DiskFileTable::RenameDiskFileOver(int file, int replaced) {
  DiskFile* f = Open(file);
  DiskFile* r = Open(replaced);
  if (!f || !r || file == replaced || r->path.empty()) return false;
  if (int rc = CurrentFileSystem().Rename(f->path, r->path); rc != 0) {
    RecordErrorF(-rc, "Cannot create file: %s", r->path);
    return false;
  }
  f->path = std::move(r->path);
  r->path.clear();
  return true;
}

bool DiskFileTable::NoteWrittenBehindCache(int file, uint32_t size) {
  DiskFile* f = Open(file);
  if (!f) return false;
  if (cache_) cache_->DropFile(file);
  f->size = std::max(f->size, size);
  f->flags |= kDfWritten;
  return true;
}

std::optional<FileStamp> DiskFileTable::GetFileStamp(int file) {
  DiskFile* f = Open(file);
  if (!f) return std::nullopt;
  FileStat st;
  if (CurrentFileSystem().FStat(f->fd.get(), &st) != 0) return std::nullopt;
  return FileStampFromStat(st);
}

// --- The program-wide table ----------------------------------------------------------------

namespace {
std::unique_ptr<DiskFileTable> g_table;
}  // namespace

bool InitDiskFiles(int pages) {
  g_table.reset();
  const int attempts[] = {pages, pages / 2, pages / 4, 4};
  for (int n : attempts) {
    try {
      g_table = std::make_unique<DiskFileTable>(std::max(n, kMinCachePages));
      return true;
    } catch (const std::bad_alloc&) {
    }
  }
  Alert(AlertKind::Error, "Out of memory for disk cache.");
  return false;
}

void ShutdownDiskFiles() {
  g_table.reset();
}

DiskFileTable& DiskFiles() {
  if (!g_table) g_table = std::make_unique<DiskFileTable>(CachePagesForFileBufs(nullptr));
  return *g_table;
}

}  // namespace codalith
