// Recovery at start-up: finding an orphaned recovery file, the "Recovery Alert!" question,
// and rebuilding the buffers from it (RecoveryFile::OfferRecovery and FinishRecovery).

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/dialog_template.h"
#include "base/edit_history.h"
#include "base/format.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_listener.h"
#include "buffers/line_scan.h"
#include "buffers/line_store.h"
#include "buffers/save_journal.h"
#include "buffers/selection.h"
#include "core/app.h"
#include "core/scratch_file.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/recovery_file.h"
#include "editor/workspace_file.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "search/search_options.h"
#include "search/source_links.h"
#include "storage/disk_file_table.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// Result ids of the three buttons; AskAboutOrphan checks only kRecoverId and kContinueId and
// treats every other result from RunDialog as Quit.
constexpr int32_t kRecoverId = 101;
constexpr int32_t kContinueId = 102;
constexpr int32_t kQuitId = 103;

// Recover carries control_flag::kOk and Quit carries control_flag::kCancel; the End entry
// terminates the control list.
const DialogTemplate kRecoveryAlert{
    .height = 12,
    .width = 72,
    .title = "Recovery Alert!",
    .controls = {
        {1, 2, 3, 68,
         "A previous editing session did not end normally.\n\nDo you want to attempt to recover "
         "unsaved changes?",
         ControlType::StaticText, 0, 10},
        {4, 2, 1, 12, "&Recover", ControlType::PushButton, control_flag::kOk, kRecoverId},
        {4, 16, 1, 54, "Press RECOVER to recover previous edits.", ControlType::StaticText, 0, 11},
        {6, 2, 1, 12, "&Continue", ControlType::PushButton, 0, kContinueId},
        {6, 16, 1, 54, "Press CONTINUE to continue without recovering.", ControlType::StaticText, 0,
         12},
        {8, 2, 1, 12, "&Quit", ControlType::PushButton, control_flag::kCancel, kQuitId},
        {8, 16, 1, 54, "Press QUIT to exit. You can still recover later.", ControlType::StaticText,
         0, 13},
        {0, 0, 0, 0, nullptr, ControlType::End}}};

// A recovery file left by another run, held open under an exclusive lock; a default-built Orphan
// has an invalid fd, which OfferRecovery reads as nothing to recover.
struct Orphan {
  std::string path;
  UniqueFd fd;  // locked: no other instance takes it while this one decides
};

// The size check comes first, so a tail longer than `s` returns false instead of giving an offset
// that wraps around: "a" against ".RCO" is false.
bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Our own files in our own folders only: "TF" and six characters, directly in `folder`.
bool OwnFileIn(const std::string& path, const std::string& folder) {
  // Rejects empty and relative paths and embedded NULs. It also requires the path to be unchanged
  // by AbsolutePath, so a path that would need rewriting is refused rather than accepted in its
  // rewritten form.
  return !path.empty() && path.find('\0') == std::string::npos && path[0] == '/' &&
         AbsolutePath(path, "/") == path && DirName(path) == AbsolutePath(folder, "/") &&
         IsOwnTemporaryName(BaseName(path));
}

// Removes the temporaries of checkpoints that no running instance is writing (a crash during a
// checkpoint leaves one), and empty recovery files nobody holds.
void RemoveStaleTemporaries(const std::string& folder) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<DirEntry> names;
  if (fs.ListDirectory(folder, &names) != 0) return;
  for (const DirEntry& e : names) {
    // Candidates are plain files that are not links, carry the own-temporary name and end in
    // ".RCO.new"; everything else in the folder is left alone.
    if (e.kind != EntryKind::File || e.link || !IsOwnTemporaryName(e.name) ||
        !EndsWith(e.name, ".RCO.new"))
      continue;
    std::string path = JoinPath(folder, e.name);
    UniqueFd fd = fs.OpenOwned(path, OpenHow::ReadWrite);
    // A failed open or lock means another holder has the file, so it is skipped; only a file
    // locked here is unlinked.
    if (fd.valid() && fs.Lock(fd.get(), LockHow::Exclusive) == 0) fs.Unlink(path);
  }
}

// Returns the first recovery file in name order that is not `own`, can be opened and locked
// exclusively, and is non-empty. Sorting makes the choice the same on every run when several
// orphans exist. A file that fails to open, lock or stat is skipped.
Orphan FindOrphan(const std::string& folder, const std::string& own) {
  FileSystem& fs = CurrentFileSystem();
  std::vector<DirEntry> names;
  Orphan none;
  if (fs.ListDirectory(folder, &names) != 0) return none;
  std::sort(names.begin(), names.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  for (const DirEntry& e : names) {
    if (e.kind != EntryKind::File || e.link || !EndsWith(e.name, ".RCO")) continue;
    std::string path = JoinPath(folder, e.name);
    if (path == own) continue;
    UniqueFd fd = fs.OpenOwned(path, OpenHow::ReadWrite);
    if (!fd.valid() || fs.Lock(fd.get(), LockHow::Exclusive) != 0) continue;
    FileStat st;
    if (fs.FStat(fd.get(), &st) != 0) continue;
    if (st.size == 0) {  // made by a run that never wrote a checkpoint
      // Empty files without the own-temporary name are skipped but left on the disk.
      if (IsOwnTemporaryName(e.name)) fs.Unlink(path);
      continue;
    }
    // The fd moves into the Orphan, so the lock stays held while the user answers the question.
    return Orphan{path, std::move(fd)};
  }
  return none;
}

// Reads the whole file at its stat size and returns 0 or a negative errno. It loops because ReadAt
// may return fewer bytes than asked. A file larger than 0xFFFFFFFF bytes gives -EFBIG, and an
// empty file returns 0 with an empty string.
int ReadWhole(int fd, std::string* out) {
  FileSystem& fs = CurrentFileSystem();
  FileStat st;
  if (int rc = fs.FStat(fd, &st); rc != 0) return rc;
  if (st.size > 0xFFFFFFFFull) return -EFBIG;
  out->assign(st.size, '\0');
  uint64_t at = 0;
  while (at < out->size()) {
    int64_t n = fs.ReadAt(fd, out->data() + at, out->size() - at, at);
    // A negative result is passed on as the error; a zero read before the stat size means the file
    // ended early and becomes -EIO.
    if (n <= 0) return n < 0 ? static_cast<int>(n) : -EIO;
    at += static_cast<uint64_t>(n);
  }
  return 0;
}

// The recovered buffers, freed again when the recovery fails.
struct Rebuild {
  // Each entry pairs the recovery entry's identity with its new buffer, pushed in the order of
  // StateFile::buffers, so index i here matches s.buffers[i] in ReadRecovery's later passes.
  std::vector<std::pair<int32_t, FileBuffer*>> buffers;
  // Disk files opened but not yet owned by a buffer; a file sits here only between its open and
  // its handover to NewFileBuffer's result.
  std::vector<int> openedFiles;
  std::vector<std::string> staleFiles;  // undo files, deleted after success

  void Abandon() {
    for (auto& [id, b] : buffers) {
      // The stale copies stay on the disk for a later attempt: only close them.
      if (b->backingFile != kNoDiskFile) {
        std::erase(openedFiles, b->backingFile);
        DiskFiles().CloseDiskFile(b->backingFile);
        b->backingFile = kNoDiskFile;
      }
      // With the private-copy flag cleared and deleteFile false, freeing the buffer is not asked
      // to remove any file.
      b->flags &= ~kBufPrivateCopy;
      FreeFileBuffer(b, /*deleteFile=*/false);
    }
    for (int f : openedFiles) DiskFiles().CloseDiskFile(f);
    // Both lists are emptied, so a second Abandon does nothing.
    buffers.clear();
    openedFiles.clear();
  }
};

// Returns false so readers can write `return CantFindFiles();`.
bool CantFindFiles() {
  Alert(AlertKind::Error, "Can't find all files needed to recover.");
  return false;
}

// Moves the pending line's text to the end of the scratch file and points its run there.
bool PlacePendingLine(FileBuffer& b, size_t run, const std::string& text) {
  // Only the run's first line is rewritten, so a pending run is taken to hold exactly one line.
  const int32_t line = static_cast<int32_t>(b.runs[run].firstLine);
  // The bytes are the text plus the line's recorded end. For example, "abc" with a two-byte end
  // appended at scratch offset 4096 gives lengths[line] = 5 and offset = 4096. A short write
  // returns false with the run unchanged.
  const std::string bytes = text + std::string(LineEndText(b.lineEnds[line]));
  const int scratch = ScratchFile();
  const uint32_t at = DiskFiles().fileSize(scratch);
  if (!DiskFiles().SeekDiskFile(scratch, at) ||
      DiskFiles().WriteBytes(scratch, bytes.data(), static_cast<uint32_t>(bytes.size())) !=
          static_cast<int64_t>(bytes.size()))
    return false;
  b.runs[run].SetFlag(kRunPending, false);
  b.runs[run].SetFlag(kRunChanged, true);
  b.runs[run].SetFile(scratch);
  b.runs[run].offset = at;
  b.lengths[line] = static_cast<uint32_t>(bytes.size());
  return true;
}

// Fills the line arrays of `b` (its runs still numbered as in the recovery file, whose backing
// file was `oldBacking`) from the listed lines of `text` and, for the runs still as loaded, from
// its backing file.
bool FindLoadedLines(FileBuffer& b, const StoredText& text, int32_t oldBacking) {
  const RunTable& runs = b.runs;
  b.lengths.clear();
  b.lineEnds.clear();
  LineScanner scanner(b.backingFile);
  size_t listed = 0;
  try {
    // The sentinel's first line is the total line count, so both arrays are sized once.
    b.lengths.reserve(runs.sentinel().firstLine);
    b.lineEnds.reserve(runs.sentinel().firstLine);
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
      const uint32_t count = runs.RunEnd(i) - runs[i].firstLine;
      if (!ListsLines(runs[i], oldBacking)) {
        if (!scanner.Scan(runs[i].offset, count, b.lengths, b.lineEnds)) return false;
        continue;
      }
      // Subtracting first avoids overflow, since listed never exceeds the list size at this point.
      if (text.lengths.size() - listed < count) return false;
      b.lengths.insert(b.lengths.end(), text.lengths.begin() + listed,
                       text.lengths.begin() + listed + count);
      b.lineEnds.insert(b.lineEnds.end(), text.lineEnds.begin() + listed,
                        text.lineEnds.begin() + listed + count);
      listed += count;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return listed == text.lengths.size();
}

// Maps every run of `b` to this run's disk files and checks that it lies within its file.
bool MapRuns(FileBuffer& b, const std::array<int, kDiskFileSlots>& map,
             const std::optional<std::string>& pending, bool* pendingUsed) {
  // Rewrites every run's file number, the sentinel's included, from the recovery file's numbering
  // through `map`. Across all buffers, at most one pending run takes the single pending line,
  // tracked through *pendingUsed. Every other run's summed line lengths must fit in its mapped
  // file. Runs into a file other than the scratch or the buffer's own mark the buffer
  // kBufForeignRuns and the file kDfReferenced.
  RunTable& runs = b.runs;
  for (size_t i = 0; i < runs.size(); ++i) {
    LineRun& r = runs[i];
    int old = r.file();
    // A number beyond the slots, or one nothing was mapped to, fails the whole recovery.
    if (old >= kDiskFileSlots || map[old] == kNoDiskFile) return false;
    r.SetFile(map[old]);
    if (i + 1 == runs.size()) break;  // the sentinel holds no lines
    if (r.pending()) {
      if (!pending || *pendingUsed || !PlacePendingLine(b, i, *pending)) return false;
      *pendingUsed = true;
      continue;
    }
    uint64_t end = r.offset;
    // For example, offset 100 with lines of 10 and 20 bytes gives end 130, which the mapped file
    // must reach.
    for (uint32_t line = r.firstLine; line < runs[i + 1].firstLine; ++line) end += b.lengths[line];
    if (end > DiskFiles().fileSize(r.file())) return false;
    if (r.file() != ScratchFile() && r.file() != b.backingFile) {
      b.flags |= kBufForeignRuns;
      DiskFiles().SetFlags(r.file(), kDfReferenced);
    }
  }
  return true;
}

// The first pass creates one buffer per entry, opens its backing file and records the old-to-new
// file numbers in `map`. The second pass installs recorded runs and lines once all numbers are
// known, and a last pass restores marks. A false return leaves the partial state in `out` for the
// caller's Abandon.
bool ReadRecovery(App& app, const StateFile& s, const std::string& folder, Rebuild& out) {
  std::array<int, kDiskFileSlots> map;
  map.fill(kNoDiskFile);
  // The old scratch number maps to app.scratchFile, which OfferRecovery has already pointed at the
  // reopened old scratch, so runs into it keep their offsets.
  if (s.scratchFile >= 0 && s.scratchFile < kDiskFileSlots) map[s.scratchFile] = app.scratchFile;
  FileSystem& fs = CurrentFileSystem();
  for (const StateBufferEntry& e : s.buffers) {
    // Undo files are queued for deletion only when they lie directly in the temp folder under our
    // own name.
    if (!e.undoFile.empty() && OwnFileIn(e.undoFile, app.dirs.temp))
      out.staleFiles.push_back(e.undoFile);
    FileBuffer* b = nullptr;
    int backing = kNoDiskFile;
    if (e.backingFile == kNoDiskFile) {
      b = NewFileBuffer(e.name, /*ownFile=*/false);
      if (!b) return false;
    } else {
      // Sharing the scratch's number or repeating an earlier entry's number fails, because `map`
      // holds one file per number.
      if (e.backingFile == s.scratchFile || map[e.backingFile] != kNoDiskFile) return false;
      std::string path = AbsolutePath(e.name, folder);
      FileStat st;
      const bool exists = fs.Stat(path, &st) == 0;
      // Only a file newer than the entry's last write asks; a missing file asks nothing here, and
      // any answer but Yes aborts.
      if (exists && FileStampFromStat(st).time > e.lastWrite) {
        app.frontend.Beep(3);
        if (AlertF(AlertKind::YesNo,
                   "File: \"%s\" has changed since the recovery file was updated.  Recovery may "
                   "not work.  If you continue, make sure you check each file before saving "
                   "it.\n\nContinue with recovery?",
                   path) != AlertButton::Yes)
          return false;
      }
      if (!e.privateCopy.empty()) {
        // The stale copy (or the buffer's own file) holds the bytes the runs point into: it
        // becomes the recovered buffer's file.
        if (!OwnFileIn(e.privateCopy, app.dirs.temp)) return CantFindFiles();
        backing = DiskFiles().OpenDiskFile(e.privateCopy, /*create=*/false, /*readOnly=*/false);
      } else if (exists) {
        backing = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
      }
      if (backing == kNoDiskFile) {
        AlertF(AlertKind::Error, kMsgWorkspaceMissingFile, path);
        return false;
      }
      out.openedFiles.push_back(backing);
      // A buffer whose own file was its only file keeps its name (nothing on the disk).
      b = NewFileBuffer(
          e.privateCopy.empty() || exists || (e.flags & kEntryPrivateCopy) ? path : e.name,
          /*ownFile=*/false);
      if (!b) return false;
      b->backingFile = backing;
      std::erase(out.openedFiles, backing);
      if (e.flags & kEntryPrivateCopy) b->flags |= kBufPrivateCopy;
      if (exists) TakeCopyStamp(*b, path);
      // The mapping is recorded only after the buffer holds the file.
      map[e.backingFile] = backing;
    }
    // The buffer is stored before anything else can fail, so even one whose LoadLines fails is
    // freed by Abandon.
    out.buffers.emplace_back(e.identity, b);
    // These four flags come only from the entry, never from whatever NewFileBuffer set.
    b->flags &= ~(kBufSearchResults | kBufCapture | kBufHasSource | kBufHidden);
    if (e.flags & kEntrySearchResults) b->flags |= kBufSearchResults;
    if (e.flags & kEntryCapture) b->flags |= kBufCapture;
    if (e.flags & kEntryClip) b->flags |= kBufHasSource;
    if (e.flags & kEntryHidden) b->flags |= kBufHidden;
    b->displayName = e.displayName;
    // Entries without recorded text load lines straight from the backing file; entries with text
    // are filled in the second pass.
    if (!e.text && backing != kNoDiskFile && !LoadLines(*b, backing, -1, -1)) return false;
  }
  // The text goes in once every file is known: runs may point into other buffers' files.
  bool pendingUsed = false;
  // Index i pairs s.buffers[i] with out.buffers[i], which holds because the first pass pushed one
  // buffer per entry or returned false.
  for (size_t i = 0; i < s.buffers.size(); ++i) {
    const StateBufferEntry& e = s.buffers[i];
    if (!e.text) continue;
    FileBuffer& b = *out.buffers[i].second;
    b.runs = e.text->runs;
    if (e.flags & kEntryLinesFromFile) {
      // This runs before MapRuns, while the runs still use the old numbers, which is why the
      // entry's old backing number is passed.
      if (!FindLoadedLines(b, *e.text, e.backingFile)) return false;
    } else {
      b.lengths = e.text->lengths;
      b.lineEnds = e.text->lineEnds;
    }
    b.lineCount = static_cast<int32_t>(b.lengths.size());
    if (e.flags & kEntryLastLineTerminated) {
      b.flags |= kBufLastLineTerminated;
    } else {
      b.flags &= ~kBufLastLineTerminated;
    }
    // pendingUsed is shared by all buffers, so a second pending run anywhere fails.
    if (!MapRuns(b, map, s.pendingLine, &pendingUsed) || !CheckInvariants(b)) return false;
    // newLineEnd copies the first line's end; an empty buffer keeps what it had.
    if (!b.lineEnds.empty()) b.newLineEnd = b.lineEnds.front();
    b.lineEndStyle = (e.flags & kEntryKeepLineEnds) ? kStyleCrLf : kStyleLf;
    // Every buffer rebuilt from recorded text is marked dirty.
    b.flags |= kBufDirty;
  }
  // Mark kinds 1 to 3 read marks[0] to marks[2], after all buffers hold their lines.
  for (size_t i = 0; i < s.buffers.size(); ++i)
    for (int kind = 1; kind <= 3; ++kind)
      NotifyMarksRestored(*out.buffers[i].second, kind, s.buffers[i].marks[kind - 1]);
  return true;
}

enum class Choice { Recover, Continue, Quit };

// Recover returns at once. Continue needs a second Yes, and No goes back to the first dialog.
// Every other result means Quit.
Choice AskAboutOrphan() {
  for (;;) {
    int32_t answer = RunDialog(kRecoveryAlert, {});
    if (answer == kRecoverId) return Choice::Recover;
    if (answer != kContinueId) return Choice::Quit;
    if (Alert(AlertKind::YesNo,
              "Press YES if you are SURE you DO NOT want to recover changes.\n\nIf you do not "
              "recover now, you will NOT be able to recover changes again later.") ==
        AlertButton::Yes)
      return Choice::Continue;
  }
}

}  // namespace

// Returns false on Quit, or when a fresh scratch file cannot be made after a failed rebuild. Read
// and decode errors alert and return true with the orphan left on the disk. On success, the
// buffers and session state wait in members for FinishRecovery.
bool RecoveryFile::OfferRecovery(App& app) {
  RemoveStaleTemporaries(app.dirs.program);
  RemoveStaleSaveTemporaries(app.dirs.program);
  Orphan orphan = FindOrphan(app.dirs.program, path_);
  if (!orphan.fd.valid()) return true;
  app.frontend.Beep(3);
  switch (AskAboutOrphan()) {
    case Choice::Quit:
      return false;
    case Choice::Continue:
      // Continue deletes only the orphan itself; its scratch and undo files are not touched here.
      CurrentFileSystem().Unlink(orphan.path);
      return true;
    case Choice::Recover:
      break;
  }
  std::string bytes;
  if (ReadWhole(orphan.fd.get(), &bytes) != 0) {
    AlertF(AlertKind::Error, "Could not open the recovery file: %s.", orphan.path);
    return true;
  }
  StateFile state;
  switch (DecodeStateFile(bytes, StateKind::Recovery, state)) {
    case StateReadStatus::kOk:
      break;
    case StateReadStatus::kInvalid:
      AlertF(AlertKind::Error, "Invalid Workspace file format: %s", orphan.path);
      return true;
    case StateReadStatus::kTooNew:
      AlertF(AlertKind::Error,
             "The Workspace File format has changed.  You must use a newer version of this "
             "software to open it.\n\nFile: %s",
             orphan.path);
      return true;
    case StateReadStatus::kOldFormat:
      Alert(AlertKind::Error,
            "The Recovery File format has changed.  Recovery cannot be performed with this "
            "version of the software.");
      return true;
  }
  // The old scratch file takes this run's place: its bytes are the edits.
  int oldScratch = kNoDiskFile;
  // The old scratch is accepted only as our own file directly in the program folder, and never
  // when it is this run's current scratch path.
  if (OwnFileIn(state.scratchPath, app.dirs.program) && state.scratchPath != app.scratchPath)
    oldScratch = DiskFiles().OpenDiskFile(state.scratchPath, /*create=*/false, /*readOnly=*/false);
  if (oldScratch == kNoDiskFile) {
    CantFindFiles();
    Alert(AlertKind::Info, "Recovery was not performed.");
    return true;
  }
  // The swap must come before ReadRecovery, which maps the old scratch number to app.scratchFile,
  // and the line store is re-initialised on the old file.
  DiscardScratchFile(app);
  app.scratchFile = oldScratch;
  app.scratchPath = state.scratchPath;
  InitLineStore(oldScratch, app.dirs.temp);

  Rebuild rebuild;
  if (!ReadRecovery(app, state, DirName(orphan.path), rebuild)) {
    rebuild.Abandon();
    // The orphan and its files stay for a later attempt; this run gets a scratch file of its
    // own again.
    ShutdownLineStore();
    // After Abandon the old scratch is closed and a new one made, whose result becomes this call's
    // result.
    DiskFiles().CloseDiskFile(oldScratch);
    app.scratchFile = kNoDiskFile;
    app.scratchPath.clear();
    Alert(AlertKind::Error, "Cannot recover lost session; could not open all files.");
    return CreateScratchFile(app);
  }
  // Stale undo files and the orphan are removed only after a complete rebuild.
  for (const std::string& stale : rebuild.staleFiles) CurrentFileSystem().Unlink(stale);
  CurrentFileSystem().Unlink(orphan.path);
  recovered_ = std::move(rebuild.buffers);
  // Jump history refers to buffers by identity; unknown ids resolve to nullptr.
  RestoreJumpHistory(state.selectionHistory, [&](int32_t id) -> FileBuffer* {
    for (auto& [entry, b] : recovered_)
      if (entry == id) return b;
    return nullptr;
  });
  windows_ = std::move(state.windows);
  app.windows.allLinked = (state.flags & kStateLinkedWindows) != 0;
  // An empty name stays empty instead of resolving to the folder itself.
  currentBuffer_ = state.currentBuffer.empty()
                       ? std::string()
                       : AbsolutePath(state.currentBuffer, DirName(orphan.path));
  if (!state.searchPattern.empty() || !state.replacement.empty())
    SetSearchPattern(state.searchPattern, state.replacement);
  app.recorder->LoadRecordings(state.recorder);
  RestoreLinkState(state.nextMarkId, state.linkPattern, state.linkOptions);
  ProgramEditHistory().ReadFileForm(state.dialogHistory);
  projectFile_ = state.projectPath;
  // FinishRecovery acts only when this flag is set.
  recoveredSession_ = true;
  return true;
}

bool RecoveryFile::FinishRecovery(App& app) {
  // The flag is cleared at once, so only the first call after a successful OfferRecovery does the
  // work.
  if (!recoveredSession_) return false;
  recoveredSession_ = false;
  // The project of the crashed run comes back around its buffers. Start-up reopened the last
  // project that ended in order, whose working set is not loaded: it goes without questions.
  if (!projectFile_.empty()) app.projects->OpenRecorded(app, projectFile_, /*closeQuietly=*/true);
  projectFile_.clear();
  auto buffer = [&](int32_t id) -> FileBuffer* {
    for (auto& [entry, b] : recovered_)
      if (entry == id) return b;
    return nullptr;
  };
  const bool anyWindow = OpenRecordedWindows(app, windows_, buffer);
  // Buffers are shown one by one only when no recorded window opened, and hidden ones are skipped.
  if (!anyWindow)
    for (auto& [id, b] : recovered_)
      if (!(b->flags & kBufHidden)) ShowBuffer(app, *b, -1);
  if (!currentBuffer_.empty())
    if (FileBuffer* b = FindFileBuffer(currentBuffer_)) ShowBuffer(app, *b, -1);
  int dirty = 0;
  for (auto& [id, b] : recovered_)
    if ((b->flags & kBufDirty) && !(b->flags & kBufHasSource)) ++dirty;
  recovered_.clear();
  windows_.clear();
  // Marking the state changed makes the forced checkpoint write a recovery file for the recovered
  // session; a failure only alerts.
  SetSomethingChanged(true);
  std::string reason;
  if (Checkpoint(app, CheckpointWhen::Always, &reason) == CheckpointResult::kFailed)
    AlertF(AlertKind::Error, kMsgCheckpointFailed, reason);
  // A count of 0 gives "No files contain", 1 gives "One file contains" and 3 gives "There are 3
  // files containing".
  std::string count = dirty == 0   ? std::string("No files contain")
                      : dirty == 1 ? std::string("One file contains")
                                   : Format("There are %d files containing", dirty);
  AlertF(AlertKind::Info,
         "Recovery was successful.  %s unsaved changes.\n\nBe sure to check over the files that "
         "you changed to make double sure that the recovery was correct.",
         count);
  app.frontend.RefreshWindows();
  return true;
}

}  // namespace codalith
