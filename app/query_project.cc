/*
 * Finds and opens the project of a command-line query, and prints each failure to err.
 */
#include "app/query_project.h"

#include "base/alerts.h"
#include "project/project_list.h"

namespace codalith {

std::optional<std::string> FindQueryProject(const std::string& project, std::FILE* err) {
  const int32_t rec = FindProjectRecord(project);
  std::optional<std::string> name = rec >= 0 ? ProjectRecordName(rec) : std::nullopt;
  if (!name) std::fprintf(err, "codalith: no project named %s\n", project.c_str());
  return name;
}

ProjectHandle OpenQueryProject(const std::string& name, std::FILE* err) {
  ProjectHandle h;
  {
    // Alerts are silenced only for the open itself; the failure line is printed after the scope.
    AlertSuppression quiet;
    h = OpenDatabase(name, DatabaseUse::Query);
  }
  if (h == kNoProject) std::fprintf(err, "codalith: cannot open project %s\n", name.c_str());
  return h;
}

}  // namespace codalith
