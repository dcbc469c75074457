#include "core/key_message.h"

#include "base/frontend.h"
#include "base/key_code.h"
#include "core/app.h"
#include "core/command_dispatch.h"

namespace codalith {
namespace {

// Keypad keys that also exist as dedicated keys (with the number lock off, the keypad sends
// navigation keys; its Enter is the main Enter).
bool HasDedicatedTwin(uint32_t keyCode) {
  if (!(keyCode & kKeyKeypad)) return false;
  return (keyCode & kKeyNavigation) || (keyCode & kKeyMask) == kVkEnter;
}

}  // namespace

bool HandleKeyMessage(App& app, uint32_t keyCode, WindowId /*window*/, const std::string& text) {
  if (keyCode == 0) {
    if (text.empty()) return false;
    bool typed = app.documents->TypeText(app, text);
    // Recordings hold key codes: plain characters are their own codes.
    if (typed)
      for (unsigned char c : text)
        if (c >= 0x20 && c < 0x7F) app.recorder->TypedKey(c);
    app.frontend.RefreshWindows();
    return typed;
  }
  CommandNumber command = app.keys.CommandForKey(keyCode);
  if (command == 0 && HasDedicatedTwin(keyCode))
    command = app.keys.CommandForKey(keyCode & ~kKeyKeypad);
  if (command != 0) {
    RunCommand(app, command, 0);
    return true;
  }
  if (IsTypeableKey(keyCode)) {
    bool typed = app.documents->TypeKey(app, keyCode);
    if (typed) app.recorder->TypedKey(keyCode);
    app.frontend.RefreshWindows();
    return typed;
  }
  return false;
}

}  // namespace codalith
