/*
 * Classifies, normalizes and names the 16-bit key codes described in key_code.h, and builds mouse
 * codes from a button press. NormalizeKey gives the form the key table stores and looks up.
 * IsTypeableKey and IsPlainCharacterKey pick out codes that are typed rather than bound. KeyName
 * turns any code back into display text, and its mouse branch reads the button bits that MouseKey
 * sets. None of the functions keeps state.
 */
#include "base/key_code.h"

namespace codalith {

// Help counts as a navigation key here, although NavigationName gives it no name.
bool IsNavigationVirtualKey(uint32_t vk) {
  switch (vk) {
    case kVkInsert:
    case kVkDelete:
    case kVkRight:
    case kVkLeft:
    case kVkUp:
    case kVkDown:
    case kVkPageDown:
    case kVkPageUp:
    case kVkHome:
    case kVkEnd:
    case kVkHelp:
      return true;
    default:
      return false;
  }
}

uint32_t NormalizeKey(uint32_t keyCode) {
  // Bits above the low 16 are dropped before any flag is tested.
  keyCode &= 0xFFFF;
  // Function and navigation codes keep their low byte. Without this, F1 (0x1070) would have its
  // 0x70, which is 'p', folded to 0x50.
  if (keyCode & (kKeyFunction | kKeyNavigation)) return keyCode;
  uint32_t key = keyCode & kKeyMask;
  // Ctrl+a (0x0461) becomes 0x0441, the same code as Ctrl+A.
  if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
  // Shift is kept among the flags, so Shift+a (0x0361) becomes 0x0341, which stays distinct from a
  // plain A (0x41).
  return (keyCode & kKeyFlags) | key;
}

bool IsTypeableKey(uint32_t keyCode) {
  // Shift is not in this set, so a shifted printable character such as 0x0341 still counts as
  // typed.
  constexpr uint32_t kNotTyped = kKeyCtrl | kKeyAlt | kKeyFunction | kKeyKeypad | kKeyNavigation;
  // A mouse code's low byte holds button bits, never a character.
  if (keyCode & (kNotTyped | kKeyMouse)) return false;
  uint32_t key = keyCode & kKeyMask;
  // The range includes 0x20, so Space without modifiers is typeable and cannot be bound.
  return key >= 32 && key <= 126;
}

bool IsPlainCharacterKey(uint32_t keyCode) {
  // Any flag bit left after masking makes the value exceed 126, so only flagless printable codes
  // pass.
  keyCode &= 0xFFFF;
  return keyCode >= 32 && keyCode <= 126;
}

namespace {

// Receives only the low byte. The double and select bits wrap the chord name.
std::string MouseName(uint32_t keyCode) {
  std::string name;
  if (keyCode & kMouseDouble) name += "Double ";
  // Only these five button combinations have names. Middle+Right (0x05) adds nothing, so a double
  // click of it shows just "Double ".
  switch (keyCode & (kMouseLeft | kMouseRight | kMouseMiddle)) {
    case kMouseRight:
      name += "R Click";
      break;
    case kMouseLeft:
      name += "L Click";
      break;
    case kMouseLeft | kMouseRight:
      name += "L+R Click";
      break;
    case kMouseMiddle:
      name += "M Click";
      break;
    case kMouseLeft | kMouseMiddle | kMouseRight:
      name += "L+M+R Click";
      break;
    default:
      break;  // other chords have no name
  }
  if (keyCode & kMouseSelectFirst) name += " (select)";
  return name;
}

const char* NavigationName(uint32_t vk) {
  switch (vk) {
    case kVkInsert:
      return "Ins";
    case kVkDelete:
      return "Del";
    case kVkRight:
      return "Right";
    case kVkLeft:
      return "Left";
    case kVkUp:
      return "Up";
    case kVkDown:
      return "Down";
    case kVkPageUp:
      return "PgUp";
    case kVkPageDown:
      return "PgDn";
    case kVkHome:
      return "Home";
    case kVkEnd:
      return "End";
    default:
      return "";  // Help and stray numbers have no name
  }
}

}  // namespace

// The prefixes are added for every kind of key, mouse codes included.
std::string KeyName(uint32_t keyCode) {
  std::string name;
  if (keyCode & kKeyCtrl) name += "Ctrl+";
  if (keyCode & kKeyAlt) name += "Alt+";
  if (keyCode & kKeyShift) name += "Shift+";
  if (keyCode & kKeyKeypad) name += "(KeyPad) ";
  uint32_t key = keyCode & kKeyMask;
  // The mouse flag is tested first, so button bits are never read as a character or a virtual key.
  if (keyCode & kKeyMouse) {
    name += MouseName(key);
  } else if (keyCode & kKeyFunction) {
    // Only F1..F12 are named: 0x1074 gives "F5", while 0x7C..0x7F add nothing.
    if (key >= kVkF1 && key < kVkF1 + 12) name += "F" + std::to_string(key - kVkF1 + 1);
  } else if (keyCode & kKeyNavigation) {
    name += NavigationName(key);
  } else {
    switch (key) {
      case kVkEnter:
        name += "Enter";
        break;
      case kVkTab:
        name += "Tab";
        break;
      case kVkBackSpace:
        name += "BackSpace";
        break;
      case kVkSpace:
        name += "Space";
        break;
      case kVkEscape:
        name += "Esc";
        break;
      case 0:
        break;  // Alt alone (0x0800) is named "Alt+"
      // Any other low byte is shown as its character, so 0x0441 gives "Ctrl+A".
      default:
        name += static_cast<char>(key);
        break;
    }
  }
  return name;
}

// Shift sets both of its bits (0x0300), as the layout in the header requires.
uint32_t MouseKey(MouseAction action, const MouseState& state) {
  uint32_t code = kKeyMouse;
  if (state.ctrl) code |= kKeyCtrl;
  if (state.shift) code |= kKeyShift;
  if (state.alt) code |= kKeyAlt;
  switch (action) {
    // The pressed button plus every other button held makes the chord. A left press with the right
    // button down gives 0x2003, named "L+R Click".
    case MouseAction::LeftPress:
      code |= kMouseLeft;
      if (state.middleDown) code |= kMouseMiddle;
      if (state.rightDown) code |= kMouseRight;
      break;
    case MouseAction::RightPress:
      code |= kMouseRight;
      if (state.leftDown) code |= kMouseLeft;
      if (state.middleDown) code |= kMouseMiddle;
      break;
    case MouseAction::MiddlePress:
      code |= kMouseMiddle;
      if (state.rightDown) code |= kMouseRight;
      if (state.leftDown) code |= kMouseLeft;
      break;
    // A double click carries only its own button, whatever else is held.
    case MouseAction::LeftDouble:
      code |= kMouseDouble | kMouseLeft;
      break;
    case MouseAction::RightDouble:
      code |= kMouseDouble | kMouseRight;
      break;
    case MouseAction::MiddleDouble:
      code |= kMouseDouble | kMouseMiddle;
      break;
  }
  // The select-first bit (0x80) is never set here.
  return code;
}

}  // namespace codalith
