#pragma once
// The current project: the one open project the commands act on (none is allowed). Other
// projects may be open at the same time (the Base project while a lookup searches it, projects
// on the symbol path, projects opened by macros); they are reached by their handles.

#include "project/project_db.h"

namespace codalith {

// kNoProject when no project is current.
ProjectHandle CurrentProject();
// Only the project operations change it (open as current, new, close, remove); tests set it
// directly.
void SetCurrentProject(ProjectHandle h);

}  // namespace codalith
