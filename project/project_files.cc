/*
 * Encodes and decodes the 312-byte FileRecords and the fixed part of the trailer at fixed byte
 * offsets, and maintains ProjectFiles' file index, a vector of entries kept sorted by display key.
 * Keys are read from the records on demand and cached per record number in keys_, and Add, Write
 * and Delete mark a cached key stale. UpperBound, LowerBound, Find and PositionOf all
 * binary-search entries_ through KeyOf, so every change to the index must keep it sorted under
 * CompareSymbolNames. generation_ moves whenever the set of indexed records changes, which lets
 * Indexed rebuild its bit map only when needed.
 */
#include "project/project_files.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <new>

#include "parse/symbol_type.h"
#include "project/db_bytes.h"

namespace codalith {

using namespace dbbytes;

// The offsets used below must add up to the record size: marker, path, lastWrite, four 32-bit
// fields and the reserved tail.
static_assert(4 + 256 + 8 + 4 * 4 + 28 == kFileRecordSize, "FileRecord layout");
static_assert(8 + 4 + 272 == kTrailerFixedSize, "trailer layout");

void EncodeFileRecord(const FileRecord& r, std::span<uint8_t> out) {
  assert(out.size() >= kFileRecordSize);
  // Bytes 0..3 belong to the record file layer and are left as the caller had them.
  PutCString(out, 4, 256, r.path);
  PutU64(out, 260, r.lastWrite);
  PutI32(out, 268, r.symbolHead);
  PutI32(out, 272, r.lineCount);
  PutI32(out, 276, r.quickSearch);
  PutU32(out, 280, r.size);
  // Zeroes the 28 reserved bytes so that a reused buffer leaves nothing behind in them.
  for (size_t i = 284; i < kFileRecordSize; ++i) out[i] = 0;
}

FileRecord DecodeFileRecord(std::span<const uint8_t> in) {
  assert(in.size() >= kFileRecordSize);
  FileRecord r;
  r.path = GetCString(in, 4, 256);
  r.lastWrite = GetU64(in, 260);
  r.symbolHead = GetI32(in, 268);
  r.lineCount = GetI32(in, 272);
  r.quickSearch = GetI32(in, 276);
  r.size = GetU32(in, 280);
  return r;
}

void EncodeTrailerFixed(uint32_t options, std::span<uint8_t> out) {
  assert(out.size() >= kTrailerFixedSize);
  // Every byte is zeroed first, so the options word at offset 8 is the only data in the fixed
  // part.
  for (size_t i = 0; i < kTrailerFixedSize; ++i) out[i] = 0;
  PutU32(out, 8, options);
}

uint32_t TrailerOptions(std::span<const uint8_t> fixed) {
  return GetU32(fixed, 8);
}

// A new file invalidates the index and the key cache, and the generation bump makes Indexed
// rebuild its map.
void ProjectFiles::Attach(RecordFile* file) {
  file_ = file;
  entries_.clear();
  keys_.clear();
  ++generation_;
}

// The map has one bit per slot of the file and is set for each entry's record. Entries beyond
// slotCount are ignored, and negative or out-of-range numbers answer false.
bool ProjectFiles::Indexed(int32_t rec) {
  if (indexedFor_ != generation_) {
    indexed_.assign(file_ ? file_->slotCount() : 0, false);
    for (uint32_t e : entries_)
      if (FileEntryRecord(e) < indexed_.size()) indexed_[FileEntryRecord(e)] = true;
    indexedFor_ = generation_;
  }
  return rec >= 0 && static_cast<size_t>(rec) < indexed_.size() &&
         indexed_[static_cast<size_t>(rec)];
}

bool ProjectFiles::Read(int32_t rec, FileRecord* out) {
  if (!file_ || rec < 0 || static_cast<uint32_t>(rec) >= file_->slotCount()) return false;
  uint8_t buf[kFileRecordSize];
  // A free or unreadable slot answers false and leaves *out untouched.
  if (!file_->ReadValid(rec, buf)) return false;
  *out = DecodeFileRecord(buf);
  return true;
}

int32_t ProjectFiles::Add(const FileRecord& r) {
  if (!file_) return kNoSlot;
  uint8_t buf[kFileRecordSize] = {};
  EncodeFileRecord(r, buf);
  int32_t rec = file_->Add(buf);
  // The added record may reuse a slot whose key is already cached, so that key is marked stale.
  if (rec >= 0 && static_cast<size_t>(rec) < keys_.size())
    keys_[static_cast<size_t>(rec)].loaded = false;
  return rec;
}

bool ProjectFiles::Write(int32_t rec, const FileRecord& r) {
  if (!file_ || rec < 0) return false;
  uint8_t buf[kFileRecordSize] = {};
  EncodeFileRecord(r, buf);
  // The key is marked stale before the write, so even a failed write makes the next KeyOf read the
  // record again.
  if (static_cast<size_t>(rec) < keys_.size()) keys_[static_cast<size_t>(rec)].loaded = false;
  return file_->Write(rec, buf);
}

bool ProjectFiles::Delete(int32_t rec) {
  if (!file_ || rec < 0) return false;
  if (static_cast<size_t>(rec) < keys_.size()) keys_[static_cast<size_t>(rec)].loaded = false;
  return file_->Delete(rec);
}

// Reads a record only on first use or after a change; a record that cannot be read caches an empty
// key. keys_ is a deque, so growing it at the end keeps references from earlier calls valid, which
// the comparators need because they hold one key while fetching another.
const std::string& ProjectFiles::KeyOf(uint32_t rec) {
  if (rec >= keys_.size()) keys_.resize(static_cast<size_t>(rec) + 1);
  CachedKey& k = keys_[rec];
  if (!k.loaded) {
    FileRecord r;
    k.key = Read(static_cast<int32_t>(rec), &r) ? FileDisplayKey(r.path) : std::string();
    k.loaded = true;
  }
  return k.key;
}

// Returns the first entry whose key is greater than key; for keys a, b, b, c and key b the result
// is 3.
size_t ProjectFiles::UpperBound(std::string_view key) {
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareSymbolNames(KeyOf(FileEntryRecord(entries_[mid])), key) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Returns the first entry whose key is not less than key; for keys a, b, b, c and key b the result
// is 1.
size_t ProjectFiles::LowerBound(std::string_view key) {
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (CompareSymbolNames(KeyOf(FileEntryRecord(entries_[mid])), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

bool ProjectFiles::InsertSorted(uint32_t entry) {
  std::string key = KeyOf(FileEntryRecord(entry));
  size_t pos = UpperBound(key);
  // On allocation failure the index is unchanged and false is returned; generation_ moves only on
  // success.
  try {
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++generation_;
  return true;
}

bool ProjectFiles::InsertSortedMany(std::vector<uint32_t> added) {
  auto less = [this](uint32_t a, uint32_t b) {
    return CompareSymbolNames(KeyOf(FileEntryRecord(a)), KeyOf(FileEntryRecord(b))) < 0;
  };
  try {
    // A stable sort keeps the given order among equal keys, which matches calling InsertSorted for
    // each entry in turn.
    std::stable_sort(added.begin(), added.end(), less);
    std::vector<uint32_t> merged;
    merged.reserve(entries_.size() + added.size());
    // std::merge takes from the first range while keys are equal: old entries stay first.
    std::merge(entries_.begin(), entries_.end(), added.begin(), added.end(),
               std::back_inserter(merged), less);
    entries_ = std::move(merged);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ++generation_;
  return true;
}

size_t ProjectFiles::PositionOf(int32_t rec) {
  // By key first: a synchronization asks this once per file, and a scan of the whole index
  // each time made it quadratic in the number of files.
  if (rec < 0) return npos;
  const std::string key = KeyOf(static_cast<uint32_t>(rec));
  for (size_t i = LowerBound(key); i < entries_.size(); ++i) {
    uint32_t other = FileEntryRecord(entries_[i]);
    if (static_cast<int32_t>(other) == rec) return i;
    // Stops at the first entry of a different key, where the record can no longer be in the run.
    if (CompareSymbolNames(KeyOf(other), key) != 0) break;
  }
  // A record whose stored path changed behind the index: the slow way.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (static_cast<int32_t>(FileEntryRecord(entries_[i])) == rec) return i;
  return npos;
}

int32_t ProjectFiles::Find(std::string_view storedPath) {
  std::string key = FileDisplayKey(storedPath);
  // Several records can share a display key; each one in that run is read until its stored path
  // matches exactly.
  for (size_t i = LowerBound(key); i < entries_.size(); ++i) {
    uint32_t rec = FileEntryRecord(entries_[i]);
    if (CompareSymbolNames(KeyOf(rec), key) != 0) break;
    FileRecord r;
    if (Read(static_cast<int32_t>(rec), &r) && r.path == storedPath)
      return static_cast<int32_t>(rec);
  }
  return -1;
}

bool ProjectFiles::BuildIndex() {
  std::vector<uint32_t> order;
  try {
    uint8_t buf[kFileRecordSize];
    for (int32_t rec = file_ ? file_->NextUsed(-1, buf) : kNoSlot; rec >= 0;
         rec = file_->NextUsed(rec, buf))
      order.push_back(static_cast<uint32_t>(rec));
    // Loads every key once, so the sort's comparisons only hit the cache.
    for (uint32_t rec : order) KeyOf(rec);
    // A stable sort keeps records of equal keys in record order.
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
      return CompareSymbolNames(KeyOf(a), KeyOf(b)) < 0;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  // entries_ is replaced only after the whole build has succeeded; on bad_alloc the old index
  // stays.
  entries_ = std::move(order);
  ++generation_;
  return true;
}

}  // namespace codalith
