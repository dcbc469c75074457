#pragma once
// A project built from folder trees and list files (--new-project) is not complete until its
// first synchronization has finished: a build killed before then may leave a project that
// opens cleanly with some of its files, or none, and nothing on disk would say that any are
// missing. So the build records where its files come from in N.NEW before it creates the
// project, and removes that file once the first synchronization has finished. An open that
// finds N.NEW adds what is missing and synchronizes, then removes it.
//
// N.NEW is text, one entry a line: "base FOLDER" (the folder names in list files are taken
// from), "tree FOLDER" and "list FILE", every path absolute.

#include <optional>
#include <string>
#include <vector>

#include "project/project_db.h"

namespace codalith {

struct App;

struct ProjectSources {
  std::string base;
  std::vector<std::string> trees;
  std::vector<std::string> lists;
};

inline constexpr const char* kUnfinishedBuildExtension = ".NEW";

// Writes N.NEW (durably); false when it could not be written.
bool RecordUnfinishedBuild(const std::string& name, const ProjectSources& sources);
// The sources of a build of N that did not finish, or nullopt.
std::optional<ProjectSources> UnfinishedBuild(const std::string& name);
void ForgetUnfinishedBuild(const std::string& name);

// Records every eligible file of the trees and every file named in the lists (their parse is
// left to the synchronization). False when a folder was missing or a file could not be added.
bool AddProjectSources(App& app, ProjectHandle h, const ProjectSources& sources);

// At open: when N.NEW exists, synchronizes the project, which adds what the build did not
// and removes N.NEW once it has gone through (see Synchronize). False when it did not.
bool FinishUnfinishedBuild(App& app, ProjectHandle h);

}  // namespace codalith
