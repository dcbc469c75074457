#pragma once
// The key message: what a translated key press does. The main loop calls HandleKeyMessage for
// every Key message.

#include <cstdint>
#include <string>

#include "base/window_id.h"

namespace codalith {

struct App;

// Looks the key up in `app.keys` and runs the bound command with RunCommand(app, command, 0).
// A keypad key with a dedicated twin (a keypad navigation key, keypad Enter) that has no binding
// of its own runs its twin's command. A typeable key without a binding goes to
// `app.documents->TypeKey` with the key code as translated (not normalized, so "a" stays lower
// case). Text that has no key code (a non-ASCII character: `keyCode` 0, `text` its UTF-8 bytes)
// goes to `app.documents->TypeText`. `window` is the window the key was sent to (0: the frame);
// every window shares the one key table. Returns true when a command ran or the text was typed.
bool HandleKeyMessage(App& app, uint32_t keyCode, WindowId window, const std::string& text = {});

}  // namespace codalith
