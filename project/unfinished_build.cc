#include "project/unfinished_build.h"

#include "base/alerts.h"
#include "core/app.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/project_membership.h"
#include "project/project_sync.h"

namespace codalith {
namespace {

std::string PathOf(const std::string& name) {
  return name + kUnfinishedBuildExtension;
}

}  // namespace

bool RecordUnfinishedBuild(const std::string& name, const ProjectSources& sources) {
  std::string text = "base " + sources.base + "\n";
  for (const std::string& t : sources.trees) text += "tree " + t + "\n";
  for (const std::string& l : sources.lists) text += "list " + l + "\n";
  return WriteFileAtomically(PathOf(name), text, NewFileMode()) == 0;
}

std::optional<ProjectSources> UnfinishedBuild(const std::string& name) {
  std::string text;
  if (ReadFileContents(PathOf(name), &text) != 0) return std::nullopt;
  ProjectSources s;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string key = line.substr(0, blank);
    std::string value = line.substr(blank + 1);
    if (key == "base")
      s.base = std::move(value);
    else if (key == "tree")
      s.trees.push_back(std::move(value));
    else if (key == "list")
      s.lists.push_back(std::move(value));
  }
  return s;
}

void ForgetUnfinishedBuild(const std::string& name) {
  CurrentFileSystem().Unlink(PathOf(name));
}

bool AddProjectSources(App& app, ProjectHandle h, const ProjectSources& sources) {
  // Files are only recorded while they are added; the synchronization reads and parses them
  // all in one bulk pass.
  const uint32_t savedWord = app.options.word;
  app.options.word |= opt::kBackgroundSync;
  bool ok = true;
  for (const std::string& dir : sources.trees) {
    if (!IsDirectory(dir)) {
      AlertF(AlertKind::Error, "%s is not a valid directory.", dir);
      ok = false;
      continue;
    }
    AddResult added = AddDirectory(app, h, dir, /*tree=*/true, /*progress=*/true);
    ok &= added.failed == 0 && !added.stopped;
  }
  for (const std::string& list : sources.lists) {
    // Names in the list are taken from where the command was given, as the list's own name is.
    AddResult added = AddFileList(app, h, list, sources.base);
    ok &= added.failed == 0 && !added.stopped;
  }
  app.options.word = savedWord;
  return ok;
}

bool FinishUnfinishedBuild(App& app, ProjectHandle h) {
  OpenProject* p = GetProject(h);
  if (!p || p->readOnly() || !UnfinishedBuild(p->name)) return true;
  AlertF(AlertKind::Info,
         "Project: %s was not finished when it was built; its files are added and synchronized "
         "now.",
         p->name);
  // The synchronization adds the build's files first and removes N.NEW once it went through.
  return Synchronize(app, h, true, /*force=*/false, app.options.Has(opt::kSuppressWarnings),
                     /*addNew=*/false);
}

}  // namespace codalith
