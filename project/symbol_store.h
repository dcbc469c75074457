#pragma once
// A project's symbol file (N.PS) and the symbol index over it.
//
// N.PS is a record file (magic 0x715) of 108-byte SymbolRecords, little-endian:
//
//     0  in-use marker (record file layer)
//     4  name: length byte (0..63), the characters, zero fill           64 bytes
//    68  owning FileRecord (project file record number)
//    72  lnFirst                76  line count of the extent
//    80  next SymbolRecord of the owning file's chain, -2 at the end
//    84  bits 0..7 SymbolType, bits 16..23 instance, other bits zero
//    88  extra word from the parser
//    92  lnName                 96  ichName
//   100  reserved, zero (8 bytes)
//
// The symbol index is a sorted array of 32-bit SymbolIndexEntries (bits 0..23 the record
// number, bits 24..31 the SymbolType), one for every record reachable from a file's chain,
// ascending by the key (name by CompareSymbolNames, owning FileRecord, instance). It lives in
// memory while the project is open and is stored in the project file's trailer behind a
// 28-byte header: count, capacity, element size (4), growth step (100), two run-time words
// (written zero, ignored when read), flags word.
//
// Invariants: every entry's record number is below the symbol file's slot count; the entries
// are sorted by key; when the count reaches the capacity an insertion first grows the
// capacity by the growth step (the capacity is stored, so it follows exactly that rule).
//
// Keys are read from the records through a cache indexed by record number, so that binary
// searches touch the symbol file at most once per record.
//
// A project opened only to answer queries can leave the index on disk (LoadDeferredIndex):
// entries are then read in blocks as binary searches reach them, so that one lookup reads a
// few kilobytes of a tens-of-megabytes index. Such a project is never changed: the index may
// not be changed or encoded while deferred. Its entries are not checked up front; a record
// number outside the symbol file reads as an unreadable record. Bulk mode defers insertions and
// merges them in one pass; the resulting entries and capacity are exactly those of inserting
// one at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/record_file.h"

namespace codalith {

inline constexpr uint32_t kSymbolFileMagic = 0x715;
inline constexpr uint32_t kSymbolRecordSize = 108;
inline constexpr size_t kMaxSymbolNameLength = 63;
// Record numbers travel in 24-bit fields.
inline constexpr uint32_t kRecordNumberMask = 0xFFFFFF;
inline constexpr uint32_t kSymbolIndexHeaderSize = 28;
inline constexpr uint32_t kSymbolIndexElementSize = 4;
inline constexpr uint32_t kSymbolIndexGrowth = 100;

struct SymbolRecord {
  std::string name;  // at most 63 characters are stored
  int32_t fileRecord = -1;
  int32_t lnFirst = 0;
  int32_t lineCount = 0;
  int32_t next = kEndOfList;
  uint8_t type = 0;
  uint8_t instance = 0;
  uint32_t extra = 0;
  int32_t lnName = 0;
  int32_t ichName = 0;
  bool operator==(const SymbolRecord&) const = default;
};

// Fills bytes 4..107 of `out` (at least kSymbolRecordSize bytes); the marker is left alone.
void EncodeSymbolRecord(const SymbolRecord& r, std::span<uint8_t> out);
// `storedNameLength` receives the length byte as stored (above 63 in a damaged record).
SymbolRecord DecodeSymbolRecord(std::span<const uint8_t> in, uint8_t* storedNameLength = nullptr);

// What is wrong with a live SymbolRecord as stored (its kSymbolRecordSize bytes), or nullptr
// when nothing is: the fields of a record that no store writes. A name is 1..63 bytes without
// a NUL or a line break, zero-filled after; the type is one a store keeps (never a #-directive);
// the reserved bits and bytes are zero; lines and columns are not negative.
const char* SymbolRecordProblem(std::span<const uint8_t> raw);

inline uint32_t MakeSymbolIndexEntry(uint32_t rec, uint8_t type) {
  return (rec & kRecordNumberMask) | static_cast<uint32_t>(type) << 24;
}
inline uint32_t SymbolEntryRecord(uint32_t entry) {
  return entry & kRecordNumberMask;
}
inline uint8_t SymbolEntryType(uint32_t entry) {
  return static_cast<uint8_t>(entry >> 24);
}

struct SymbolKey {
  std::string_view name;
  int32_t fileRecord = -1;
  uint8_t instance = 0;
};
// Name by CompareSymbolNames, then file record, then instance.
int CompareSymbolKeys(const SymbolKey& a, const SymbolKey& b);
// Letter case folded: two names compare equal under CompareSymbolNames exactly when their
// folded forms are equal.
std::string FoldSymbolName(std::string_view name);

struct SymbolIndexHeader {
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t elementSize = kSymbolIndexElementSize;
  uint32_t growth = kSymbolIndexGrowth;
  uint32_t flags = 0;
};
void EncodeSymbolIndexHeader(const SymbolIndexHeader& h, std::span<uint8_t> out);  // 28 bytes
SymbolIndexHeader DecodeSymbolIndexHeader(std::span<const uint8_t> in);

class SymbolStore {
 public:
  SymbolStore() = default;
  SymbolStore(const SymbolStore&) = delete;
  SymbolStore& operator=(const SymbolStore&) = delete;

  // Starts over on `file` (or none) with an empty index of the given capacity.
  void Attach(RecordFile* file, uint32_t capacity);
  RecordFile* file() const { return file_; }

  // --- records ------------------------------------------------------------------------------
  // False for a number outside the file, a slot that is not live, or a read error.
  bool Read(int32_t rec, SymbolRecord* out, uint8_t* storedNameLength = nullptr);
  // Read, and what is wrong with the record when it is not live or not well formed (nullptr
  // when it is sound).
  const char* ReadChecked(int32_t rec, SymbolRecord* out);
  int32_t Add(const SymbolRecord& r);  // kNoSlot on failure
  bool Write(int32_t rec, const SymbolRecord& r);
  bool Delete(int32_t rec);
  // Drops every cached key (after the file was changed behind the store's back).
  void ForgetKeys() {
    keyChunks_.clear();
    nameBlocks_.clear();
    nameUsed_ = kNameBlock;
  }

  // --- index --------------------------------------------------------------------------------
  size_t EntryCount() const { return deferred_ ? deferred_->count : entries_.size(); }
  // The entry at `pos` (below EntryCount); 0 when a deferred block cannot be read.
  uint32_t EntryAt(size_t pos);
  uint32_t capacity() const { return capacity_; }
  uint32_t indexFlags() const { return flags_; }
  // Replaces the index with entries read from a trailer; the capacity becomes their count.
  void LoadIndex(std::vector<uint32_t> entries, uint32_t flags);
  // Reads `out.size()` bytes of stored entries from entry `first` on; false on a read error.
  using EntryReader = std::function<bool(uint64_t first, std::span<uint8_t> out)>;
  // Replaces the index with `count` entries left on disk, read through `reader` on demand.
  void LoadDeferredIndex(uint32_t count, uint32_t flags, EntryReader reader);
  bool deferred() const { return deferred_ != nullptr; }
  SymbolKey KeyOf(uint32_t rec);
  // First position whose key is not below `key`; `found` tells whether that entry equals it.
  size_t LowerBound(const SymbolKey& key, bool* found = nullptr);
  // Inserts at `pos` (growing the capacity by the growth step when full). False when memory
  // ran out; nothing changed then.
  bool InsertEntry(size_t pos, uint32_t entry);
  void EraseEntry(size_t pos);
  void SetEntryType(size_t pos, uint8_t type);
  // Position of the entry of record `rec` (whose key is looked up by its record), or npos.
  size_t PositionOf(int32_t rec);
  // Replaces the index by `inOrder` stably sorted by key: the result of inserting each entry,
  // in the given order, after the entries with an equal key. Capacity as given (grown by the
  // growth step when exceeded). False when memory ran out.
  bool BuildIndex(std::vector<uint32_t> inOrder, uint32_t capacity);
  // The header and the entries, as stored in the trailer.
  void EncodeIndex(std::vector<uint8_t>* out) const;
  static constexpr size_t npos = static_cast<size_t>(-1);

  // --- bulk insertion -----------------------------------------------------------------------
  void BeginBulk();
  bool bulk() const { return bulk_; }
  // Whether a pending (not yet merged) entry belongs to the file.
  bool HasPendingFor(int32_t fileRecord) const { return pendingFiles_.count(fileRecord) != 0; }
  // A pending entry with the key, as an index into the pending list, or npos. Only the keys
  // queued since the last ForgetPendingKeys are found: a file's store first merges what an
  // earlier store of the same file queued (HasPendingFor) and then forgets the keys, so that
  // the table holds one file's keys instead of every key of a full synchronization.
  //
  // Keys repeat within one store only in odd cases (an instance saturated at 255), so the keys
  // are first kept as 64-bit hashes; the exact table is built from the store's pending entries
  // the first time a hash matches, and kept from then on.
  size_t FindPending(const SymbolKey& key);
  void ForgetPendingKeys();
  void SetPendingType(size_t pendingPos, uint8_t type);
  uint32_t pendingEntry(size_t pendingPos) const { return pending_[pendingPos]; }
  // Queues an entry for a record whose key is not in the index; false on lack of memory.
  bool AddPending(uint32_t entry);
  // Merges the pending entries into the index and leaves bulk mode; false when memory ran out
  // (the pending entries are then dropped and the index is unchanged).
  bool EndBulk();

 private:
  // A record's key: its name lives in the name blocks (below), so that caching millions of
  // keys makes no allocation per key.
  struct CachedKey {
    const char* name = nullptr;
    int32_t fileRecord = -1;
    uint8_t length = 0;
    uint8_t instance = 0;
    bool loaded = false;
  };
  CachedKey& Cached(uint32_t rec);
  void SetCached(CachedKey& k, std::string_view name, int32_t fileRecord, uint8_t instance);
  void ForgetKey(int32_t rec);
  void Remember(int32_t rec, const SymbolRecord& r);
  static std::string PendingKey(const SymbolKey& key);

  // Blocks are read on first use and kept by number: a lookup's binary search reads a few
  // small blocks and sizes nothing for the whole index; a pass in order finds the block it
  // used last without a hash.
  struct DeferredIndex {
    static constexpr size_t kBlock = 128;  // entries read at a time
    using Block = std::array<uint32_t, kBlock>;
    uint32_t count = 0;
    EntryReader reader;
    std::unordered_map<size_t, std::unique_ptr<Block>> blocks;
    size_t lastNumber = SIZE_MAX;
    const Block* last = nullptr;
  };

  RecordFile* file_ = nullptr;
  std::vector<uint32_t> entries_;
  std::unique_ptr<DeferredIndex> deferred_;
  uint32_t capacity_ = kSymbolIndexGrowth;
  uint32_t flags_ = 0;
  // Keys are cached in chunks of kKeyChunk records, each made on first use: a lookup's binary
  // search touches a few chunks instead of sizing a cache for the whole file, a full pass (a
  // merge, a rebuild) fills them all, and growing never moves a key (the names viewed through
  // KeyOf stay valid). The chunks are found through pages of kChunkPage pointers, also made on
  // first use: a one-shot lookup in millions of records then zeroes a few small pages instead
  // of a pointer table for the whole file.
  static constexpr size_t kKeyChunk = 64;
  static constexpr size_t kChunkPage = 64;
  using KeyChunk = std::array<CachedKey, kKeyChunk>;
  using ChunkPage = std::array<std::unique_ptr<KeyChunk>, kChunkPage>;
  std::vector<std::unique_ptr<ChunkPage>> keyChunks_;
  // Names of cached keys, appended to blocks that never move or shrink until ForgetKeys (a
  // key rewritten with the same name keeps its bytes).
  static constexpr size_t kNameBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  size_t nameUsed_ = kNameBlock;  // bytes used of the last block

  bool bulk_ = false;
  std::vector<uint32_t> pending_;
  std::unordered_map<std::string, size_t> pendingByKey_;  // exact keys, once needed
  // The hashes of one store's pending keys: open addressing, no allocation per key.
  class HashSet {
   public:
    bool Contains(uint64_t h) const;
    void Insert(uint64_t h);  // may throw std::bad_alloc
    void Clear();

   private:
    std::vector<uint64_t> slots_;  // 0 is an empty slot; a hash of 0 is kept as 1
    size_t count_ = 0;
  };
  HashSet pendingHashes_;
  size_t keysFrom_ = 0;  // the pending entries queued since ForgetPendingKeys
  bool exactKeys_ = false;
  std::unordered_set<int32_t> pendingFiles_;
  int32_t lastPendingFile_ = -1;  // in pendingFiles_ (the common case: the same file again)
};

}  // namespace codalith
