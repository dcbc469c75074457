#pragma once
// The full paths of a project's files in the order of its file index (by name), as the file
// lists show them.

#include <string>
#include <vector>

#include "project/project_db.h"

namespace codalith {

// Read in one pass over the project file; none for a project that is not open.
std::vector<std::string> ProjectFilePaths(ProjectHandle h);

}  // namespace codalith
