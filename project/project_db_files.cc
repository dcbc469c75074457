// An open project's file table: the FileRecords of N.PR and the file index over them, with
// each file's needs-symbols and needs-index flags. Paths are stored relative to the project's
// directory when the file lies inside it.

#include <algorithm>
#include <vector>

#include "base/format.h"
#include "project/db_bytes.h"
#include "project/project_db.h"

namespace codalith {
namespace {

// The entry of a file just added to the index: both of its flags set.
uint32_t NewFileEntry(int32_t rec) {
  return static_cast<uint32_t>(rec) | kFileNeedsIndex | kFileNeedsSymbols;
}

}  // namespace

// Adds `record` as a new file, or indexes the already stored record `existing`, and gives the
// record number or -1. Pending bulk insertions are settled first so that the file index is
// complete before it changes.
int32_t OpenProject::AddFileRecord(const FileRecord& record, int32_t existing) {
  if (readOnly()) return -1;
  Settle();
  int32_t rec = existing;
  if (rec < 0) {
    FileRecord r = record;
    r.path = RelativeToProject(record.path, directory);
    if (r.path.empty() || r.path.size() > kMaxFilePathLength) return -1;
    rec = files.Add(r);
    if (rec < 0) return -1;
  } else {
    FileRecord r;
    // An existing record must hold a file and must not be indexed yet, so asking twice for the
    // same record gives -1 the second time.
    if (!files.Read(rec, &r) || files.PositionOf(rec) != ProjectFiles::npos) return -1;
  }
  // If the entry cannot be inserted, only a record this call added is deleted again; an existing
  // record is left as it was.
  if (!files.InsertSorted(NewFileEntry(rec))) {
    if (existing < 0) files.Delete(rec);
    return -1;
  }
  state |= kProjTrailerModified;
  return rec;
}

// Each record is added on its own, and then all of their entries are merged into the index at
// once. For example, with three records whose second has an empty path, `out` becomes {r0, -1, r2}
// and two entries are merged.
std::vector<int32_t> OpenProject::AddFileRecords(std::span<const FileRecord> records) {
  std::vector<int32_t> out(records.size(), -1);
  if (readOnly()) return out;
  Settle();
  std::vector<uint32_t> added;
  added.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    FileRecord r = records[i];
    r.path = RelativeToProject(records[i].path, directory);
    if (r.path.empty() || r.path.size() > kMaxFilePathLength) continue;
    int32_t rec = files.Add(r);
    if (rec < 0) continue;
    out[i] = rec;
    added.push_back(NewFileEntry(rec));
  }
  // Nothing was added, so the index and the trailer stay as they are.
  if (added.empty()) return out;
  // The merge is all or nothing: when it fails, every record added above is deleted and every
  // result becomes -1.
  if (!files.InsertSortedMany(std::move(added))) {
    for (int32_t& rec : out)
      if (rec >= 0) {
        files.Delete(rec);
        rec = -1;
      }
    return out;
  }
  state |= kProjTrailerModified;
  return out;
}

// The index entry goes first, then the file's symbols, then its Quick Search record, and the file
// record last. A record that is not in the index is still removed. The result covers the symbols
// and the record deletion.
bool OpenProject::RemoveFile(int32_t rec) {
  FileRecord fr;
  if (readOnly() || !files.Read(rec, &fr)) return false;
  Settle();
  size_t pos = files.PositionOf(rec);
  if (pos != ProjectFiles::npos) files.EraseAt(pos);
  bool ok = RemoveSymbols(rec);
  // A negative number means the file has no Quick Search record. A number beyond the index's slot
  // count is not deleted.
  if (fr.quickSearch >= 0) {
    RecordFile* qs = OpenQuickSearchIndex();
    if (qs && static_cast<uint32_t>(fr.quickSearch) < qs->slotCount()) qs->Delete(fr.quickSearch);
  }
  ok &= files.Delete(rec);
  state |= kProjTrailerModified;
  return ok;
}

bool OpenProject::RenameFile(int32_t rec, std::string_view newPath) {
  FileRecord fr;
  if (readOnly() || !files.Read(rec, &fr)) return false;
  std::string stored = RelativeToProject(newPath, directory);
  if (stored.empty() || stored.size() > kMaxFilePathLength) return false;
  // Another record that already holds the new path is removed first, so that no two records share
  // a path.
  int32_t other = files.Find(stored);
  if (other >= 0 && other != rec) RemoveFile(other);
  size_t pos = files.PositionOf(rec);
  if (pos != ProjectFiles::npos) files.EraseAt(pos);
  fr.path = stored;
  bool ok = files.Write(rec, fr);
  // The entry goes back in with NewFileEntry, so the renamed file needs its symbols and its Quick
  // Search record made again, as a new file does.
  ok &= files.InsertSorted(NewFileEntry(rec));
  state |= kProjTrailerModified;
  return ok;
}

int32_t OpenProject::FindFile(std::string_view path) {
  // The path is made relative in the same way as at storing, so an absolute path inside the
  // project's directory finds its relative record.
  return files.Find(RelativeToProject(path, directory));
}

std::string OpenProject::FilePath(int32_t rec) {
  FileRecord fr;
  if (!ReadIndexedFile(rec, &fr)) return {};
  return JoinProjectPath(fr.path, directory);
}

bool OpenProject::ReadIndexedFile(int32_t rec, FileRecord* out) {
  // A failed read counts as damage only when the index names the record; for an unindexed record
  // it is just a failure.
  if (files.Read(rec, out)) return true;
  if (files.Indexed(rec))
    NoteDamage(
        Format("the file index names record %d, which holds no file", static_cast<int64_t>(rec)));
  return false;
}

bool OpenProject::ForEachFileRecord(
    const std::function<bool(uint32_t entry, const FileRecord& r)>& visit) {
  // The walk uses a sorted copy of the entries, so a visit that changes or removes its file does
  // not disturb the walk. Record order lets the slots be read in ascending windows.
  std::vector<uint32_t> entries = files.entries();
  std::sort(entries.begin(), entries.end(),
            [](uint32_t a, uint32_t b) { return FileEntryRecord(a) < FileEntryRecord(b); });
  auto recAt = [&entries](size_t i) { return static_cast<int32_t>(FileEntryRecord(entries[i])); };
  RecordFile* pr = files.file();
  // Slots are read a window at a time: the records of one window, gaps included.
  constexpr int32_t kWindow = 256;
  std::vector<uint8_t> window(static_cast<size_t>(kWindow) * kFileRecordSize);
  for (size_t i = 0; i < entries.size();) {
    const int32_t first = recAt(i);
    size_t end = i;
    while (end < entries.size() && recAt(end) - first < kWindow) ++end;
    const auto count = static_cast<uint32_t>(recAt(end - 1) - first + 1);
    // If a window cannot be read whole, each of its records is read on its own through
    // ReadIndexedFile.
    const bool whole = pr->ReadSlots(first, count, window);
    for (; i < end; ++i) {
      FileRecord r;
      if (whole) {
        std::span<const uint8_t> slot(
            window.data() + static_cast<size_t>(recAt(i) - first) * kFileRecordSize,
            kFileRecordSize);
        if (dbbytes::GetU32(slot, 0) != kRecordInUse) {
          // Unless an earlier visit removed it from the project.
          if (files.Indexed(recAt(i)))
            NoteDamage(Format("the file index names record %d, which holds no file",
                              static_cast<int64_t>(recAt(i))));
          continue;
        }
        r = DecodeFileRecord(slot);
      } else if (!ReadIndexedFile(recAt(i), &r)) {
        continue;
      }
      if (!visit(entries[i], r)) return false;
    }
  }
  return true;
}

bool OpenProject::SetFileFlags(int32_t rec, std::optional<bool> needsSymbols,
                               std::optional<bool> needsIndex) {
  size_t pos = files.PositionOf(rec);
  if (pos == ProjectFiles::npos) return false;
  uint32_t e = files.entries()[pos];
  uint32_t updated = e;
  // Each flag that is given is set or cleared; the entry is written back only when a bit actually
  // changed.
  if (needsSymbols)
    updated = *needsSymbols ? (updated | kFileNeedsSymbols) : (updated & ~kFileNeedsSymbols);
  if (needsIndex)
    updated = *needsIndex ? (updated | kFileNeedsIndex) : (updated & ~kFileNeedsIndex);
  if (updated != e) files.SetEntry(pos, updated);
  return true;
}

SyncCount OpenProject::CountFilesNeedingSync() const {
  SyncCount out;
  out.quickSearchOn = (options & kOptQuickSearchIndex) != 0;
  // A file counts when it needs symbols. Needing only its Quick Search record counts only while
  // that option is on.
  for (uint32_t e : files.entries())
    if ((e & kFileNeedsSymbols) || (out.quickSearchOn && (e & kFileNeedsIndex))) ++out.files;
  return out;
}

// --- by handle ---------------------------------------------------------------------------------

int32_t AddFileRecord(ProjectHandle h, const FileRecord& record, int32_t existing) {
  OpenProject* p = GetProject(h);
  return p ? p->AddFileRecord(record, existing) : -1;
}

std::vector<int32_t> AddFileRecords(ProjectHandle h, std::span<const FileRecord> records) {
  OpenProject* p = GetProject(h);
  return p ? p->AddFileRecords(records) : std::vector<int32_t>(records.size(), -1);
}

bool RemoveFile(ProjectHandle h, int32_t rec) {
  OpenProject* p = GetProject(h);
  return p && p->RemoveFile(rec);
}

bool RenameFile(ProjectHandle h, int32_t rec, std::string_view newPath) {
  OpenProject* p = GetProject(h);
  return p && p->RenameFile(rec, newPath);
}

int32_t FindFile(ProjectHandle h, std::string_view path) {
  OpenProject* p = GetProject(h);
  return p ? p->FindFile(path) : -1;
}

std::string FilePath(ProjectHandle h, int32_t rec) {
  OpenProject* p = GetProject(h);
  return p ? p->FilePath(rec) : std::string();
}

bool ReadFileRecord(ProjectHandle h, int32_t rec, FileRecord* out) {
  OpenProject* p = GetProject(h);
  return p && p->ReadIndexedFile(rec, out);
}

bool ForEachFileRecord(ProjectHandle h,
                       const std::function<bool(uint32_t entry, const FileRecord& r)>& visit) {
  OpenProject* p = GetProject(h);
  // With an invalid handle the walk reports true (not stopped), unlike the other functions here.
  return !p || p->ForEachFileRecord(visit);
}

bool SetFileFlags(ProjectHandle h, int32_t rec, std::optional<bool> needsSymbols,
                  std::optional<bool> needsIndex) {
  OpenProject* p = GetProject(h);
  return p && p->SetFileFlags(rec, needsSymbols, needsIndex);
}

uint32_t FileIndexEntry(ProjectHandle h, size_t position) {
  OpenProject* p = GetProject(h);
  // A position past the end of the index gives 0.
  return p && position < p->files.entries().size() ? p->files.entries()[position] : 0;
}

size_t FileCount(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p ? p->files.entries().size() : 0;
}

SyncCount CountFilesNeedingSync(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p ? p->CountFilesNeedingSync() : SyncCount();
}

}  // namespace codalith
