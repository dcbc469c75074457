#pragma once
// Turns a Qt key press into the program's 16-bit key code (the low byte a character or a
// virtual-key number, the high byte the flags below). This is a provisional layer: it covers
// the keys the frame needs until the full keyboard layer (AltGr, OEM keys, keypad rules)
// replaces it, and it is table-driven so that the replacement only touches this file pair.

#include <QString>
#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace codalith {

// Flag bits of a key code.
constexpr uint32_t kKeyShift = 0x0300;  // both bits always together
constexpr uint32_t kKeyCtrl = 0x0400;
constexpr uint32_t kKeyAlt = 0x0800;
constexpr uint32_t kKeyFunction = 0x1000;
constexpr uint32_t kKeyMouse = 0x2000;
constexpr uint32_t kKeyKeypad = 0x4000;
constexpr uint32_t kKeyNavigation = 0x8000;

// The key code for a key press, or 0 when the press yields none (a lone modifier, a key the
// table does not know, a character outside printable ASCII). `text` is the text the press
// produced, as QKeyEvent::text() gives it.
uint32_t TranslateQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
uint32_t TranslateKeyEvent(const QKeyEvent& event);

}  // namespace codalith
