/*
 * Captures the editor's state (buffers, windows, search, marks, history) into a StateFile and
 * keeps it on disk as a crash-safe checkpoint under an exclusive lock. Checkpoint calls Create
 * once to pick and lock a fresh "TF" name. It then captures the state, flushes every disk file the
 * stored runs point into, and writes the encoding to a ".new" file that is renamed over the
 * recovery file. Checkpoint and Discard share the discarded-files list (TakeDiscardedFiles,
 * KeepDiscardedFile) and the SomethingChanged flag. IdleCheckpoint wraps Checkpoint so that a
 * failure is reported only once.
 */
#include "editor/recovery_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <set>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/dialog_template.h"
#include "base/edit_history.h"
#include "base/format.h"
#include "base/frontend.h"
#include "buffers/failure_reason.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/scratch_file.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "search/search_options.h"
#include "search/source_links.h"
#include "storage/disk_file_table.h"
#include "view/window_list.h"

namespace codalith {
namespace {

constexpr const char* kRecoveryExtension = ".RCO";
constexpr const char* kNewSuffix = ".new";

// --- Names -----------------------------------------------------------------------------------

std::string RelativeTo(const std::string& name, const std::string& folder) {
  // The length test ensures at least one character follows the separator and keeps
  // name[folder.size()] in range. With folder "/a", "/a/b.txt" gives "b.txt", while "/ab/c" stays
  // whole because the character after "/a" is 'b', not '/'.
  if (folder.empty() || name.size() <= folder.size() + 1) return name;
  if (name.compare(0, folder.size(), folder) != 0 || name[folder.size()] != '/') return name;
  return name.substr(folder.size() + 1);
}

// Writes from offset 0 and loops over short writes; returns 0 or a negative errno. A write of zero
// bytes counts as -ENOSPC, so the loop cannot spin forever.
int WriteAll(int fd, const std::string& bytes) {
  FileSystem& fs = CurrentFileSystem();
  uint64_t at = 0;
  while (at < bytes.size()) {
    int64_t n = fs.WriteAt(fd, bytes.data() + at, bytes.size() - at, at);
    if (n < 0) return static_cast<int>(n);
    if (n == 0) return -ENOSPC;
    at += static_cast<uint64_t>(n);
  }
  return 0;
}

void DeleteFiles(const std::vector<std::string>& paths) {
  // Unlink results are ignored: deletion is best effort.
  for (const std::string& path : paths) CurrentFileSystem().Unlink(path);
}

// --- Capturing the state ---------------------------------------------------------------------

uint32_t EntryFlags(const FileBuffer& b) {
  uint32_t f = 0;
  if (b.flags & kBufDirty) f |= kEntryDirty;
  if (b.flags & kBufSearchResults) f |= kEntrySearchResults;
  if (b.flags & kBufCapture) f |= kEntryCapture;
  if (b.flags & kBufHasSource) f |= kEntryClip;
  if (b.flags & kBufHidden) f |= kEntryHidden;
  if (b.flags & kBufPrivateCopy) f |= kEntryPrivateCopy;
  if (b.flags & kBufLastLineTerminated) f |= kEntryLastLineTerminated;
  // Any line-end style other than LF is recorded as KeepLineEnds.
  if (b.lineEndStyle != kStyleLf) f |= kEntryKeepLineEnds;
  return f;
}

void PutWindowSelection(const DocumentWindow& w, StateWindowEntry& e) {
  const EditRange& r = w.selection.range;
  // Range positions are narrowed to int32_t; the column flag and extension flag become 0 or 1, and
  // the last field is always 0.
  e.selection = {r.lnFirst,
                 static_cast<int32_t>(r.ichFirst),
                 r.lnLast,
                 static_cast<int32_t>(r.ichLim),
                 r.fExtended ? 1 : 0,
                 w.selection.column() ? 1 : 0,
                 w.selection.xLeft,
                 w.selection.xRight,
                 w.id.value,
                 0};
}

}  // namespace

bool IsOwnTemporaryName(const std::string& name) {
  std::string_view n = name;
  // At most one suffix is removed: "TFab12cd.RCO.new" becomes "TFab12cd", which passes. A bare
  // "TFab12cd" passes as well, while a name that is exactly ".RCO" is not stripped.
  for (std::string_view suffix : {std::string_view(".RCO.new"), std::string_view(".RCO")}) {
    if (n.size() > suffix.size() && n.substr(n.size() - suffix.size()) == suffix) {
      n.remove_suffix(suffix.size());
      break;
    }
  }
  if (n.size() != 8 || n.substr(0, 2) != "TF") return false;
  return std::all_of(n.begin() + 2, n.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

StateFile CaptureState(App& app, StateKind kind, const std::string& folder,
                       std::vector<int>* syncFiles) {
  const bool recovery = kind == StateKind::Recovery;
  StateFile s;
  // The flags record whether this is a recovery file and whether all windows are linked.
  s.flags = (recovery ? kStateRecovery : 0) | (app.windows.allLinked ? kStateLinkedWindows : 0);
  s.scratchFile = app.scratchFile;
  if (recovery) s.scratchPath = app.scratchPath;
  if (DocumentWindow* w = app.windows.current(); w && w->buffer)
    s.currentBuffer = RelativeTo(w->buffer->name, folder);
  s.projectPath = app.projects->FilePath(app);
  // Recordings are kept only when their size equals the entry's fixed size; otherwise the default
  // stays.
  if (std::string r = app.recorder->SavedRecordings(); r.size() == s.recorder.size())
    s.recorder = std::move(r);
  s.searchPattern = CurrentSearch().pattern;
  s.replacement = CurrentSearch().replacement;
  s.linkPattern = TheLinkPattern().pattern;
  s.linkOptions = static_cast<uint32_t>(TheLinkPattern().order);
  s.nextMarkId = NextMarkIdentity();
  s.dialogHistory = ProgramEditHistory().FileForm();
  // The set removes duplicate file numbers and yields them in ascending order for syncFiles.
  std::set<int> files;
  if (app.scratchFile != kNoDiskFile) files.insert(app.scratchFile);
  std::vector<std::pair<FileBuffer*, int32_t>> ids;
  int32_t nextId = 1;
  for (FileBuffer* b : AllFileBuffers()) {
    if (b->special()) continue;
    // A workspace stores only buffers with a disk file; recovery also stores unsaved new buffers.
    if (!recovery && b->backingFile == kNoDiskFile) continue;
    StateBufferEntry e;
    e.flags = EntryFlags(*b);
    // Identities count from 1 in AllFileBuffers order. 0 is left for "no buffer", which the
    // jump-history lambda below returns for buffers that were not stored.
    e.identity = nextId++;
    ids.emplace_back(b, e.identity);
    e.backingFile = b->backingFile;
    e.lastWrite = b->copyStamp.time;
    e.name = b->backingFile == kNoDiskFile ? b->name : RelativeTo(b->name, folder);
    e.displayName = b->displayName;
    if (b->undoFile != kNoDiskFile) e.undoFile = DiskFiles().filePath(b->undoFile);
    // The buffer's own file (a private copy, a new buffer's file): its bytes are the text.
    if (b->backingFile != kNoDiskFile) {
      std::string own = DiskFiles().filePath(b->backingFile);
      if ((b->flags & kBufPrivateCopy) ||
          (DirName(own) == TempDirectory() && IsOwnTemporaryName(BaseName(own))))
        e.privateCopy = std::move(own);
    }
    if (b->backingFile != kNoDiskFile) files.insert(b->backingFile);
    const bool clipWithoutFile = (b->flags & kBufHasSource) && b->backingFile == kNoDiskFile;
    // Text is stored only for dirty buffers and for clips that have no file; other buffers are
    // read back from their files.
    if (recovery && ((b->flags & kBufDirty) || clipWithoutFile)) {
      StoredText t;
      t.runs = b->runs;
      if (b->backingFile == kNoDiskFile) {
        t.lengths = b->lengths;
        t.lineEnds = b->lineEnds;
      } else {
        // Only what changed is listed: the rest is found again in the backing file.
        e.flags |= kEntryLinesFromFile;
        const RunTable& runs = b->runs;
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
          // Only runs that ListsLines for the backing file contribute their lengths and line ends,
          // from firstLine up to RunEnd. Their order matches the order of the runs.
          if (!ListsLines(runs[i], b->backingFile)) continue;
          t.lengths.insert(t.lengths.end(), b->lengths.begin() + runs[i].firstLine,
                           b->lengths.begin() + runs.RunEnd(i));
          t.lineEnds.insert(t.lineEnds.end(), b->lineEnds.begin() + runs[i].firstLine,
                            b->lineEnds.begin() + runs.RunEnd(i));
        }
      }
      // Every file any run points into must be synced before the checkpoint names it.
      for (const LineRun& r : b->runs.entries()) files.insert(r.file());
      e.text = std::move(t);
      e.flags |= kEntryDirty;
    }
    // Mark kinds 1 to 3 go into slots 0 to 2.
    for (int kind3 = 1; kind3 <= 3; ++kind3) e.marks[kind3 - 1] = CollectMarks(*b, kind3);
    s.buffers.push_back(std::move(e));
  }
  s.selectionHistory = EncodeJumpHistory([&](const FileBuffer* b) {
    const auto id =
        std::find_if(ids.begin(), ids.end(), [&](const auto& p) { return p.first == b; });
    return id == ids.end() ? 0 : id->second;
  });
  // Windows, in the reverse of the window list's order (the current one last).
  const std::vector<DocumentWindow*>& order = app.windows.byCreation();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    DocumentWindow* w = *it;
    auto id =
        std::find_if(ids.begin(), ids.end(), [&](const auto& p) { return p.first == w->buffer; });
    // Windows showing a buffer that was not stored (special, or without a file in a workspace) are
    // left out.
    if (id == ids.end()) continue;
    StateWindowEntry e;
    e.identity = w->id.value;
    e.buffer = id->second;
    e.links[0] = w->linkedWindow ? w->linkedWindow->id.value : 0;
    e.topLine = w->topLine;
    e.leftColumn = w->horizontalOffset;
    PutWindowSelection(*w, e);
    s.windows.push_back(e);
  }
  if (syncFiles) syncFiles->assign(files.begin(), files.end());
  return s;
}

// --- Checkpoints -----------------------------------------------------------------------------

bool RecoveryFile::Create(App& app, std::string* reason) {
  FileSystem& fs = CurrentFileSystem();
  int rc = -EEXIST;
  // Up to 100 random names are tried, but only while creation fails with EEXIST. Any other error
  // ends the loop with that error in rc.
  for (int attempt = 0; attempt < 100 && rc == -EEXIST; ++attempt) {
    std::string path = JoinPath(app.dirs.program, "TF" + RandomChars(6) + kRecoveryExtension);
    UniqueFd fd = fs.OpenOwned(path, OpenHow::CreateNew, &rc);
    if (!fd.valid()) continue;
    // If the lock fails, the file just created is removed and rc keeps the lock's error for the
    // reason.
    if ((rc = fs.Lock(fd.get(), LockHow::Exclusive)) != 0) {
      fs.Unlink(path);
      break;
    }
    path_ = path;
    fd_ = std::move(fd);
    // From now on a checkpoint may name a buffer's own file: it outlives the buffer until the
    // next checkpoint no longer names it.
    SetKeepDiscardedFiles(true);
    return true;
  }
  // rc is a negative errno, hence the negation.
  if (reason) *reason = FailureReason(-rc);
  return false;
}

CheckpointResult RecoveryFile::Checkpoint(App& app, CheckpointWhen when, std::string* reason) {
  std::string why;
  auto fail = [&](std::string text) {
    if (reason) *reason = std::move(text);
    return CheckpointResult::kFailed;
  };
  // Always skips this test, so Exit and Suspend write even when nothing changed.
  if (when == CheckpointWhen::IfChanged && !SomethingChanged()) {
    return CheckpointResult::kNothingChanged;
  }
  if (app.scratchFile == kNoDiskFile) return fail("there is no scratch file");
  if (!fd_.valid() && !Create(app, &why)) return fail(why);
  // The text the runs point at must be on the disk before the checkpoint that names it.
  if (PendingLineOwner() && !WritePendingLine()) return fail("the typed line cannot be written");
  std::vector<int> files;
  // Files given up before this checkpoint are named by the previous one only.
  std::vector<std::string> discarded = TakeDiscardedFiles();
  auto keep = [&] {
    std::vector<std::string> later = TakeDiscardedFiles();
    discarded.insert(discarded.end(), later.begin(), later.end());
    for (std::string& path : discarded) KeepDiscardedFile(std::move(path));
  };
  StateFile state = CaptureState(app, StateKind::Recovery, app.dirs.program, &files);
  for (int f : files) {
    if (!DiskFiles().Get(f)) continue;
    // Every file is flushed without a sync; files still marked uncommitted get a second, syncing
    // flush.
    if (!DiskFiles().FlushDiskFile(f, /*sync=*/false) ||
        ((DiskFiles().fileFlags(f) & kDfUncommitted) &&
         !DiskFiles().FlushDiskFile(f, /*sync=*/true))) {
      keep();
      return fail("a file cannot be written");
    }
  }
  std::string bytes = EncodeStateFile(state);
  FileSystem& fs = CurrentFileSystem();
  const std::string temp = path_ + kNewSuffix;
  int rc = 0;
  UniqueFd fd = fs.OpenOwned(temp, OpenHow::CreateNew, &rc);
  // A leftover ".new" file is removed once and creation is retried; a second failure is reported.
  if (!fd.valid() && rc == -EEXIST) {  // our own leftover of a failed checkpoint
    fs.Unlink(temp);
    fd = fs.OpenOwned(temp, OpenHow::CreateNew, &rc);
  }
  if (!fd.valid()) {
    keep();
    return fail(FailureReason(-rc));
  }
  // Lock, write, sync and rename run in this order and stop at the first nonzero rc. The rename
  // happens only after the bytes are durable, so the name never holds a partial file.
  if ((rc = fs.Lock(fd.get(), LockHow::Exclusive)) == 0 && (rc = WriteAll(fd.get(), bytes)) == 0 &&
      (rc = fs.Sync(fd.get())) == 0 && (rc = fs.Rename(temp, path_)) == 0) {
    fs.SyncDirectory(app.dirs.program);
    // Replacing fd_ closes the descriptor of the file the rename replaced.
    fd_ = std::move(fd);  // the lock moves with the name; the old file's lock goes with it
    SetSomethingChanged(false);
    failureShown_ = false;
    // Discarded files are deleted only now, when the checkpoint on disk no longer names them.
    DeleteFiles(discarded);
    return CheckpointResult::kWritten;
  }
  fs.Unlink(temp);
  keep();
  return fail(FailureReason(-rc));
}

void RecoveryFile::IdleCheckpoint(App& app) {
  std::string reason;
  // Only a failure goes further; written and nothing-changed results return quietly.
  if (Checkpoint(app, CheckpointWhen::IfChanged, &reason) != CheckpointResult::kFailed) return;
  // failureShown_ is reset by a successful Checkpoint, so the next failure after a success is
  // shown again.
  if (failureShown_) return;
  failureShown_ = true;
  ShowStatus(Format(kMsgCheckpointFailed, reason));
}

void RecoveryFile::Discard() {
  // Pending discarded files are deleted and no longer kept, then the recovery file is unlinked
  // before its locked descriptor is closed.
  DeleteFiles(TakeDiscardedFiles());
  SetKeepDiscardedFiles(false);
  if (!fd_.valid()) return;
  CurrentFileSystem().Unlink(path_);
  fd_.Close();
  path_.clear();
}

}  // namespace codalith
