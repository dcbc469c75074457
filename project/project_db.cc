#include "project/project_db.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/alerts.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/db_bytes.h"
#include "project/project_list.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr const char* kTooManySymbols =
    "%s \"%s\"; it contains too many symbols for available memory.";
constexpr const char* kErrorOpening = "There was an error opening project: \"%s\".";

std::array<std::unique_ptr<OpenProject>, kMaxOpenProjects>& Table() {
  static std::array<std::unique_ptr<OpenProject>, kMaxOpenProjects> table;
  return table;
}

ProjectLockHooks& LockHooks() {
  static ProjectLockHooks hooks;
  return hooks;
}

uint32_t& DefaultOptions() {
  static uint32_t options = 0;
  return options;
}

bool AcquireLock(const std::string& name) {
  return !LockHooks().acquire || LockHooks().acquire(name);
}
void ReleaseLock(const std::string& name) {
  if (LockHooks().release) LockHooks().release(name);
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenProjects; ++i)
    if (!Table()[static_cast<size_t>(i)]) return i;
  return kNoProject;
}

std::string DirectoryOf(std::string_view name) {
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

bool ReadOnly(const OpenProject& p) {
  return (p.state & kProjReadOnly) != 0;
}

// Whether the trailer on disk no longer matches the indexes and options in memory. The
// trailer is rewritten only then: on a large tree it is tens of megabytes, and most flushes
// (a file parsed again to the same symbols, time stamps recorded) leave it as it is.
bool TrailerStale(const OpenProject& p) {
  return (p.state & kProjTrailerModified) || p.files.entries() != p.storedFileEntries;
}

// Any pending bulk insertions join the index before something reads or changes it.
void Settle(OpenProject& p) {
  if (p.symbols.bulk()) {
    p.symbols.EndBulk();
    p.symbols.BeginBulk();
  }
}

void FreeSlotOf(ProjectHandle h) {
  Table()[static_cast<size_t>(h)].reset();
}

enum class TrailerRead { Ok, Damaged, NoMemory };

bool ReadExact(int file, std::span<uint8_t> out) {
  return ReadBytes(file, out.data(), static_cast<uint32_t>(out.size())) ==
         static_cast<int64_t>(out.size());
}

// Reads the options and both indexes. Counts are checked against the bytes the file holds
// and every record number against its file before anything is allocated or kept. With
// `deferSymbols` the symbol index stays on disk and is read as lookups reach it (a project
// opened only for queries, which never writes its files).
TrailerRead ReadTrailer(OpenProject& p, bool deferSymbols) {
  RecordFile* pr = p.files.file();
  RecordFile* ps = p.symbols.file();
  uint64_t available = pr->TrailingBytesAvailable();
  if (available < kTrailerFixedSize + kSymbolIndexHeaderSize || !pr->SeekTrailingOffset())
    return TrailerRead::Damaged;
  uint8_t head[kTrailerFixedSize + kSymbolIndexHeaderSize];
  if (!ReadExact(pr->diskFile(), head)) return TrailerRead::Damaged;
  SymbolIndexHeader header =
      DecodeSymbolIndexHeader(std::span<const uint8_t>(head + kTrailerFixedSize, 28));
  uint64_t used = pr->usedCount();
  if (header.elementSize != kSymbolIndexElementSize ||
      sizeof head + 4ull * header.count + 4ull * used > available)
    return TrailerRead::Damaged;
  const uint64_t symbolEntriesAt = uint64_t{pr->trailingOffset()} + sizeof head;
  std::vector<uint32_t> symbolEntries, fileEntries;
  std::vector<uint8_t> bytes;
  if (!deferSymbols) {
    try {
      symbolEntries.resize(header.count);
    } catch (const std::bad_alloc&) {
      return TrailerRead::NoMemory;
    }
    // The symbol index is the bulk of the trailer (tens of megabytes on a large tree): its
    // little-endian words are read straight into the entries, then decoded in place.
    if (!ReadExact(pr->diskFile(),
                   std::span<uint8_t>(reinterpret_cast<uint8_t*>(symbolEntries.data()),
                                      4ull * header.count)))
      return TrailerRead::Damaged;
    for (size_t i = 0; i < header.count; ++i) {
      uint32_t e = dbbytes::GetU32(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(symbolEntries.data()),
                                   4ull * header.count),
          4 * i);
      if (SymbolEntryRecord(e) >= ps->slotCount()) return TrailerRead::Damaged;
      symbolEntries[i] = e;
    }
  } else if (!SeekDiskFile(pr->diskFile(),
                           static_cast<uint32_t>(symbolEntriesAt + 4ull * header.count))) {
    return TrailerRead::Damaged;
  }
  try {
    bytes.assign(4 * used, 0);
    fileEntries.resize(used);
  } catch (const std::bad_alloc&) {
    return TrailerRead::NoMemory;
  }
  if (!ReadExact(pr->diskFile(), bytes)) return TrailerRead::Damaged;
  for (size_t i = 0; i < used; ++i) {
    uint32_t e = dbbytes::GetU32(bytes, 4 * i);
    if (FileEntryRecord(e) >= pr->slotCount()) return TrailerRead::Damaged;
    fileEntries[i] = e & (0xFFFFFF | kFileNeedsIndex | kFileNeedsSymbols);
  }
  p.options = TrailerOptions(head);
  if (deferSymbols) {
    const int disk = pr->diskFile();
    p.symbols.LoadDeferredIndex(
        header.count, header.flags,
        [disk, symbolEntriesAt](uint64_t first, std::span<uint8_t> out) {
          return SeekDiskFile(disk, static_cast<uint32_t>(symbolEntriesAt + 4 * first)) &&
                 ReadExact(disk, out);
        });
  } else {
    p.symbols.LoadIndex(std::move(symbolEntries), header.flags);
  }
  p.storedFileEntries = fileEntries;
  p.files.LoadIndex(std::move(fileEntries));
  return TrailerRead::Ok;
}

bool WriteTrailer(OpenProject& p) {
  RecordFile* pr = p.files.file();
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(kTrailerFixedSize);
    EncodeTrailerFixed(p.options, bytes);
    p.symbols.EncodeIndex(&bytes);
    size_t at = bytes.size();
    bytes.resize(at + 4 * p.files.entries().size());
    for (uint32_t e : p.files.entries()) {
      dbbytes::PutU32(bytes, at, e);
      at += 4;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!pr->PositionAtTrailingArea()) return false;
  if (WriteBytes(pr->diskFile(), bytes.data(), static_cast<uint32_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    return false;
  p.state &= ~kProjTrailerModified;
  p.storedFileEntries = p.files.entries();
  return true;
}

// Closes both record files and the Quick Search Index; `discard` keeps their crash marks.
bool CloseFiles(OpenProject& p, bool discard) {
  bool ok = true;
  if (p.quickSearch)
    ok &= discard ? DiscardRecordFile(p.quickSearch) : CloseRecordFile(p.quickSearch);
  p.quickSearch = nullptr;
  for (RecordFile* f : {p.symbols.file(), p.files.file()})
    if (f) ok &= discard ? DiscardRecordFile(f) : CloseRecordFile(f);
  p.symbols.Attach(nullptr, 0);
  p.files.Attach(nullptr);
  return ok;
}

void FailOpen(ProjectHandle h, bool discard) {
  OpenProject& p = *Table()[static_cast<size_t>(h)];
  CloseFiles(p, discard);
  if (!(p.state & kProjQueryOnly)) ReleaseLock(p.name);
  FreeSlotOf(h);
}

// The chain walk of one file, bounded: it ends at -2, and stops early at a number outside
// the file, a record seen before (a cycle), a slot that is not live, or a record owned by
// another file. `visit` sees each good record; answers whether the chain ended normally.
bool WalkChain(OpenProject& p, int32_t fileRec, int32_t head,
               const std::function<void(int32_t rec, SymbolRecord& r)>& visit) {
  std::unordered_set<int32_t> seen;
  int32_t cur = head;
  while (cur != kEndOfList) {
    SymbolRecord r;
    if (seen.count(cur) || !p.symbols.Read(cur, &r) || r.fileRecord != fileRec) return false;
    seen.insert(cur);
    int32_t next = r.next;
    visit(cur, r);
    cur = next;
  }
  return true;
}

std::string KeyForList(std::string_view name, uint8_t instance) {
  std::string k = FoldSymbolName(name);
  k.push_back('\0');
  k.push_back(static_cast<char>(instance));
  return k;
}

}  // namespace

void SetProjectLockHooks(ProjectLockHooks hooks) {
  LockHooks() = std::move(hooks);
}
void SetDefaultProjectOptions(uint32_t options) {
  DefaultOptions() = options;
}
uint32_t DefaultProjectOptions() {
  return DefaultOptions();
}

OpenProject* GetProject(ProjectHandle h) {
  if (h < 0 || h >= kMaxOpenProjects) return nullptr;
  return Table()[static_cast<size_t>(h)].get();
}

ProjectHandle FindOpenProject(std::string_view name) {
  for (int i = 0; i < kMaxOpenProjects; ++i) {
    OpenProject* p = Table()[static_cast<size_t>(i)].get();
    if (p && p->name == name) return i;
  }
  return kNoProject;
}

// --- lifecycle ---------------------------------------------------------------------------------

ProjectHandle CreateDatabase(std::string_view nameView) {
  std::string name(nameView);
  std::string directory = DirectoryOf(name);
  if (!IsDirectory(directory)) {
    AlertF(AlertKind::Error, "%s is not a valid directory.", directory);
    return kNoProject;
  }
  if (name.size() > kMaxProjectNameLength || FindOpenProject(name) != kNoProject) return kNoProject;
  ProjectHandle h = FreeSlot();
  if (h == kNoProject || !AcquireLock(name)) return kNoProject;
  auto& slot = Table()[static_cast<size_t>(h)];
  slot = std::make_unique<OpenProject>();
  OpenProject& p = *slot;
  p.name = name;
  p.directory = directory;
  RecordFile* pr = CreateRecordFile(name + ".PR", kProjectFileMagic, kFileRecordSize);
  RecordFile* ps =
      pr ? CreateRecordFile(name + ".PS", kSymbolFileMagic, kSymbolRecordSize) : nullptr;
  p.files.Attach(pr);
  p.symbols.Attach(ps, kSymbolIndexGrowth);
  if (!pr || !ps) {
    FailOpen(h, false);
    return kNoProject;
  }
  CurrentFileSystem().Unlink(name + ".PI");
  p.options = DefaultProjectOptions();
  p.state = kProjTrailerModified;
  p.openCount = 1;
  p.directoryRecord = AddProjectRecord(name);
  return h;
}

ProjectHandle OpenDatabase(std::string_view nameView, DatabaseUse use) {
  std::string name(nameView);
  const bool query = use == DatabaseUse::Query;
  if (ProjectHandle open = FindOpenProject(name); open != kNoProject) {
    OpenProject& p = *GetProject(open);
    // Its files were opened for reading only: it cannot serve a caller that may change it.
    if (!query && (p.state & kProjQueryOnly)) return kNoProject;
    ++p.openCount;
    return open;
  }
  ProjectHandle h = FreeSlot();
  // A query reads and writes nothing of another instance's: it takes no lock.
  if (h == kNoProject || (!query && !AcquireLock(name))) return kNoProject;
  auto& slot = Table()[static_cast<size_t>(h)];
  slot = std::make_unique<OpenProject>();
  OpenProject& p = *slot;
  p.name = name;
  p.directory = DirectoryOf(name);
  p.openCount = 1;
  if (query) p.state |= kProjQueryOnly | kProjReadOnly;
  const RecordAccess access = query ? RecordAccess::ReadOnly : RecordAccess::ReadWrite;
  RecordFile* pr =
      OpenRecordFile(name + ".PR", kProjectFileMagic, kFileRecordSize, nullptr, access);
  RecordFile* ps =
      pr ? OpenRecordFile(name + ".PS", kSymbolFileMagic, kSymbolRecordSize, nullptr, access)
         : nullptr;
  p.files.Attach(pr);
  p.symbols.Attach(ps, 0);
  if (!pr || !ps) {
    FailOpen(h, false);
    AlertF(AlertKind::Error, kErrorOpening, name);
    return kNoProject;
  }
  if (pr->readOnly() || ps->readOnly()) p.state |= kProjReadOnly;

  TrailerRead trailer = TrailerRead::Damaged;
  if (!pr->Modified() && !ps->Modified()) {
    trailer = ReadTrailer(p, query);
    if (trailer == TrailerRead::NoMemory) {
      FailOpen(h, false);
      AlertF(AlertKind::Error, kTooManySymbols, "Cannot open project", name);
      return kNoProject;
    }
  }
  if (trailer == TrailerRead::Damaged) {
    // Not closed in order (perhaps open in an editor now), or its trailer does not fit its
    // files: both indexes are rebuilt from the records, which are the truth. A query cannot
    // rebuild: it changes nothing.
    p.options = DefaultProjectOptions();
    if (query) {
      FailOpen(h, false);
      AlertF(AlertKind::Error, "Project: %s is corrupted and needs rebuilding.", name);
      return kNoProject;
    }
    AlertButton answer = AlertF(
        AlertKind::YesNo,
        "Project: %s is corrupted and needs rebuilding.  Do you want to rebuild it now?", name);
    if (answer != AlertButton::Yes || !RebuildDatabase(h)) {
      FailOpen(h, true);
      return kNoProject;
    }
    return h;
  }
  if (pr->writerVersion() < kOldestCurrentWriter) p.state |= kProjOlderVersion;
  p.directoryRecord = query ? FindProjectRecord(name) : AddProjectRecord(name);
  return h;
}

bool FlushDatabase(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  Settle(*p);
  if (ReadOnly(*p)) return true;
  RecordFile* pr = p->files.file();
  RecordFile* ps = p->symbols.file();
  RecordFile* qs = p->quickSearch;
  const bool stale = TrailerStale(*p);
  if (!stale && !pr->Modified() && !ps->Modified() && !(qs && qs->Modified())) return true;
  if (stale && !WriteTrailer(*p)) return false;
  if (!ps->Flush() || !pr->Flush() || (qs && !qs->Flush())) return false;
  return ps->SetModified(false) && pr->SetModified(false) && (!qs || qs->SetModified(false));
}

void FlushAllDatabases() {
  for (int i = 0; i < kMaxOpenProjects; ++i)
    if (GetProject(i)) FlushDatabase(i);
}

bool CloseDatabase(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  if (--p->openCount > 0) return true;
  if (p->symbols.bulk()) p->symbols.EndBulk();
  bool discard = (p->state & kProjAbandoned) != 0;
  bool trailerLost = false;
  if (!discard && TrailerStale(*p) && !ReadOnly(*p) && !WriteTrailer(*p)) {
    // Closing normally would clear the crash mark over a stale trailer: keep the mark, so
    // that the next open rebuilds the indexes instead of trusting the old ones.
    discard = trailerLost = true;
  }
  bool ok = CloseFiles(*p, discard) && !trailerLost;
  if (!(p->state & kProjQueryOnly)) ReleaseLock(p->name);
  FreeSlotOf(h);
  return ok;
}

void CloseAllDatabases() {
  for (int i = 0; i < kMaxOpenProjects; ++i) {
    OpenProject* p = GetProject(i);
    if (!p) continue;
    p->openCount = 1;
    CloseDatabase(i);
  }
}

// --- files -------------------------------------------------------------------------------------

int32_t AddFileRecord(ProjectHandle h, const FileRecord& record, int32_t existing) {
  OpenProject* p = GetProject(h);
  if (!p || ReadOnly(*p)) return -1;
  Settle(*p);
  int32_t rec = existing;
  if (rec < 0) {
    FileRecord r = record;
    r.path = RelativeToProject(record.path, p->directory);
    if (r.path.empty() || r.path.size() > kMaxFilePathLength) return -1;
    rec = p->files.Add(r);
    if (rec < 0) return -1;
  } else {
    FileRecord r;
    if (!p->files.Read(rec, &r) || p->files.PositionOf(rec) != ProjectFiles::npos) return -1;
  }
  if (!p->files.InsertSorted(static_cast<uint32_t>(rec) | kFileNeedsIndex | kFileNeedsSymbols)) {
    if (existing < 0) p->files.Delete(rec);
    return -1;
  }
  p->state |= kProjTrailerModified;
  return rec;
}

std::vector<int32_t> AddFileRecords(ProjectHandle h, std::span<const FileRecord> records) {
  std::vector<int32_t> out(records.size(), -1);
  OpenProject* p = GetProject(h);
  if (!p || ReadOnly(*p)) return out;
  Settle(*p);
  std::vector<uint32_t> added;
  added.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord r = records[i];
    r.path = RelativeToProject(records[i].path, p->directory);
    if (r.path.empty() || r.path.size() > kMaxFilePathLength) continue;
    int32_t rec = p->files.Add(r);
    if (rec < 0) continue;
    out[i] = rec;
    added.push_back(static_cast<uint32_t>(rec) | kFileNeedsIndex | kFileNeedsSymbols);
  }
  if (added.empty()) return out;
  if (!p->files.InsertSortedMany(std::move(added))) {
    for (int32_t& rec : out)
      if (rec >= 0) {
        p->files.Delete(rec);
        rec = -1;
      }
    return out;
  }
  p->state |= kProjTrailerModified;
  return out;
}

bool RemoveSymbols(ProjectHandle h, int32_t fileRec) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  if (!p || ReadOnly(*p) || !p->files.Read(fileRec, &fr)) return false;
  Settle(*p);
  bool ok = true;
  WalkChain(*p, fileRec, fr.symbolHead, [&](int32_t rec, SymbolRecord&) {
    size_t pos = p->symbols.PositionOf(rec);
    if (pos != SymbolStore::npos) p->symbols.EraseEntry(pos);
    ok &= p->symbols.Delete(rec);
  });
  fr.symbolHead = kEndOfList;
  ok &= p->files.Write(fileRec, fr);
  p->state |= kProjTrailerModified;
  return ok;
}

bool RemoveFile(ProjectHandle h, int32_t rec) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  if (!p || ReadOnly(*p) || !p->files.Read(rec, &fr)) return false;
  Settle(*p);
  size_t pos = p->files.PositionOf(rec);
  if (pos != ProjectFiles::npos) p->files.EraseAt(pos);
  bool ok = RemoveSymbols(h, rec);
  if (fr.quickSearch >= 0) {
    RecordFile* qs = OpenQuickSearchIndex(h);
    if (qs && static_cast<uint32_t>(fr.quickSearch) < qs->slotCount()) qs->Delete(fr.quickSearch);
  }
  ok &= p->files.Delete(rec);
  p->state |= kProjTrailerModified;
  return ok;
}

bool RenameFile(ProjectHandle h, int32_t rec, std::string_view newPath) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  if (!p || ReadOnly(*p) || !p->files.Read(rec, &fr)) return false;
  std::string stored = RelativeToProject(newPath, p->directory);
  if (stored.empty() || stored.size() > kMaxFilePathLength) return false;
  int32_t other = p->files.Find(stored);
  if (other >= 0 && other != rec) RemoveFile(h, other);
  size_t pos = p->files.PositionOf(rec);
  if (pos != ProjectFiles::npos) p->files.EraseAt(pos);
  fr.path = stored;
  bool ok = p->files.Write(rec, fr);
  ok &= p->files.InsertSorted(static_cast<uint32_t>(rec) | kFileNeedsIndex | kFileNeedsSymbols);
  p->state |= kProjTrailerModified;
  return ok;
}

int32_t FindFile(ProjectHandle h, std::string_view path) {
  OpenProject* p = GetProject(h);
  return p ? p->files.Find(RelativeToProject(path, p->directory)) : -1;
}

std::string FilePath(ProjectHandle h, int32_t rec) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  if (!p || !p->files.Read(rec, &fr)) return {};
  return JoinProjectPath(fr.path, p->directory);
}

bool ReadFileRecord(ProjectHandle h, int32_t rec, FileRecord* out) {
  OpenProject* p = GetProject(h);
  return p && p->files.Read(rec, out);
}

bool ForEachFileRecord(ProjectHandle h,
                       const std::function<bool(uint32_t entry, const FileRecord& r)>& visit) {
  OpenProject* p = GetProject(h);
  if (!p) return true;
  std::vector<uint32_t> entries = p->files.entries();
  std::sort(entries.begin(), entries.end(),
            [](uint32_t a, uint32_t b) { return FileEntryRecord(a) < FileEntryRecord(b); });
  auto recAt = [&entries](size_t i) { return static_cast<int32_t>(FileEntryRecord(entries[i])); };
  RecordFile* pr = p->files.file();
  // Slots are read a window at a time: the records of one window, gaps included.
  constexpr int32_t kWindow = 256;
  std::vector<uint8_t> window(static_cast<size_t>(kWindow) * kFileRecordSize);
  for (size_t i = 0; i < entries.size();) {
    const int32_t first = recAt(i);
    size_t end = i;
    while (end < entries.size() && recAt(end) - first < kWindow) ++end;
    const auto count = static_cast<uint32_t>(recAt(end - 1) - first + 1);
    const bool whole = pr->ReadSlots(first, count, window);
    for (; i < end; ++i) {
      FileRecord r;
      if (whole) {
        std::span<const uint8_t> slot(
            window.data() + static_cast<size_t>(recAt(i) - first) * kFileRecordSize,
            kFileRecordSize);
        if (dbbytes::GetU32(slot, 0) != kRecordInUse) continue;
        r = DecodeFileRecord(slot);
      } else if (!p->files.Read(recAt(i), &r)) {
        continue;
      }
      if (!visit(entries[i], r)) return false;
    }
  }
  return true;
}

bool SetFileFlags(ProjectHandle h, int32_t rec, std::optional<bool> needsSymbols,
                  std::optional<bool> needsIndex) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  size_t pos = p->files.PositionOf(rec);
  if (pos == ProjectFiles::npos) return false;
  uint32_t e = p->files.entries()[pos];
  uint32_t updated = e;
  if (needsSymbols)
    updated = *needsSymbols ? (updated | kFileNeedsSymbols) : (updated & ~kFileNeedsSymbols);
  if (needsIndex)
    updated = *needsIndex ? (updated | kFileNeedsIndex) : (updated & ~kFileNeedsIndex);
  if (updated != e) p->files.SetEntry(pos, updated);
  return true;
}

uint32_t FileIndexEntry(ProjectHandle h, size_t position) {
  OpenProject* p = GetProject(h);
  return p && position < p->files.entries().size() ? p->files.entries()[position] : 0;
}

size_t FileCount(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p ? p->files.entries().size() : 0;
}

SyncCount CountFilesNeedingSync(ProjectHandle h) {
  SyncCount out;
  OpenProject* p = GetProject(h);
  if (!p) return out;
  out.quickSearchOn = (p->options & kOptQuickSearchIndex) != 0;
  for (uint32_t e : p->files.entries())
    if ((e & kFileNeedsSymbols) || (out.quickSearchOn && (e & kFileNeedsIndex))) ++out.files;
  return out;
}

// --- symbols -----------------------------------------------------------------------------------

bool StoreSymbols(ProjectHandle h, const StoreSymbolsRequest& req) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  const int32_t fileRec = req.fileRecord;
  if (!p || ReadOnly(*p) || !p->files.Read(fileRec, &fr)) return false;
  SymbolStore& store = p->symbols;
  if (store.bulk() && store.HasPendingFor(fileRec)) Settle(*p);
  if (store.bulk()) store.ForgetPendingKeys();

  const size_t n = req.symbols.size();
  std::vector<std::string_view> names(n);
  std::vector<bool> matched(n, false);
  // The list's elements by key, for matching the chain's records; a file without a chain (a
  // file stored for the first time, as in a full synchronization) has nothing to match.
  std::unordered_map<std::string, std::vector<size_t>> byKey;
  for (size_t i = 0; i < n; ++i)
    names[i] = std::string_view(req.symbols[i].name).substr(0, kMaxSymbolNameLength);
  if (fr.symbolHead != kEndOfList) {
    for (size_t i = 0; i < n; ++i)
      byKey[KeyForList(names[i], req.symbols[i].instance)].push_back(i);
  }
  auto sameFields = [](const SymbolRecord& r, const SymbolInput& s) {
    return r.lnFirst == s.lnFirst && r.ichName == s.ichName && r.lnName == s.lnName &&
           r.lineCount == s.lineCount && r.extra == s.extra &&
           r.type == static_cast<uint8_t>(s.type);
  };
  auto copyFields = [](SymbolRecord& r, const SymbolInput& s) {
    r.lnFirst = s.lnFirst;
    r.lineCount = s.lineCount;
    r.type = static_cast<uint8_t>(s.type);
    r.extra = s.extra;
    r.lnName = s.lnName;
    r.ichName = s.ichName;
  };

  // 1. Keep the chain's records that the parse still has, drop the others.
  bool indexChanged = false;
  bool ok = true;
  int32_t prev = -1;
  SymbolRecord prevRecord;
  auto relink = [&](int32_t next) {
    if (prev < 0) {
      fr.symbolHead = next;
    } else {
      prevRecord.next = next;
      ok &= store.Write(prev, prevRecord);
    }
  };
  bool whole = WalkChain(*p, fileRec, fr.symbolHead, [&](int32_t rec, SymbolRecord& r) {
    size_t element = SIZE_MAX;
    auto it = byKey.find(KeyForList(r.name, r.instance));
    if (it != byKey.end())
      for (size_t i : it->second)
        // #-directives are never stored, so they keep no record either.
        if (!matched[i] && req.symbols[i].nesting == 0 &&
            req.symbols[i].type != SymbolType::Directive) {
          element = i;
          break;
        }
    if (element == SIZE_MAX) {
      size_t pos = store.PositionOf(rec);
      if (pos != SymbolStore::npos) store.EraseEntry(pos);
      ok &= store.Delete(rec);
      relink(r.next);
      indexChanged = true;
      return;
    }
    const SymbolInput& s = req.symbols[element];
    matched[element] = true;
    if (!sameFields(r, s)) {
      if (r.type != static_cast<uint8_t>(s.type)) {
        size_t pos = store.PositionOf(rec);
        if (pos != SymbolStore::npos) store.SetEntryType(pos, static_cast<uint8_t>(s.type));
        indexChanged = true;
      }
      copyFields(r, s);
      ok &= store.Write(rec, r);
    }
    prev = rec;
    prevRecord = r;
  });
  // A chain that ran into a foreign, dead or repeated record ends at the last good one.
  if (!whole) relink(kEndOfList);

  // 2. The file's stamp and line count.
  fr.lastWrite = req.stamp.time;
  fr.size = req.stamp.size;
  fr.lineCount = req.lineCount;
  ok &= p->files.Write(fileRec, fr);
  if (!ok) return false;

  // 3. New symbols enter at the head of the chain.
  for (size_t i = 0; i < n; ++i) {
    const SymbolInput& s = req.symbols[i];
    if (matched[i] || s.type == SymbolType::Directive || s.nesting != 0) continue;
    SymbolKey key{names[i], fileRec, s.instance};
    bool found = false;
    size_t pos = store.LowerBound(key, &found);
    size_t pendingPos = (!found && store.bulk()) ? store.FindPending(key) : SymbolStore::npos;
    if (found || pendingPos != SymbolStore::npos) {
      // A record with this key that was not on the chain: it takes the new fields.
      uint32_t entry = found ? store.EntryAt(pos) : store.pendingEntry(pendingPos);
      auto rec = static_cast<int32_t>(SymbolEntryRecord(entry));
      SymbolRecord r;
      if (!store.Read(rec, &r)) return false;
      if (found)
        store.SetEntryType(pos, static_cast<uint8_t>(s.type));
      else
        store.SetPendingType(pendingPos, static_cast<uint8_t>(s.type));
      r.name = names[i];
      copyFields(r, s);
      if (!store.Write(rec, r)) return false;
      continue;
    }
    SymbolRecord r;
    r.name = names[i];
    r.fileRecord = fileRec;
    copyFields(r, s);
    r.instance = s.instance;
    r.next = fr.symbolHead;
    int32_t rec = store.Add(r);
    if (rec < 0) {
      p->files.Write(fileRec, fr);
      return false;
    }
    uint32_t entry = MakeSymbolIndexEntry(static_cast<uint32_t>(rec), r.type);
    if (!(store.bulk() ? store.AddPending(entry) : store.InsertEntry(pos, entry))) {
      // 4. Out of memory: this symbol is lost and the file stays flagged for the next try.
      AlertF(AlertKind::Error, kTooManySymbols, "Cannot update symbol database for ", req.fileName);
      store.Delete(rec);
      p->files.Write(fileRec, fr);
      if (indexChanged) p->state |= kProjTrailerModified;
      return false;
    }
    fr.symbolHead = rec;
    indexChanged = true;
  }

  // 5. Done: the file no longer needs its symbols stored.
  size_t filePos = p->files.PositionOf(fileRec);
  if (filePos != ProjectFiles::npos)
    p->files.SetEntry(filePos, p->files.entries()[filePos] & ~kFileNeedsSymbols);
  ok = p->files.Write(fileRec, fr);
  // 6.
  if (indexChanged) p->state |= kProjTrailerModified;
  return ok;
}

SymbolFindResult FindSymbol(ProjectHandle h, std::string_view name, int32_t fileRec,
                            uint8_t instance) {
  SymbolFindResult out;
  OpenProject* p = GetProject(h);
  if (!p) return out;
  Settle(*p);
  std::string cut(name.substr(0, kMaxSymbolNameLength));
  SymbolKey key{cut, fileRec, instance};
  out.position = p->symbols.LowerBound(key, &out.found);
  if (fileRec < 0 && out.position < p->symbols.EntryCount()) {
    SymbolKey at = p->symbols.KeyOf(SymbolEntryRecord(p->symbols.EntryAt(out.position)));
    out.found = CompareSymbolNames(at.name, cut) == 0 && at.instance == instance;
  }
  return out;
}

size_t SymbolCount(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return 0;
  Settle(*p);
  return p->symbols.EntryCount();
}

uint32_t SymbolIndexEntry(ProjectHandle h, size_t position) {
  OpenProject* p = GetProject(h);
  if (!p) return 0;
  Settle(*p);
  return position < p->symbols.EntryCount() ? p->symbols.EntryAt(position) : 0;
}

bool SymbolRecordAt(ProjectHandle h, size_t position, SymbolRecord* out) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  Settle(*p);
  if (position >= p->symbols.EntryCount()) return false;
  return p->symbols.Read(static_cast<int32_t>(SymbolEntryRecord(p->symbols.EntryAt(position))),
                         out);
}

void BeginBulkStore(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (p && !p->symbols.bulk()) p->symbols.BeginBulk();
}

bool EndBulkStore(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p || !p->symbols.bulk()) return p != nullptr;
  if (p->symbols.EndBulk()) return true;
  AlertF(AlertKind::Error, kTooManySymbols, "Cannot open project", p->name);
  return false;
}

// --- Quick Search Index ------------------------------------------------------------------------

RecordFile* OpenQuickSearchIndex(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p || !(p->options & kOptQuickSearchIndex)) return nullptr;
  if (p->quickSearch) return p->quickSearch;
  if (ReadOnly(*p)) return nullptr;
  std::string path = p->name + ".PI";
  bool created = false;
  RecordFile* qs =
      OpenOrCreateRecordFile(path, kQuickSearchMagic, kQuickSearchRecordSize, &created);
  if (qs && !created && qs->Modified()) {
    // Not closed in order: its records cannot be trusted, and all of them can be rebuilt.
    DeleteRecordFile(qs);
    qs = CreateRecordFile(path, kQuickSearchMagic, kQuickSearchRecordSize);
    created = true;
  }
  if (!qs) return nullptr;
  p->quickSearch = qs;
  if (created) {
    Settle(*p);
    for (size_t i = 0; i < p->files.entries().size(); ++i) {
      uint32_t e = p->files.entries()[i];
      auto rec = static_cast<int32_t>(FileEntryRecord(e));
      FileRecord fr;
      if (p->files.Read(rec, &fr) && fr.quickSearch != -1) {
        fr.quickSearch = -1;
        p->files.Write(rec, fr);
      }
      p->files.SetEntry(i, e | kFileNeedsIndex);
    }
    p->state |= kProjTrailerModified;
  }
  return qs;
}

bool BuildQuickSearchRecord(ProjectHandle h, int32_t fileRec, int32_t lineCount,
                            const LineReader& lines, const std::function<bool()>& inputPending) {
  OpenProject* p = GetProject(h);
  FileRecord fr;
  if (!p || ReadOnly(*p) || !p->files.Read(fileRec, &fr)) return false;
  RecordFile* qs = OpenQuickSearchIndex(h);
  if (!qs) return false;
  QuickSearchRecord q;
  std::string text;
  for (int32_t ln = 0; ln < lineCount; ++ln) {
    if (inputPending && ln > 0 && ln % 50 == 0 && inputPending()) return false;
    if (!lines(ln, &text)) return false;
    q.AddLine(text);
  }
  q.fileRecord = fileRec;
  uint8_t buf[kQuickSearchRecordSize] = {};
  EncodeQuickSearchRecord(q, buf);
  bool own = fr.quickSearch >= 0 && static_cast<uint32_t>(fr.quickSearch) < qs->slotCount();
  if (own) {
    uint8_t old[kQuickSearchRecordSize];
    own = qs->ReadValid(fr.quickSearch, old) && DecodeQuickSearchRecord(old).fileRecord == fileRec;
  }
  if (own) {
    if (!qs->Write(fr.quickSearch, buf)) return false;
  } else {
    int32_t rec = qs->Add(buf);
    if (rec < 0) return false;
    fr.quickSearch = rec;
    if (!p->files.Write(fileRec, fr)) return false;
  }
  SetFileFlags(h, fileRec, std::nullopt, false);
  return true;
}

bool DeleteQuickSearchIndex(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  if (p->quickSearch) {
    bool ok = DeleteRecordFile(p->quickSearch);
    p->quickSearch = nullptr;
    return ok;
  }
  int rc = CurrentFileSystem().Unlink(p->name + ".PI");
  return rc == 0 || !PathExists(p->name + ".PI");
}

bool WordTest(ProjectHandle h, size_t filePosition, const WordHash& hash, bool bufferModified) {
  OpenProject* p = GetProject(h);
  if (!p || filePosition >= p->files.entries().size()) return true;
  uint32_t e = p->files.entries()[filePosition];
  FileRecord fr;
  if ((e & kFileNeedsIndex) || bufferModified ||
      !p->files.Read(static_cast<int32_t>(FileEntryRecord(e)), &fr) || fr.quickSearch < 0)
    return true;
  RecordFile* qs = OpenQuickSearchIndex(h);
  if (!qs || static_cast<uint32_t>(fr.quickSearch) >= qs->slotCount()) return true;
  uint8_t buf[kQuickSearchRecordSize];
  if (!qs->ReadPart(fr.quickSearch, 0, kQuickSearchBitmapB, buf)) return true;
  if (!QuickSearchBit(buf, kQuickSearchBitmapA, hash.a)) return false;
  if (!qs->ReadPart(fr.quickSearch, kQuickSearchBitmapB, kQuickSearchBitmapBytes, buf)) return true;
  return QuickSearchBit(buf, kQuickSearchBitmapB, hash.b);
}

}  // namespace codalith
