/*
 * Runs a windowless project build from the command line. The arguments become a BuildRequest, the
 * program starts up with the arguments the build does not use, the project is created, filled and
 * synchronized, and the run ends without ever entering the main loop. Before the project is
 * created, an unfinished-build record is written, so a build cut off before its first
 * synchronization is finished by the next open of the project.
 */
#include "app/project_build.h"

#include <optional>

#include "app/shutdown.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "core/app.h"
#include "platform/fs_util.h"
#include "project/current_project.h"
#include "project/project_commands.h"
#include "project/project_membership.h"
#include "project/project_open.h"
#include "project/project_sync.h"
#include "project/unfinished_build.h"

namespace codalith {
namespace {

// The values of --new-project, --add-tree and --add-list, in command-line order. Trees and lists
// may repeat; only one project name may be given.
struct BuildRequest {
  std::string project;
  std::vector<std::string> trees;
  std::vector<std::string> lists;
  bool quickSearchIndex = false;  // --quick-search-index: the project keeps one
  std::vector<std::string> rest;  // for start-up
};

// The word after a value option is always taken as its value, even when it starts with --, so
// "--add-tree --x" adds a tree named --x. Unknown words go to rest unchanged. A missing value or a
// second --new-project gives nullopt, which the caller turns into exit status 2.
std::optional<BuildRequest> ParseBuildRequest(const std::vector<std::string>& args) {
  BuildRequest r;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::vector<std::string>* target = nullptr;
    if (a == "--quick-search-index") {
      r.quickSearchIndex = true;
      continue;
    }
    if (a == "--new-project" || a == "--add-tree" || a == "--add-list") {
      if (i + 1 >= args.size()) {
        AlertF(AlertKind::Error, "%s needs an argument.", a);
        return std::nullopt;
      }
      const std::string& value = args[++i];
      if (a == "--new-project") {
        if (!r.project.empty()) {
          Alert(AlertKind::Error, "Only one --new-project may be given.");
          return std::nullopt;
        }
        r.project = value;
        continue;
      }
      target = a == "--add-tree" ? &r.trees : &r.lists;
      target->push_back(value);
      continue;
    }
    r.rest.push_back(a);
  }
  return r;
}

// Returns false after an alert when the folder, the record or the project cannot be made.
// Otherwise it returns the result of the synchronization, and the file and symbol counts are shown
// whether or not it succeeded.
bool Build(App& app, const BuildRequest& r) {
  const std::string& base = app.dirs.startup;
  const std::string name = NewProjectName(r.project, base);
  // A script names where the project goes; its folder is made as `mkdir -p` would.
  if (const std::string folder = DirName(name); !folder.empty() && !IsDirectory(folder)) {
    if (!MakeDirectories(folder)) {
      AlertF(AlertKind::Error, "Cannot create the directory %s.", folder);
      return false;
    }
    ShowStatusF("Created the directory %s.", folder);
  }
  ProjectSources sources;
  sources.base = base;
  // Trees and lists are made absolute against the start-up directory before they are recorded.
  for (const std::string& tree : r.trees) sources.trees.push_back(AbsolutePath(tree, base));
  for (const std::string& list : r.lists) sources.lists.push_back(AbsolutePath(list, base));
  // Until the first synchronization has finished, the next open finishes the build.
  if (!RecordUnfinishedBuild(name, sources)) {
    AlertF(AlertKind::Error, "There was an error creating project \"%s\".", name);
    return false;
  }
  if (!CreateProjectAsCurrent(app, name)) {
    // Dropping the record means a failed creation leaves nothing for a later open to finish.
    ForgetUnfinishedBuild(name);
    return false;
  }
  ProjectHandle h = CurrentProject();
  if (r.quickSearchIndex) {
    // Every file the build adds gets its index record as it is parsed.
    OpenProject* p = GetProject(h);
    p->options |= kOptQuickSearchIndex;
    p->state |= kProjTrailerModified;
    p->OpenQuickSearchIndex();
  }
  // Adds the recorded trees and lists, parses everything and removes the record.
  const bool ok = Synchronize(app, h, /*showProgress=*/true, /*force=*/false,
                              /*suppressWarnings=*/app.options.Has(opt::kSuppressWarnings),
                              /*addNew=*/false);
  ShowStatusF("Project %s: %d files, %d symbols.", GetProject(h)->name,
              static_cast<int64_t>(FileCount(h)), static_cast<int64_t>(SymbolCount(h)));
  return ok;
}

}  // namespace

// Only the presence of the word matters here; ParseBuildRequest checks whether it has a value.
bool HasProjectBuildOptions(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--new-project") return true;
  return false;
}

int RunProjectBuild(App& app, const std::vector<std::string>& args) {
  std::optional<BuildRequest> request = ParseBuildRequest(args);
  // A missing, repeated or empty project name ends here with 2, before anything is started.
  if (!request || request->project.empty()) return 2;
  if (!StartUp(app, request->rest)) {
    if (HasLastError())
      AlertF(AlertKind::Error, "Codalith cannot initialize: %s", GetLastError().text);
    CleanUp(app);
    return 1;
  }
  bool ok = Build(app, *request);
  // RequestExit runs the save and close steps of a normal exit, and CleanUp follows whatever the
  // build's result.
  RequestExit(app);
  CleanUp(app);
  return ok ? 0 : 1;
}

}  // namespace codalith
