/*
 * SymbolStore keeps a project's symbol records in a RecordFile of fixed-size slots, encoded and
 * checked here, plus a sorted index of 32-bit entries that pair a record number with a type. It
 * also caches every record's sort key (name, file, instance) in paged chunks, with the names held
 * in block arenas. Lookups binary-search the index by comparing cached keys. Single inserts go in
 * at LowerBound, while bulk loads queue entries between BeginBulk and EndBulk and then sort and
 * merge them once. The index is either in memory or deferred, read on demand in blocks. Edits,
 * bulk loading and encoding require the in-memory form, and Attach resets every piece of state.
 */
#include "project/symbol_store.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "parse/symbol_type.h"
#include "project/db_bytes.h"

namespace codalith {

using namespace dbbytes;

// Layout: bytes 0..3 come first, then the name field at 4 (a length byte, then the characters from
// 5), eight 32-bit fields at 68..99, and 8 reserved bytes at 100.
static_assert(4 + 64 + 4 * 8 + 8 == kSymbolRecordSize, "SymbolRecord layout");
static_assert(7 * 4 == kSymbolIndexHeaderSize, "symbol index header layout");

// Bytes 0..3 are not written; both Add and Write pass zero-filled buffers.
void EncodeSymbolRecord(const SymbolRecord& r, std::span<uint8_t> out) {
  assert(out.size() >= kSymbolRecordSize);
  PutShortName(out, 4, 64, r.name);
  PutI32(out, 68, r.fileRecord);
  PutI32(out, 72, r.lnFirst);
  PutI32(out, 76, r.lineCount);
  PutI32(out, 80, r.next);
  // Only the type (bits 0..7) and the instance (bits 16..23) are stored; there is no parameter
  // mark or level.
  PutU32(out, 84, static_cast<uint32_t>(r.type) | static_cast<uint32_t>(r.instance) << 16);
  PutU32(out, 88, r.extra);
  PutI32(out, 92, r.lnName);
  PutI32(out, 96, r.ichName);
  PutU64(out, 100, 0);
}

// storedNameLength is optional and receives the raw length byte at offset 4, for callers that need
// it.
SymbolRecord DecodeSymbolRecord(std::span<const uint8_t> in, uint8_t* storedNameLength) {
  assert(in.size() >= kSymbolRecordSize);
  SymbolRecord r;
  if (storedNameLength) *storedNameLength = ShortNameLength(in, 4);
  r.name = GetShortName(in, 4, 64);
  r.fileRecord = GetI32(in, 68);
  r.lnFirst = GetI32(in, 72);
  r.lineCount = GetI32(in, 76);
  r.next = GetI32(in, 80);
  uint32_t typeWord = GetU32(in, 84);
  r.type = static_cast<uint8_t>(typeWord);
  r.instance = static_cast<uint8_t>(typeWord >> 16);
  r.extra = GetU32(in, 88);
  r.lnName = GetI32(in, 92);
  r.ichName = GetI32(in, 96);
  return r;
}

// Returns a description of the first problem found, in the order checked, or nullptr for a record
// that passes every check.
const char* SymbolRecordProblem(std::span<const uint8_t> raw) {
  assert(raw.size() >= kSymbolRecordSize);
  const uint8_t length = ShortNameLength(raw, 4);
  // The length byte sits at offset 4 and the characters at 5..4+length. At most 63 characters fit,
  // so they end at byte 67, just before the fields at 68.
  if (length == 0 || length > kMaxSymbolNameLength) return "a name length outside 1..63";
  // Names are cut from lines of text: no NUL (the zero fill begins after the name) and no
  // line break. Other bytes, even a tab, may come from a custom tag's pattern.
  for (size_t i = 5; i < 5u + length; ++i)
    if (raw[i] == 0 || raw[i] == '\n' || raw[i] == '\r') return "a name with a byte no line holds";
  for (size_t i = 5u + length; i < 68; ++i)
    if (raw[i] != 0) return "bytes after the name that are not zero";
  // Offset 68 holds the owning file's record number.
  if (GetU32(raw, 68) > kRecordNumberMask) return "an owner that is no record number";
  const uint32_t typeWord = GetU32(raw, 84);
  const uint8_t type = static_cast<uint8_t>(typeWord);
  if (type > static_cast<uint8_t>(SymbolType::File) ||
      type == static_cast<uint8_t>(SymbolType::Directive))
    return "a type no store keeps";
  // Only bits 0..7 and 16..23 may be set, which is exactly what EncodeSymbolRecord writes.
  if ((typeWord & ~0x00FF00FFu) != 0) return "reserved bits set in the type word";
  if (GetI32(raw, 72) < 0 || GetI32(raw, 76) < 0 || GetI32(raw, 92) < 0 || GetI32(raw, 96) < 0)
    return "a negative line or column";
  if (GetU64(raw, 100) != 0) return "reserved bytes that are not zero";
  return nullptr;
}

// Keys order by name (CompareSymbolNames), then by file record, then by instance. Both instances
// are 8-bit, so the subtraction cannot overflow.
int CompareSymbolKeys(const SymbolKey& a, const SymbolKey& b) {
  int d = CompareSymbolNames(a.name, b.name);
  if (d != 0) return d;
  if (a.fileRecord != b.fileRecord) return a.fileRecord < b.fileRecord ? -1 : 1;
  return static_cast<int>(a.instance) - static_cast<int>(b.instance);
}

// Only ASCII A..Z are folded; other bytes pass through unchanged.
std::string FoldSymbolName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void EncodeSymbolIndexHeader(const SymbolIndexHeader& h, std::span<uint8_t> out) {
  PutU32(out, 0, h.count);
  PutU32(out, 4, h.capacity);
  PutU32(out, 8, h.elementSize);
  PutU32(out, 12, h.growth);
  PutU32(out, 16, 0);  // run-time state, meaningless on disk
  PutU32(out, 20, 0);
  PutU32(out, 24, h.flags);
}

SymbolIndexHeader DecodeSymbolIndexHeader(std::span<const uint8_t> in) {
  SymbolIndexHeader h;
  h.count = GetU32(in, 0);
  h.capacity = GetU32(in, 4);
  h.elementSize = GetU32(in, 8);
  h.growth = GetU32(in, 12);
  h.flags = GetU32(in, 24);
  return h;
}

// --- records ---------------------------------------------------------------------------------

void SymbolStore::Attach(RecordFile* file, uint32_t capacity) {
  file_ = file;
  entries_.clear();
  deferred_.reset();
  capacity_ = capacity;
  flags_ = 0;
  ForgetKeys();
  bulk_ = false;
  pending_.clear();
  pendingByKey_.clear();
  pendingHashes_.Clear();
  keysFrom_ = 0;
  exactKeys_ = false;
  pendingFiles_.clear();
  lastPendingFile_ = -1;
}

// Rejects out-of-range numbers and unused slots, but does not check the content; ReadChecked does
// that.
bool SymbolStore::Read(int32_t rec, SymbolRecord* out, uint8_t* storedNameLength) {
  if (!file_ || rec < 0 || static_cast<uint32_t>(rec) >= file_->slotCount()) return false;
  uint8_t buf[kSymbolRecordSize];
  if (!file_->ReadValid(rec, buf)) return false;
  *out = DecodeSymbolRecord(buf, storedNameLength);
  return true;
}

const char* SymbolStore::ReadChecked(int32_t rec, SymbolRecord* out) {
  if (!file_ || rec < 0 || static_cast<uint32_t>(rec) >= file_->slotCount())
    return "a record number beyond the symbol file";
  uint8_t buf[kSymbolRecordSize];
  if (!file_->ReadValid(rec, buf)) return "a record that is not in use";
  if (const char* problem = SymbolRecordProblem(buf)) return problem;
  *out = DecodeSymbolRecord(buf);
  return nullptr;
}

// Names are cut to 63 characters and copied into arena blocks of kNameBlock bytes. An unchanged
// name keeps its storage, while a changed name takes new bytes, and the old ones are not reclaimed
// here.
void SymbolStore::SetCached(CachedKey& k, std::string_view name, int32_t fileRecord,
                            uint8_t instance) {
  name = name.substr(0, kMaxSymbolNameLength);
  if (!k.loaded || std::string_view(k.name, k.length) != name) {
    // A name that would not fit in the rest of the current block starts a new block.
    if (nameUsed_ + name.size() > kNameBlock) {
      nameBlocks_.push_back(std::make_unique_for_overwrite<char[]>(kNameBlock));
      nameUsed_ = 0;
    }
    char* at = nameBlocks_.back().get() + nameUsed_;
    std::memcpy(at, name.data(), name.size());
    nameUsed_ += name.size();
    k.name = at;
    k.length = static_cast<uint8_t>(name.size());
  }
  k.fileRecord = fileRecord;
  k.instance = instance;
  k.loaded = true;
}

void SymbolStore::Remember(int32_t rec, const SymbolRecord& r) {
  SetCached(Cached(static_cast<uint32_t>(rec)), r.name, r.fileRecord, r.instance);
}

int32_t SymbolStore::Add(const SymbolRecord& r) {
  if (!file_) return kNoSlot;
  uint8_t buf[kSymbolRecordSize] = {};
  EncodeSymbolRecord(r, buf);
  int32_t rec = file_->Add(buf);
  // The key is cached only when the slot was actually added.
  if (rec >= 0) Remember(rec, r);
  return rec;
}

bool SymbolStore::Write(int32_t rec, const SymbolRecord& r) {
  if (!file_ || rec < 0) return false;
  uint8_t buf[kSymbolRecordSize] = {};
  EncodeSymbolRecord(r, buf);
  if (!file_->Write(rec, buf)) {
    // After a failed write the cached key is dropped, so the next KeyOf rereads whatever the file
    // now holds.
    ForgetKey(rec);
    return false;
  }
  Remember(rec, r);
  return true;
}

bool SymbolStore::Delete(int32_t rec) {
  if (!file_ || rec < 0) return false;
  // The key is forgotten even if the delete fails, so the cache never outlives the record.
  ForgetKey(rec);
  return file_->Delete(rec);
}

// Two levels, both allocated on demand: the record's chunk is rec / kKeyChunk, that chunk's page
// is chunk / kChunkPage, and the slot within the chunk is rec % kKeyChunk.
SymbolStore::CachedKey& SymbolStore::Cached(uint32_t rec) {
  const size_t chunk = rec / kKeyChunk;
  const size_t page = chunk / kChunkPage;
  if (page >= keyChunks_.size()) keyChunks_.resize(page + 1);
  if (!keyChunks_[page]) keyChunks_[page] = std::make_unique<ChunkPage>();
  std::unique_ptr<KeyChunk>& slot = (*keyChunks_[page])[chunk % kChunkPage];
  if (!slot) slot = std::make_unique<KeyChunk>();
  return (*slot)[rec % kKeyChunk];
}

// Unlike Cached this never allocates: a missing page or chunk already means nothing is cached.
void SymbolStore::ForgetKey(int32_t rec) {
  if (rec < 0) return;
  const size_t chunk = static_cast<uint32_t>(rec) / kKeyChunk;
  const size_t page = chunk / kChunkPage;
  if (page >= keyChunks_.size() || !keyChunks_[page]) return;
  if (const auto& slot = (*keyChunks_[page])[chunk % kChunkPage])
    (*slot)[static_cast<uint32_t>(rec) % kKeyChunk].loaded = false;
}

// The returned name views the arena, so it stays valid only while the record's cached name is not
// replaced.
SymbolKey SymbolStore::KeyOf(uint32_t rec) {
  CachedKey& k = Cached(rec);
  if (!k.loaded) {
    // A record that cannot be read (damage) sorts as an empty name of no file.
    SymbolRecord r;
    if (!Read(static_cast<int32_t>(rec), &r)) r = SymbolRecord{};
    SetCached(k, r.name, r.fileRecord, r.instance);
  }
  return SymbolKey{std::string_view(k.name, k.length), k.fileRecord, k.instance};
}

// --- index -----------------------------------------------------------------------------------

void SymbolStore::LoadIndex(std::vector<uint32_t> entries, uint32_t flags) {
  deferred_.reset();
  entries_ = std::move(entries);
  // A loaded index starts with its capacity equal to its count.
  capacity_ = static_cast<uint32_t>(entries_.size());
  flags_ = flags;
}

// Entries are fetched through reader only when EntryAt asks, and capacity is set to count.
void SymbolStore::LoadDeferredIndex(uint32_t count, uint32_t flags, EntryReader reader) {
  entries_.clear();
  deferred_ = std::make_unique<DeferredIndex>();
  deferred_->count = count;
  deferred_->reader = std::move(reader);
  capacity_ = count;
  flags_ = flags;
}

// Blocks are kept once read, and the last block used is remembered, so a run of nearby positions
// finds its block without a map lookup.
uint32_t SymbolStore::EntryAt(size_t pos) {
  if (!deferred_) return entries_[pos];
  assert(pos < deferred_->count);
  DeferredIndex& d = *deferred_;
  const size_t block = pos / DeferredIndex::kBlock;
  if (block != d.lastNumber) {
    std::unique_ptr<DeferredIndex::Block>& slot = d.blocks[block];
    if (!slot) {
      const size_t first = block * DeferredIndex::kBlock;
      const size_t n = std::min<size_t>(DeferredIndex::kBlock, d.count - first);
      uint8_t bytes[4 * DeferredIndex::kBlock];
      auto words = std::make_unique<DeferredIndex::Block>();
      // An unreadable block reads as entries of record 0, which the lookups below tell apart
      // by the record's own name: a read error never becomes a crash or a wrong position.
      if (!d.reader(first, std::span<uint8_t>(bytes, 4 * n))) std::memset(bytes, 0, 4 * n);
      for (size_t i = 0; i < n; ++i) (*words)[i] = GetU32(std::span<const uint8_t>(bytes), 4 * i);
      slot = std::move(words);
    }
    d.lastNumber = block;
    d.last = slot.get();
  }
  return (*d.last)[pos % DeferredIndex::kBlock];
}

// A binary search for the first entry whose key is not less than key; found is set when that
// entry's key is equal.
size_t SymbolStore::LowerBound(const SymbolKey& key, bool* found) {
  size_t lo = 0, hi = EntryCount();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareSymbolKeys(KeyOf(SymbolEntryRecord(EntryAt(mid))), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (found)
    *found =
        lo < EntryCount() && CompareSymbolKeys(KeyOf(SymbolEntryRecord(EntryAt(lo))), key) == 0;
  return lo;
}

// Capacity grows in steps of kSymbolIndexGrowth once the count passes it. For example, capacity
// 100 becomes 100 plus one growth step when the 101st entry goes in.
bool SymbolStore::InsertEntry(size_t pos, uint32_t entry) {
  assert(!deferred_ && !bulk_ && pos <= entries_.size());
  try {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (entries_.size() > capacity_) capacity_ += kSymbolIndexGrowth;
  return true;
}

void SymbolStore::EraseEntry(size_t pos) {
  assert(!deferred_ && pos < entries_.size());
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void SymbolStore::SetEntryType(size_t pos, uint8_t type) {
  assert(!deferred_);
  entries_[pos] = MakeSymbolIndexEntry(SymbolEntryRecord(entries_[pos]), type);
}

size_t SymbolStore::PositionOf(int32_t rec) {
  if (rec < 0) return npos;
  auto target = static_cast<uint32_t>(rec);
  SymbolKey key = KeyOf(target);
  std::string name(key.name);  // the view may be refreshed while searching
  SymbolKey probe{name, key.fileRecord, key.instance};
  // Equal keys form one run from the lower bound. The record is looked for inside that run, and
  // the scan stops at the first different key.
  for (size_t i = LowerBound(probe); i < EntryCount(); ++i) {
    uint32_t r = SymbolEntryRecord(EntryAt(i));
    if (r == target) return i;
    if (CompareSymbolKeys(KeyOf(r), probe) != 0) break;
  }
  // An index out of order (damage) can still hold the entry elsewhere.
  for (size_t i = 0; i < EntryCount(); ++i)
    if (SymbolEntryRecord(EntryAt(i)) == target) return i;
  return npos;
}

bool SymbolStore::BuildIndex(std::vector<uint32_t> inOrder, uint32_t capacity) {
  try {
    // Touching the last slot resizes the page table to cover every record number before sorting,
    // so that growth happens inside the try.
    if (file_ && file_->slotCount() > 0) Cached(file_->slotCount() - 1);
    // The stable sort keeps entries with equal keys in their input order.
    std::stable_sort(inOrder.begin(), inOrder.end(), [this](uint32_t a, uint32_t b) {
      return CompareSymbolKeys(KeyOf(SymbolEntryRecord(a)), KeyOf(SymbolEntryRecord(b))) < 0;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  deferred_.reset();
  entries_ = std::move(inOrder);
  capacity_ = capacity;
  while (entries_.size() > capacity_) capacity_ += kSymbolIndexGrowth;
  return true;
}

// The header is appended first, then each entry as a 32-bit word, after whatever out already
// holds.
void SymbolStore::EncodeIndex(std::vector<uint8_t>* out) const {
  assert(!deferred_);  // a deferred index belongs to a project that is never written
  size_t start = out->size();
  out->resize(start + kSymbolIndexHeaderSize + 4 * entries_.size());
  std::span<uint8_t> bytes(out->data() + start, out->size() - start);
  SymbolIndexHeader h;
  h.count = static_cast<uint32_t>(entries_.size());
  h.capacity = capacity_;
  h.flags = flags_;
  EncodeSymbolIndexHeader(h, bytes);
  for (size_t i = 0; i < entries_.size(); ++i)
    PutU32(bytes, kSymbolIndexHeaderSize + 4 * i, entries_[i]);
}

// --- bulk insertion --------------------------------------------------------------------------

std::string SymbolStore::PendingKey(const SymbolKey& key) {
  std::string k = FoldSymbolName(key.name);
  k.push_back('\0');
  for (int i = 0; i < 4; ++i) k.push_back(static_cast<char>(key.fileRecord >> (8 * i)));
  k.push_back(static_cast<char>(key.instance));
  return k;
}

void SymbolStore::BeginBulk() {
  assert(!bulk_ && !deferred_);
  bulk_ = true;
}

namespace {

// FNV-1a over the key as CompareSymbolKeys sees it: letters folded, then file and instance.
uint64_t PendingHash(const SymbolKey& key) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t h = 1469598103934665603ull;
  for (char ch : key.name) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    h = (h ^ c) * kPrime;
  }
  // 0x100 is a value no byte can take, so it marks the end of the name unambiguously.
  h = (h ^ 0x100) * kPrime;
  h = (h ^ static_cast<uint32_t>(key.fileRecord)) * kPrime;
  return (h ^ key.instance) * kPrime;
}

}  // namespace

// Open addressing with linear probing, where 0 marks an empty slot. A hash of 0 is therefore
// stored as 1, and such collisions only give a false "maybe", which the exact map settles.
bool SymbolStore::HashSet::Contains(uint64_t h) const {
  if (count_ == 0) return false;
  if (h == 0) h = 1;
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    if (slots_[i] == h) return true;
    if (slots_[i] == 0) return false;
  }
}

void SymbolStore::HashSet::Insert(uint64_t h) {
  if (h == 0) h = 1;
  // The table starts at 64 slots and doubles, so its size is always a power of two and `& mask`
  // picks a slot.
  if (2 * (count_ + 1) > slots_.size()) {
    // At most half full, so that every probe ends at an empty slot soon.
    std::vector<uint64_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), 0);
    count_ = 0;
    for (uint64_t v : old)
      if (v != 0) Insert(v);
  }
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  while (slots_[i] != 0 && slots_[i] != h) i = (i + 1) & mask;
  if (slots_[i] == 0) {
    slots_[i] = h;
    ++count_;
  }
}

void SymbolStore::HashSet::Clear() {
  if (count_ == 0) return;
  // One file's keys: a table grown for a huge file is let go rather than wiped for every
  // later small one.
  if (slots_.size() > 4096)
    std::vector<uint64_t>().swap(slots_);
  else
    std::fill(slots_.begin(), slots_.end(), 0);
  count_ = 0;
}

// Entries queued before this point can no longer be found, since keysFrom_ makes a later rebuild
// of the exact map skip them.
void SymbolStore::ForgetPendingKeys() {
  pendingByKey_.clear();
  pendingHashes_.Clear();
  keysFrom_ = pending_.size();
  exactKeys_ = false;
}

// The hash set is a cheap negative test. The exact map is built only on the first likely hit, from
// keysFrom_ on, and AddPending keeps it current from then on.
size_t SymbolStore::FindPending(const SymbolKey& key) {
  if (!exactKeys_) {
    if (!pendingHashes_.Contains(PendingHash(key))) return npos;
    for (size_t i = keysFrom_; i < pending_.size(); ++i)
      pendingByKey_.emplace(PendingKey(KeyOf(SymbolEntryRecord(pending_[i]))), i);
    exactKeys_ = true;
  }
  auto it = pendingByKey_.find(PendingKey(key));
  return it == pendingByKey_.end() ? npos : it->second;
}

void SymbolStore::SetPendingType(size_t pendingPos, uint8_t type) {
  pending_[pendingPos] = MakeSymbolIndexEntry(SymbolEntryRecord(pending_[pendingPos]), type);
}

// Each file with queued entries is recorded in pendingFiles_, and the set is touched only when the
// file changes from the previous entry.
bool SymbolStore::AddPending(uint32_t entry) {
  assert(bulk_);
  try {
    SymbolKey key = KeyOf(SymbolEntryRecord(entry));
    pendingHashes_.Insert(PendingHash(key));
    if (exactKeys_) pendingByKey_.emplace(PendingKey(key), pending_.size());
    if (key.fileRecord != lastPendingFile_) {
      pendingFiles_.insert(key.fileRecord);
      lastPendingFile_ = key.fileRecord;
    }
    pending_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The capacity follows the count the one-at-a-time path would have reached.
  if (entries_.size() + pending_.size() > capacity_) capacity_ += kSymbolIndexGrowth;
  return true;
}

// Sorts the queued entries and merges them into the index in one pass. The bulk state is cleared
// whether or not this succeeds; after a failed allocation, entries_ keeps its old contents and the
// queued entries are gone from the index.
bool SymbolStore::EndBulk() {
  assert(bulk_);
  bulk_ = false;
  bool ok = true;
  try {
    if (!pending_.empty()) {
      // The page table is grown before sorting, for the same reason as in BuildIndex.
      if (file_ && file_->slotCount() > 0) Cached(file_->slotCount() - 1);
      auto less = [this](uint32_t a, uint32_t b) {
        return CompareSymbolKeys(KeyOf(SymbolEntryRecord(a)), KeyOf(SymbolEntryRecord(b))) < 0;
      };
      // Pending keys are distinct from each other and from every indexed key (a key already
      // present is overwritten, never queued), so each lands where a single insertion would.
      // Millions of them: the sort compares the first sixteen folded bytes of the names as two
      // words, and only when those agree the whole keys (names from the key cache).
      struct Item {
        uint64_t first, second;  // folded bytes 0..7 and 8..15, big-endian, zero-padded
        uint32_t entry;
      };
      std::vector<Item> items;
      items.reserve(pending_.size());
      for (uint32_t e : pending_) {
        const SymbolKey key = KeyOf(SymbolEntryRecord(e));
        // The prefix words must order names the same way CompareSymbolNames does; otherwise the
        // sorted queue would not merge correctly with the index.
        items.push_back({SymbolNameOrderPrefix(key.name), SymbolNameOrderPrefix(key.name, 8), e});
      }
      std::sort(items.begin(), items.end(), [&less](const Item& a, const Item& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        return less(a.entry, b.entry);
      });
      // The sorted order is written back, and items is freed before the merged vector is
      // allocated, which lowers the peak memory.
      for (size_t i = 0; i < items.size(); ++i) pending_[i] = items[i].entry;
      std::vector<Item>().swap(items);
      std::vector<uint32_t> merged;
      merged.reserve(entries_.size() + pending_.size());
      // Both inputs are sorted by the same comparison, so one linear merge puts every queued entry
      // where a single insertion would.
      std::merge(entries_.begin(), entries_.end(), pending_.begin(), pending_.end(),
                 std::back_inserter(merged), less);
      entries_ = std::move(merged);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  pending_.clear();
  pendingByKey_.clear();
  pendingHashes_.Clear();
  keysFrom_ = 0;
  exactKeys_ = false;
  pendingFiles_.clear();
  lastPendingFile_ = -1;
  return ok;
}

}  // namespace codalith
