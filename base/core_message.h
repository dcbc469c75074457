#pragma once
// The core's own messages. Every front-end event handler only turns its event into one of
// these and posts it; the main loop (app/main_loop.h) hands them out one at a time. Because
// the queue is the core's, InputPending can look at it without running anything.

#include <cstdint>
#include <string>

#include "base/command_row.h"
#include "base/window_id.h"

namespace codalith {

enum class MessageKind : uint8_t {
  Key,          // a translated key code (keyCode), sent as the key message to `window`
  MouseButton,  // a button press in a client or non-client area (cancels tips, is input):
                // keyCode is its mouse key code, (x, y) the point in `window`
  MouseMove,    // counts as input time only: the pointer at (x, y) in `window` with the
                // buttons of `argument` held (mouse key button bits); a release is a move
                // without the released button
  Command,      // a menu choice or toolbar button: run `command` with `argument`
  Execute,      // an execute string from the command socket; answer with `replyId`
  Activate,     // the application was activated (flag 1) or deactivated (flag 0)
  Close,        // the frame was asked to close (window manager close button)
  WindowFocus,  // the document window `window` got the keyboard focus: it becomes current
  EndSession,   // the platform session ends (SIGTERM, SIGHUP): exit without questions
  Paint,        // a window needs painting (counts for InputPending unless disabled)
  Empty,        // posted by InputPending's time limit; does nothing
  Quit,         // leave the main loop with exit code `argument`
  Scroll,       // a scroll bar, the wheel or the touchpad in `window`: `argument` is a
                // ScrollAction, `x` its amount
};

// What a Scroll message asks for.
enum class ScrollAction : uint32_t {
  Lines = 0,     // scroll by x lines (positive: towards the end)
  ToLine = 1,    // make line x the top line (the vertical bar's thumb)
  Pixels = 2,    // scroll sideways by x pixels
  ToOffset = 3,  // make x the horizontal offset (the horizontal bar's thumb)
};

struct CoreMessage {
  MessageKind kind = MessageKind::Empty;
  uint32_t keyCode = 0;  // Key, MouseButton
  WindowId window;       // Key, mouse messages: the target window, none = the frame
  int32_t x = 0;         // mouse messages: client coordinates in `window`
  int32_t y = 0;
  CommandNumber command = 0;  // Command
  uint32_t argument = 0;      // Command argument, Quit exit code, Activate flag, buttons
  std::string text;           // Execute: the execute string
  uint64_t replyId = 0;       // Execute: the connection to answer
  uint64_t sequence = 0;      // set by the queue: the order in which messages were posted
};

// Whether a message is user input that long operations should give way to.
bool IsInputMessage(const CoreMessage& m, bool ignoreMouseMoves, bool ignorePaint);

}  // namespace codalith
