#pragma once
// The status bar's position text and its two commands. The text says where the caret of the
// current window stands: "Line %d", the page with page numbers on, "  Col %d  " (display
// column, tabs counted to their stops), "Char %d  Byte %ld  " when the document type asks for
// them, "[R/O]  " for a file that cannot be written, and the symbol that holds the line. It is
// built again only when something it shows changed, at most every 250 ms unless the buffer
// changed; a message a command showed stands until then.

#include <cstdint>
#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

// Rebuilds the position text when anything it shows changed (the idle loop and the main loop
// call it after every message).
void UpdateStatusPosition(App& app);
// Forgets what the text was built from (tests, a new session).
void ResetStatusPosition();

// "%d lines; %ld bytes" and its notes for a buffer.
std::string FileStatusText(FileBuffer& buffer);

// Show File Status (54) and Horizontal Scroll Bar (319).
CommandStatus HandleShowFileStatus(App& app, CommandNumber command);
CommandStatus HandleHorizontalScrollBar(App& app, CommandNumber command);

// Hooks the position text into the status bar and the idle loop; Unregister undoes it.
void RegisterStatusPosition(App& app);
void UnregisterStatusPosition();

}  // namespace codalith
