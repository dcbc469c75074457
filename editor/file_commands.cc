#include "editor/file_commands.h"
#include "editor/window_commands.h"

#include <algorithm>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/file_chooser.h"
#include "base/frontend.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/caret_placement.h"
#include "editor/custom_command_run.h"
#include "editor/edit_ops.h"
#include "editor/file_list_dialog.h"
#include "editor/file_manage_commands.h"
#include "editor/link_commands.h"
#include "editor/workspace_file.h"
#include "parse/document_type.h"
#include "parse/wildcard.h"
#include "platform/fs_util.h"
#include "search/source_links.h"
#include "storage/disk_file_table.h"
#include "view/document_window.h"

namespace codalith {
namespace {

constexpr uint32_t kAskBeforeReload = 1u << 26;
// Save All does not ask per file ("Save All command will query on each file" is off).
constexpr uint32_t kSaveAllWithoutQuery = 1u << 3;

// The Save As chooser's file types are the first three save formats, in their order.
const std::vector<std::string> kSaveAsTypes = {"Plain Text Format (*)", "Text with CR/LFs (*)",
                                               "Text with Line Feeds only (*)"};

// Asks again while the chosen name is another buffer's: saving there would leave two buffers
// holding different texts for one file.
std::optional<SaveAsChoice> PromptSaveAs(App& app, FileBuffer& buffer, const std::string& initial) {
  std::string name = initial;
  int type = static_cast<int>(SaveFormat::kAsLoaded);
  for (;;) {
    if (!ChooseSaveFile(app.frontend, "Save As", kSaveAsTypes, "", name, type)) {
      return std::nullopt;
    }
    if (type < 0 || type >= static_cast<int>(kSaveAsTypes.size())) type = 0;
    std::string path = AbsolutePath(name, app.dirs.workingFolder());
    FileBuffer* other = FindFileBuffer(path);
    if (other == nullptr || other == &buffer) {
      return SaveAsChoice{path, static_cast<SaveFormat>(type)};
    }
    AlertF(AlertKind::Error, "File is already open: %s", path);
  }
}

// Takes the buffer's windows away before the buffer is freed; the next window in the
// activation list becomes current.
void CloseWindowsOf(App& app, FileBuffer& buffer) {
  ForgetMarksOf(buffer);
  for (DocumentWindow* w : app.windows.OfBuffer(buffer)) {
    WindowId id = w->id;
    app.windows.Destroy(w);
    app.frontend.DocumentWindowClosed(id);
  }
  if (DocumentWindow* now = app.windows.current()) app.frontend.DocumentWindowActivated(now->id);
}

}  // namespace

CloseHooks MakeFileCloseHooks(App& app) {
  CloseHooks hooks;
  hooks.bringToFront = [&app](FileBuffer& b) { ShowBuffer(app, b, -1); };
  hooks.saveAsDialog = [&app](FileBuffer& b, const std::string& initial) {
    return PromptSaveAs(app, b, initial);
  };
  hooks.beforeFree = [&app](FileBuffer& b) { CloseWindowsOf(app, b); };
  return hooks;
}

namespace {

// The buffers a user can save or close: not the Clipboard or Scratch buffers, not hidden.
std::vector<FileBuffer*> UserBuffers() {
  std::vector<FileBuffer*> out;
  for (FileBuffer* b : AllFileBuffers())
    if (!b->special() && !(b->flags & kBufHidden)) out.push_back(b);
  return out;
}

}  // namespace

bool CloseSession(App& app) {
  if (CapturedCommandsRunning() &&
      Alert(AlertKind::YesNo, kMsgCapturedStillRunning) != AlertButton::Yes)
    return false;
  FileOptions options = CurrentFileOptions(app);
  CloseHooks hooks = MakeFileCloseHooks(app);
  // A save that failed stops the close as Cancel does: the buffer stays open and modified, and
  // the save's own message has told the user why.
  for (FileBuffer* b : UserBuffers())
    if (QuerySave(*b, options, hooks) != CommandStatus::Done) return false;
  // The files and windows as they stand, for the next start or the next opening of the project.
  if (!app.dirs.workspaceFile.empty()) WriteWorkspaceFile(app, app.dirs.workspaceFile);
  for (FileBuffer* b : UserBuffers()) CloseFileBuffer(*b, CloseQuestion::DontAsk, options, hooks);
  for (DocumentWindow* w : std::vector<DocumentWindow*>(app.windows.byCreation())) {
    WindowId id = w->id;
    app.windows.Destroy(w);
    app.frontend.DocumentWindowClosed(id);
  }
  return true;
}

bool InsertFileAtCaret(App& app, const std::string& path) {
  DocumentWindow* w = app.windows.current();
  if (!w) return false;
  std::string abs = ResolveOpenPath(path, app.dirs.workingFolder());
  if (abs.empty()) return false;
  bool wasOpen = FindFileBuffer(abs) != nullptr;
  FileOptions options = CurrentFileOptions(app);
  OpenResult r = OpenFileBuffer(abs, options, MissingFile::Report);
  if (!r.buffer) return false;
  bool ok = PasteFromBuffer(*r.buffer, *w);
  if (!wasOpen)
    CloseFileBuffer(*r.buffer, CloseQuestion::DontAsk, options, MakeFileCloseHooks(app));
  return ok;
}

FileOptions CurrentFileOptions(App& app) {
  FileOptions o;
  // Always a private copy: on Linux nothing stops another program from rewriting an open file
  // in place, and a buffer reading such a file would show and save foreign bytes.
  o.privateCopy = true;
  o.askBeforeReload = (app.options.word & kAskBeforeReload) != 0;
  o.reloadInBackground = app.options.Has(opt::kReloadInBackground);
  o.backupDir = app.options.backups ? app.dirs.backup : std::string();
  o.workingDir = app.dirs.workingFolder();
  return o;
}

DocumentWindow* ShowBuffer(App& app, FileBuffer& buffer, int line) {
  std::vector<DocumentWindow*> windows = app.windows.OfBuffer(buffer);
  DocumentWindow* w = windows.empty() ? nullptr : windows.front();
  if (!w) {
    w = app.windows.Create(buffer);
    if (!w) return nullptr;
    app.frontend.DocumentWindowOpened(w->id, buffer.name);
  }
  app.windows.Activate(w);
  app.frontend.DocumentWindowActivated(w->id);
  if (line >= 0) {
    int32_t last = std::max<int32_t>(LineCount(buffer) - 1, 0);
    MoveCaret(*w, std::min<int32_t>(line, last), 0, CaretMove::Place);
  }
  app.frontend.RefreshWindows();
  return w;
}

bool OpenFileInWindow(App& app, const std::string& path, int line) {
  std::string abs = ResolveOpenPath(path, app.dirs.workingFolder());
  if (abs.empty()) return false;
  OpenResult r = OpenFileBuffer(abs, CurrentFileOptions(app), MissingFile::OfferToCreate);
  if (!r.buffer) return false;
  return ShowBuffer(app, *r.buffer, line) != nullptr;
}

bool NewFileLike(App& app, const std::string& nameLike) {
  FileBuffer* b = NewFile(NextNewFileName(nameLike));
  return b && ShowBuffer(app, *b, 0) != nullptr;
}

void FocusDocumentWindow(App& app, WindowId id) {
  if (DocumentWindow* w = app.windows.Find(id); w && w != app.windows.current())
    app.windows.Activate(w);
}

CommandStatus HandleNewFile(App& app, CommandNumber) {
  FileBuffer* current = app.windows.currentBuffer();
  FileBuffer* b = NewFile(NextNewFileName(current ? current->name : std::string()));
  if (!b) return CommandStatus::Failed;
  return ShowBuffer(app, *b, 0) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleOpenFile(App& app, CommandNumber) {
  std::string name = app.dirs.workingFolder() + "/";
  if (!ChooseOpenFile(app.frontend, "Open", ChooserFilters(app.docTypes), "", name,
                      /*mustExist=*/false)) {
    return CommandStatus::Cancelled;
  }
  return OpenFileInWindow(app, name, 0) ? CommandStatus::Done : CommandStatus::Failed;
}

namespace {
bool IsWorkspaceName(std::string_view path) {
  return path.size() >= 3 && EqualIgnoringAsciiCase(path.substr(path.size() - 3), ".WK");
}
}  // namespace

// Open Files...: with a project open, the file list dialog over the project's files (or the
// folder's); one file opens as Open... would open it, "All" opens every listed file, leaving
// workspaces alone, and asks whether to go on after a file that fails. Without a project, the
// platform's chooser.
CommandStatus HandleOpenFiles(App& app, CommandNumber command) {
  if (!app.projects->IsOpen(app)) return HandleOpenFile(app, command);
  FileListDialogOptions o;
  o.title = "Open";
  o.firstButton = "&Open";
  o.allowWholeProject = true;
  o.showAll = true;
  o.start = app.options.Has(opt::kFileListsShowProject) ? FileListStart::ProjectFiles
                                                        : FileListStart::FolderFiles;
  o.singleAction = [&app](const std::string& path) {
    OpenPath(app, path, OpenAs::ByExtension, MissingFile::Report);
  };
  FileListDialogResult r = RunFileListDialog(app, o);
  if (r.button == kOkId) {
    return OpenPath(app, r.path, OpenAs::ByExtension, MissingFile::OfferToCreate);
  }
  if (r.button != kFileListAllId) return CommandStatus::Cancelled;
  CommandStatus status = CommandStatus::Done;
  for (const FileListEntry& e : r.list) {
    if (e.tag == kFolderEntry || IsWorkspaceName(e.path)) continue;
    if (OpenPath(app, e.path, OpenAs::Document, MissingFile::Report) == CommandStatus::Done)
      continue;
    status = CommandStatus::Failed;
    if (Alert(AlertKind::YesNo, "Do you want to continue opening other files?") != AlertButton::Yes)
      break;
  }
  return status;
}

CommandStatus HandleCloseFile(App& app, CommandNumber) {
  FileBuffer* b = app.windows.currentBuffer();
  if (!b) return CommandStatus::Failed;
  if (!LetGoOfCommandOutput(*b)) return CommandStatus::Cancelled;
  RememberClosedFile(b->name);
  return CloseFileBuffer(*b, CloseQuestion::Ask, CurrentFileOptions(app), MakeFileCloseHooks(app))
             ? CommandStatus::Done
             : CommandStatus::Cancelled;
}

CommandStatus HandleSaveFile(App& app, CommandNumber command) {
  FileBuffer* b = app.windows.currentBuffer();
  if (!b) return CommandStatus::Failed;
  auto dialog = [&app](FileBuffer& buf, const std::string& initial) {
    return PromptSaveAs(app, buf, initial);
  };
  const SaveKind kind = command == kCmdSaveAs ? SaveKind::SaveAs : SaveKind::Save;
  const std::string oldName = b->name;
  CommandStatus status = SaveFile(*b, kind, std::nullopt, CurrentFileOptions(app), dialog);
  if (b->name != oldName) RenameLinkFile(oldName, b->name);
  app.frontend.RefreshWindows();
  return status;
}

// Save All (89) and Save All Quietly (256) visit every buffer once, starting at the current
// one, and leave clips and buffers flagged discard alone. Save All brings each modified buffer
// to the front; with "Save All command will query on each file" it asks about every one,
// without it saves the named ones as they are and asks only about new ones. Cancel stops.
// Save All Quietly never asks: it saves the modified buffers that have a file (and need no
// name to be chosen) and skips the others.
CommandStatus HandleSaveAll(App& app, CommandNumber command) {
  const bool quietly = command == kCmdSaveAllQuietly;
  const bool queryEach = !app.options.Has(kSaveAllWithoutQuery);
  FileOptions options = CurrentFileOptions(app);
  CloseHooks hooks = MakeFileCloseHooks(app);
  hooks.bringToFront = nullptr;  // each buffer is in front before it is asked about
  std::vector<FileBuffer*> buffers = UserBuffers();
  if (auto current = std::find(buffers.begin(), buffers.end(), app.windows.currentBuffer());
      current != buffers.end())
    std::rotate(buffers.begin(), current, buffers.end());
  for (FileBuffer* b : buffers) {
    if (!(b->flags & kBufDirty) || (b->flags & (kBufHasSource | kBufDiscard))) continue;
    const bool needsName = b->backingFile == kNoDiskFile;
    CommandStatus status;
    if (quietly) {
      if (needsName || (b->flags & (kBufReadOnly | kBufCapture))) continue;
      status = SaveFile(*b, SaveKind::Save, std::nullopt, options, hooks.saveAsDialog);
    } else {
      ShowBuffer(app, *b, -1);
      status = queryEach || needsName
                   ? QuerySave(*b, options, hooks)
                   : SaveFile(*b, SaveKind::Save, std::nullopt, options, hooks.saveAsDialog);
    }
    if (status != CommandStatus::Done) return status;
  }
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleCloseAll(App& app, CommandNumber) {
  FileOptions options = CurrentFileOptions(app);
  CloseHooks hooks = MakeFileCloseHooks(app);
  for (FileBuffer* b : UserBuffers())
    if (!CloseFileBuffer(*b, CloseQuestion::Ask, options, hooks)) return CommandStatus::Cancelled;
  return CommandStatus::Done;
}

CommandStatus HandleRevert(App& app, CommandNumber) {
  FileBuffer* b = app.windows.currentBuffer();
  if (!b) return CommandStatus::Failed;
  OpenResult r = RevertBuffer(*b, CurrentFileOptions(app), MakeFileCloseHooks(app));
  if (!r.buffer) return r.status;
  return ShowBuffer(app, *r.buffer, 0) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleCloseWindow(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  if (app.windows.OfBuffer(w->Buffer()).size() <= 1) return HandleCloseFile(app, command);
  CloseJustThisWindow(app, w);
  return CommandStatus::Done;
}

}  // namespace codalith
