#pragma once
// The command handlers of editing, cursor movement, selection, typing, clipboard, indenting
// and undo, and the registration that connects them to the application: the context flags,
// typing of keys without a binding, and the window state kept in undo snapshots.
//
// Handlers that serve several rows tell them apart by the command number; each acts on the
// current window (the dispatcher has already checked that there is one where the row asks).

#include <cstdint>
#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct DocumentWindow;
struct TypingState;

// Enter, Backspace, Tab, Back Tab, Delete Character.
CommandStatus HandleTypingCommand(App& app, CommandNumber command);
// Cursor movement, selection and selection extension (7-10, 13, 14, 17-22, 37-40, 44, 50, 51,
// 68, 128-130, 145-149, 160, 253, 254, 292, 313-315, 361, 362).
CommandStatus HandleCursorCommand(App& app, CommandNumber command);
// Selects the innermost "(" ... ")" around the selection's start or, failing that, "{" ... "}";
// false (nothing changed) when there is neither. Select Block's first step.
bool SelectEnclosingBlock(DocumentWindow& window, const TypingState& typing);
// Select Match (132).
CommandStatus HandleSelectMatch(App& app, CommandNumber command);
// Page Down/Up, Scroll Line Down/Up, Scroll Half Page Down/Up, Scroll Left/Right.
CommandStatus HandleScrollCommand(App& app, CommandNumber command);
// Line editing (16, 23, 28-30, 93-95, 101, 102, 127, 137, 255).
CommandStatus HandleLineEditing(App& app, CommandNumber command);
// Cut, Copy, Paste, Duplicate.
CommandStatus HandleClipboardCommand(App& app, CommandNumber command);
CommandStatus HandleJoinLines(App& app, CommandNumber command);
CommandStatus HandleIndent(App& app, CommandNumber command);  // Indent Left, Indent Right
CommandStatus HandleReformParagraph(App& app, CommandNumber command);
CommandStatus HandleRestoreLines(App& app, CommandNumber command);
CommandStatus HandleToggleExtendMode(App& app, CommandNumber command);
CommandStatus HandleUndo(App& app, CommandNumber command);  // Undo, Undo All
CommandStatus HandleRedo(App& app, CommandNumber command);  // Redo, Redo All

// The context flags that editing owns: 0x1/0x2/0x4 (current file kind), 0x10/0x200 (undo,
// redo), 0x20 (the Clipboard holds text), 0x100 (a selection), 0x800 (several windows).
uint32_t EditingContextFlags(App& app);

// A typeable key without a binding (the key code as translated, so "a" stays lower case), and
// typed text without a key code, typed into the current window.
bool TypeKeyInCurrentWindow(App& app, uint32_t keyCode);
bool TypeTextInCurrentWindow(App& app, const std::string& utf8);

// Installs the undo level limit of the options.
void RegisterEditing(App& app);

}  // namespace codalith
