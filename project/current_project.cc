/*
 * Keeps the current project handle in a file-local variable; set overwrites it, get returns it.
 */
#include "project/current_project.h"

namespace codalith {

namespace {
ProjectHandle g_current = kNoProject;
}  // namespace

ProjectHandle CurrentProject() {
  return g_current;
}

void SetCurrentProject(ProjectHandle h) {
  g_current = h;
}

}  // namespace codalith
