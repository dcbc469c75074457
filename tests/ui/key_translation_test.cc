#include "ui/key_translation.h"

#include <gtest/gtest.h>

namespace codalith {
namespace {

TEST(KeyTranslation, MapsQtKeysToKeyCodes) {
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    uint32_t code;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'a'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},  // Shift is in the character already
      {Qt::Key_1, Qt::ShiftModifier, "!", 0x300 | '!'},
      {Qt::Key_Space, Qt::NoModifier, " ", 0x20},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 0x400 | 'S'},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13", 0x700 | 'S'},
      {Qt::Key_F, Qt::AltModifier, "f", 0x800 | 'F'},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1B},
      {Qt::Key_Return, Qt::NoModifier, "\r", 0x0D},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", 0x0D},
      {Qt::Key_Return, Qt::ControlModifier, "", 0x40D},
      {Qt::Key_Tab, Qt::NoModifier, "\t", 0x09},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", 0x309},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x08},
      {Qt::Key_Up, Qt::ShiftModifier, "", 0x8326},
      {Qt::Key_PageDown, Qt::ControlModifier, "", 0x8422},
      {Qt::Key_Delete, Qt::NoModifier, "", 0x802E},
      {Qt::Key_Insert, Qt::ShiftModifier, "", 0x832D},
      {Qt::Key_Home, Qt::NoModifier, "", 0x8024},
      {Qt::Key_F1, Qt::NoModifier, "", 0x1070},
      {Qt::Key_F4, Qt::AltModifier, "", 0x1873},
      {Qt::Key_F12, Qt::NoModifier, "", 0x107B},
      {Qt::Key_Asterisk, Qt::KeypadModifier, "*", 0x4000 | '*'},
      {Qt::Key_5, Qt::KeypadModifier, "5", '5'},  // keypad digits type their digit
      {Qt::Key_Shift, Qt::ShiftModifier, "", 0},
      {Qt::Key_Control, Qt::ControlModifier, "", 0},
      {Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", 0},  // outside ASCII: no code yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateQtKey(c.key, c.mods, QString::fromUtf8(c.text)), c.code)
        << std::hex << "key 0x" << c.key << " text " << c.text;
}

}  // namespace
}  // namespace codalith
