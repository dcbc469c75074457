#pragma once
// The project commands of the command table and the projects service (start-up's last
// project and Base project, the command line's -p, the execute strings PROJ_ADDFILE and
// PROJ_REMOVEFILE, the background synchronization, the exit's close).
//
// Until the dialog toolkit exists, each dialog is a one-line prompt:
//   New Project, Open Project, Remove Project   the project name or path
//   Add to Project: "N"                         a file, or a folder (adds its tree); repeated
//                                               until an empty answer or Cancel
//   Add Project Files From List                 the list file
//   Remove from Project: "N"                    a file, or "*" for every file of the project
//   Synchronize Files                           words: AddNew Force SuppressWarnings
//   Project Options                             words: GlobalConfiguration GlobalWorkspace
//                                               ChangeToRoot QuickSearchIndex
//   Project Report                              see project_report.h

#include <memory>
#include <string>

#include "base/command_row.h"
#include "core/services.h"

namespace codalith {

struct App;

// The projects service: the current project, its files, synchronization and symbol jumps.
std::unique_ptr<ProjectService> MakeProjectOperations();
// Installs the per-project lock, the buffer open and save listeners and the idle flush.
void RegisterProjectOperations(App& app);
// Drops the listeners that point at `app`.
void UnregisterProjectOperations(App& app);

// New Project without its dialog: creates N (a path without ".PR") as the current project.
// False after "There was an error creating project \"%s\"." (or when the current project was
// not closed).
bool CreateProjectAsCurrent(App& app, const std::string& name);
// At idle: a project that a read found damaged is offered its rebuild, once while it is open.
void OfferRebuildOfDamagedProject(App& app);
// Deletes a project's files and its record without questions (the project name as a project
// file or name). An open project must be the current one, which is closed first (a refused
// close leaves it); false only when it is open and not current.
bool DeleteProjectQuietly(App& app, const std::string& name);

CommandStatus HandleNewProject(App& app, CommandNumber command);             // 74
CommandStatus HandleOpenProject(App& app, CommandNumber command);            // 75
CommandStatus HandleCloseProject(App& app, CommandNumber command);           // 76
CommandStatus HandleRemoveProject(App& app, CommandNumber command);          // 77
CommandStatus HandleAddFile(App& app, CommandNumber command);                // 78
CommandStatus HandleRemoveFile(App& app, CommandNumber command);             // 79
CommandStatus HandleProjectReport(App& app, CommandNumber command);          // 81
CommandStatus HandleAddFileList(App& app, CommandNumber command);            // 83
CommandStatus HandleSynchronizeFiles(App& app, CommandNumber command);       // 116, 135
CommandStatus HandleRebuildCorruptProject(App& app, CommandNumber command);  // 250
CommandStatus HandleProjectOptions(App& app, CommandNumber command);         // 67

}  // namespace codalith
