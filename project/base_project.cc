/*
 * Creates the Base project's database, named from the program directory, when no project directory
 * record has that name.
 */
#include "project/base_project.h"

#include "base/alerts.h"
#include "core/app.h"
#include "platform/fs_util.h"
#include "project/project_db.h"
#include "project/project_list.h"
#include "project/project_open.h"

namespace codalith {

std::string BaseProjectName(const App& app) {
  return JoinPath(app.dirs.program, "BASE");
}

bool EnsureBaseProject(App& app) {
  std::string name = BaseProjectName(app);
  if (FindProjectRecord(name) >= 0) return true;
  ShowStatus("Creating the Base project...");
  SetDefaultProjectOptions(NewProjectOptions(app.options));
  ProjectHandle h = CreateDatabase(name);
  // A failed create or close makes the result false; the status line is cleared either way.
  bool ok = h != kNoProject && CloseDatabase(h);
  ShowStatus("");
  return ok;
}

}  // namespace codalith
