#pragma once
// Workspace files (".WK"): which files are open, their windows, carets, selections and top
// lines. Written when the program ends or a project closes (the current workspace file), and
// by Save Workspace...; read at start-up, when a project opens, and when a ".WK" file is
// opened.
//
// A workspace file may come from anywhere, so reading it only ever opens the files it names
// (a missing one is reported and skipped) and never deletes or writes a file. Writing goes
// through a save temporary in the target's folder and a rename: the name holds either the
// previous workspace or the new one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/command_row.h"
#include "buffers/state_file.h"

namespace codalith {

struct App;
struct FileBuffer;

enum class WorkspaceWindows { Restore, Skip };
// Whether the project the file names becomes the current one before its files open (a ".WK"
// the user opened), or the file belongs to the project already open (start-up, project open).
enum class WorkspaceProject { Open, Keep };

inline constexpr const char* kMsgWorkspaceMissingFile =
    "Warning: \"%s\" does not exist and cannot be opened.";
inline constexpr const char* kMsgWorkspaceInvalid = "Invalid Workspace file format: %s";
inline constexpr const char* kMsgWorkspaceTooNew =
    "The Workspace File format has changed.  You must use a newer version of this software to "
    "open it.\n\nFile: %s";
inline constexpr const char* kMsgWorkspaceWriteFailed =
    "The workspace file %s could not be written: %s.";

// Writes this run's workspace to `path`. False (the reason shown) when it cannot be written.
bool WriteWorkspaceFile(App& app, const std::string& path);
// Reads the workspace file at `path`. False when it is not a workspace file or is unreadable
// (the reason shown); the files opened so far stay open.
bool ReadWorkspaceFile(App& app, const std::string& path, WorkspaceWindows windows,
                       WorkspaceProject project = WorkspaceProject::Keep);

// Opens the recorded windows whose buffer `bufferOf` finds, with their selection and top
// line. True when at least one window was opened.
bool OpenRecordedWindows(App& app, const std::vector<StateWindowEntry>& windows,
                         const std::function<FileBuffer*(int32_t)>& bufferOf);

// Save Workspace...: asks for a name and writes the workspace there.
CommandStatus HandleSaveWorkspace(App& app, CommandNumber command);

}  // namespace codalith
