#pragma once
// The dialogs over the mark lists: "Position Marks" (Mark...: the bookmarks of all open files,
// set, go to, remove) and "Selection History" (the recorded positions of all open files).

#include <cstdint>
#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

// Where a line is, for the lists: "SYMBOL in FILE" when a symbol of the buffer's last parse
// contains the line, else the file's display name.
std::string WhereLineIs(const FileBuffer& buffer, int32_t line);

// Mark... (108).
CommandStatus HandleMarkDialog(App& app, CommandNumber command);
// Selection History... (85).
CommandStatus HandleSelectionHistory(App& app, CommandNumber command);

}  // namespace codalith
