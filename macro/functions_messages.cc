// Macro functions that talk to the user: message boxes, the message line, questions and keys.

#include <string>

#include "base/alerts.h"
#include "base/frontend.h"
#include "base/key_code.h"
#include "core/app.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"

namespace codalith {
namespace {

bool Msg(MacroCall& c) {
  Alert(AlertKind::Info, c.Str(0));
  return true;
}

// The message shows in the status bar until the matching ENDMSG (nested calls only count).
bool StartMsg(MacroCall& c) {
  if (c.interpreter.openMessages++ == 0) c.app.frontend.SetStatusText(c.Str(0));
  return true;
}

bool EndMsg(MacroCall& c) {
  if (c.interpreter.openMessages > 0 && --c.interpreter.openMessages == 0)
    c.app.frontend.SetStatusText("");
  return true;
}

// "Cancel" ends the macro without a message.
bool Ask(MacroCall& c) {
  std::optional<std::string> answer = c.app.frontend.Prompt("Codalith", c.Str(0), "");
  if (!answer) return false;
  return c.Return(*answer);
}

bool Beep(MacroCall&) {
  PlaySound(kSoundWarning);
  return true;
}

bool IsBreak(uint32_t code) {
  const uint32_t key = code & kKeyMask;
  const uint32_t mods = code & kKeyFlags;
  return (key == kVkEscape && mods == 0) || (key == kVkCancel && (mods & ~kKeyCtrl) == 0);
}

// The next key; nullopt when the cancel key was pressed, the program is asked to end, or
// there is no keyboard (batch runs).
std::optional<uint32_t> WaitForKey(App& app) {
  if (app.batch) return std::nullopt;
  for (;;) {
    std::optional<CoreMessage> m = app.queue.TakeIf([](const CoreMessage& msg) {
      return msg.kind == MessageKind::Key || msg.kind == MessageKind::Quit ||
             msg.kind == MessageKind::Close;
    });
    if (m) {
      if (m->kind != MessageKind::Key) {
        app.queue.Post(*m);  // the main loop still has to see it
        return std::nullopt;
      }
      if (IsBreak(m->keyCode)) return std::nullopt;
      return m->keyCode;
    }
    app.frontend.Pump(50);
  }
}

bool GetKey(MacroCall& c) {
  std::optional<uint32_t> key = WaitForKey(c.app);
  if (!key) return false;
  return c.Return(static_cast<int32_t>(*key));
}

std::string CharOfKey(uint32_t code) {
  return std::string(1, code <= kKeyMask ? static_cast<char>(code) : '\0');
}

bool GetChar(MacroCall& c) {
  std::optional<uint32_t> key = WaitForKey(c.app);
  if (!key) return false;
  return c.Return(CharOfKey((*key & ~kKeyShift) == (*key & kKeyMask) ? (*key & kKeyMask) : 0x100));
}

bool CharFromKey(MacroCall& c) {
  return c.Return(CharOfKey(static_cast<uint32_t>(c.Int(0))));
}

bool FuncFromKey(MacroCall& c) {
  const auto code = static_cast<uint32_t>(c.Int(0));
  if (!(code & kKeyFunction)) return c.Return(0);
  const uint32_t key = code & kKeyMask;
  if (key < kVkF1 || key > kVkF1 + 15) return c.Return(0);
  return c.Return(static_cast<int32_t>(key - kVkF1 + 1));
}

bool HasBits(MacroCall& c, uint32_t bits) {
  return c.Return((static_cast<uint32_t>(c.Int(0)) & bits) != 0 ? 1 : 0);
}
bool IsCtrlKeyDown(MacroCall& c) {
  return HasBits(c, kKeyCtrl);
}
bool IsAltKeyDown(MacroCall& c) {
  return HasBits(c, kKeyAlt);
}
bool IsShiftKeyDown(MacroCall& c) {
  return HasBits(c, kKeyShift);
}
bool IsFuncKey(MacroCall& c) {
  return HasBits(c, kKeyFunction);
}

constexpr MacroFunctionEntry kFunctions[] = {
    {"MSG", Msg},
    {"STARTMSG", StartMsg},
    {"ENDMSG", EndMsg},
    {"ASK", Ask},
    {"BEEP", Beep},
    {"GETKEY", GetKey},
    {"GETCHAR", GetChar},
    {"CHARFROMKEY", CharFromKey},
    {"FUNCFROMKEY", FuncFromKey},
    {"ISCTRLKEYDOWN", IsCtrlKeyDown},
    {"ISALTKEYDOWN", IsAltKeyDown},
    {"ISSHIFTKEYDOWN", IsShiftKeyDown},
    {"ISFUNCKEY", IsFuncKey},
};

}  // namespace

std::span<const MacroFunctionEntry> MessageFunctions() {
  return kFunctions;
}

}  // namespace codalith
