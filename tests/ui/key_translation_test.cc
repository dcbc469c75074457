/*
 * Checks TranslateKeyEvent against tables of Qt key presses, each with its modifiers and the text
 * the platform delivers. A press yields a key code with empty text, UTF-8 text with code 0, or
 * neither when the platform or Qt keeps the key. The last test sends presses to a FrameWindow and
 * reads back the Key messages it posts to the queue.
 */
#include "ui/key_translation.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "base/message_queue.h"
#include "tests/ui/qt_test_app.h"
#include "ui/frame_window.h"

namespace codalith {
namespace {

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;
constexpr auto kKeypad = Qt::KeypadModifier;

TEST(KeyTranslation, KeyEventsBecomeKeyCodes) {
  // Texts are what the platform delivers: control characters with Ctrl, nothing for keys
  // without a character.
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    // Expected key code. 0 means the press yields nothing at all, because every row also expects
    // empty text.
    uint32_t code;
  } cases[] = {
      {Qt::Key_A, kNone, "a", 'a'},
      {Qt::Key_A, kShift, "A", 'A'},  // Shift is in the character already
      {Qt::Key_1, kShift, "!", 0x300 | '!'},
      {Qt::Key_S, kCtrl, "\x13", 0x400 | 'S'},
      {Qt::Key_S, kCtrl | kShift, "\x13", 0x700 | 'S'},
      {Qt::Key_Semicolon, kCtrl, ";", 0x400 | ';'},
      {Qt::Key_Colon, kCtrl | kShift, ":", 0x700 | ';'},
      {Qt::Key_BraceLeft, kCtrl | kShift, "\x1b", 0x700 | '['},  // Block Up
      {Qt::Key_ParenLeft, kCtrl | kShift, "(", 0x700 | '9'},
      {Qt::Key_Apostrophe, kCtrl, "'", 0x400 | '\''},  // not Right: no navigation flag
      {Qt::Key_F, kAlt, "f", 0x800 | 'f'},
      {Qt::Key_N, kAlt | kShift, "N", 0xB00 | 'N'},
      {Qt::Key_Minus, kAlt, "-", 0x800 | '-'},
      {Qt::Key_F, kCtrl | kAlt, "\x06", 0xC00 | 'F'},  // a binding, not AltGr
      {Qt::Key_BracketRight, kCtrl | kAlt, "\x1d", 0xC00 | ']'},
      {Qt::Key_F5, kNone, "", 0x1074},
      {Qt::Key_F3, kShift, "", 0x1372},  // keeps Shift
      {Qt::Key_F4, kAlt, "", 0x1873},
      {Qt::Key_F16, kNone, "", 0x107F},
      {Qt::Key_Escape, kNone, "\x1b", 0x1B},
      {Qt::Key_Escape, kShift, "\x1b", 0x31B},
      {Qt::Key_Return, kNone, "\r", 0x0D},
      {Qt::Key_Return, kCtrl, "", 0x40D},
      {Qt::Key_Tab, kNone, "\t", 0x09},
      {Qt::Key_Backtab, kShift, "", 0x309},
      {Qt::Key_Backtab, kCtrl | kShift, "", 0x709},
      {Qt::Key_Backspace, kAlt, "", 0x808},
      {Qt::Key_Space, kNone, " ", 0x20},
      {Qt::Key_Space, kShift, " ", 0x320},
      {Qt::Key_Space, kCtrl | kAlt, "", 0xC20},
      {Qt::Key_Up, kNone, "", 0x8026},
      {Qt::Key_Up, kShift, "", 0x8326},
      {Qt::Key_Home, kCtrl, "", 0x8424},
      {Qt::Key_Delete, kNone, "\x7f", 0x802E},
      {Qt::Key_Insert, kShift, "", 0x832D},
      {Qt::Key_Help, kNone, "", 0x802F},
      {Qt::Key_Plus, kKeypad, "+", 0x402B},
      {Qt::Key_Asterisk, kKeypad, "*", 0x402A},
      {Qt::Key_Minus, kKeypad | kCtrl, "-", 0x442D},
      {Qt::Key_5, kKeypad, "5", '5'},  // keypad digits type their digit
      {Qt::Key_Period, kKeypad, ".", '.'},
      {Qt::Key_Enter, kKeypad, "\r", 0x400D},
      {Qt::Key_Home, kKeypad, "", 0xC024},  // number lock off: (KeyPad) Home
      {Qt::Key_PageDown, kKeypad | kShift, "", 0xC322},
      {Qt::Key_Pause, kCtrl, "", 0x403},  // Ctrl+Break: the user-break key
      // AltGr: the character is typed, whatever Ctrl+Alt would be bound to.
      {Qt::Key_Q, kCtrl | kAlt, "@", '@'},
      {Qt::Key_At, Qt::GroupSwitchModifier, "@", '@'},
      {Qt::Key_BraceLeft, Qt::GroupSwitchModifier | kShift, "{", 0x300 | '{'},
      // The platform keeps these.
      {Qt::Key_Tab, kAlt, "\t", 0},
      {Qt::Key_Escape, kAlt, "\x1b", 0},
      {Qt::Key_Escape, kCtrl, "\x1b", 0},
      {Qt::Key_S, Qt::MetaModifier, "s", 0},
      {Qt::Key_Shift, kShift, "", 0},
      {Qt::Key_Control, kCtrl, "", 0},
      {Qt::Key_Alt, kAlt, "", 0},  // Alt alone opens the menu bar through Qt
      {Qt::Key_Pause, kNone, "", 0},
  };
  for (const auto& c : cases) {
    // One press event per case, carrying the row's modifiers and its text decoded as UTF-8.
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    TranslatedKey t = TranslateKeyEvent(press);
    // The hex message names the key and modifiers of the failing row.
    EXPECT_EQ(t.keyCode, c.code) << std::hex << "key 0x" << c.key << " mods 0x" << c.mods.toInt();
    // Presses in this table travel as codes only, so none of them carries text.
    EXPECT_EQ(t.text, "") << std::hex << "key 0x" << c.key;
  }
}

// The other side of the split: text outside ASCII comes back as text with code 0. With Alt alone
// or Ctrl alone the same press gives neither.
TEST(KeyTranslation, NonAsciiCharactersTravelAsText) {
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    const char* typed;  // "" when the press yields nothing
  } cases[] = {
      {Qt::Key_Eacute, kNone, "\xc3\xa9", "\xc3\xa9"},
      {Qt::Key_Eacute, kShift, "\xc3\x89", "\xc3\x89"},
      {Qt::Key_E, Qt::GroupSwitchModifier, "\xe2\x82\xac", "\xe2\x82\xac"},  // AltGr+e: €
      {Qt::Key_E, kCtrl | kAlt, "\xe2\x82\xac", "\xe2\x82\xac"},
      {Qt::Key_Eacute, kAlt, "\xc3\xa9", ""},  // a combination, not typing
      {Qt::Key_Eacute, kCtrl, "\xc3\xa9", ""},
  };
  // Ctrl+Alt with character text counts as AltGr here, like the Ctrl+Alt+Q row of the first table,
  // so its text is typed.
  for (const auto& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString::fromUtf8(c.text));
    TranslatedKey t = TranslateKeyEvent(press);
    EXPECT_EQ(t.keyCode, 0u) << c.text;
    EXPECT_EQ(t.text, c.typed) << c.text;
  }
}

TEST(KeyTranslation, FramePostsCodesAndTextAsKeyMessages) {
  MessageQueue queue;
  // The frame translates presses sent to it and posts the results to `queue`.
  FrameWindow frame(queue);
  QKeyEvent semicolon(QEvent::KeyPress, Qt::Key_Semicolon, kCtrl, ";");
  QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, kNone, QString::fromUtf8("\xc3\xa9"));
  QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, kAlt, "\t");
  QCoreApplication::sendEvent(&frame, &semicolon);
  QCoreApplication::sendEvent(&frame, &eacute);
  QCoreApplication::sendEvent(&frame, &altTab);
  std::vector<CoreMessage> keys;
  // Only Key messages are kept, in the order posted; any other kinds the frame posts are skipped.
  while (auto m = queue.Take())
    if (m->kind == MessageKind::Key) keys.push_back(std::move(*m));
  ASSERT_EQ(keys.size(), 2u) << "Alt+Tab posts nothing";
  // 0x43B is the first table's Ctrl+; entry, 0x400 | ';'.
  EXPECT_EQ(keys[0].keyCode, 0x43Bu);
  EXPECT_EQ(keys[0].text, "");
  // The non-ASCII press travels with code 0 and its UTF-8 bytes as the text.
  EXPECT_EQ(keys[1].keyCode, 0u);
  EXPECT_EQ(keys[1].text, "\xc3\xa9");
}

}  // namespace
}  // namespace codalith
