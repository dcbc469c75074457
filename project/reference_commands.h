#pragma once
// Look Up References... and Project-Wide Rename...: their dialogs, with the word at the cursor
// as the default text; the search over the project's files is the multi-file search's
// (editor/multi_file_commands.h).
//
// "Look Up References": "&Symbol:" and "Touch files and cause recompile" (kept in the search
// options); OK lists every line of the project's files that holds the word.
// "Project-Wide Rename": "&Old Name:", "&New Name:", "Output Search Results", "Confirm Each
// Replacement" and "Confirm Each File" (kept in the search options); it is shown again, with
// the warning beep, until both names are given or it is cancelled.

#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;

// Look Up References... (295).
CommandStatus HandleLookUpReferences(App& app, CommandNumber command);
// Project-Wide Rename... (347).
CommandStatus HandleProjectWideRename(App& app, CommandNumber command);

}  // namespace codalith
