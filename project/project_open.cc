#include "project/project_open.h"

#include <strings.h>

#include <cerrno>

#include "base/alerts.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/spine_idle_steps.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/current_project.h"
#include "project/project_list.h"
#include "project/unfinished_build.h"

namespace codalith {
namespace {

std::string WithoutProjectExtension(std::string_view path) {
  std::string s(path);
  if (s.size() > 3 && strcasecmp(s.c_str() + s.size() - 3, ".PR") == 0) s.resize(s.size() - 3);
  return s;
}

// Whether N.PR or N.PS exists without a whole record-file header (created, never written).
bool DatabaseHeadersMissing(const std::string& name) {
  for (const char* ext : {".PR", ".PS"}) {
    FileStat st;
    const int rc = CurrentFileSystem().Stat(name + ext, &st);
    if (rc == -ENOENT || (rc == 0 && st.size < kRecordHeaderSize)) return true;
  }
  return false;
}

}  // namespace

void ChooseProjectFiles(App& app, const OpenProject& p) {
  app.dirs.configFile = (p.options & kOptGlobalConfiguration)
                            ? JoinPath(app.dirs.program, "GLOBAL.CF")
                            : p.name + ".CF";
  app.dirs.workspaceFile =
      (p.options & kOptGlobalWorkspace) ? JoinPath(app.dirs.program, "GLOBAL.WK") : p.name + ".WK";
}

namespace {

void ChooseGlobalFiles(App& app) {
  app.dirs.configFile = JoinPath(app.dirs.program, "GLOBAL.CF");
  app.dirs.workspaceFile = JoinPath(app.dirs.program, "GLOBAL.WK");
}

}  // namespace

uint32_t NewProjectOptions(const GeneralOptions& options) {
  uint32_t o = 0;
  if (!options.Has(opt::kNewProjectOwnConfiguration)) o |= kOptGlobalConfiguration;
  if (!options.Has(opt::kNewProjectOwnWorkspace)) o |= kOptGlobalWorkspace;
  if (options.Has(opt::kNewProjectChangeToRoot)) o |= kOptChangeToRoot;
  return o;
}

std::string ResolveProjectName(std::string_view input, const std::string& base) {
  std::string name = WithoutProjectExtension(input);
  if (name.empty()) return {};
  if (name.find('/') == std::string::npos) {
    int32_t rec = FindProjectRecord(name);
    if (rec >= 0) {
      if (auto stored = ProjectRecordName(rec)) return *stored;
    }
    std::string local = AbsolutePath(name, base);
    return PathExists(local + ".PR") ? local : std::string();
  }
  return AbsolutePath(name, base);
}

std::string NewProjectName(std::string_view input, const std::string& base) {
  std::string name = WithoutProjectExtension(input);
  return name.empty() ? std::string() : AbsolutePath(name, base);
}

bool OpenAsCurrent(App& app, const std::string& name, bool restoreWorkspace) {
  SetDefaultProjectOptions(NewProjectOptions(app.options));
  // A build killed while it made the database files leaves one without its header: nothing
  // was stored yet, and its record says what the project holds, so it is made again.
  ProjectHandle h = DatabaseHeadersMissing(name) && UnfinishedBuild(name) ? CreateDatabase(name)
                                                                          : OpenDatabase(name);
  if (h == kNoProject) return false;
  SetCurrentProject(h);
  OpenProject& p = *GetProject(h);
  ChooseProjectFiles(app, p);
  // During start-up the spine loads the configuration and the workspace itself, from the
  // paths chosen here.
  if (app.state != AppState::Starting) {
    app.configuration->LoadFrom(app, app.dirs.configFile);
    if (restoreWorkspace) app.session->RestoreWorkspace(app, true);
  }
  AttachOpenBuffers(h);
  if (p.options & kOptChangeToRoot) MakeProjectFolderCurrent(app, h);
  if (app.options.Has(opt::kSynchronizeOnStartup)) ScheduleBackgroundCheck(app, true);
  UpdateTitle(app);
  // A build that stopped before its first synchronization finished is finished now; during
  // start-up the configuration is not loaded yet, and the next synchronization finishes it.
  if (app.state != AppState::Starting) FinishUnfinishedBuild(app, h);
  app.frontend.RefreshWindows();
  return true;
}

namespace {

// The project's files closed as the end of a run closes them (save questions, its workspace
// written) and its configuration saved; an abandoned project keeps neither. False when refused.
bool CloseWorkingSet(App& app, const OpenProject& p) {
  if (p.state & kProjAbandoned) return true;
  if (!app.session->CloseSession(app)) return false;
  app.configuration->SaveIfChanged(app);
  return true;
}

}  // namespace

bool CloseCurrent(App& app) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p) return true;
  if (!CloseWorkingSet(app, *p)) return false;
  DetachBuffers(h);
  CloseDatabase(h);
  SetCurrentProject(kNoProject);
  ChooseGlobalFiles(app);
  app.configuration->LoadFrom(app, app.dirs.configFile);
  app.session->RestoreWorkspace(app, true);
  UpdateTitle(app);
  app.frontend.RefreshWindows();
  return true;
}

void CloseCurrentQuietly(App& app) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  // The end of a run records which project start-up reopens next time.
  if (app.state == AppState::Exiting && !KeepLastProject()) {
    int32_t rec = p ? p->directoryRecord : -1;
    if (ReadLastProject() != rec) WriteLastProject(rec);
  }
  if (!p) return;
  DetachBuffers(h);
  CloseDatabase(h);
  SetCurrentProject(kNoProject);
}

bool OpenRecordedProject(App& app, const std::string& projectFile, bool closeQuietly) {
  // Only a whole path of a project file is taken from the file: nothing relative to wherever
  // the program happens to be.
  const std::string name = WithoutProjectExtension(projectFile);
  if (name == projectFile || name.empty() || name.front() != '/') return false;
  OpenProject* open = GetProject(CurrentProject());
  if (open && open->name == name) return true;
  if (!PathExists(name + ".PR")) return false;
  // Close Project would bring the global workspace back: here the file being read follows.
  if (open && !closeQuietly && !CloseWorkingSet(app, *open)) return false;
  CloseCurrentQuietly(app);
  return OpenAsCurrent(app, name, /*restoreWorkspace=*/false);
}

bool AskToCloseCurrent(App& app) {
  OpenProject* p = GetProject(CurrentProject());
  if (!p) return true;
  std::string name = p->name;
  if (AlertF(AlertKind::YesNo, "OK to Close current project: \"%s\"?", name) != AlertButton::Yes)
    return false;
  if (!CloseCurrent(app)) {
    AlertF(AlertKind::Info, "Project \"%s\" not closed.", name);
    return false;
  }
  return true;
}

void AttachOpenBuffers(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p) return;
  for (FileBuffer* b : AllFileBuffers()) {
    if (b->special() || b->project >= 0) continue;
    int32_t rec = FindFile(h, b->name);
    if (rec < 0) continue;
    b->project = h;
    b->projectFile = rec;
    if (p->state & kProjReadOnly) b->flags |= kBufReadOnly;
  }
}

bool AttachBuffer(FileBuffer& buffer) {
  ProjectHandle h = CurrentProject();
  OpenProject* p = GetProject(h);
  if (!p || buffer.special()) return false;
  if (buffer.project == h) return true;
  if (buffer.project >= 0) return false;
  int32_t rec = FindFile(h, buffer.name);
  if (rec < 0) return false;
  buffer.project = h;
  buffer.projectFile = rec;
  if (p->state & kProjReadOnly) buffer.flags |= kBufReadOnly;
  return true;
}

void DetachBuffers(ProjectHandle h) {
  for (FileBuffer* b : AllFileBuffers())
    if (b->project == h) {
      b->project = -1;
      b->projectFile = -1;
    }
}

FileBuffer* ProjectBuffer(ProjectHandle h, const std::string& path) {
  FileBuffer* b = FindFileBuffer(path);
  return b && b->project == h ? b : nullptr;
}

void UpdateTitle(App& app) {
  OpenProject* p = GetProject(CurrentProject());
  app.frontend.SetTitle(p ? "Codalith - " + ProjectBareName(p->name) : std::string("Codalith"));
}

void MakeProjectFolderCurrent(App& app, ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (p && IsDirectory(p->directory)) app.dirs.working = p->directory;
}

}  // namespace codalith
