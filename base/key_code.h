#pragma once
// Key codes: every keyboard and mouse action that may run a command is one 16-bit code, held
// in a 32-bit word. Configuration files and recordings store these codes, so the virtual-key
// numbers in the low byte are fixed whatever the windowing system.
//
//   0x00FF  the key: a character for character keys and letters, else a virtual-key number;
//           for a mouse action the button bits below
//   0x0300  Shift (both bits always together)
//   0x0400  Ctrl          0x0800  Alt
//   0x1000  function key (virtual keys 0x70..0x7F, F1..F16)
//   0x2000  mouse action  0x4000  keypad key
//   0x8000  navigation key: the low byte is one of the navigation virtual keys, whose numbers
//           coincide with punctuation characters ("-" is Insert); the flag tells them apart.

#include <cstdint>
#include <string>

namespace codalith {

inline constexpr uint32_t kKeyMask = 0x00FF;
inline constexpr uint32_t kKeyShift = 0x0300;
inline constexpr uint32_t kKeyCtrl = 0x0400;
inline constexpr uint32_t kKeyAlt = 0x0800;
inline constexpr uint32_t kKeyFunction = 0x1000;
inline constexpr uint32_t kKeyMouse = 0x2000;
inline constexpr uint32_t kKeyKeypad = 0x4000;
inline constexpr uint32_t kKeyNavigation = 0x8000;
inline constexpr uint32_t kKeyFlags = 0xFF00;

// Virtual-key numbers that appear in key codes.
inline constexpr uint32_t kVkCancel = 0x03;  // Ctrl+Break
inline constexpr uint32_t kVkBackSpace = 0x08;
inline constexpr uint32_t kVkTab = 0x09;
inline constexpr uint32_t kVkEnter = 0x0D;
inline constexpr uint32_t kVkEscape = 0x1B;
inline constexpr uint32_t kVkSpace = 0x20;
inline constexpr uint32_t kVkPageUp = 0x21;
inline constexpr uint32_t kVkPageDown = 0x22;
inline constexpr uint32_t kVkEnd = 0x23;
inline constexpr uint32_t kVkHome = 0x24;
inline constexpr uint32_t kVkLeft = 0x25;
inline constexpr uint32_t kVkUp = 0x26;
inline constexpr uint32_t kVkRight = 0x27;
inline constexpr uint32_t kVkDown = 0x28;
inline constexpr uint32_t kVkInsert = 0x2D;
inline constexpr uint32_t kVkDelete = 0x2E;
inline constexpr uint32_t kVkHelp = 0x2F;
inline constexpr uint32_t kVkF1 = 0x70;  // F1..F16 are 0x70..0x7F

// The low byte of a mouse key code.
inline constexpr uint32_t kMouseRight = 0x01;
inline constexpr uint32_t kMouseLeft = 0x02;
inline constexpr uint32_t kMouseMiddle = 0x04;
inline constexpr uint32_t kMouseDouble = 0x40;
// The click moves the cursor to the mouse position before the command runs.
inline constexpr uint32_t kMouseSelectFirst = 0x80;

// Whether the virtual key `vk` is one of the eleven navigation keys.
bool IsNavigationVirtualKey(uint32_t vk);

// The form the key table stores and looks up: for a code without the function-key and
// navigation flags the low byte is folded to upper case, so Ctrl+a and Ctrl+A are one key.
// Only the low 16 bits are kept.
uint32_t NormalizeKey(uint32_t keyCode);

// True when no Ctrl, Alt, function, keypad or navigation flag is set and the low byte is a
// printable character (32..126). Such keys are typed; they cannot be bound.
bool IsTypeableKey(uint32_t keyCode);

// A printable character without any flag: never looked up in the key table.
bool IsPlainCharacterKey(uint32_t keyCode);

// The name shown in menus, dialogs and lists: "Ctrl+", "Alt+", "Shift+", "(KeyPad) " in that
// order, then the key ("F5", "PgDn", "Double L Click (select)", "Enter", "a"). Keys without a
// name (F13..F16, Help, odd mouse chords) show their prefixes only.
std::string KeyName(uint32_t keyCode);

// A mouse button press or double click, with the state of the modifier keys and of the other
// buttons at that moment.
enum class MouseAction {
  LeftPress,
  RightPress,
  MiddlePress,
  LeftDouble,
  RightDouble,
  MiddleDouble
};
struct MouseState {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool leftDown = false;
  bool rightDown = false;
  bool middleDown = false;
};
// The mouse key code of a press: 0x2000, the modifier flags and the button bits (a press with
// other buttons held makes a chord; double clicks carry 0x40 and their own button only).
uint32_t MouseKey(MouseAction action, const MouseState& state);

}  // namespace codalith
