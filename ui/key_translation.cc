#include "ui/key_translation.h"

#include <QKeyEvent>

namespace codalith {
namespace {

// Keys that have a fixed code whatever the modifiers: their virtual-key number and the flag
// that tells them apart from the characters with the same number.
struct FixedKey {
  int qtKey;
  uint32_t code;
};

constexpr FixedKey kFixedKeys[] = {
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09 | kKeyShift},  // Qt reports Shift+Tab as its own key
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Insert, 0x2D | kKeyNavigation},
    {Qt::Key_Delete, 0x2E | kKeyNavigation},
    {Qt::Key_Left, 0x25 | kKeyNavigation},
    {Qt::Key_Up, 0x26 | kKeyNavigation},
    {Qt::Key_Right, 0x27 | kKeyNavigation},
    {Qt::Key_Down, 0x28 | kKeyNavigation},
    {Qt::Key_PageUp, 0x21 | kKeyNavigation},
    {Qt::Key_PageDown, 0x22 | kKeyNavigation},
    {Qt::Key_Home, 0x24 | kKeyNavigation},
    {Qt::Key_End, 0x23 | kKeyNavigation},
    {Qt::Key_Help, 0x2F | kKeyNavigation},
};

// Keypad operator keys carry the keypad flag and their character.
constexpr int kKeypadOperators[] = {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Asterisk, Qt::Key_Slash};

bool IsModifierOnly(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

bool IsPrintableAscii(int c) {
  return c >= 0x20 && c <= 0x7E;
}
bool IsAsciiLetterOrDigit(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

uint32_t TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (IsModifierOnly(qtKey)) return 0;
  uint32_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kKeyShift;
  if (modifiers & Qt::ControlModifier) flags |= kKeyCtrl;
  if (modifiers & Qt::AltModifier) flags |= kKeyAlt;

  for (const FixedKey& k : kFixedKeys)
    if (k.qtKey == qtKey) return k.code | flags;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
    return (0x70 + static_cast<uint32_t>(qtKey - Qt::Key_F1)) | kKeyFunction | flags;
  if (modifiers & Qt::KeypadModifier) {
    for (int op : kKeypadOperators)
      if (op == qtKey) return static_cast<uint32_t>(qtKey) | kKeyKeypad | flags;
  }

  // With Ctrl or Alt the key itself counts, not the control character it may produce; Qt
  // names letter keys by their upper-case character, which is also their virtual-key number.
  if (flags & (kKeyCtrl | kKeyAlt)) return IsPrintableAscii(qtKey) ? qtKey | flags : 0;

  int ch = 0;
  if (text.size() == 1 && IsPrintableAscii(text.at(0).unicode())) {
    ch = text.at(0).unicode();
  } else if (text.isEmpty() && IsPrintableAscii(qtKey)) {
    // A synthetic press without text: the letter's case follows Shift.
    ch = qtKey;
    if (ch >= 'A' && ch <= 'Z' && !(flags & kKeyShift)) ch += 'a' - 'A';
  } else {
    return 0;
  }
  // Shift+a arrives as "A": the character already says what Shift did.
  if (flags == kKeyShift && IsAsciiLetterOrDigit(ch)) flags = 0;
  return static_cast<uint32_t>(ch) | flags;
}

uint32_t TranslateKeyEvent(const QKeyEvent& event) {
  return TranslateQtKey(event.key(), event.modifiers(), event.text());
}

}  // namespace codalith
