// The table of open projects and their lifecycle: creating, opening (with the rebuild of a
// project that was not closed in order), flushing and closing. What an open project keeps is
// in the files project_db.h lists.

#include "project/project_db.h"

#include <array>
#include <memory>

#include "base/alerts.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/project_list.h"

namespace codalith {
namespace {

// Filled with the project name when its .PR or .PS cannot be opened.
constexpr const char* kErrorOpening = "There was an error opening project: \"%s\".";

// A fixed table of kMaxOpenProjects slots: a handle is a slot index, and an empty slot is free.
std::array<std::unique_ptr<OpenProject>, kMaxOpenProjects>& Table() {
  static std::array<std::unique_ptr<OpenProject>, kMaxOpenProjects> table;
  return table;
}

// The hooks may be empty; then every lock succeeds and release does nothing.
ProjectLockHooks& LockHooks() {
  static ProjectLockHooks hooks;
  return hooks;
}

// The options a project gets when it is created or when its trailer is damaged; callers set them
// from the app options first.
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

// Returns the lowest empty slot, or kNoProject when all are in use.
int FreeSlot() {
  for (int i = 0; i < kMaxOpenProjects; ++i)
    if (!Table()[static_cast<size_t>(i)]) return i;
  return kNoProject;
}

// For example, "/a/b/proj" gives "/a/b", "/proj" gives "/", and "proj" gives ".".
std::string DirectoryOf(std::string_view name) {
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

void FreeSlotOf(ProjectHandle h) {
  Table()[static_cast<size_t>(h)].reset();
}

// Undoes a partial open: the files close as asked, the lock is released unless query-only (a query
// never takes one), and the slot is freed, so p is gone afterwards.
void FailOpen(ProjectHandle h, OpenProject::FileClose how) {
  OpenProject& p = *Table()[static_cast<size_t>(h)];
  p.CloseFiles(how);
  if (!(p.state & kProjQueryOnly)) ReleaseLock(p.name);
  FreeSlotOf(h);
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

// Returns the first damaged, writable project not yet offered and marks it, so later calls skip
// it.
ProjectHandle TakeDamagedProjectToOffer() {
  for (int i = 0; i < kMaxOpenProjects; ++i) {
    OpenProject* p = GetProject(i);
    if (!p || !p->damaged() || p->readOnly() || (p->state & kProjRebuildOffered)) continue;
    p->state |= kProjRebuildOffered;
    return i;
  }
  return kNoProject;
}

void OpenProject::NoteDamage(const std::string& what) {
  // Only the first damage is recorded and shown. Marking a writable project's files modified makes
  // the next open's Modified check fail and rebuild; Flush refuses and Close discards while
  // damaged.
  if (damaged()) return;
  state |= kProjDamaged;
  damage = what;
  if (!readOnly()) {
    if (RecordFile* pr = files.file()) pr->SetModified(true);
    if (RecordFile* ps = symbols.file()) ps->SetModified(true);
  }
  AlertF(AlertKind::Error, "Project: %s is damaged: %s.", name, what);
}

void OpenProject::Settle() {
  // Ending and restarting the bulk run lets its pending index work land before a flush while bulk
  // mode stays on.
  if (symbols.bulk()) {
    symbols.EndBulk();
    symbols.BeginBulk();
  }
}

bool OpenProject::CloseFiles(FileClose how) {
  const bool discard = how == FileClose::Discard;
  bool ok = true;
  // Closes the quick-search file first, then symbols, then files. Every handle is cleared even
  // when a close fails, and the result is false if any close failed.
  if (quickSearch) ok &= discard ? DiscardRecordFile(quickSearch) : CloseRecordFile(quickSearch);
  quickSearch = nullptr;
  for (RecordFile* f : {symbols.file(), files.file()})
    if (f) ok &= discard ? DiscardRecordFile(f) : CloseRecordFile(f);
  symbols.Attach(nullptr, 0);
  files.Attach(nullptr);
  return ok;
}

bool OpenProject::Flush() {
  Settle();
  if (readOnly()) return true;
  // Clearing the crash marks would hide the damage from the next open.
  if (damaged()) return false;
  RecordFile* pr = files.file();
  RecordFile* ps = symbols.file();
  RecordFile* qs = quickSearch;
  const bool stale = TrailerStale();
  // Nothing is written when the trailer is current and no file is modified. Modified flags are
  // cleared only after every flush succeeds, so a failure leaves the crash marks set.
  if (!stale && !pr->Modified() && !ps->Modified() && !(qs && qs->Modified())) return true;
  if (stale && !WriteTrailer()) return false;
  if (!ps->Flush() || !pr->Flush() || (qs && !qs->Flush())) return false;
  return ps->SetModified(false) && pr->SetModified(false) && (!qs || qs->SetModified(false));
}

bool OpenProject::Close() {
  if (symbols.bulk()) symbols.EndBulk();
  // Abandoned or damaged projects are discarded rather than closed normally, so their crash marks
  // survive.
  FileClose how =
      (state & (kProjAbandoned | kProjDamaged)) ? FileClose::Discard : FileClose::Normal;
  bool trailerLost = false;
  if (how == FileClose::Normal && TrailerStale() && !readOnly() && !WriteTrailer()) {
    // Closing normally would clear the crash mark over a stale trailer: keep the mark, so
    // that the next open rebuilds the indexes instead of trusting the old ones.
    how = FileClose::Discard;
    trailerLost = true;
  }
  return CloseFiles(how) && !trailerLost;
}

// --- lifecycle ---------------------------------------------------------------------------------

ProjectHandle CreateDatabase(std::string_view nameView) {
  std::string name(nameView);
  std::string directory = DirectoryOf(name);
  if (!IsDirectory(directory)) {
    AlertF(AlertKind::Error, "%s is not a valid directory.", directory);
    return kNoProject;
  }
  // A missing directory fails with an alert. An overlong name, an open project of that name, a
  // full table or a refused lock all fail without one.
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
    FailOpen(h, OpenProject::FileClose::Normal);
    return kNoProject;
  }
  // A .PI left from an earlier project of that name is deleted. The trailer is marked modified so
  // that the first flush writes it.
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
  // A second open shares the slot and raises openCount, so every open needs its own CloseDatabase.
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
  // A query is always read-only as well.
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
    FailOpen(h, OpenProject::FileClose::Normal);
    AlertF(AlertKind::Error, kErrorOpening, name);
    return kNoProject;
  }
  // The project is also read-only when either file could only be opened for reading.
  if (pr->readOnly() || ps->readOnly()) p.state |= kProjReadOnly;

  using TrailerRead = OpenProject::TrailerRead;
  TrailerRead trailer = TrailerRead::Damaged;
  // A file still marked modified was not closed in order, so its trailer is not read and stays
  // Damaged. A query defers loading the symbol index.
  if (!pr->Modified() && !ps->Modified()) {
    trailer = p.ReadTrailer(query ? OpenProject::SymbolIndexLoad::Deferred
                                  : OpenProject::SymbolIndexLoad::Now);
    if (trailer == TrailerRead::NoMemory) {
      FailOpen(h, OpenProject::FileClose::Normal);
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
      FailOpen(h, OpenProject::FileClose::Normal);
      AlertF(AlertKind::Error, "Project: %s is corrupted and needs rebuilding.", name);
      return kNoProject;
    }
    AlertButton answer = AlertF(
        AlertKind::YesNo,
        "Project: %s is corrupted and needs rebuilding.  Do you want to rebuild it now?", name);
    if (answer != AlertButton::Yes || !RebuildDatabase(h)) {
      FailOpen(h, OpenProject::FileClose::Discard);
      return kNoProject;
    }
    return h;
  }
  if (pr->writerVersion() < kOldestCurrentWriter) p.state |= kProjOlderVersion;
  // A query only looks up the directory record, while a writable open adds it if it is missing.
  p.directoryRecord = query ? FindProjectRecord(name) : AddProjectRecord(name);
  return h;
}

bool FlushDatabase(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p && p->Flush();
}

void FlushAllDatabases() {
  for (int i = 0; i < kMaxOpenProjects; ++i)
    if (GetProject(i)) FlushDatabase(i);
}

bool CloseDatabase(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  // Only the last close writes and closes the files, releases the lock and frees the slot.
  if (--p->openCount > 0) return true;
  const bool ok = p->Close();
  if (!(p->state & kProjQueryOnly)) ReleaseLock(p->name);
  FreeSlotOf(h);
  return ok;
}

void CloseAllDatabases() {
  for (int i = 0; i < kMaxOpenProjects; ++i) {
    OpenProject* p = GetProject(i);
    if (!p) continue;
    // Forcing openCount to 1 makes every project really close, however many opens it had.
    p->openCount = 1;
    CloseDatabase(i);
  }
}

}  // namespace codalith
