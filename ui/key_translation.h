#pragma once
// Turns a Qt key press into the program's 16-bit key code (app/key_code.h). Codes keep the
// Windows virtual-key numbers in their low byte, because configuration files and recordings
// store them; the table in key_translation.cc maps Qt keys to those numbers.
//
// The rules, in order:
//   - lone modifiers, keys held with Meta (the window manager's), and Alt+Tab, Alt+Esc and
//     Ctrl+Esc yield nothing: the platform keeps them;
//   - AltGr: a press that carries printable text while Qt reports GroupSwitch, or Ctrl and Alt
//     together, types its character; no Ctrl or Alt flag is added (a Ctrl+Alt binding whose
//     key produces a control character, such as Ctrl+Alt+F, still arrives as a binding);
//   - Shift adds 0x300, Ctrl 0x400, Alt 0x800;
//   - F1..F16 carry the function-key flag; Insert, Delete, the arrows, Page Up/Down, Home,
//     End and Help the navigation flag;
//   - keypad keys carry the keypad flag: the operators as "+", "-", "*", "/", and with the
//     number lock off the navigation keys, Insert, Delete and Enter as well (then they find
//     their own bindings, "(KeyPad) Home"); keypad digits and the decimal key type their
//     characters;
//   - with Ctrl, letters and digits give their virtual keys and punctuation keys their
//     unshifted characters (Ctrl+; is ";", Ctrl+Shift+[ is Ctrl+Shift+"[": the shifted
//     punctuation of the US layout maps back to its key);
//   - otherwise the character the press produced replaces the key; with exactly Shift a
//     letter or digit drops the Shift flags (Shift+a is "A");
//   - Ctrl+Break (Qt's Pause with Ctrl) is Ctrl+Cancel (0x03), the user-break key.
//
// A press whose text is a non-ASCII character (é, €, ü) has no key code, because a code holds
// one byte; it yields keyCode 0 with the UTF-8 text, which the frame posts as a Key message
// carrying `text`, and the core types it.

#include <QString>
#include <Qt>
#include <cstdint>
#include <string>

class QKeyEvent;
class QMouseEvent;

namespace codalith {

struct TranslatedKey {
  uint32_t keyCode = 0;  // 0: no key code
  std::string text;      // with keyCode 0: UTF-8 text to type; empty otherwise
  bool Empty() const { return keyCode == 0 && text.empty(); }
};

// `text` is the text the press produced, as QKeyEvent::text() gives it.
TranslatedKey TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
TranslatedKey TranslateKeyEvent(const QKeyEvent& event);
// The mouse key code of a button press or double click (the button, the modifiers and the
// buttons held); 0 for a button that has none.
uint32_t TranslateMouseEvent(const QMouseEvent& event, bool doubleClick);
// The mouse key button bits (kMouseLeft, kMouseRight, kMouseMiddle) of a set of held buttons:
// the buttons a MouseMove message carries.
uint32_t MouseButtonBits(Qt::MouseButtons buttons);

}  // namespace codalith
