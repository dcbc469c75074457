#pragma once
// Opening a project as the current one and closing it again, and what hangs on that: the
// configuration and workspace paths, the open buffers that belong to the project, the current
// directory and the frame title.
//
// Only these functions (and the tests) change the current project. The configuration and
// workspace are reached through the session and configuration services (loadConfigurationFrom,
// restoreWorkspace, closeSession, saveConfigurationIfChanged); a hook that nobody has filled yet is
// skipped.

#include <cstdint>
#include <string>
#include <string_view>

#include "project/project_db.h"

namespace codalith {

struct App;
struct FileBuffer;
struct GeneralOptions;

// The project options new (and rebuilt) projects take, from the general option bits 8..10.
uint32_t NewProjectOptions(const GeneralOptions& options);

// The project name N for what a user typed: a bare name (no folder, no extension) is looked up
// among the names of the project directory's records; anything else is a path, made absolute
// against `base` and stripped of a ".PR" extension. Empty when a bare name is unknown.
std::string ResolveProjectName(std::string_view input, const std::string& base);

// The project name N of a path the user gave for a new project: absolute, no ".PR".
std::string NewProjectName(std::string_view input, const std::string& base);

// The configuration and workspace files the project's options choose (N.CF and N.WK, or the
// global ones).
void ChooseProjectFiles(App& app, const OpenProject& p);

// Open as current: opens the database, takes the project's configuration and (with
// `restoreWorkspace`) workspace, attaches open buffers, changes to the project directory when
// the project asks for it, makes the background synchronization due with Synchronize on
// startup, renews the title. False (no current project) when the database does not open.
bool OpenAsCurrent(App& app, const std::string& name, bool restoreWorkspace);

// Close current: the working set is closed and the configuration saved (a refusal keeps the
// project and answers false), the database closed, the global configuration and workspace
// taken back. An abandoned project is closed without its workspace. True without a project.
bool CloseCurrent(App& app);

// The close of the end of a run and of -pc: the database only, without questions.
void CloseCurrentQuietly(App& app);

// The project a workspace or recovery file recorded (the whole path of its ".PR" file) becomes
// the current one, before that file's buffers are opened. The open project is closed first:
// with `closeQuietly` (nothing of its working set is loaded yet) without questions and without
// writing its workspace, otherwise with the save questions and its workspace written, but
// without bringing the global workspace back. The new project's own workspace is
// not read: the file being read takes its place. False when the path is not a whole path of a
// project file, the project is missing, or a close or the open failed.
bool OpenRecordedProject(App& app, const std::string& projectFile, bool closeQuietly);

// Before New Project... and Open Project...: "OK to Close current project: \"%s\"?" and the
// close. False when the user said No or the close failed ("Project \"%s\" not closed.").
bool AskToCloseCurrent(App& app);

// Every open buffer not yet in a project whose file is in project `h` gets the project and its
// FileRecord; in a read-only project such buffers become read-only.
void AttachOpenBuffers(ProjectHandle h);
// One buffer: attached to the current project when its file is in it. Answers whether it is.
bool AttachBuffer(FileBuffer& buffer);
// Every buffer of project `h` is taken out of it.
void DetachBuffers(ProjectHandle h);
// The buffer of a project file (by full path) if one is open in this project.
FileBuffer* ProjectBuffer(ProjectHandle h, const std::string& path);

// "Codalith - NAME" with a current project, else "Codalith".
void UpdateTitle(App& app);

// The project's folder becomes the program's working folder (app.dirs.working), against which
// names without a folder are then resolved. The process's own current folder is left alone.
// A project whose folder went away leaves the working folder as it was.
void MakeProjectFolderCurrent(App& app, ProjectHandle h);

}  // namespace codalith
