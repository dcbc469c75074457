#pragma once
// Typing runs. Keystrokes that insert text form one run: one edit bracket, one undo step,
// with the caret line held as the line store's pending line. The run belongs to one window;
// Enter, Backspace, Tab, Back Tab, Delete Character and typed characters continue it, and any
// other command ends it (EndTyping).
//
// Lines made by typing never pass kMaxReadLine bytes: a character (or the spaces of an
// expanded tab) that would not fit is refused with a beep.

#include <string_view>

namespace codalith {

struct DocumentWindow;

// Starts a run in `window` (ending any other). With an extended selection, insert mode deletes
// it (`deletedSelection` is then set) and overstrike mode collapses it to its start. False
// when the buffer refuses the edit.
bool BeginTyping(DocumentWindow& window, bool* deletedSelection = nullptr);
// Closes the run's bracket and writes out the pending line. Harmless without a run.
void EndTyping();
bool TypingActive();

// Types one character (its UTF-8 bytes; a tab may expand to spaces) at the current window's
// caret. False (with a beep) when refused.
bool TypeCharacter(DocumentWindow& window, std::string_view character);
// Types text: each character in turn (line breaks are not typed; use TypeEnter).
bool TypeText(DocumentWindow& window, std::string_view text);
bool TypeEnter(DocumentWindow& window);
bool TypeBackspace(DocumentWindow& window);
bool TypeDeleteCharacter(DocumentWindow& window);

// Insert (false) or overstrike (true) mode.
bool OverstrikeMode();
void SetOverstrikeMode(bool on);
// Extend mode: movement extends the selection from the anchor.
bool ExtendMode();
void SetExtendMode(bool on);

// Resets the typing state (tests, the end of a run of the program).
void ResetTypingState();

}  // namespace codalith
