#pragma once
// What a mouse press does in a document window. The front end posts each press and double click
// as a MouseButton message carrying its mouse key code and point, and each move (and the
// release) as a MouseMove message; HandleMouseMessage looks the key up in the key table, so
// that every mouse key can be assigned to any command:
//
//   - a key bound to row 31 (plain and double left click in both layouts) is the window's own
//     handling: by hit zone, place the caret and follow the pointer, select lines from the
//     margin, words or lines on a double click, Select Match on a bracket, Jump To Link or
//     Mark... on the margin icons;
//   - a key bound only in its "(select)" form first puts the caret at the pointer, then runs;
//   - any other bound key runs its command. Select To and Make Column Selection read the press
//     being handled and start a mouse selection that the following moves drive.

#include <cstdint>

#include "base/command_row.h"

namespace codalith {

struct App;
struct CoreMessage;

// The row of the command table that stands for the window's own click handling.
inline constexpr CommandNumber kCmdWindowMouse = 31;

// Handles a MouseButton or MouseMove message; other kinds are ignored.
void HandleMouseMessage(App& app, const CoreMessage& message);

// Select To (134): extends the selection from its anchor to the pointer and follows it, in
// column mode when the selection is a column selection. Make Column Selection (151): a column
// selection from the pointer that follows it. Both beep without a press to act at (the press
// being handled is App::mouse.press).
CommandStatus HandleMouseSelectCommand(App& app, CommandNumber command);

}  // namespace codalith
