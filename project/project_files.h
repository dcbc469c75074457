#pragma once
// A project's file of FileRecords (N.PR), its trailer, and the file index over it.
//
// N.PR is a record file (magic 0x1023) of 312-byte FileRecords, little-endian:
//
//     0  in-use marker (record file layer)
//     4  path, NUL-terminated, zero-filled (256 bytes): relative to the project directory
//        when the file lies inside it, else absolute
//   260  last-write time when the symbols were last stored (64 bits, low word first)
//   268  head of the file's symbol chain (symbol file record), -2 when none
//   272  line count when the symbols were last stored
//   276  QuickSearchRecord (Quick Search Index record), -1 when none
//   280  size in bytes (low 32 bits) when the symbols were last stored
//   284  reserved, zero (28 bytes)
//
// The trailer, in the record file's trailing area (512 + slot count x 312):
//
//     0  reserved, zero (8)     8  project options     12  reserved, zero (272)
//   284  symbol index header (28 bytes, see symbol_store.h)
//   312  symbol index entries, 4 x count
//        file index entries, 4 x the project file's used count
//
// A FileIndexEntry holds the FileRecord number in bits 0..23, the needs-index flag in bit 24
// and the needs-symbols flag in bit 25. The file index holds one entry per FileRecord, sorted
// by the display key "NAME (DIR)" under CompareSymbolNames (files sort by base name first);
// entries with equal keys keep the order they were inserted in.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_names.h"
#include "project/record_file.h"

namespace codalith {

inline constexpr uint32_t kProjectFileMagic = 0x1023;
inline constexpr uint32_t kFileRecordSize = 312;
inline constexpr size_t kMaxFilePathLength = 255;
inline constexpr uint32_t kTrailerFixedSize = 284;

// Project option bits.
inline constexpr uint32_t kOptGlobalConfiguration = 1;
inline constexpr uint32_t kOptGlobalWorkspace = 2;
inline constexpr uint32_t kOptChangeToRoot = 4;
inline constexpr uint32_t kOptQuickSearchIndex = 8;

// FileIndexEntry flags.
inline constexpr uint32_t kFileNeedsIndex = 1u << 24;
inline constexpr uint32_t kFileNeedsSymbols = 1u << 25;

struct FileRecord {
  std::string path;  // as stored: relative inside the project directory, else absolute
  uint64_t lastWrite = 0;
  int32_t symbolHead = kEndOfList;
  int32_t lineCount = 0;
  int32_t quickSearch = -1;
  uint32_t size = 0;
  bool operator==(const FileRecord&) const = default;
};

void EncodeFileRecord(const FileRecord& r, std::span<uint8_t> out);  // bytes 4..311
FileRecord DecodeFileRecord(std::span<const uint8_t> in);

// The 284 bytes before the symbol index header.
void EncodeTrailerFixed(uint32_t options, std::span<uint8_t> out);
uint32_t TrailerOptions(std::span<const uint8_t> fixed);

inline uint32_t FileEntryRecord(uint32_t entry) {
  return entry & 0xFFFFFF;
}

class ProjectFiles {
 public:
  ProjectFiles() = default;
  ProjectFiles(const ProjectFiles&) = delete;
  ProjectFiles& operator=(const ProjectFiles&) = delete;

  void Attach(RecordFile* file);
  RecordFile* file() const { return file_; }

  bool Read(int32_t rec, FileRecord* out);
  int32_t Add(const FileRecord& r);
  bool Write(int32_t rec, const FileRecord& r);
  bool Delete(int32_t rec);

  // --- file index ---------------------------------------------------------------------------
  const std::vector<uint32_t>& entries() const { return entries_; }
  void LoadIndex(std::vector<uint32_t> entries) {
    entries_ = std::move(entries);
    ++generation_;
  }
  // The same, with the bit map Indexed reads (one bit per record of the file, set for each
  // record of `entries`) already made by the caller's own pass over them.
  void LoadIndex(std::vector<uint32_t> entries, std::vector<bool> indexed) {
    LoadIndex(std::move(entries));
    indexed_ = std::move(indexed);
    indexedFor_ = generation_;
  }
  // Whether the record has an entry in the index: a bit map made again after the index
  // changed, so that checking the owner of every symbol of a long list stays cheap.
  bool Indexed(int32_t rec);
  const std::string& KeyOf(uint32_t rec);
  // Position after every entry whose key is not above `key`.
  size_t UpperBound(std::string_view key);
  size_t LowerBound(std::string_view key);
  bool InsertSorted(uint32_t entry);
  // Inserts many entries at once, leaving exactly the index that InsertSorted called for each
  // of them in turn would: each new entry after every entry of an equal key, new entries of
  // equal keys in the order given. One merge instead of a move of the index per entry.
  bool InsertSortedMany(std::vector<uint32_t> added);
  // Position of the record's entry, or npos.
  size_t PositionOf(int32_t rec);
  void EraseAt(size_t pos) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    ++generation_;
  }
  void SetEntry(size_t pos, uint32_t entry) {
    if (FileEntryRecord(entries_[pos]) != FileEntryRecord(entry)) ++generation_;
    entries_[pos] = entry;
  }
  // The record stored with exactly this path, or -1: a binary search by display key, then the
  // exact stored path among the equal keys.
  int32_t Find(std::string_view storedPath);
  // Rebuilds the index from every used record in record order (flags clear).
  bool BuildIndex();
  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  struct CachedKey {
    std::string key;
    bool loaded = false;
  };
  RecordFile* file_ = nullptr;
  std::vector<uint32_t> entries_;
  std::deque<CachedKey> keys_;
  // Changes whenever a record enters or leaves the index; `indexed_` is of `indexedFor_`.
  uint64_t generation_ = 0;
  uint64_t indexedFor_ = ~uint64_t{0};
  std::vector<bool> indexed_;
};

}  // namespace codalith
