#pragma once
// The file commands (New, Open..., Close, Save, Save As..., Save All, Close All, Revert, Close
// Window) and the program's other ways of opening files (the command line, the execute
// strings OPEN, NEW and INSERT): thin handlers over the buffer-level operations of
// file_load.h, file_save.h and file_close.h, plus the windows that show the buffers.

#include <string>

#include "base/command_row.h"
#include "base/window_id.h"
#include "buffers/file_close.h"
#include "buffers/file_options.h"

namespace codalith {

struct App;
struct DocumentWindow;
struct FileBuffer;

// Options from the general option word and the directories.
FileOptions CurrentFileOptions(App& app);

// Shows `buffer` in a window (an existing one, else a new one), makes it current and puts the
// caret at the start of `line` (clamped).
DocumentWindow* ShowBuffer(App& app, FileBuffer& buffer, int line);
// Opens the file (relative names against the start-up folder) and shows it at `line`.
bool OpenFileInWindow(App& app, const std::string& path, int line);

// What closing needs from the windows: bring to front, the Save As prompt, window removal.
CloseHooks MakeFileCloseHooks(App& app);
// Inserts the whole text of the file at the current window's selection (the file is opened
// without a window and closed again unless it was open already).
bool InsertFileAtCaret(App& app, const std::string& path);

// A new file named after `nameLike` ("Untitled" numbering), shown in a window.
bool NewFileLike(App& app, const std::string& nameLike);
// The document window with this id got the keyboard focus: it becomes current.
void FocusDocumentWindow(App& app, WindowId id);
// The exit questions: every modified file is offered for saving; false when the user
// cancelled or a save failed (the program keeps running, nothing is closed). Then every file
// is closed.
bool CloseSession(App& app);

CommandStatus HandleNewFile(App& app, CommandNumber command);      // New
CommandStatus HandleOpenFile(App& app, CommandNumber command);     // Open...
CommandStatus HandleOpenFiles(App& app, CommandNumber command);    // Open Files...
CommandStatus HandleCloseFile(App& app, CommandNumber command);    // Close
CommandStatus HandleSaveFile(App& app, CommandNumber command);     // Save, Save As...
CommandStatus HandleSaveAll(App& app, CommandNumber command);      // Save All, Save All Quietly
CommandStatus HandleCloseAll(App& app, CommandNumber command);     // Close All
CommandStatus HandleRevert(App& app, CommandNumber command);       // Revert
CommandStatus HandleCloseWindow(App& app, CommandNumber command);  // Close Window

}  // namespace codalith
