#pragma once
// Building a project from the command line, without a window:
//
//   codalith --batch --new-project PATH [--add-tree DIR]... [--add-list FILE]...
//            [--quick-search-index]
//
// creates the project PATH as New Project... does (with the default project options), adds
// every eligible file of each folder tree and every file named in each list file as the add
// commands do, synchronizes, and ends. With --quick-search-index the project keeps a Quick
// Search Index ("Maintain Quick Search Index"), built as the files are parsed. Exit status 0 on
// success; 1 with a message when something failed; 2 for a malformed command line.

#include <string>
#include <vector>

namespace codalith {

struct App;

// Whether the arguments ask for a project build (--new-project anywhere).
bool HasProjectBuildOptions(const std::vector<std::string>& args);

// Start-up with the other arguments, the build, and the end of the run.
int RunProjectBuild(App& app, const std::vector<std::string>& args);

}  // namespace codalith
