#pragma once
// The window commands: more windows on a file, their show states, cycling through them, laying
// them out, splitting, linking their scrolling, and showing the clipboard.
//
// The windows' order is the window list's (view/window_list.h): the activation list, current
// first. Select Next Window sends the window it leaves to the back of that list, so that
// pressing it again and again visits every window; Last Window goes back to the window used
// before, and while Ctrl stays down each further press steps on through the windows in the
// order they had when the first press came.

#include "base/command_row.h"
#include "base/window_id.h"

namespace codalith {

struct App;
struct DocumentWindow;
struct FileBuffer;

// Another window on the buffer of `like`, with its top line and selection, made current.
DocumentWindow* OpenAnotherWindow(App& app, const DocumentWindow& like);
// A new window on `buffer`, made current (ShowBuffer reuses the buffer's window instead).
DocumentWindow* OpenWindowOn(App& app, FileBuffer& buffer);
// Closes the window alone (its file stays open); the next window becomes current.
void CloseJustThisWindow(App& app, DocumentWindow* window);
// Sets the window's show state and tells the user interface.
void SetWindowShow(App& app, DocumentWindow& window, WindowShow show);

CommandStatus HandleNewWindow(App& app, CommandNumber command);         // 110
CommandStatus HandleZoomWindow(App& app, CommandNumber command);        // 155
CommandStatus HandleSelectNextWindow(App& app, CommandNumber command);  // 152, 113
CommandStatus HandleLastWindow(App& app, CommandNumber command);        // 417
CommandStatus HandleArrangeWindows(App& app, CommandNumber command);    // 280, 281, 287
CommandStatus HandleTileWindows(App& app, CommandNumber command);       // 154, 41
CommandStatus HandleSplitWindow(App& app, CommandNumber command);       // 354
CommandStatus HandleSyncFileWindows(App& app, CommandNumber command);   // 265
CommandStatus HandleLinkWindow(App& app, CommandNumber command);        // 111
CommandStatus HandleLinkAllWindows(App& app, CommandNumber command);    // 264
CommandStatus HandleShowClipboard(App& app, CommandNumber command);     // 112
// Every window drawn again from scratch.
CommandStatus HandleRedrawScreen(App& app, CommandNumber command);  // 109

}  // namespace codalith
