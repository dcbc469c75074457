#include "editor/workspace_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/alerts.h"
#include "base/edit_history.h"
#include "base/file_chooser.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "buffers/failure_reason.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/save_journal.h"
#include "buffers/selection.h"
#include "core/app.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/recovery_file.h"
#include "editor/window_commands.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "search/search_options.h"
#include "search/source_links.h"
#include "storage/disk_file_table.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// A workspace file is small: a larger one is not ours.
constexpr uint64_t kLargestWorkspace = 16u << 20;

int RecordedReason() {
  const int code = GetLastError().code;
  return code != 0 ? code : EIO;
}

// 0, or an errno.
int WriteThroughTemporary(const std::string& path, const std::string& bytes) {
  SaveJournal journal(SaveJournalFolder());
  AlertSuppression quiet;
  RecordError("", "", 0);
  const int file = journal.NewTemporary(DirName(path));
  if (file == kNoDiskFile) return RecordedReason();
  const bool ok = DiskFiles().WriteBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                      static_cast<int64_t>(bytes.size()) &&
                  DiskFiles().FlushDiskFile(file, /*sync=*/true) &&
                  DiskFiles().RenameDiskFile(file, path);
  if (!ok) {
    const int reason = RecordedReason();
    DiskFiles().DiscardDiskFile(file);
    return reason;
  }
  DiskFiles().CloseDiskFile(file);
  CurrentFileSystem().SyncDirectory(DirName(path));
  return 0;
}

// The workspace file at `path` when it is one; nullopt otherwise (the reason is shown when
// `report` is set; *oldFormat tells a file of the older format, which is ignored silently).
std::optional<StateFile> ReadExisting(const std::string& path, bool report,
                                      bool* oldFormat = nullptr) {
  FileStat st;
  std::string bytes;
  if (CurrentFileSystem().Stat(path, &st) != 0 || !st.regular || st.size > kLargestWorkspace ||
      ReadFileContents(path, &bytes) != 0) {
    if (report) AlertF(AlertKind::Error, kMsgWorkspaceInvalid, path);
    return std::nullopt;
  }
  StateFile state;
  switch (DecodeStateFile(bytes, StateKind::Workspace, state)) {
    case StateReadStatus::kOk:
      return state;
    case StateReadStatus::kInvalid:
      if (report) AlertF(AlertKind::Error, kMsgWorkspaceInvalid, path);
      return std::nullopt;
    case StateReadStatus::kTooNew:
      if (report) AlertF(AlertKind::Error, kMsgWorkspaceTooNew, path);
      return std::nullopt;
    case StateReadStatus::kOldFormat:
      if (oldFormat) *oldFormat = true;
      break;
  }
  return std::nullopt;
}

// The sections this run does not fill (the working state of features it does not hold) are
// carried over from the workspace being replaced, so that rewriting it loses nothing.
void KeepSectionsOf(const StateFile& old, StateFile& state) {
  state.symbolFilter = old.symbolFilter;
  // A run without the recorder leaves both recordings as they were.
  if (state.recorder.find_first_not_of('\0') == std::string::npos) state.recorder = old.recorder;
  state.listSearch = old.listSearch;
  if (state.searchPattern.empty() && state.replacement.empty()) {
    state.searchPattern = old.searchPattern;
    state.replacement = old.replacement;
  }
  if (state.linkPattern.empty()) {
    state.linkPattern = old.linkPattern;
    state.linkOptions = old.linkOptions;
  }
  state.nextMarkId = std::max(state.nextMarkId, old.nextMarkId);
}

}  // namespace

bool WriteWorkspaceFile(App& app, const std::string& path) {
  StateFile state = CaptureState(app, StateKind::Workspace, DirName(path));
  if (std::optional<StateFile> old = ReadExisting(path, /*report=*/false))
    KeepSectionsOf(*old, state);
  if (const int rc = WriteThroughTemporary(path, EncodeStateFile(state)); rc != 0) {
    AlertF(AlertKind::Error, kMsgWorkspaceWriteFailed, path, FailureReason(rc));
    return false;
  }
  return true;
}

bool OpenRecordedWindows(App& app, const std::vector<StateWindowEntry>& windows,
                         const std::function<FileBuffer*(int32_t)>& bufferOf) {
  bool anyWindow = false;
  // Recorded identities and the windows made for them, for the links between them.
  std::vector<std::pair<int32_t, DocumentWindow*>> made;
  // The file lists the windows in the reverse of the window list's order: opening them in
  // that order leaves the first one in front.
  for (const StateWindowEntry& w : windows) {
    FileBuffer* b = bufferOf(w.buffer);
    if (!b || (b->flags & kBufHidden)) continue;
    // A file shown in several windows gets them all back.
    const bool again =
        std::any_of(made.begin(), made.end(), [b](const auto& m) { return m.second->buffer == b; });
    DocumentWindow* win = again ? OpenWindowOn(app, *b) : ShowBuffer(app, *b, -1);
    if (!win) continue;
    made.emplace_back(w.identity, win);
    anyWindow = true;
    EditRange r;
    r.lnFirst = w.selection[0];
    r.ichFirst = static_cast<uint32_t>(std::max(w.selection[1], 0));
    r.lnLast = w.selection[2];
    r.ichLim = static_cast<uint32_t>(std::max(w.selection[3], 0));
    r.fExtended = w.selection[4] != 0;
    if (r.lnFirst > r.lnLast || (r.lnFirst == r.lnLast && r.ichFirst > r.ichLim)) {
      r.lnLast = r.lnFirst;  // a damaged record: a caret at its start
      r.ichLim = r.ichFirst;
    }
    ClampRange(*b, r);
    win->selection.range = r;
    win->topLine = std::clamp<int32_t>(w.topLine, 0, std::max<int32_t>(LineCount(*b) - 1, 0));
  }
  for (const StateWindowEntry& w : windows) {
    auto find = [&made](int32_t identity) -> DocumentWindow* {
      for (const auto& [id, win] : made)
        if (id == identity && identity != 0) return win;
      return nullptr;
    };
    if (DocumentWindow* win = find(w.identity)) win->linkedWindow = find(w.links[0]);
  }
  return anyWindow;
}

bool ReadWorkspaceFile(App& app, const std::string& path, WorkspaceWindows windows,
                       WorkspaceProject project) {
  bool oldFormat = false;
  std::optional<StateFile> read = ReadExisting(path, /*report=*/true, &oldFormat);
  if (!read) return oldFormat;
  const StateFile& state = *read;
  const std::string folder = DirName(path);
  // The project first: opening it afterwards would close the files just opened.
  if (project == WorkspaceProject::Open && !state.projectPath.empty())
    app.projects->OpenRecorded(app, state.projectPath, /*closeQuietly=*/false);
  const FileOptions options = CurrentFileOptions(app);
  std::vector<std::pair<int32_t, FileBuffer*>> opened;
  for (const StateBufferEntry& e : state.buffers) {
    // Only files: results, command output and clips belong to the run that made them.
    if (e.name.empty() || e.name.find('\0') != std::string::npos ||
        (e.flags & (kEntrySearchResults | kEntryCapture | kEntryClip)))
      continue;
    const std::string name = AbsolutePath(e.name, folder);
    FileStat file;
    if (CurrentFileSystem().Stat(name, &file) != 0 || !file.regular) {
      AlertF(AlertKind::Error, kMsgWorkspaceMissingFile, name);
      continue;
    }
    OpenResult r = OpenFileBuffer(name, options, MissingFile::Report);
    if (!r.buffer) continue;
    opened.emplace_back(e.identity, r.buffer);
    for (int kind = 1; kind <= 3; ++kind)
      if (e.marks[kind - 1]) NotifyMarksRestored(*r.buffer, kind, e.marks[kind - 1]);
  }
  app.recorder->LoadRecordings(state.recorder);
  RestoreLinkState(state.nextMarkId, state.linkPattern, state.linkOptions);
  ProgramEditHistory().ReadFileForm(state.dialogHistory);
  RestoreJumpHistory(state.selectionHistory, [&](int32_t id) -> FileBuffer* {
    for (auto& [entry, b] : opened)
      if (entry == id) return b;
    return nullptr;
  });
  // The search pattern and replacement of that session become current again.
  if (!state.searchPattern.empty() || !state.replacement.empty())
    SetSearchPattern(state.searchPattern, state.replacement);
  if (windows == WorkspaceWindows::Restore) {
    app.windows.allLinked = (state.flags & kStateLinkedWindows) != 0;
    OpenRecordedWindows(app, state.windows, [&](int32_t id) -> FileBuffer* {
      for (auto& [entry, b] : opened)
        if (entry == id) return b;
      return nullptr;
    });
    if (!state.currentBuffer.empty())
      if (FileBuffer* b = FindFileBuffer(AbsolutePath(state.currentBuffer, folder)))
        ShowBuffer(app, *b, -1);
  }
  app.frontend.RefreshWindows();
  return true;
}

CommandStatus HandleSaveWorkspace(App& app, CommandNumber) {
  std::string path;
  int filter = 0;
  if (!ChooseSaveFile(app.frontend, "Save Workspace", {"Workspace Files (*.WK)"}, "WK", path,
                      filter))
    return CommandStatus::Cancelled;
  path = AbsolutePath(path, app.dirs.workingFolder());
  return WriteWorkspaceFile(app, path) ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace codalith
