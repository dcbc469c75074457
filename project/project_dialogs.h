#pragma once
// The dialogs of the project commands: Synchronize Files, Project Options and Project Report.
// Each edits the caller's values and answers whether it closed with OK.

#include <string>
#include <string_view>

#include "project/project_report.h"

namespace codalith {

class Frontend;

struct SyncChoices {
  bool addNew = false;
  bool force = false;
  bool suppressWarnings = false;
};
bool RunSynchronizeDialog(SyncChoices& choices);

struct ProjectOptionChoices {
  bool globalConfiguration = false;
  bool globalWorkspace = false;
  bool changeToRoot = false;
  bool quickSearchIndex = false;
};
// Without an open project the dialog edits the defaults of new projects, which have no quick
// search index choice.
enum class ProjectOptionsScope { NewProjects, OpenProject };
bool RunProjectOptionsDialog(ProjectOptionChoices& choices, ProjectOptionsScope scope);

bool RunProjectReportDialog(ReportOptions& options);

// Chooses a project by name: typed, picked from the known projects (typing filters the list), or
// found with the file chooser (Browse..). `name` receives what was chosen, unresolved.
bool RunChooseProjectDialog(Frontend& frontend, std::string_view title, std::string& name);

}  // namespace codalith
