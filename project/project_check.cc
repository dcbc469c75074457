/*
 * Checks a project's record files for consistency and returns the problems as text. Checker opens
 * the .PR and .PS files and, when present, the .PI file, all read-only. It reads every slot into
 * the FileInfo and SymbolInfo tables and walks each file's symbol chain to mark the symbols it
 * reaches. It then checks the .PR trailer's symbol and file indexes and the Quick Search
 * back-references against those tables. The order matters, because the later checks use the
 * reachedBy marks and the symbol count that the chain walk sets. Problems past kMaxListed are only
 * counted.
 */
#include "project/project_check.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "base/format.h"
#include "base/path_names.h"
#include "parse/symbol_type.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/db_bytes.h"
#include "project/project_files.h"
#include "project/quick_search_index.h"
#include "project/record_file.h"
#include "project/symbol_store.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

using namespace dbbytes;

// Slots read at a time.
constexpr uint32_t kWindow = 4096;
// Problems listed in full; past that they are only counted.
constexpr size_t kMaxListed = 200;

// What the chain walk and the index checks need of one in-use FileRecord.
struct FileInfo {
  bool live = false;
  int32_t head = kEndOfList;
  int32_t quickSearch = -1;
  std::string path;
};

// One symbol slot's fields; reachedBy stays -1 until WalkChains sets it to the first file whose
// chain passes through it, which lets loops be told from joins.
struct SymbolInfo {
  bool live = false;
  bool wellFormed = false;
  uint8_t type = 0;
  uint8_t instance = 0;
  uint8_t nameLength = 0;
  int32_t owner = -1;
  int32_t next = kEndOfList;
  uint32_t nameAt = 0;     // in the name arena
  int32_t reachedBy = -1;  // the file whose chain reaches it
};

class Checker {
 public:
  explicit Checker(std::string name) : name_(std::move(name)) {}
  ~Checker() {
    for (RecordFile* f : {qs_, ps_, pr_})
      if (f) DiscardRecordFile(f);
  }

  ProjectCheck Run() {
    pr_ = Open(".PR", kProjectFileMagic, kFileRecordSize);
    // With no .PR file there is no project: the result stays unopened and lists nothing. A .PR
    // that exists but fails to open still counts as opened, and its problem is listed.
    if (!pr_ && !PathExists(name_ + ".PR")) return out_;
    out_.opened = true;
    ps_ = Open(".PS", kSymbolFileMagic, kSymbolRecordSize);
    // The .PI file is optional, so its absence is not a problem.
    if (PathExists(name_ + ".PI")) qs_ = Open(".PI", kQuickSearchMagic, kQuickSearchRecordSize);
    if (pr_ && ps_) {
      ReadFiles();
      ReadSymbols();
      WalkChains();
      // The trailer is checked only when the crash mark is clear, because the next open rebuilds a
      // marked project anyway and Open has already reported the mark.
      if (!pr_->Modified()) CheckTrailer();
      if (qs_) CheckQuickSearch();
    }
    // e.g. 230 problems give 200 listed lines plus "... and 30 problems more".
    if (more_ > 0) out_.problems.push_back(Format("... and %d problems more", more_));
    return out_;
  }

 private:
  void Problem(std::string text) {
    if (out_.problems.size() < kMaxListed)
      out_.problems.push_back(std::move(text));
    else
      ++more_;
  }
  template <typename... Args>
  void ProblemIn(const char* ext, std::string_view format, const Args&... args) {
    // Each message starts with the project name and the file's extension.
    Problem(name_ + ext + ": " + Format(format, args...));
  }

  // Opens one record file for reading only and checks what its header says of it.
  RecordFile* Open(const char* ext, uint32_t magic, uint32_t recordSize) {
    RecordOpenStatus status = RecordOpenStatus::Failed;
    RecordFile* f = OpenRecordFile(name_ + ext, magic, recordSize, &status, RecordAccess::ReadOnly);
    if (!f) {
      ProblemIn(ext, status == RecordOpenStatus::WrongFormat
                         ? "not a file of this kind (a short header, another magic number or "
                           "record size)"
                         : "cannot be opened");
      return nullptr;
    }
    if (f->Damaged())
      ProblemIn(ext,
                "the header does not fit the file (%d slots of %d bytes, %d in use, free head %d, "
                "%d bytes)",
                static_cast<int64_t>(f->slotCount()), static_cast<int64_t>(f->recordSize()),
                static_cast<int64_t>(f->usedCount()), static_cast<int64_t>(f->freeHead()),
                static_cast<int64_t>(DiskFiles().fileSize(f->diskFile())));
    else if (f->Modified())
      ProblemIn(ext,
                "the crash mark is set: not closed in order since its last change (the "
                "next open rebuilds the project)");
    // The free list is walked only when the header fits the file.
    if (!f->Damaged() && !f->CheckFreeList()) ProblemIn(ext, "the free list is broken");
    return f;
  }

  // Calls visit(slot, bytes) for every slot the header counts and the file holds.
  template <typename Visit>
  void ForEachSlot(RecordFile* f, const char* ext, Visit visit) {
    const uint32_t size = f->recordSize();
    const uint64_t fileSize = DiskFiles().fileSize(f->diskFile());
    uint32_t slots = f->slotCount();
    // The slot count is capped by the whole records the file holds and by kMaxSlotCount, so a bad
    // header cannot drive reads past the file; e.g. a header of 100 slots over room for 60 visits
    // 60.
    const uint64_t held = fileSize < kRecordHeaderSize ? 0 : (fileSize - kRecordHeaderSize) / size;
    if (slots > held) slots = static_cast<uint32_t>(held);
    slots = std::min<uint32_t>(slots, kMaxSlotCount);
    // Slots are read kWindow at a time into one reused buffer; a failed read ends the scan, and
    // the trailing checks are skipped with it.
    std::vector<uint8_t> window(static_cast<size_t>(kWindow) * size);
    uint32_t live = 0;
    for (uint32_t first = 0; first < slots; first += kWindow) {
      const uint32_t count = std::min(kWindow, slots - first);
      if (!f->ReadSlots(static_cast<int32_t>(first), count, window)) {
        ProblemIn(ext, "slots %d to %d cannot be read", static_cast<int64_t>(first),
                  static_cast<int64_t>(first + count - 1));
        return;
      }
      for (uint32_t i = 0; i < count; ++i) {
        std::span<const uint8_t> raw(window.data() + static_cast<size_t>(i) * size, size);
        // In-use slots are counted here for the comparison with the header's used count below.
        if (GetU32(raw, 0) == kRecordInUse) ++live;
        visit(first + i, raw);
      }
    }
    // Only the project file has a trailing area; whole records beyond the last slot are records
    // the header lost count of (a partial one is what a crash leaves and a rebuild ignores).
    if (f != pr_ && !f->Damaged() &&
        fileSize >= kRecordHeaderSize + uint64_t{f->slotCount()} * size + size)
      ProblemIn(
          ext, "%d bytes beyond its last slot",
          static_cast<int64_t>(fileSize - kRecordHeaderSize - uint64_t{f->slotCount()} * size));
    if (!f->Damaged() && live != f->usedCount())
      ProblemIn(ext, "%d records in use, the header counts %d", static_cast<int64_t>(live),
                static_cast<int64_t>(f->usedCount()));
  }

  void ReadFiles() {
    // The table takes the header's slot count, or stays empty when that count is above
    // kMaxSlotCount.
    files_.resize(pr_->slotCount() <= kMaxSlotCount ? pr_->slotCount() : 0);
    const uint32_t symbolSlots = ps_->slotCount();
    ForEachSlot(pr_, ".PR", [&](uint32_t slot, std::span<const uint8_t> raw) {
      if (GetU32(raw, 0) != kRecordInUse) return;
      FileInfo& f = files_[slot];
      f.live = true;
      ++out_.files;
      const auto rec = static_cast<int64_t>(slot);
      // The path is a 256-byte field after the 4-byte in-use mark; it must end in a NUL, be
      // non-empty and be zero-padded after the NUL.
      const auto* path = raw.data() + 4;
      const auto* nul = std::find(path, path + 256, uint8_t{0});
      if (nul == path + 256)
        ProblemIn(".PR", "FileRecord %d: a path without its terminating NUL", rec);
      else if (nul == path)
        ProblemIn(".PR", "FileRecord %d: an empty path", rec);
      else if (std::any_of(nul, path + 256, [](uint8_t b) { return b != 0; }))
        ProblemIn(".PR", "FileRecord %d: bytes after the path that are not zero", rec);
      f.path = GetCString(raw, 4, 256);
      f.head = GetI32(raw, 268);
      f.quickSearch = GetI32(raw, 276);
      // A head must be kEndOfList or a slot below the symbol file's header slot count.
      if (f.head != kEndOfList && (f.head < 0 || static_cast<uint32_t>(f.head) >= symbolSlots))
        ProblemIn(".PR", "FileRecord %d (%s): a symbol chain head beyond the symbol file (%d)", rec,
                  f.path, static_cast<int64_t>(f.head));
      // -1 means no Quick Search record; any other value needs an open .PI file with that slot.
      if (f.quickSearch != -1 &&
          (!qs_ || f.quickSearch < 0 || static_cast<uint32_t>(f.quickSearch) >= qs_->slotCount()))
        ProblemIn(".PR", "FileRecord %d (%s): a Quick Search record that does not exist (%d)", rec,
                  f.path, static_cast<int64_t>(f.quickSearch));
      if (GetI32(raw, 272) < 0)
        ProblemIn(".PR", "FileRecord %d (%s): a negative line count", rec, f.path);
      if (std::any_of(raw.begin() + 284, raw.begin() + kFileRecordSize,
                      [](uint8_t b) { return b != 0; }))
        ProblemIn(".PR", "FileRecord %d (%s): reserved bytes that are not zero", rec, f.path);
    });
  }

  void ReadSymbols() {
    symbols_.resize(ps_->slotCount() <= kMaxSlotCount ? ps_->slotCount() : 0);
    ForEachSlot(ps_, ".PS", [&](uint32_t slot, std::span<const uint8_t> raw) {
      if (GetU32(raw, 0) != kRecordInUse) return;
      SymbolInfo& s = symbols_[slot];
      s.live = true;
      // SymbolRecordProblem gives a description or null; the fields below are read even from a
      // malformed record.
      const char* problem = SymbolRecordProblem(raw);
      s.wellFormed = problem == nullptr;
      s.owner = GetI32(raw, 68);
      s.next = GetI32(raw, 80);
      s.type = raw[84];
      s.instance = raw[86];
      // The length byte is capped at kMaxSymbolNameLength, so a bad length cannot copy past the
      // name field; names go into one arena and are found by offset and length.
      s.nameLength = std::min<uint8_t>(raw[4], kMaxSymbolNameLength);
      s.nameAt = static_cast<uint32_t>(names_.size());
      names_.insert(names_.end(), raw.begin() + 5, raw.begin() + 5 + s.nameLength);
      // Only records a chain reaches matter: others are left over from a rebuild's cut.
      if (problem) malformed_.emplace_back(slot, problem);
    });
  }

  std::string_view NameOf(const SymbolInfo& s) const {
    return std::string_view(names_.data() + s.nameAt, s.nameLength);
  }

  void WalkChains() {
    // Each chain stops at its first broken link, so a chain gives at most one problem;
    // out_.symbols counts only symbols a chain reaches.
    for (size_t rec = 0; rec < files_.size(); ++rec) {
      const FileInfo& f = files_[rec];
      if (!f.live) continue;
      const auto fileRec = static_cast<int32_t>(rec);
      auto broken = [&](std::string_view format, int64_t at, int64_t other = 0) {
        ProblemIn(".PS", "the symbol chain of %s (FileRecord %d) " + std::string(format), f.path,
                  static_cast<int64_t>(rec), at, other);
      };
      for (int32_t cur = f.head; cur != kEndOfList;) {
        if (cur < 0 || static_cast<size_t>(cur) >= symbols_.size()) {
          broken("leads beyond the symbol file (%d)", cur);
          break;
        }
        SymbolInfo& s = symbols_[static_cast<size_t>(cur)];
        if (!s.live) {
          broken("leads to record %d, which is not in use", cur);
          break;
        }
        if (s.owner != fileRec) {
          broken("leads to record %d, which belongs to FileRecord %d", cur, s.owner);
          break;
        }
        // A symbol this same file already reached means a loop, e.g. 3 to 7 to 3 stops at the
        // second 3; one reached by another file means two chains share a tail.
        if (s.reachedBy == fileRec) {
          broken("loops back to record %d", cur);
          break;
        }
        if (s.reachedBy >= 0) {
          broken("joins the chain of FileRecord %d at record %d", s.reachedBy, cur);
          break;
        }
        s.reachedBy = fileRec;
        ++out_.symbols;
        cur = s.next;
      }
    }
    for (const auto& [slot, problem] : malformed_)
      if (symbols_[slot].reachedBy >= 0)
        ProblemIn(".PS", "SymbolRecord %d: %s", static_cast<int64_t>(slot), problem);
  }

  void CheckTrailer() {
    // The trailer must start right after the last slot and hold a fixed part, an index header,
    // then 4 bytes per symbol index entry and 4 per file record in use.
    const uint64_t expectedAt = kRecordHeaderSize + uint64_t{pr_->slotCount()} * kFileRecordSize;
    if (pr_->trailingOffset() != expectedAt) {
      ProblemIn(".PR", "the trailer is at byte %d, its records end at byte %d",
                static_cast<int64_t>(pr_->trailingOffset()), static_cast<int64_t>(expectedAt));
      return;
    }
    const uint64_t available = pr_->TrailingBytesAvailable();
    const uint64_t fixed = kTrailerFixedSize + kSymbolIndexHeaderSize;
    std::vector<uint8_t> head(fixed);
    if (available < fixed || !pr_->SeekTrailingOffset() ||
        DiskFiles().ReadBytes(pr_->diskFile(), head.data(), static_cast<uint32_t>(fixed)) !=
            static_cast<int64_t>(fixed)) {
      ProblemIn(".PR", "the trailer is cut short (%d bytes)", static_cast<int64_t>(available));
      return;
    }
    // Every fixed trailer byte outside 8 to 11 must be zero; only the first nonzero one is
    // reported.
    for (size_t i = 0; i < kTrailerFixedSize; ++i)
      if ((i < 8 || i >= 12) && head[i] != 0) {
        ProblemIn(".PR", "reserved trailer bytes that are not zero (at %d)",
                  static_cast<int64_t>(i));
        break;
      }
    // Only the low four option bits are known to the check.
    if ((TrailerOptions(head) & ~0xFu) != 0)
      ProblemIn(".PR", "project options with unknown bits (%x)",
                static_cast<int64_t>(TrailerOptions(head)));
    const SymbolIndexHeader header =
        DecodeSymbolIndexHeader(std::span<const uint8_t>(head).subspan(kTrailerFixedSize));
    if (header.elementSize != kSymbolIndexElementSize || header.growth != kSymbolIndexGrowth ||
        header.capacity < header.count)
      ProblemIn(".PR",
                "a symbol index header that no store writes (count %d, capacity %d, "
                "element size %d, growth %d)",
                static_cast<int64_t>(header.count), static_cast<int64_t>(header.capacity),
                static_cast<int64_t>(header.elementSize), static_cast<int64_t>(header.growth));
    const uint64_t used = pr_->usedCount();
    // e.g. 1000 symbols and 50 files in use need the fixed part plus 4000 plus 200 bytes.
    const uint64_t need = fixed + 4ull * header.count + 4ull * used;
    if (need > available) {
      ProblemIn(".PR",
                "the trailer claims %d symbols and %d files (%d bytes), the file holds %d "
                "bytes after its records",
                static_cast<int64_t>(header.count), static_cast<int64_t>(used),
                static_cast<int64_t>(need), static_cast<int64_t>(available));
      return;
    }
    // Both indexes are read as one block and split with spans: symbol entries first, then file
    // entries.
    std::vector<uint8_t> bytes(4ull * header.count + 4ull * used);
    if (DiskFiles().ReadBytes(pr_->diskFile(), bytes.data(), static_cast<uint32_t>(bytes.size())) !=
        static_cast<int64_t>(bytes.size())) {
      ProblemIn(".PR", "the trailer cannot be read");
      return;
    }
    CheckSymbolIndex(std::span<const uint8_t>(bytes).first(4ull * header.count), header.count);
    CheckFileIndex(std::span<const uint8_t>(bytes).subspan(4ull * header.count), used);
  }

  // Each entry must name a distinct, in-use record with the same type, and entries must be sorted
  // by name, owner and instance; bad or repeated entries are skipped, so order is checked against
  // the last entry accepted.
  void CheckSymbolIndex(std::span<const uint8_t> bytes, uint32_t count) {
    std::vector<bool> seen(symbols_.size(), false);
    const SymbolInfo* previous = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t e = GetU32(bytes, 4ull * i);
      const uint32_t rec = SymbolEntryRecord(e);
      const auto at = static_cast<int64_t>(i);
      if (rec >= symbols_.size() || !symbols_[rec].live) {
        ProblemIn(".PR", "symbol index entry %d names record %d, which is not in use", at,
                  static_cast<int64_t>(rec));
        continue;
      }
      const SymbolInfo& s = symbols_[rec];
      if (seen[rec]) {
        ProblemIn(".PR", "symbol index entry %d names record %d again", at,
                  static_cast<int64_t>(rec));
        continue;
      }
      seen[rec] = true;
      if (s.reachedBy < 0)
        ProblemIn(".PR", "symbol index entry %d names record %d, which no chain reaches", at,
                  static_cast<int64_t>(rec));
      if (SymbolEntryType(e) != s.type)
        ProblemIn(".PR", "symbol index entry %d has type %d, its record %d type %d", at,
                  static_cast<int64_t>(SymbolEntryType(e)), static_cast<int64_t>(rec),
                  static_cast<int64_t>(s.type));
      if (previous && CompareSymbolKeys({NameOf(*previous), previous->owner, previous->instance},
                                        {NameOf(s), s.owner, s.instance}) > 0)
        ProblemIn(".PR", "symbol index entries %d and %d are out of order (%s, %s)", at - 1, at,
                  std::string(NameOf(*previous)), std::string(NameOf(s)));
      previous = &s;
    }
    // The count is compared with the symbols the chains reach, so symbols missing from the index
    // also show up here.
    if (count != out_.symbols)
      ProblemIn(".PR", "the symbol index holds %d entries, the chains reach %d symbols",
                static_cast<int64_t>(count), static_cast<int64_t>(out_.symbols));
  }

  void CheckFileIndex(std::span<const uint8_t> bytes, uint64_t count) {
    std::vector<bool> seen(files_.size(), false);
    std::string previous;
    bool first = true;
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t e = GetU32(bytes, 4 * i);
      const uint32_t rec = FileEntryRecord(e);
      const auto at = static_cast<int64_t>(i);
      // Above the low 24 bits only kFileNeedsIndex and kFileNeedsSymbols may be set.
      if ((e & ~(0xFFFFFFu | kFileNeedsIndex | kFileNeedsSymbols)) != 0)
        ProblemIn(".PR", "file index entry %d has unknown flag bits (%x)", at,
                  static_cast<int64_t>(e));
      if (rec >= files_.size() || !files_[rec].live) {
        ProblemIn(".PR", "file index entry %d names record %d, which holds no file", at,
                  static_cast<int64_t>(rec));
        continue;
      }
      if (seen[rec]) {
        ProblemIn(".PR", "file index entry %d names record %d again", at,
                  static_cast<int64_t>(rec));
        continue;
      }
      seen[rec] = true;
      // Entries must be sorted by the display key of their path, compared as symbol names.
      std::string key = FileDisplayKey(files_[rec].path);
      if (!first && CompareSymbolNames(previous, key) > 0)
        ProblemIn(".PR", "file index entries %d and %d are out of order (%s, %s)", at - 1, at,
                  previous, key);
      previous = std::move(key);
      first = false;
    }
  }

  void CheckQuickSearch() {
    // -2 marks a slot that is not in use; in-use slots take the owner stored in their record.
    std::vector<int32_t> owners(qs_->slotCount() <= kMaxSlotCount ? qs_->slotCount() : 0, -2);
    ForEachSlot(qs_, ".PI", [&](uint32_t slot, std::span<const uint8_t> raw) {
      if (GetU32(raw, 0) != kRecordInUse) return;
      owners[slot] = GetI32(raw, 8);
      if (GetU64(raw, 12) != 0)
        ProblemIn(".PI", "QuickSearchRecord %d: reserved bytes that are not zero",
                  static_cast<int64_t>(slot));
      // Bits 4001..4015 of each bitmap are never set.
      for (uint32_t at : {kQuickSearchBitmapA, kQuickSearchBitmapB})
        if ((raw[at + kQuickSearchBitmapBytes - 1] & 0xFE) != 0)
          ProblemIn(".PI", "QuickSearchRecord %d: bits beyond the bitmap",
                    static_cast<int64_t>(slot));
    });
    // Each file's Quick Search record must point back to that file; references out of range were
    // already reported by ReadFiles and are skipped here.
    for (size_t rec = 0; rec < files_.size(); ++rec) {
      const FileInfo& f = files_[rec];
      if (!f.live || f.quickSearch < 0 || static_cast<size_t>(f.quickSearch) >= owners.size())
        continue;
      const int32_t owner = owners[static_cast<size_t>(f.quickSearch)];
      if (owner != static_cast<int32_t>(rec))
        ProblemIn(".PI", "the Quick Search record %d of %s %s", static_cast<int64_t>(f.quickSearch),
                  f.path,
                  owner == -2 ? std::string("is not in use")
                              : Format("belongs to FileRecord %d", static_cast<int64_t>(owner)));
    }
  }

  std::string name_;
  ProjectCheck out_;
  int64_t more_ = 0;
  RecordFile* pr_ = nullptr;
  RecordFile* ps_ = nullptr;
  RecordFile* qs_ = nullptr;
  std::vector<FileInfo> files_;
  std::vector<SymbolInfo> symbols_;
  std::vector<char> names_;
  std::vector<std::pair<uint32_t, const char*>> malformed_;
};

}  // namespace

ProjectCheck CheckProject(const std::string& name) {
  return Checker(name).Run();
}

}  // namespace codalith
