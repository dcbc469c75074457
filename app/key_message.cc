#include "app/key_message.h"

#include "app/app.h"
#include "app/command_dispatch.h"
#include "app/frontend.h"
#include "app/key_code.h"

namespace codalith {
namespace {

// Keypad keys that also exist as dedicated keys (with the number lock off, the keypad sends
// navigation keys; its Enter is the main Enter).
bool HasDedicatedTwin(uint32_t keyCode) {
  if (!(keyCode & kKeyKeypad)) return false;
  return (keyCode & kKeyNavigation) || (keyCode & kKeyMask) == kVkEnter;
}

}  // namespace

bool HandleKeyMessage(App& app, uint32_t keyCode, int /*window*/, const std::string& text) {
  if (keyCode == 0) {
    if (text.empty() || !app.hooks.typeText) return false;
    bool typed = app.hooks.typeText(app, text);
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
  if (IsTypeableKey(keyCode) && app.hooks.typeKey) {
    bool typed = app.hooks.typeKey(app, keyCode);
    app.frontend.RefreshWindows();
    return typed;
  }
  return false;
}

}  // namespace codalith
