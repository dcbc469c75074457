#include "editor/file_manage_commands.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <cctype>

#include "base/alerts.h"
#include "base/file_chooser.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "buffers/output_file.h"
#include "buffers/outside_changes.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/edit_ops.h"
#include "editor/file_commands.h"
#include "editor/file_list_dialog.h"
#include "parse/document_type.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "search/source_links.h"
#include "storage/disk_file_table.h"
#include "view/document_window.h"

namespace codalith {
namespace {

std::string& LastClosedName() {
  static std::string name;
  return name;
}

std::string UpperExtension(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = base.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

bool HasWildcards(const std::string& path) {
  return path.find_first_of("*?") != std::string::npos;
}

std::string ProjectFolder(App& app) {
  std::string folder = app.projects->Directory(app);
  return folder.empty() ? app.dirs.workingFolder() : folder;
}

// Moves the buffer's file from `from` to `to`: 0 or -errno. A buffer that reads the user's
// file itself (no private copy) moves it through its disk-file slot, so that the slot, and
// with it the next save in place, follow the file to its new name.
int MoveBufferFile(const FileBuffer& b, const std::string& from, const std::string& to) {
  if (DiskFiles().filePath(b.backingFile) != from) return CurrentFileSystem().Rename(from, to);
  if (DiskFiles().RenameDiskFile(b.backingFile, to)) return 0;
  return GetLastError().code > 0 ? -GetLastError().code : -EIO;
}

// Writes the window's selection at the end of `target`: after an empty line when the target
// already has text, else as its whole text. The lines are copied as runs; the target's last
// line ends as the selection's does.
bool AppendSelection(DocumentWindow& window, FileBuffer& target) {
  FileBuffer* piece = NewFileBuffer("", /*ownFile=*/false);
  if (!piece) return false;
  bool ok = CopyToBuffer(window, *piece);
  if (ok) {
    EditBracket edit(target);
    ok = edit.ok();
    if (ok && BufferHasText(target))
      ok = InsertLine(target, target.lineCount, "");
    else if (ok)
      ok = ClearBuffer(target);
    if (ok)
      ok = CopyLines(*piece, 0, piece->lineCount, target, target.lineCount, 0, /*changed=*/true);
    if (ok)
      target.flags =
          (target.flags & ~kBufLastLineTerminated) | (piece->flags & kBufLastLineTerminated);
    ok = edit.End() && ok;
  }
  FreeFileBuffer(piece, /*deleteFile=*/true);
  return ok;
}

}  // namespace

void RememberClosedFile(const std::string& name) {
  LastClosedName() = name;
}

CommandStatus OpenPath(App& app, const std::string& path, OpenAs as, MissingFile missing) {
  std::string abs = ResolveOpenPath(path, app.dirs.workingFolder());
  if (abs.empty()) return CommandStatus::Failed;
  if (HasWildcards(BaseName(abs))) {
    // A name with wildcards opens the chooser in its folder, showing the files it matches.
    std::string chosen = abs;
    std::vector<std::string> filters = {BaseName(abs) + " (" + BaseName(abs) + ")"};
    if (!ChooseOpenFile(app.frontend, "Open", filters, "", chosen, /*mustExist=*/false))
      return CommandStatus::Cancelled;
    abs = ResolveOpenPath(chosen, DirName(abs));
    if (abs.empty()) return CommandStatus::Failed;
  }
  if (as == OpenAs::ByExtension) {
    const std::string ext = UpperExtension(abs);
    if (ext == ".WK") {
      if (HandleCloseAll(app, 0) != CommandStatus::Done) return CommandStatus::Cancelled;
      return app.session->LoadWorkspace(app, abs) ? CommandStatus::Done : CommandStatus::Failed;
    }
    if (ext == ".CF" || ext == ".VC") {
      bool ok = app.configuration->OpenFile(app, abs);
      app.frontend.RefreshWindows();
      return ok ? CommandStatus::Done : CommandStatus::Failed;
    }
    if (ext == ".PR") {
      return app.projects->OpenByName(app, abs.substr(0, abs.size() - ext.size()))
                 ? CommandStatus::Done
                 : CommandStatus::Failed;
    }
    if (ext == ".CLI") {
      return app.session->LoadClip(app, abs) ? CommandStatus::Done : CommandStatus::Failed;
    }
  }
  OpenResult r = OpenFileBuffer(abs, CurrentFileOptions(app), missing);
  if (!r.buffer) return r.status;
  return ShowBuffer(app, *r.buffer, -1) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleRename(App& app, CommandNumber) {
  FileBuffer* b = app.windows.currentBuffer();
  if (!b) return CommandStatus::Failed;
  const std::string oldName = b->name;
  std::optional<std::string> answer = oldName;
  int fileType = 0;
  if (!ChooseSaveFile(app.frontend, Format("Rename %s", oldName), {"All Files (*)"}, "", *answer,
                      fileType) ||
      answer->empty())
    return CommandStatus::Cancelled;
  std::string folder = DirName(oldName);
  const std::string newName =
      ResolveOpenPath(*answer, folder.empty() ? app.dirs.workingFolder() : folder);
  if (newName.empty()) return CommandStatus::Failed;
  if (newName == oldName) return CommandStatus::Done;
  if (FindFileBuffer(newName)) {
    Alert(AlertKind::Error, kMsgNameInUse);
    return CommandStatus::Failed;
  }
  if (PathExists(newName)) {
    if (IsDirectory(newName)) {
      AlertF(AlertKind::Error, kMsgCannotRename, oldName, newName, strerror(EISDIR));
      return CommandStatus::Failed;
    }
    if (AlertF(AlertKind::YesNo, kMsgReplaceExisting, newName) != AlertButton::Yes)
      return CommandStatus::Cancelled;
  }
  // A buffer that was never saved has no file to move: only its name changes. With a private
  // copy the user's file is the one renamed; the copy stays.
  if (b->backingFile >= 0 && PathExists(oldName)) {
    // A rename sets the file's change time: the moved file is still the version loaded when
    // it was before the move, and must not look changed by another program.
    const bool unchanged = SameVersionAsLoaded(*b, oldName);
    if (int rc = MoveBufferFile(*b, oldName, newName); rc != 0) {
      AlertF(AlertKind::Error, kMsgCannotRename, oldName, newName, strerror(-rc));
      return CommandStatus::Failed;
    }
    if (unchanged) TakeCopyStamp(*b, newName);
  }
  app.projects->FileRenamed(app, oldName, newName);
  b->name = newName;
  RenameLinkFile(oldName, newName);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleDeleteFile(App& app, CommandNumber) {
  FileBuffer* current = app.windows.currentBuffer();
  std::optional<std::string> answer = current ? current->name : app.dirs.workingFolder() + "/";
  if (!ChooseOpenFile(app.frontend, "Delete File", {"All Files (*)"}, "", *answer,
                      /*mustExist=*/true) ||
      answer->empty())
    return CommandStatus::Cancelled;
  const std::string path = ResolveOpenPath(*answer, app.dirs.workingFolder());
  if (path.empty()) return CommandStatus::Failed;
  FileBuffer* b = FindFileBuffer(path);
  if (b) {
    ShowBuffer(app, *b, -1);
    if (AlertF(AlertKind::YesNo, kMsgDeleteAsk, path) != AlertButton::Yes)
      return CommandStatus::Cancelled;
  } else if (DiskFileHoldingPath(path) != kNoDiskFile) {
    // A project database or another file the program holds open.
    AlertF(AlertKind::Error, kMsgOpenForOtherPurpose, path);
    return CommandStatus::Failed;
  }
  // The file goes first: a file that cannot be deleted keeps its buffer, with any changes not
  // yet saved, and its place in the project.
  if (int rc = CurrentFileSystem().Unlink(path); rc != 0 && rc != -ENOENT) {
    AlertF(AlertKind::Error, kMsgCannotDelete, path, strerror(-rc));
    return CommandStatus::Failed;
  }
  app.projects->FileDeleted(app, path);
  if (b) {
    b->flags |= kBufDiscard;
    FileOptions options = CurrentFileOptions(app);
    if (!CloseFileBuffer(*b, CloseQuestion::DontAsk, options, MakeFileCloseHooks(app))) {
      b->flags &= ~kBufDiscard;  // still open: its text is all that is left of the file
      return CommandStatus::Failed;
    }
  }
  return CommandStatus::Done;
}

// Insert File...: the file list dialog over the project's files (or the folder's).
CommandStatus HandleInsertFile(App& app, CommandNumber) {
  if (!app.windows.current()) return CommandStatus::Failed;
  FileListDialogOptions o;
  o.title = "Insert File";
  o.firstButton = "&Insert";
  o.mustExist = true;
  o.allowWholeProject = true;
  o.start = app.projects->IsOpen(app) ? FileListStart::ProjectFiles : FileListStart::FolderFiles;
  FileListDialogResult r = RunFileListDialog(app, o);
  if (r.button != kOkId) return CommandStatus::Cancelled;
  bool ok = InsertFileAtCaret(app, r.path);
  app.frontend.RefreshWindows();
  return ok ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleSaveSelection(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w || !w->selection.extended()) return CommandStatus::Failed;
  std::string name = ProjectFolder(app) + "/";
  int type = 0;
  if (!ChooseSaveFile(app.frontend, "Save Selection", {}, "", name, type)) {
    return CommandStatus::Cancelled;
  }
  OutputFileRequest request;
  request.name = name;
  request.defaultFolder = ProjectFolder(app);
  request.workingFolder = app.dirs.workingFolder();
  request.current = &w->Buffer();
  bool created = false;
  FileBuffer* target = OutputFileBuffer(request, &created);
  if (!target) return CommandStatus::Cancelled;
  FileOptions options = CurrentFileOptions(app);
  bool ok = AppendSelection(*w, *target) &&
            WriteBufferToFile(*target, target->name, SaveFormat::kByStyle, options) ==
                CommandStatus::Done;
  // A buffer made only to receive the selection goes away again; an open one stays.
  if (created) CloseFileBuffer(*target, CloseQuestion::DontAsk, options, MakeFileCloseHooks(app));
  app.frontend.RefreshWindows();
  return ok ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleOpenLast(App& app, CommandNumber) {
  if (LastClosedName().empty()) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  return OpenPath(app, LastClosedName(), OpenAs::Document, MissingFile::Report) ==
                 CommandStatus::Done
             ? CommandStatus::Done
             : CommandStatus::Failed;
}

CommandStatus HandleNextFile(App& app, CommandNumber command) {
  CommandStatus closed = HandleCloseFile(app, command);
  if (closed != CommandStatus::Done) return closed;
  return HandleOpenFile(app, command);
}

CommandStatus HandleBrowseFiles(App& app, CommandNumber) {
  std::string name = app.dirs.workingFolder() + "/";
  if (!ChooseOpenFile(app.frontend, "Open", ChooserFilters(app.docTypes), "", name,
                      /*mustExist=*/false)) {
    return CommandStatus::Cancelled;
  }
  return OpenPath(app, name, OpenAs::ByExtension, MissingFile::OfferToCreate);
}

CommandStatus HandleReloadModifiedFiles(App& app, CommandNumber) {
  bool ok = ReloadModifiedFiles(/*background=*/false, /*remember=*/false, CurrentFileOptions(app));
  app.frontend.RefreshWindows();
  return ok ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace codalith
