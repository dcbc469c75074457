#pragma once
// The project of a command-line query (--lookup, --symbol-list, --check, --search,
// --references): named with -p, found in the project list, opened for reading only and
// without messages. Each step prints why it failed to `err`, as "codalith: ...".

#include <cstdio>
#include <optional>
#include <string>

#include "project/project_db.h"

namespace codalith {

// The full name of the project listed as `project`, or nothing (said on `err`).
std::optional<std::string> FindQueryProject(const std::string& project, std::FILE* err);

// The project `name` opened for queries, or kNoProject (said on `err`).
ProjectHandle OpenQueryProject(const std::string& name, std::FILE* err);

}  // namespace codalith
