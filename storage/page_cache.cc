// The page cache: N slots of 512 bytes shared by every open disk file.
//
//   data_:     [page 0 bytes][page 1 bytes] ... [page N-1 bytes]        N × 512 bytes
//   slots_:    [page, file, flags, age, next] × N                        one record per page
//   buckets_:  131 heads; bucket (file × 43 + page) mod 131 chains its slots through `next`
//   last:      (lastFile_, lastPage_, lastSlot_) the page handed out last
//
//   file = 65535 marks a free slot. flags: 2 dirty, 1 failed (never handed out).
//   useCounter_ grows by one per use; a slot's age is the counter at its last use, and the
//   victim for a new page is a free slot, else the one furthest behind the counter (unsigned
//   distance, so wrapping is harmless).
//
// Invariants (asserted after every change in debug builds, see InvariantsHold):
//   1. every slot in use is on exactly one chain, the one of its bucket; free slots on none;
//   2. no two slots hold the same page of the same file;
//   3. free slots have no flags; a slot in use belongs to an open disk file;
//   4. the remembered last page, when set, is a slot in use, holding that file and page, not
//      failed;
//   5. (by construction, not checkable) a slot whose read failed is never made dirty, so
//      the zeros standing in for the unread bytes never reach the disk.
//
// Flushing gathers a file's dirty slots, sorts them by page and writes each run of
// consecutive pages (up to 127) with one scattered write, so no slot contents need moving.

#include "storage/page_cache.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/alerts.h"
#include "base/last_error.h"
#include "platform/file_io.h"
#include "storage/disk_file_table.h"

namespace codalith {

int CachePagesForFileBufs(const long* fileBufsKb) {
  long kb = kDefaultFileBufsKb;
  if (fileBufsKb) {
    kb = *fileBufsKb;
  } else if (const char* env = std::getenv("ORLBUFS"); env && *env) {
    kb = std::strtol(env, nullptr, 10);
  }
  long pages = std::clamp<long>(kb, 0, kMaxCachePages) * 2;
  return static_cast<int>(std::clamp<long>(pages, kMinCachePages, kMaxCachePages));
}

namespace {

// Writes `bytes` bytes from the slices at `offset`, continuing after short writes. Returns
// the bytes written and leaves the error (negative errno, or -EIO for a write of nothing) in
// *error when it stops early.
uint64_t WriteFully(int fd, IoSlice* slices, int count, uint64_t offset, uint64_t bytes,
                    int* error) {
  FileSystem& fs = CurrentFileSystem();
  uint64_t done = 0;
  int first = 0;
  while (done < bytes) {
    int64_t got = fs.WriteAt(fd, slices + first, count - first, offset + done);
    if (got <= 0) {
      *error = got < 0 ? static_cast<int>(-got) : EIO;
      return done;
    }
    done += static_cast<uint64_t>(got);
    // Skip what was written.
    uint64_t skip = static_cast<uint64_t>(got);
    while (first < count && skip >= slices[first].size) {
      skip -= slices[first].size;
      ++first;
    }
    if (first < count && skip > 0) {
      slices[first].data = static_cast<uint8_t*>(slices[first].data) + skip;
      slices[first].size -= static_cast<size_t>(skip);
    }
  }
  return done;
}

}  // namespace

PageCache::PageCache(DiskFileTable& table, int pages)
    : table_(table),
      data_(new uint8_t[static_cast<size_t>(std::max(pages, kMinCachePages)) * kPageSize]),
      slots_(static_cast<size_t>(std::max(pages, kMinCachePages))) {
  std::fill(std::begin(buckets_), std::end(buckets_), -1);
  work_.reserve(slots_.size());
  Check();
}

int PageCache::Find(int file, uint32_t page) const {
  for (int i = buckets_[Bucket(file, page)]; i >= 0; i = slots_[static_cast<size_t>(i)].next) {
    const CacheSlot& s = slots_[static_cast<size_t>(i)];
    if (s.file == file && s.page == page) return i;
  }
  return -1;
}

void PageCache::Link(int slot) {
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  int b = Bucket(s.file, s.page);
  s.next = buckets_[b];
  buckets_[b] = slot;
}

void PageCache::Unlink(int slot) {
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  if (s.file == kFreeSlotFile) return;
  int32_t* link = &buckets_[Bucket(s.file, s.page)];
  while (*link != slot) {
    assert(*link >= 0);
    link = &slots_[static_cast<size_t>(*link)].next;
  }
  *link = s.next;
  s.next = -1;
}

void PageCache::Free(int slot) {
  Unlink(slot);
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  s.file = kFreeSlotFile;
  s.page = 0;
  s.flags = 0;
  s.next = -1;
  if (lastSlot_ == slot) lastSlot_ = -1;
}

void PageCache::Touch(int slot) {
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  if (s.file != streamed_) s.age = ++useCounter_;
}

uint8_t* PageCache::HandOut(int slot, bool forWrite) {
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  if (s.flags & CacheSlot::kFailed) return nullptr;
  if (forWrite) s.flags |= CacheSlot::kDirty;
  lastSlot_ = slot;
  lastFile_ = s.file;
  lastPage_ = s.page;
  return Data(slot);
}

uint8_t* PageCache::GetPage(int file, uint32_t page, bool forWrite) {
  if (lastSlot_ >= 0 && lastFile_ == file && lastPage_ == page) {
    if (forWrite) slots_[static_cast<size_t>(lastSlot_)].flags |= CacheSlot::kDirty;
    return Data(lastSlot_);
  }
  const DiskFile* df = table_.Get(file);
  if (!df) return nullptr;

  int slot = Find(file, page);
  if (slot < 0 && !forWrite && (df->flags & kDfSequential)) {
    ReadAhead(file, page);
    slot = Find(file, page);
  }
  if (slot >= 0) {
    Touch(slot);
    uint8_t* data = HandOut(slot, forWrite);
    Check();
    return data;
  }

  slot = TakeVictim();
  if (slot < 0) return nullptr;
  CacheSlot& s = slots_[static_cast<size_t>(slot)];
  uint8_t* data = Data(slot);
  uint64_t offset = static_cast<uint64_t>(page) * kPageSize;
  uint32_t size = df->size;
  bool failed = false;
  size_t got = 0;
  if (offset < size) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kPageSize, size - offset));
    FileSystem& fs = CurrentFileSystem();
    while (got < want) {
      int64_t n = fs.ReadAt(df->fd.get(), data + got, want - got, offset + got);
      if (n <= 0) {
        // A read of nothing inside the file's known size is a failure too: the file shrank
        // under us, and handing out zeros would pass them off as its contents.
        if (got == 0) {
          failed = true;
          RecordError("File read error", "File read error", n < 0 ? static_cast<int>(-n) : 0);
        }
        break;
      }
      got += static_cast<size_t>(n);
    }
  }
  std::memset(data + got, 0, kPageSize - got);
  if (failed) {
    AlertF(AlertKind::Error, "Error reading from file: %s.", df->path);
    table_.RaiseErrors(kDiskErrRead);
  }
  s.file = static_cast<uint16_t>(file);
  s.page = page;
  // A page that could not be read is never dirty: its zeros must not overwrite the file.
  s.flags = failed ? CacheSlot::kFailed : 0;
  Touch(slot);
  Link(slot);
  uint8_t* result = HandOut(slot, forWrite);
  Check();
  return result;
}

int PageCache::TakeVictim() {
  // Files whose flush failed during this search; their dirty slots cannot be freed now.
  bool refused[kDiskFileSlots] = {};
  for (;;) {
    int best = -1;
    uint32_t bestDistance = 0;
    for (int i = 0; i < pageCount(); ++i) {
      const CacheSlot& s = slots_[static_cast<size_t>(i)];
      if (s.file == kFreeSlotFile) {
        best = i;
        break;
      }
      if ((s.flags & CacheSlot::kDirty) && refused[s.file]) continue;
      uint32_t distance = useCounter_ - s.age;
      if (best < 0 || distance > bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    if (best < 0) return -1;
    CacheSlot& s = slots_[static_cast<size_t>(best)];
    if (s.file != kFreeSlotFile && (s.flags & CacheSlot::kDirty)) {
      // A failed flush must not send the search round for ever: that file's dirty pages are
      // passed over, and when nothing else is left the caller's transfer fails.
      if (!FlushFile(s.file)) {
        refused[s.file] = true;
        continue;
      }
    }
    Free(best);
    return best;
  }
}

bool PageCache::FlushFile(int file) {
  const DiskFile* df = table_.Get(file);
  if (!df) return false;
  work_.clear();
  for (int i = 0; i < pageCount(); ++i) {
    const CacheSlot& s = slots_[static_cast<size_t>(i)];
    if (s.file == file && (s.flags & CacheSlot::kDirty)) work_.push_back(i);
  }
  if (work_.empty()) return true;
  std::sort(work_.begin(), work_.end(), [this](int a, int b) {
    return slots_[static_cast<size_t>(a)].page < slots_[static_cast<size_t>(b)].page;
  });

  IoSlice slices[kFlushStretchPages];
  size_t i = 0;
  while (i < work_.size()) {
    uint32_t firstPage = slots_[static_cast<size_t>(work_[i])].page;
    size_t n = 1;
    while (i + n < work_.size() && n < kFlushStretchPages &&
           slots_[static_cast<size_t>(work_[i + n])].page == firstPage + n) {
      ++n;
    }
    uint64_t offset = static_cast<uint64_t>(firstPage) * kPageSize;
    uint64_t bytes = 0;
    if (offset < df->size) bytes = std::min<uint64_t>(n * kPageSize, df->size - offset);
    // The slices cover exactly the bytes inside the file: the last page is cut to its end.
    int sliceCount = static_cast<int>((bytes + kPageSize - 1) / kPageSize);
    for (int k = 0; k < sliceCount; ++k) {
      uint64_t left = bytes - static_cast<uint64_t>(k) * kPageSize;
      slices[k] = IoSlice{Data(work_[i + static_cast<size_t>(k)]),
                          static_cast<size_t>(std::min<uint64_t>(kPageSize, left))};
    }
    int error = 0;
    uint64_t done = bytes ? WriteFully(df->fd.get(), slices, sliceCount, offset, bytes, &error) : 0;
    if (done < bytes) {
      int bad = work_[i + static_cast<size_t>(done / kPageSize)];
      slots_[static_cast<size_t>(bad)].flags |= CacheSlot::kFailed;
      if (lastSlot_ == bad) lastSlot_ = -1;
      // Pages written before the failure are on disk.
      for (size_t k = 0; k < done / kPageSize; ++k)
        slots_[static_cast<size_t>(work_[i + k])].flags &=
            ~(CacheSlot::kDirty | CacheSlot::kFailed);
      RecordError("File write error", "File write error", error);
      AlertF(AlertKind::Error, "Error writing to file: %s.", df->path);
      table_.RaiseErrors(kDiskErrWrite);
      if (done > 0) table_.SetFlags(file, kDfUncommitted);
      Check();
      return false;
    }
    for (size_t k = 0; k < n; ++k)
      slots_[static_cast<size_t>(work_[i + k])].flags &= ~(CacheSlot::kDirty | CacheSlot::kFailed);
    i += n;
  }
  table_.SetFlags(file, kDfUncommitted);
  Check();
  return true;
}

void PageCache::DropFile(int file) {
  for (int i = 0; i < pageCount(); ++i)
    if (slots_[static_cast<size_t>(i)].file == file) Free(i);
  if (lastFile_ == file) lastSlot_ = -1;
  if (streamed_ == file) streamed_ = -1;
  Check();
}

bool PageCache::HasDirtyPages(int file) const {
  for (const CacheSlot& s : slots_)
    if (s.file == file && (s.flags & CacheSlot::kDirty)) return true;
  return false;
}

void PageCache::ReadAhead(int file, uint32_t page) {
  const DiskFile* df = table_.Get(file);
  uint64_t offset = static_cast<uint64_t>(page) * kPageSize;
  if (!df || offset >= df->size) return;
  if (!FlushFile(file)) return;
  DropFile(file);
  uint64_t pagesLeft = (df->size - offset + kPageSize - 1) / kPageSize;
  size_t want = static_cast<size_t>(
      std::min<uint64_t>({pagesLeft, static_cast<uint64_t>(pageCount()), kMaxReadAheadPages}));

  // Every slot, oldest first (free slots before all others). FlushFile below uses work_, so
  // the order lives in its own list.
  std::vector<int>& order = order_;
  order.resize(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) order[i] = static_cast<int>(i);
  auto older = [this](int a, int b) {
    const CacheSlot& sa = slots_[static_cast<size_t>(a)];
    const CacheSlot& sb = slots_[static_cast<size_t>(b)];
    bool fa = sa.file == kFreeSlotFile, fb = sb.file == kFreeSlotFile;
    if (fa != fb) return fa;
    if (sa.age != sb.age) return useCounter_ - sa.age > useCounter_ - sb.age;
    return a < b;
  };
  // Only the `want` oldest need ordering; slots passed over below (their file would not
  // flush) are replaced from the rest, in no particular order.
  if (want < order.size())
    std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(want), order.end(),
                     older);
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(want), older);
  bool refused[kDiskFileSlots] = {};
  size_t taken = 0;
  for (size_t i = 0; i < order.size() && taken < want; ++i) {
    int slot = order[i];
    CacheSlot& s = slots_[static_cast<size_t>(slot)];
    if (s.file != kFreeSlotFile && (s.flags & CacheSlot::kDirty)) {
      if (refused[s.file]) continue;
      if (!FlushFile(s.file)) {
        refused[s.file] = true;
        continue;
      }
    }
    Free(slot);
    order[taken++] = slot;  // taken <= i: the entries still to visit are untouched
  }
  if (taken == 0) return;

  // One scattered read fills the taken slots with consecutive pages.
  std::vector<IoSlice> slices(taken);
  for (size_t k = 0; k < taken; ++k) slices[k] = IoSlice{Data(order[k]), kPageSize};
  uint64_t bytes = std::min<uint64_t>(taken * kPageSize, df->size - offset);
  uint64_t got = 0;
  FileSystem& fs = CurrentFileSystem();
  // Whole batches of slices; a short read ends the read-ahead with what arrived.
  while (got < bytes) {
    size_t first = static_cast<size_t>(got / kPageSize);
    if (got % kPageSize) break;  // the system returned part of a page: stop at whole pages
    int64_t n = fs.ReadAt(df->fd.get(), slices.data() + first, static_cast<int>(taken - first),
                          offset + got);
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
  }
  for (size_t k = 0; k < taken; ++k) {
    int slot = order[k];
    uint64_t start = k * kPageSize;
    uint64_t end = std::min<uint64_t>(start + kPageSize, bytes);
    // Pages that did not arrive whole stay free: the ordinary miss then reads them one by one
    // and reports any failure once for its page.
    if (got < end) continue;
    std::memset(Data(slot) + (end - start), 0, kPageSize - (end - start));
    CacheSlot& s = slots_[static_cast<size_t>(slot)];
    s.file = static_cast<uint16_t>(file);
    s.page = page + static_cast<uint32_t>(k);
    s.flags = 0;
    Touch(slot);
    Link(slot);
  }
  Check();
}

bool PageCache::InvariantsHold() const {
  std::vector<int> seenOnChain(slots_.size(), 0);
  for (int b = 0; b < kHashBuckets; ++b) {
    size_t steps = 0;
    for (int i = buckets_[b]; i >= 0; i = slots_[static_cast<size_t>(i)].next) {
      if (static_cast<size_t>(i) >= slots_.size() || ++steps > slots_.size()) return false;
      const CacheSlot& s = slots_[static_cast<size_t>(i)];
      if (s.file == kFreeSlotFile || Bucket(s.file, s.page) != b) return false;
      if (seenOnChain[static_cast<size_t>(i)]++) return false;
      for (int j = s.next; j >= 0; j = slots_[static_cast<size_t>(j)].next) {
        const CacheSlot& t = slots_[static_cast<size_t>(j)];
        if (t.file == s.file && t.page == s.page) return false;
      }
    }
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    const CacheSlot& s = slots_[i];
    if (s.file == kFreeSlotFile) {
      if (s.flags != 0 || seenOnChain[i]) return false;
    } else {
      if (!seenOnChain[i] || !table_.Get(s.file)) return false;
    }
  }
  if (lastSlot_ >= 0) {
    const CacheSlot& s = slots_[static_cast<size_t>(lastSlot_)];
    if (s.file != lastFile_ || s.page != lastPage_ || (s.flags & CacheSlot::kFailed)) return false;
  }
  return true;
}

void PageCache::Check() const {
#ifndef NDEBUG
  assert(InvariantsHold());
#endif
}

}  // namespace codalith
