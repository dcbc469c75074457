#pragma once
// Typing runs. Keystrokes that insert text form one run: one edit bracket, one undo step,
// with the caret line held as the line store's pending line. The run belongs to one window;
// Enter, Backspace, Tab, Back Tab, Delete Character and typed characters continue it, and any
// other command ends it (EndTyping). The run and the insert/overstrike mode live in a
// TypingState (core/typing_state.h) that every function here is given.
//
// Lines made by typing never pass kMaxReadLine bytes: a character (or the spaces of an
// expanded tab) that would not fit is refused with a beep.

#include <string_view>

#include "core/typing_state.h"

namespace codalith {

// Starts a run in `window` (ending any other). With an extended selection, insert mode deletes
// it (`deletedSelection` is then set) and overstrike mode collapses it to its start. False
// when the buffer refuses the edit.
bool BeginTyping(TypingState& typing, DocumentWindow& window, bool* deletedSelection = nullptr);
// Closes the run's bracket and writes out the pending line. Harmless without a run.
void EndTyping(TypingState& typing);

// Types one character (its UTF-8 bytes; a tab may expand to spaces) at the window's
// caret. False (with a beep) when refused.
bool TypeCharacter(TypingState& typing, DocumentWindow& window, std::string_view character);
// Types text: each character in turn (line breaks are not typed; use TypeEnter).
bool TypeText(TypingState& typing, DocumentWindow& window, std::string_view text);
bool TypeEnter(TypingState& typing, DocumentWindow& window);
bool TypeBackspace(TypingState& typing, DocumentWindow& window);
bool TypeDeleteCharacter(TypingState& typing, DocumentWindow& window);

}  // namespace codalith
