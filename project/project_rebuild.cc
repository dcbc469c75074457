// Rebuilding a project's database from its record files alone: after a crash (the files'
// modified flags were found set at open) or by the Rebuild Corrupt Project command.
//
// The records are the truth; both indexes are derived. Free lists are rebuilt first so that
// the files become writable again, then every file's symbol chain is walked and cut where it
// stops making sense, and the indexes are built from what the chains reach. Every walk is
// bounded by the symbol file's slot count and stops at a record it has seen before.
//
// Every file's time stamp is cleared, so that the next synchronization parses every file
// again. A store writes a file's records and its FileRecord (stamp and chain head) through
// the page cache, which hands pages to the disk in any order: after a crash the FileRecord
// may carry the new stamp over a chain that never reached the disk (a file without its
// symbols, or with its old line numbers), and no walk can tell such a chain from a current
// one. Only a parse can, so the stamps vouch for nothing after a rebuild.

#include <algorithm>
#include <string>
#include <vector>

#include "base/alerts.h"
#include "project/project_db.h"
#include "project/project_list.h"

namespace codalith {
namespace {

// "Beep When Done".
constexpr int kSoundCompletion = 13;

class RebuildProgressBox {
 public:
  RebuildProgressBox(const std::string& name, uint64_t total) : name_(name), total_(total) {
    CurrentFrontend().ProgressBegin(name);
  }
  ~RebuildProgressBox() { CurrentFrontend().ProgressEnd(); }
  void Step(const char* format) { text_ = Format(format, name_); }
  // Moves the bar to `done` units; false when the user cancelled.
  bool At(uint64_t done) {
    done_ = done;
    int percent = total_ ? static_cast<int>(std::min<uint64_t>(100, done_ * 100 / total_)) : 100;
    return CurrentFrontend().ProgressTick(text_, percent);
  }
  uint64_t done() const { return done_; }

 private:
  std::string name_;
  std::string text_;
  uint64_t total_;
  uint64_t done_ = 0;
};

uint64_t Log2Floor(uint64_t v) {
  uint64_t r = 0;
  while (v > 1) {
    v >>= 1;
    ++r;
  }
  return r;
}

// The files the project held before the rebuild, as far as the header or the file index
// tell; a header whose used count exceeds its slot count is not believed beyond the slots.
uint32_t FilesClaimed(OpenProject& p) {
  RecordFile* pr = p.files.file();
  const auto indexed = static_cast<uint32_t>(p.files.entries().size());
  return std::max(std::min(pr->usedCount(), pr->slotCount()), indexed);
}

bool Rebuild(ProjectHandle h, uint32_t* lostFiles) {
  OpenProject* p = GetProject(h);
  if (!p || !p->files.file() || !p->symbols.file()) return false;
  RecordFile* pr = p->files.file();
  RecordFile* ps = p->symbols.file();
  if (p->state & kProjReadOnly) return false;
  if (p->symbols.bulk()) p->symbols.EndBulk();
  const uint32_t claimed = FilesClaimed(*p);

  // The counts of a damaged header may lie; the weights only drive the bar.
  uint64_t fileCount = std::min(pr->usedCount(), pr->slotCount());
  uint64_t symbolCount = std::min(ps->usedCount(), ps->slotCount());
  uint64_t total =
      (std::max<uint64_t>(1, Log2Floor(symbolCount)) + 3) * symbolCount + 2 * fileCount;
  RebuildProgressBox box(p->name, total);

  // 1. The crash mark first: a rebuild that stops half-way leaves files that the next open
  // must rebuild again.
  if (!pr->SetModified(true) || !ps->SetModified(true)) return false;
  p->state |= kProjTrailerModified;
  // Whatever a read found is what the rebuild mends; its flush clears the marks again.
  p->state &= ~(kProjDamaged | kProjRebuildOffered);
  p->damage.clear();
  p->directoryRecord = FindProjectRecord(p->name);
  p->options = DefaultProjectOptions();
  DeleteQuickSearchIndex(h);

  // 2, 3. Free lists from the slots' markers.
  box.Step("Rebuilding project: %s\nRebuilding File List.");
  uint64_t base = box.done();
  if (!box.At(base) || !pr->RebuildFreeList([&](uint32_t n) { return !box.At(base + n); }))
    return false;
  box.Step("Rebuilding project: %s\nBuilding Symbol List . .");
  base = box.done();
  if (!box.At(base) || !ps->RebuildFreeList([&](uint32_t n) { return !box.At(base + n); }))
    return false;
  p->symbols.Attach(ps, ps->usedCount());
  p->files.Attach(pr);

  // 4. Chains, cut where they leave their file.
  box.Step("Rebuilding project: %s\nChaining Symbol Records . .");
  std::vector<bool> seen(ps->slotCount(), false);
  std::vector<uint32_t> inOrder;
  uint8_t buf[kFileRecordSize];
  base = box.done();
  uint64_t filesDone = 0;
  for (int32_t fileRec = pr->NextUsed(-1, buf); fileRec >= 0;
       fileRec = pr->NextUsed(fileRec, buf)) {
    FileRecord fr = DecodeFileRecord(buf);
    int32_t last = -1;
    SymbolRecord lastRecord;
    bool cut = false;
    for (int32_t cur = fr.symbolHead; cur != kEndOfList;) {
      SymbolRecord r;
      uint8_t nameLength = 0;
      if (cur < 0 || static_cast<uint32_t>(cur) >= seen.size() || seen[static_cast<size_t>(cur)] ||
          !p->symbols.Read(cur, &r, &nameLength) || nameLength > kMaxSymbolNameLength) {
        cut = true;
        break;
      }
      if (r.fileRecord != fileRec) {
        // The other file's chain ran into this one: make the next time-stamp check flag it.
        FileRecord other;
        if (p->files.Read(r.fileRecord, &other)) {
          other.lastWrite = 0;
          p->files.Write(r.fileRecord, other);
        }
        cut = true;
        break;
      }
      seen[static_cast<size_t>(cur)] = true;
      inOrder.push_back(MakeSymbolIndexEntry(static_cast<uint32_t>(cur), r.type));
      last = cur;
      lastRecord = r;
      cur = r.next;
    }
    if (cut) {
      if (last < 0) {
        fr.symbolHead = kEndOfList;
      } else {
        lastRecord.next = kEndOfList;
        if (!p->symbols.Write(last, lastRecord)) return false;
      }
    }
    // Parsed again at the next synchronization (see the top of this file).
    fr.lastWrite = 0;
    if (!p->files.Write(fileRec, fr)) return false;
    if (!box.At(base + ++filesDone)) return false;
  }

  // 5. The file index, flags clear.
  box.Step("Rebuilding project: %s\nCreating File Index . .");
  if (!box.At(box.done() + fileCount) || !p->files.BuildIndex()) return false;

  // 6. The symbol index: what the chains reach, in file and chain order, sorted stably.
  box.Step("Rebuilding project: %s\nCreating Symbol Index . .");
  if (!box.At(box.done()) || !p->symbols.BuildIndex(std::move(inOrder), ps->usedCount()))
    return false;
  if (!box.At(total)) return false;

  // 7.
  if (!FlushDatabase(h)) return false;
  *lostFiles = claimed > pr->usedCount() ? claimed - pr->usedCount() : 0;
  return true;
}

}  // namespace

bool RebuildDatabase(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  std::string name = p->name;
  uint32_t lost = 0;
  bool ok = Rebuild(h, &lost);
  if (ok) {
    PlaySound(kSoundCompletion);
    AlertF(AlertKind::Info, "Project: %s has been rebuilt.", name);
    // Slots the damage took with it: their files are no longer in the project.
    if (lost > 0)
      AlertF(AlertKind::Error, "Project: %s lost %d of its files in the rebuild; add them again.",
             name, static_cast<int64_t>(lost));
  } else {
    AlertF(AlertKind::Error, "Project: %s has NOT been rebuilt.", name);
  }
  return ok;
}

bool RebuildProjectCommand(ProjectHandle h) {
  bool ok = RebuildDatabase(h);
  if (!ok)
    if (OpenProject* p = GetProject(h)) p->state |= kProjAbandoned;
  return ok;
}

}  // namespace codalith
