/*
 * Turns the project menu commands into operations on the current project. Each handler asks
 * through alerts and dialogs, then calls the database, membership and synchronization functions,
 * and flushes the databases before it returns so that the files on disk are current.
 * ProjectOperations offers the same operations as the projects service, and each of its methods
 * reads the current project handle when it is called. RegisterProjectOperations connects projects
 * to the editor: opened buffers are attached, saved buffers get their symbols stored, and an idle
 * step offers rebuilds and flushes. UnregisterProjectOperations must run before the App is gone,
 * because the saved listener holds it by reference.
 */
#include "project/project_commands.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/file_chooser.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "core/app.h"
#include "editor/file_list_dialog.h"
#include "editor/file_manage_commands.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/base_project.h"
#include "project/current_project.h"
#include "project/lookup_commands.h"
#include "project/project_dialogs.h"
#include "project/project_file_paths.h"
#include "project/project_list.h"
#include "project/project_lock.h"
#include "project/project_membership.h"
#include "project/project_open.h"
#include "project/project_report.h"
#include "project/project_sync.h"
#include "project/quick_search_index.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// Maps a success flag to Done or Failed; handlers that want Cancelled for a false result decide
// that themselves.
CommandStatus Status(bool ok) {
  return ok ? CommandStatus::Done : CommandStatus::Failed;
}

// The open project of the current handle, or null when none is open, because GetProject returns
// null for kNoProject and for empty slots.
OpenProject* Current() {
  return GetProject(CurrentProject());
}

// True after an error alert when the project is read-only; callers then fail the command before
// showing any dialog.
bool RefuseReadOnly(const OpenProject& p) {
  if (!(p.state & kProjReadOnly)) return false;
  AlertF(AlertKind::Error, "Project %s is Read-Only.  Files cannot be added or removed.",
         ProjectBareName(p.name));
  return true;
}

// The configuration is only marked changed when the bit actually flips. For example, on=true with
// the bit already set gives the same word, and the function returns early.
void SetOptionBit(App& app, uint32_t bit, bool on) {
  uint32_t word = on ? (app.options.word | bit) : (app.options.word & ~bit);
  if (word == app.options.word) return;
  app.options.word = word;
  app.configuration->MarkChanged(app);
}

// A saved buffer's file, when it is in a project, gets its symbols stored now.
void OnBufferSaved(App& app, FileBuffer& b) {
  // The stored path is compared with the buffer's name because a buffer saved under another name
  // must stop claiming the old project entry before AttachBuffer runs.
  if (b.project >= 0 && FilePath(b.project, b.projectFile) != b.name) {
    b.project = -1;  // saved under another name: no longer that project file
    b.projectFile = -1;
  }
  AttachBuffer(b);
  OpenProject* p = GetProject(b.project);
  // No symbols are stored when the buffer belongs to no project or to a read-only one.
  if (!p || (p->state & kProjReadOnly)) return;
  ShowStatus("Updating Symbol Database...");
  StoreBufferSymbols(app, b.project, b.projectFile, b, false);
  if (p->options & kOptQuickSearchIndex)
    BuildQuickSearchFromBuffer(app, b.project, b.projectFile, b, false);
  ShowStatus("");
}

// The input is resolved against the working folder, and an empty result means there is no such
// project. Asking for the project that is already current succeeds at once. Any other current
// project must close first, and a refused close stops the open.
bool OpenProjectByName(App& app, const std::string& input) {
  std::string name = ResolveProjectName(input, app.dirs.workingFolder());
  if (name.empty()) return false;
  if (OpenProject* p = Current()) {
    if (p->name == name) return true;
    if (!CloseCurrent(app)) return false;
  }
  return OpenAsCurrent(app, name, app.state != AppState::Starting);
}

void OpenLastProject(App& app) {
  // Opens the recorded last project only when its record maps to a name and that name's .PR file
  // still exists.
  auto name = ProjectRecordName(ReadLastProject());
  if (name && PathExists(*name + ".PR")) OpenAsCurrent(app, *name, false);
}

// Creates the project as current, runs Add File on it, and closes it again; the result is only
// whether that final close succeeded.
bool CreateProjectNamed(App& app, const std::string& input) {
  if (!CreateProjectAsCurrent(app, NewProjectName(input, app.dirs.program))) return false;
  HandleAddFile(app, kCmdAddFile);
  return CloseCurrent(app);
}

// Removing all files: the file list's remove-all choice.
// Removes every listed file, last first, after asking whether to delete them from disk too.
CommandStatus RemoveListedFiles(App& app, ProjectHandle h, const std::vector<FileListEntry>& list) {
  // Deleting from disk needs two Yes answers. A No at either question removes the files from the
  // project only.
  bool deleteToo = false;
  if (Alert(AlertKind::YesNo, "Do you want to delete the files from disk also?") ==
      AlertButton::Yes) {
    PlaySound(kSoundWarning);
    deleteToo = Alert(AlertKind::YesNo, "Are you SURE you want to delete the files?", true) ==
                AlertButton::Yes;
  }
  bool ok = true;
  // Walks the list from its end and skips folder entries. A failed removal does not stop the loop,
  // but it makes the result Failed.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->tag == kFolderEntry) continue;
    ok &= RemoveProjectFile(app, h, AbsolutePath(it->path, app.dirs.workingFolder()), deleteToo,
                            /*quiet=*/true);
  }
  FlushAllDatabases();
  return Status(ok);
}

// Unlinks each of the five project files and the lock file, ignoring the results, so files that
// are already missing do not matter.
void DeleteProjectFiles(const std::string& name) {
  for (const char* ext : {".PR", ".PS", ".WK", ".CF", ".PI"})
    CurrentFileSystem().Unlink(name + ext);
  CurrentFileSystem().Unlink(ProjectLockPath(name));
}

// The project's files and its record go; the project must not be open.
void ForgetProject(const std::string& name) {
  // The record is found before the files go. When it is the recorded last project, the
  // last-project entry is set to -1 so that nothing refers to a deleted record.
  int32_t rec = FindProjectRecord(name);
  DeleteProjectFiles(name);
  if (rec >= 0) {
    if (ReadLastProject() == rec) WriteLastProject(-1);
    DeleteProjectRecord(rec);
  }
  // A run started with -pt keeps the recorded project only until a project is removed.
  SetKeepLastProject(false);
}

}  // namespace

// An empty name fails at once, and a current project that refuses to close stops the command. The
// default options come from the app options before CreateDatabase, so the new project takes them.
bool CreateProjectAsCurrent(App& app, const std::string& name) {
  if (name.empty()) return false;
  if (Current() && !CloseCurrent(app)) return false;
  SetDefaultProjectOptions(NewProjectOptions(app.options));
  ProjectHandle h = CreateDatabase(name);
  if (h == kNoProject) {
    AlertF(AlertKind::Error, "There was an error creating project \"%s\".", name);
    return false;
  }
  SetCurrentProject(h);
  OpenProject& p = *GetProject(h);
  // The project starts from the current settings, not from files an older project left.
  if (!(p.options & kOptGlobalWorkspace)) CurrentFileSystem().Unlink(name + ".WK");
  if (!(p.options & kOptGlobalConfiguration)) CurrentFileSystem().Unlink(name + ".CF");
  // The order is: pick the workspace and configuration files for the options, make the project
  // folder current, attach buffers that are already open, then flush so the new files are written.
  ChooseProjectFiles(app, p);
  MakeProjectFolderCurrent(app, h);
  AttachOpenBuffers(h);
  FlushAllDatabases();
  UpdateTitle(app);
  return true;
}

// An empty resolved name counts as nothing to delete. A project that is open but not current gives
// false. A current project whose close is refused is left as it is, yet the result is true.
bool DeleteProjectQuietly(App& app, const std::string& given) {
  const std::string name = ResolveProjectName(given, app.dirs.workingFolder());
  if (name.empty()) return true;
  const ProjectHandle open = FindOpenProject(name);
  if (open != kNoProject) {
    if (open != CurrentProject()) return false;
    if (!CloseCurrent(app)) return true;
  }
  ForgetProject(name);
  return true;
}

CommandStatus HandleNewProject(App& app, CommandNumber) {
  if (!AskToCloseCurrent(app)) return CommandStatus::Cancelled;
  // The save dialog starts in the working folder. The result is Done once the project exists,
  // whatever Add File then does.
  std::string answer = app.dirs.workingFolder() + "/";
  int type = 0;
  if (!ChooseSaveFile(app.frontend, "New Project", {"Project Files (*.PR)"}, "", answer, type)) {
    return CommandStatus::Cancelled;
  }
  if (!CreateProjectAsCurrent(app, NewProjectName(answer, app.dirs.workingFolder())))
    return CommandStatus::Failed;
  HandleAddFile(app, kCmdAddFile);
  return CommandStatus::Done;
}

namespace {

// Asks for a project file and resolves it to a project name: Done with the name, Cancelled,
// or Failed after saying that no such project could be opened.
CommandStatus AskProjectName(App& app, std::string_view title, std::string* name) {
  std::string answer;
  if (!RunChooseProjectDialog(app.frontend, title, answer)) return CommandStatus::Cancelled;
  *name = ResolveProjectName(answer, app.dirs.workingFolder());
  if (name->empty()) {
    AlertF(AlertKind::Error, "There was an error opening project: \"%s\".", answer);
    return CommandStatus::Failed;
  }
  return CommandStatus::Done;
}

}  // namespace

CommandStatus HandleOpenProject(App& app, CommandNumber) {
  // The current project must close before the dialog opens. A Cancelled or Failed answer from the
  // name prompt is returned unchanged.
  if (!AskToCloseCurrent(app)) return CommandStatus::Cancelled;
  std::string name;
  if (CommandStatus asked = AskProjectName(app, "Open Project", &name);
      asked != CommandStatus::Done)
    return asked;
  return Status(OpenAsCurrent(app, name, true));
}

CommandStatus HandleCloseProject(App& app, CommandNumber) {
  // A refused close counts as Cancelled, not Failed.
  return CloseCurrent(app) ? CommandStatus::Done : CommandStatus::Cancelled;
}

CommandStatus HandleRemoveProject(App& app, CommandNumber) {
  std::string name;
  if (CommandStatus asked = AskProjectName(app, "Remove Project", &name);
      asked != CommandStatus::Done)
    return asked;
  ProjectHandle open = FindOpenProject(name);
  // A project open under a handle other than the current one cannot be removed. The current one is
  // closed first, and a refused close cancels the command.
  if (open != kNoProject && open != CurrentProject()) {
    AlertF(AlertKind::Info, "Cannot remove \"%s\".  Some project files are open.", name);
    return CommandStatus::Failed;
  }
  if (open != kNoProject && !CloseCurrent(app)) return CommandStatus::Cancelled;
  PlaySound(kSoundWarning);
  if (AlertF(AlertKind::YesNo, "Are you sure you want to remove project \"%s\"?", name) !=
      AlertButton::Yes)
    return CommandStatus::Cancelled;
  // Deleting the files needs two more Yes answers; the project's files and record are forgotten
  // afterwards whether or not the files were deleted.
  if (Alert(AlertKind::YesNo, "Delete all files in project?", true) == AlertButton::Yes) {
    PlaySound(kSoundWarning);
    if (Alert(AlertKind::YesNo, "Are you SURE you want to delete all files in project?", true) ==
        AlertButton::Yes) {
      // The database is opened only to list its files; buffers are attached and the project folder
      // made current before the paths are read.
      ProjectHandle h = OpenDatabase(name);
      if (h != kNoProject) {
        AttachOpenBuffers(h);
        MakeProjectFolderCurrent(app, h);
        size_t failed = 0;
        std::string firstFailure;
        for (size_t i = 0; i < FileCount(h); ++i) {
          std::string path =
              FilePath(h, static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, i))));
          // Files open in a buffer are kept. Unlink returns a negative errno, and 0 or -ENOENT
          // (already gone) both count as success. Only the first failure's message is kept: three
          // failures show it with "(and 2 more files could not be deleted)".
          if (FindFileBuffer(path)) continue;
          const int error = CurrentFileSystem().Unlink(path);
          if (error == 0 || error == -ENOENT) continue;
          if (failed++ == 0) firstFailure = Format(kMsgCannotDelete, path, std::strerror(-error));
        }
        if (failed == 1) Alert(AlertKind::Error, firstFailure);
        if (failed > 1)
          AlertF(AlertKind::Error, "%s\n(and %d more files could not be deleted)", firstFailure,
                 static_cast<int>(failed - 1));
        // The buffers are detached and the database closed before ForgetProject deletes the
        // project's files.
        DetachBuffers(h);
        CloseDatabase(h);
      }
    }
  }
  ForgetProject(name);
  return CommandStatus::Done;
}

// Add File...: the file list dialog over the folder's files that are not yet in the project and
// whose type is added to projects. "Add" on a file adds it and opens the dialog again (its
// Cancel then reads "Close"); "Single" adds and stays; "All" adds every listed file, or with
// "Subdirs Also" every eligible file of the folder's tree.
CommandStatus HandleAddFile(App& app, CommandNumber) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p || RefuseReadOnly(*p)) return CommandStatus::Failed;
  bool any = false;
  FileListDialogOptions o;
  o.title = Format("Add to Project: \"%s\"", p->name);
  o.firstButton = "&Add";
  o.mustExist = true;
  o.showAll = true;
  o.showSubdirs = true;
  // The filter hides files already in the project (FindFile below 0 means absent) and files whose
  // document type is not added to projects.
  o.filter = [&app, h](const std::string& path) {
    return FindFile(h, path) < 0 && IncludedInProjects(app.docTypes, path);
  };
  o.singleAction = [&](const std::string& path) {
    if (AddFile(app, h, path)) any = true;
  };
  // Add loops back into the dialog; All adds and leaves; any other button leaves. The command is
  // Done when anything was added, else Cancelled.
  for (;;) {
    FileListDialogResult r = RunFileListDialog(app, o);
    if (r.button == kOkId) {
      if (AddFile(app, h, r.path)) any = true;
      o.cancelLabel = "Close";
      continue;
    }
    if (r.button == kFileListAllId) {
      AddResult added;
      // With Subdirs Also, the whole tree of the working folder is added instead of the listed
      // files; otherwise folder entries are dropped from the list.
      if (r.subdirs) {
        added = AddDirectory(app, h, app.dirs.workingFolder(), /*tree=*/true, /*progress=*/true);
      } else {
        std::vector<std::string> paths;
        for (const FileListEntry& e : r.list)
          if (e.tag != kFolderEntry) paths.push_back(e.path);
        added = AddFiles(app, h, paths, /*progress=*/true);
      }
      any |= added.added > 0;
    }
    break;
  }
  // Open buffers are attached after the additions, and the databases are flushed whichever way the
  // dialog ended.
  AttachOpenBuffers(h);
  FlushAllDatabases();
  return any ? CommandStatus::Done : CommandStatus::Cancelled;
}

CommandStatus HandleAddFileList(App& app, CommandNumber) {
  ProjectHandle h = CurrentProject();
  if (!GetProject(h)) return CommandStatus::Failed;
  // An empty answer counts as Cancel, just like a cancelled chooser.
  std::optional<std::string> answer = app.dirs.workingFolder() + "/";
  if (!ChooseOpenFile(app.frontend, "Add Project Files From List", {"All Files (*)"}, "", *answer,
                      /*mustExist=*/true) ||
      answer->empty())
    return CommandStatus::Cancelled;
  AddResult r = AddFileList(app, h, AbsolutePath(*answer, app.dirs.workingFolder()));
  FlushAllDatabases();
  // A stopped run is Done if anything was added and Cancelled otherwise; a finished run fails when
  // any file failed.
  if (r.stopped) return r.added ? CommandStatus::Done : CommandStatus::Cancelled;
  return Status(r.failed == 0);
}

// Remove File...: the file list dialog over the project's files, the current file in the field.
CommandStatus HandleRemoveFile(App& app, CommandNumber) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p || RefuseReadOnly(*p)) return CommandStatus::Failed;
  FileListDialogOptions o;
  o.title = Format("Remove from Project: \"%s\"", p->name);
  o.firstButton = "&Remove";
  o.allowWholeProject = true;
  o.showAll = true;
  o.start = FileListStart::ProjectFiles;
  bool any = false;
  o.singleAction = [&](const std::string& path) {
    if (RemoveProjectFile(app, h, path, /*deleteFromDisk=*/false, /*quiet=*/false)) any = true;
  };
  // The field starts with the current buffer's name only when that buffer belongs to this project.
  if (FileBuffer* b = app.windows.currentBuffer(); b && b->project == h) o.path = b->name;
  FileListDialogResult r = RunFileListDialog(app, o);
  // When the dialog ends without All or OK, the result shows whether a Single removal succeeded.
  // All asks about deleting from disk, and OK removes the typed path.
  CommandStatus status = any ? CommandStatus::Done : CommandStatus::Cancelled;
  if (r.button == kFileListAllId) {
    status = RemoveListedFiles(app, h, r.list);
  } else if (r.button == kOkId) {
    status = Status(RemoveProjectFile(app, h, r.path, /*deleteFromDisk=*/false, /*quiet=*/false));
  }
  FlushAllDatabases();
  return status;
}

CommandStatus HandleSynchronizeFiles(App& app, CommandNumber command) {
  ProjectHandle h = CurrentProject();
  if (!GetProject(h)) return CommandStatus::Failed;
  // The choices start from the stored options, with force off. The quiet command skips the dialog
  // and uses them as they are. Only addNew and suppressWarnings are saved back, so force lasts for
  // one run only.
  SyncChoices c{app.options.Has(opt::kAddNewFilesAutomatically), false,
                app.options.Has(opt::kSuppressWarnings)};
  if (command != kCmdSynchronizeFilesQuietly) {
    if (!RunSynchronizeDialog(c)) return CommandStatus::Cancelled;
    SetOptionBit(app, opt::kAddNewFilesAutomatically, c.addNew);
    SetOptionBit(app, opt::kSuppressWarnings, c.suppressWarnings);
  }
  return Status(Synchronize(app, h, command != kCmdSynchronizeFilesQuietly, c.force,
                            c.suppressWarnings, c.addNew));
}

CommandStatus HandleProjectReport(App& app, CommandNumber) {
  return RunProjectReport(app);
}

CommandStatus HandleRebuildCorruptProject(App& app, CommandNumber) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p) return CommandStatus::Failed;
  // The name is copied because a failed rebuild closes the project and p can no longer be used.
  std::string name = p->name;
  if (AlertF(AlertKind::YesNo,
             "Rebuilding project %s may take a few minutes.  Do you want to continue?",
             name) != AlertButton::Yes)
    return CommandStatus::Cancelled;
  SetDefaultProjectOptions(NewProjectOptions(app.options));
  if (RebuildProjectCommand(h)) return CommandStatus::Done;
  // The project is abandoned: it closes without its workspace and keeps its crash marks.
  DetachBuffers(h);
  CloseCurrent(app);
  AlertF(AlertKind::Error, "Project: %s is no longer open.", name);
  return CommandStatus::Failed;
}

void OfferRebuildOfDamagedProject(App& app) {
  // TakeDamagedProjectToOffer marks the project as offered, so each damaged project is asked at
  // most once while it is open. Declining leaves it open and damaged.
  const ProjectHandle h = TakeDamagedProjectToOffer();
  OpenProject* p = GetProject(h);
  if (!p) return;
  const std::string name = p->name;
  if (AlertF(AlertKind::YesNo,
             "Project: %s is corrupted and needs rebuilding.  Do you want to rebuild it now?",
             name) != AlertButton::Yes)
    return;
  SetDefaultProjectOptions(NewProjectOptions(app.options));
  if (RebuildProjectCommand(h)) return;
  // As after a failed Rebuild Corrupt Project: abandoned, closed, and asked again at the next
  // open.
  DetachBuffers(h);
  // A failed rebuild closes the project only when it is the current one.
  if (h == CurrentProject()) CloseCurrent(app);
  AlertF(AlertKind::Error, "Project: %s is no longer open.", name);
}

CommandStatus HandleProjectOptions(App& app, CommandNumber) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  // With no project open, the dialog edits the app options for new projects. The stored "own" bits
  // are the opposite of the dialog's "global" choices.
  if (!p) {
    // The defaults new projects take.
    ProjectOptionChoices c{!app.options.Has(opt::kNewProjectOwnConfiguration),
                           !app.options.Has(opt::kNewProjectOwnWorkspace),
                           app.options.Has(opt::kNewProjectChangeToRoot), false};
    if (!RunProjectOptionsDialog(c, ProjectOptionsScope::NewProjects)) {
      return CommandStatus::Cancelled;
    }
    SetOptionBit(app, opt::kNewProjectOwnConfiguration, !c.globalConfiguration);
    SetOptionBit(app, opt::kNewProjectOwnWorkspace, !c.globalWorkspace);
    SetOptionBit(app, opt::kNewProjectChangeToRoot, c.changeToRoot);
    return CommandStatus::Done;
  }
  const uint32_t before = p->options;
  ProjectOptionChoices c{(before & kOptGlobalConfiguration) != 0,
                         (before & kOptGlobalWorkspace) != 0, (before & kOptChangeToRoot) != 0,
                         (before & kOptQuickSearchIndex) != 0};
  if (!RunProjectOptionsDialog(c, ProjectOptionsScope::OpenProject)) {
    return CommandStatus::Cancelled;
  }
  const bool globalConfig = c.globalConfiguration, globalWorkspace = c.globalWorkspace,
             root = c.changeToRoot;
  bool index = c.quickSearchIndex;
  // 1. Switching the index off removes it, after asking.
  bool dropIndex = false;
  // No keeps the index switched on instead of dropping it. The question is asked only when an
  // index is open or its .PI file exists.
  if ((before & kOptQuickSearchIndex) && !index &&
      (p->quickSearch || PathExists(p->name + ".PI"))) {
    switch (Alert(AlertKind::YesNoCancel,
                  "Are you sure you want to remove the project's Search Index?")) {
      case AlertButton::Cancel:
        return CommandStatus::Cancelled;
      case AlertButton::Yes:
        dropIndex = true;
        break;
      default:
        index = true;
        break;
    }
  }
  // The new options are built only from the four choices. For example, before =
  // GlobalWorkspace|QuickSearchIndex with the workspace turned off gives workspaceMoved true and
  // configMoved false.
  uint32_t after = (globalConfig ? kOptGlobalConfiguration : 0) |
                   (globalWorkspace ? kOptGlobalWorkspace : 0) | (root ? kOptChangeToRoot : 0) |
                   (index ? kOptQuickSearchIndex : 0);
  // 2. and 3.
  app.configuration->SaveIfChanged(app);
  const bool workspaceMoved = (after ^ before) & kOptGlobalWorkspace;
  const bool configMoved = (after ^ before) & kOptGlobalConfiguration;
  // The configuration is saved first, and a workspace move needs the session to close; a refused
  // close cancels before any option changes.
  if (workspaceMoved && !app.session->CloseSession(app)) return CommandStatus::Cancelled;
  // 4.
  if (dropIndex) DeleteQuickSearchIndex(h);
  // Changed options mark the trailer modified so that the FlushDatabase at the end writes them.
  // ChooseProjectFiles then picks files for the new options before a moved configuration or
  // workspace is loaded from them.
  if (after != before) {
    p->options = after;
    p->state |= kProjTrailerModified;
  }
  ChooseProjectFiles(app, *p);
  // 5.
  if (configMoved) app.configuration->LoadFrom(app, app.dirs.configFile);
  if (workspaceMoved) app.session->RestoreWorkspace(app, true);
  FlushDatabase(h);
  return CommandStatus::Done;
}

namespace {

// The service adapter reads CurrentProject on each call. AddFile and RemoveFile flush at once
// because no command handler runs around them.
class ProjectOperations final : public ProjectService {
 public:
  bool IsOpen(App&) override { return Current() != nullptr; }
  bool IsReadOnly(App&) override {
    OpenProject* p = Current();
    return p && (p->state & kProjReadOnly);
  }
  std::string Directory(App&) override {
    OpenProject* p = Current();
    return p ? p->directory : std::string();
  }
  std::vector<std::string> FilePaths(App&) override { return ProjectFilePaths(CurrentProject()); }
  bool HasQuickSearchIndex(App&) override {
    OpenProject* p = Current();
    // The index counts only when its option is on and OpenQuickSearchIndex returns a file.
    return p && (p->options & kOptQuickSearchIndex) && p->OpenQuickSearchIndex() != nullptr;
  }
  std::vector<uint8_t> QuickSearchCandidates(App&, std::string_view word) override {
    const std::optional<WordHash> hash = HashWord(word);
    // A word that cannot be hashed gives an empty candidate list instead of a query.
    return hash ? WordTestAll(CurrentProject(), *hash) : std::vector<uint8_t>();
  }
  std::string FilePath(App&) override {
    OpenProject* p = Current();
    return p ? p->name + ".PR" : std::string();
  }
  bool OpenRecorded(App& app, const std::string& projectFile, bool closeQuietly) override {
    return OpenRecordedProject(app, projectFile, closeQuietly);
  }
  void OpenLast(App& app) override { OpenLastProject(app); }
  bool OpenByName(App& app, const std::string& name) override {
    return OpenProjectByName(app, name);
  }
  void Close(App& app) override { CloseCurrentQuietly(app); }
  void EnsureBaseProject(App& app) override { codalith::EnsureBaseProject(app); }
  bool CreateNamed(App& app, const std::string& name) override {
    return CreateProjectNamed(app, name);
  }
  bool AddFile(App& app, const std::string& path) override {
    ProjectHandle h = CurrentProject();
    bool ok = codalith::AddFile(app, h, path);
    FlushDatabase(h);
    return ok;
  }
  bool RemoveFile(App& app, const std::string& path) override {
    ProjectHandle h = CurrentProject();
    bool ok = RemoveProjectFile(app, h, path, false, false);
    FlushDatabase(h);
    return ok;
  }
  void CheckTimeStamps(App& app, bool lookForNewFiles) override {
    BackgroundCheck(app, lookForNewFiles);
  }
  void SynchronizeOutOfDateFiles(App& app) override { BackgroundSynchronize(app); }
  void JumpToSymbol(App& app, const std::string& symbol) override {
    JumpToSymbolNamed(app, symbol);
  }
  void OpenSymbolOrProjectFile(App& app, const std::string& name, int line) override {
    codalith::OpenSymbolOrProjectFile(app, name, line);
  }
};

}  // namespace

std::unique_ptr<ProjectService> MakeProjectOperations() {
  return std::make_unique<ProjectOperations>();
}

namespace {
// The key of the saved listener, kept so Unregister can remove it; 0 when none is registered.
int savedListenerKey = 0;
}  // namespace

void RegisterProjectOperations(App& app) {
  InstallProjectLock();
  SetBufferOpenedListener([](FileBuffer& b) { AttachBuffer(b); });
  savedListenerKey = AddBufferSavedListener([&app](FileBuffer& b) { OnBufferSaved(app, b); });
  // On each idle pass, a pending rebuild offer is made first, then every open database is flushed;
  // the step always continues.
  app.idle.Register(idle_step::kFlushProjects, /*pollFirst=*/true, "flush projects",
                    [](App& a, const IdlePass&) {
                      OfferRebuildOfDamagedProject(a);
                      FlushAllDatabases();
                      return IdleResult::Continue;
                    });
}

void UnregisterProjectOperations(App&) {
  // Both listeners are cleared here; the idle step is not removed.
  SetBufferOpenedListener(nullptr);
  RemoveBufferSavedListener(savedListenerKey);
  savedListenerKey = 0;
}

}  // namespace codalith
