#pragma once
// The shared cache of 512-byte pages through which every byte of every disk file passes.
// Its layout and invariants are drawn at the top of page_cache.cc.

#include <cstdint>
#include <memory>
#include <vector>

namespace codalith {

class DiskFileTable;

inline constexpr uint32_t kPageSize = 512;
inline constexpr int kHashBuckets = 131;
// Pages joined into one write when a file is flushed (65,024 bytes).
inline constexpr int kFlushStretchPages = 127;
inline constexpr uint16_t kFreeSlotFile = 65535;

// Cache size limits in pages. The setting that chooses the size (`FileBufs`) is in
// kilobytes; the cache gets twice that many pages, clamped to these bounds. The default and
// the upper bound come from bench/page_cache.sh: the system's own file cache sits behind this
// one, so a miss costs one read call, while every miss pays for a victim search that grows
// with the cache and every lookup for hash chains that grow with it (131 buckets). 128 pages
// was the fastest size both for loading and for random reads; 1024 pages still costs little
// and suits a larger hot set (project record files).
inline constexpr int kMinCachePages = 2;
inline constexpr int kMaxCachePages = 1024;
inline constexpr int kDefaultFileBufsKb = 64;
// The most pages one read-ahead fills (64 KB): with a cache larger than the default, loading
// a file does not push every other file's pages out at each step.
inline constexpr int kMaxReadAheadPages = 128;

// The page count for a `FileBufs` value in kilobytes; when the value is absent, the
// environment variable ORLBUFS is used, and when that is absent too, kDefaultFileBufsKb.
int CachePagesForFileBufs(const long* fileBufsKb);

struct CacheSlot {
  static constexpr uint8_t kFailed = 1;  // a read or write of the page failed: never handed out
  static constexpr uint8_t kDirty = 2;   // holds bytes the file on disk does not have yet

  uint32_t page = 0;              // byte offset in the file / 512
  uint16_t file = kFreeSlotFile;  // disk-file slot number, kFreeSlotFile when free
  uint8_t flags = 0;
  uint32_t age = 0;   // the use counter at the slot's last use
  int32_t next = -1;  // next slot in the same hash bucket, -1 at the end
};

class PageCache {
 public:
  // Allocates the pages; throws std::bad_alloc when the memory cannot be had (the start-up
  // code retries with fewer pages).
  PageCache(DiskFileTable& table, int pages);
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  int pageCount() const { return static_cast<int>(slots_.size()); }

  // The 512 bytes of page `page` of disk file `file`, marked dirty when `forWrite`. nullptr
  // when the page could not be read (the error was shown once for the page) or when no slot
  // could be freed because writing the dirty pages failed.
  uint8_t* GetPage(int file, uint32_t page, bool forWrite);

  // Writes the file's dirty pages in ascending order, consecutive pages joined into one
  // write of up to kFlushStretchPages. On failure shows "Error writing to file: %s.", marks
  // the page failed, raises the write error bit and leaves the rest dirty.
  bool FlushFile(int file);
  // Forgets every page of the file without writing it.
  void DropFile(int file);
  bool HasDirtyPages(int file) const;
  // Whether the page is in the cache (clean or dirty); a page that is not holds exactly what the
  // file on disk holds there.
  bool Holds(int file, uint32_t page) const { return Find(file, page) >= 0; }

  // While a file is streamed (CopyBytes reads it), its pages keep their age stamps, so that a
  // long copy does not push other files' pages out. -1: none.
  void SetStreamedFile(int file) { streamed_ = file; }

  // True when every invariant listed in page_cache.cc holds. Debug builds assert it after
  // every change.
  bool InvariantsHold() const;

  const CacheSlot& slot(int i) const { return slots_[static_cast<size_t>(i)]; }

 private:
  static int Bucket(int file, uint32_t page) {
    return static_cast<int>((static_cast<uint64_t>(file) * 43u + page) % kHashBuckets);
  }
  uint8_t* Data(int slot) { return data_.get() + static_cast<size_t>(slot) * kPageSize; }
  int Find(int file, uint32_t page) const;
  void Link(int slot);
  void Unlink(int slot);
  void Free(int slot);
  void Touch(int slot);
  uint8_t* HandOut(int slot, bool forWrite);
  // Frees a slot for a new page: the oldest one, after writing its file's dirty pages.
  // -1 when every candidate's file failed to flush.
  int TakeVictim();
  void ReadAhead(int file, uint32_t page);
  void Check() const;

  DiskFileTable& table_;
  std::unique_ptr<uint8_t[]> data_;
  std::vector<CacheSlot> slots_;
  int32_t buckets_[kHashBuckets];
  uint32_t useCounter_ = 0;
  int streamed_ = -1;
  // The page handed out last; lastSlot_ is -1 when there is none.
  int lastSlot_ = -1;
  int lastFile_ = -1;
  uint32_t lastPage_ = 0;
  // Scratch lists, kept to avoid allocating on every flush and read-ahead.
  std::vector<int> work_;   // FlushFile's sorted dirty slots
  std::vector<int> order_;  // ReadAhead's slots, oldest first
};

}  // namespace codalith
