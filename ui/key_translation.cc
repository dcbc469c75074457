#include "ui/key_translation.h"

#include <QMouseEvent>

#include <QKeyEvent>

#include "base/key_code.h"

namespace codalith {
namespace {

struct VirtualKey {
  int qtKey;
  uint32_t vk;
};

// Keys whose code is their virtual key whatever the modifiers.
constexpr VirtualKey kSpecialKeys[] = {
    {Qt::Key_Escape, kVkEscape}, {Qt::Key_Return, kVkEnter}, {Qt::Key_Enter, kVkEnter},
    {Qt::Key_Tab, kVkTab},       {Qt::Key_Backtab, kVkTab},  {Qt::Key_Backspace, kVkBackSpace},
    {Qt::Key_Space, kVkSpace},
};

// Keys that carry the navigation flag.
constexpr VirtualKey kNavigationKeys[] = {
    {Qt::Key_Insert, kVkInsert}, {Qt::Key_Delete, kVkDelete},     {Qt::Key_Left, kVkLeft},
    {Qt::Key_Up, kVkUp},         {Qt::Key_Right, kVkRight},       {Qt::Key_Down, kVkDown},
    {Qt::Key_PageUp, kVkPageUp}, {Qt::Key_PageDown, kVkPageDown}, {Qt::Key_Home, kVkHome},
    {Qt::Key_End, kVkEnd},       {Qt::Key_Help, kVkHelp},
};

// Keypad operators: they keep the keypad flag and become their characters.
constexpr int kKeypadOperators[] = {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Asterisk, Qt::Key_Slash};

// Punctuation keys (the OEM virtual keys) and what they yield with Ctrl: the key's unshifted
// character. Qt names a key by the symbol it produced, so the symbols that Shift gives on the
// US layout are listed too and lead back to their key; the shifted digits likewise lead to
// the digit keys.
struct PunctuationKey {
  int qtKey;
  uint32_t vk;  // the virtual key the character stands for
  char ch;
};
constexpr PunctuationKey kPunctuationKeys[] = {
    {Qt::Key_Semicolon, 0xBA, ';'},    {Qt::Key_Colon, 0xBA, ';'},
    {Qt::Key_Equal, 0xBB, '='},        {Qt::Key_Plus, 0xBB, '='},
    {Qt::Key_Comma, 0xBC, ','},        {Qt::Key_Less, 0xBC, ','},
    {Qt::Key_Minus, 0xBD, '-'},        {Qt::Key_Underscore, 0xBD, '-'},
    {Qt::Key_Period, 0xBE, '.'},       {Qt::Key_Greater, 0xBE, '.'},
    {Qt::Key_Slash, 0xBF, '/'},        {Qt::Key_Question, 0xBF, '/'},
    {Qt::Key_QuoteLeft, 0xC0, '`'},    {Qt::Key_AsciiTilde, 0xC0, '`'},
    {Qt::Key_BracketLeft, 0xDB, '['},  {Qt::Key_BraceLeft, 0xDB, '['},
    {Qt::Key_Backslash, 0xDC, '\\'},   {Qt::Key_Bar, 0xDC, '\\'},
    {Qt::Key_BracketRight, 0xDD, ']'}, {Qt::Key_BraceRight, 0xDD, ']'},
    {Qt::Key_Apostrophe, 0xDE, '\''},  {Qt::Key_QuoteDbl, 0xDE, '\''},
    {Qt::Key_Exclam, '1', '1'},        {Qt::Key_At, '2', '2'},
    {Qt::Key_NumberSign, '3', '3'},    {Qt::Key_Dollar, '4', '4'},
    {Qt::Key_Percent, '5', '5'},       {Qt::Key_AsciiCircum, '6', '6'},
    {Qt::Key_Ampersand, '7', '7'},     {Qt::Key_Asterisk, '8', '8'},
    {Qt::Key_ParenLeft, '9', '9'},     {Qt::Key_ParenRight, '0', '0'},
};

bool IsModifierOnly(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
      return true;
    default:
      return false;
  }
}

template <typename Table>
const auto* Find(const Table& table, int qtKey) {
  for (const auto& entry : table)
    if (entry.qtKey == qtKey) return &entry;
  return static_cast<decltype(&table[0])>(nullptr);
}

bool IsLetterKey(int qtKey) {
  return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
}
bool IsDigitKey(int qtKey) {
  return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
}
bool IsAsciiLetterOrDigit(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether every character of `text` is printable (no control characters).
bool IsPrintableText(const QString& text) {
  if (text.isEmpty()) return false;
  for (char32_t c : text.toUcs4())
    if (!QChar::isPrint(c)) return false;
  return true;
}

}  // namespace

TranslatedKey TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Meta combinations belong to the window manager.
  if (IsModifierOnly(qtKey) || (modifiers & Qt::MetaModifier)) return {};
  const bool printable = IsPrintableText(text);
  // AltGr reaches Qt either as the group switch or as Ctrl+Alt with the composed character;
  // Ctrl+Alt combinations that are bindings produce control characters or no text at all.
  const bool ctrlAlt = (modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier);
  const bool altGr = printable && ((modifiers & Qt::GroupSwitchModifier) || ctrlAlt);
  const bool keypad = modifiers & Qt::KeypadModifier;

  uint32_t flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kKeyShift;
  if (!altGr) {
    if (modifiers & Qt::ControlModifier) flags |= kKeyCtrl;
    if (modifiers & Qt::AltModifier) flags |= kKeyAlt;
  }

  // Task switching and the start menu stay with the platform.
  if ((qtKey == Qt::Key_Tab && flags == kKeyAlt) ||
      (qtKey == Qt::Key_Escape && (flags == kKeyAlt || flags == kKeyCtrl)))
    return {};

  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
    return {(kVkF1 + static_cast<uint32_t>(qtKey - Qt::Key_F1)) | kKeyFunction | flags, {}};
  if (qtKey == Qt::Key_Pause && (flags & kKeyCtrl)) return {kVkCancel | flags, {}};
  if (const VirtualKey* nav = Find(kNavigationKeys, qtKey))
    return {nav->vk | kKeyNavigation | (keypad ? kKeyKeypad : 0) | flags, {}};

  if (keypad) {
    for (int op : kKeypadOperators)
      if (op == qtKey) return {static_cast<uint32_t>(qtKey) | kKeyKeypad | flags, {}};
    if (qtKey == Qt::Key_Enter || qtKey == Qt::Key_Return)
      return {kVkEnter | kKeyKeypad | flags, {}};
  }

  if (const VirtualKey* special = Find(kSpecialKeys, qtKey)) {
    if (qtKey == Qt::Key_Backtab) flags |= kKeyShift;  // Qt reports Shift+Tab as its own key
    return {special->vk | flags, {}};
  }

  uint32_t key = 0;
  if (flags & kKeyCtrl) {
    // With Ctrl the key counts, not the control character it may produce.
    if (IsLetterKey(qtKey) || IsDigitKey(qtKey)) {
      key = static_cast<uint32_t>(qtKey);
    } else if (const PunctuationKey* p = Find(kPunctuationKeys, qtKey)) {
      key = static_cast<uint32_t>(p->ch);
    } else {
      return {};
    }
    return {key | flags, {}};
  }

  if (printable && text.size() == 1 && text.at(0).unicode() < 0x7F) {
    key = text.at(0).unicode();
  } else if (printable) {
    // A character a key code cannot hold: typed as text, unless Alt makes it a combination.
    if (flags & kKeyAlt) return {};
    return {0, text.toStdString()};
  } else if (IsLetterKey(qtKey)) {
    // A press without text (synthetic, or Alt on some platforms): the case follows Shift.
    key = static_cast<uint32_t>(qtKey);
    if (!(flags & kKeyShift)) key += 'a' - 'A';
  } else if (IsDigitKey(qtKey)) {
    key = static_cast<uint32_t>(qtKey);
  } else if (const PunctuationKey* p = Find(kPunctuationKeys, qtKey)) {
    key = static_cast<uint32_t>(p->ch);
  } else {
    return {};
  }
  // Shift+a arrives as "A": the character already says what Shift did.
  if (flags == kKeyShift && IsAsciiLetterOrDigit(key)) flags = 0;
  return {key | flags, {}};
}

TranslatedKey TranslateKeyEvent(const QKeyEvent& event) {
  return TranslateQtKey(event.key(), event.modifiers(), event.text());
}

uint32_t TranslateMouseEvent(const QMouseEvent& event, bool doubleClick) {
  MouseAction action;
  switch (event.button()) {
    case Qt::LeftButton:
      action = doubleClick ? MouseAction::LeftDouble : MouseAction::LeftPress;
      break;
    case Qt::RightButton:
      action = doubleClick ? MouseAction::RightDouble : MouseAction::RightPress;
      break;
    case Qt::MiddleButton:
      action = doubleClick ? MouseAction::MiddleDouble : MouseAction::MiddlePress;
      break;
    default:
      return 0;
  }
  const Qt::KeyboardModifiers mods = event.modifiers();
  MouseState state;
  state.ctrl = mods & Qt::ControlModifier;
  state.shift = mods & Qt::ShiftModifier;
  state.alt = mods & Qt::AltModifier;
  state.leftDown = event.buttons() & Qt::LeftButton;
  state.rightDown = event.buttons() & Qt::RightButton;
  state.middleDown = event.buttons() & Qt::MiddleButton;
  return MouseKey(action, state);
}

uint32_t MouseButtonBits(Qt::MouseButtons buttons) {
  uint32_t bits = 0;
  if (buttons & Qt::LeftButton) bits |= kMouseLeft;
  if (buttons & Qt::RightButton) bits |= kMouseRight;
  if (buttons & Qt::MiddleButton) bits |= kMouseMiddle;
  return bits;
}

}  // namespace codalith
