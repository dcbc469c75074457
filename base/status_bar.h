#pragma once
// The status bar's state: the message box (normally where the caret stands, otherwise the
// last message of a command) and the progress box, with the rules that decide how long a
// message stays. One record for the program; the user interface draws it.
//
// The user interface draws the bar from this record whenever it changes.
//
// Modes: 1 shows the caret position; 2 holds the current message until the next command
// (HoldStatusMessage: search results); 3 shows a position given by a mouse selection. A message
// shown in mode 1 stays until the caret moves: the position text is built again only when the
// position changes. The dispatcher releases a held message before each command.
//
// Locks: while the message (progress) lock is above 0, writes to that box are ignored, so that
// an outer operation's message is not overwritten by inner ones. Push/Pop put the message aside
// for a nested operation and bring it back.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace codalith {

enum class StatusMode : uint8_t { Position = 1, Held = 2, Drag = 3 };

struct StatusBarState {
  std::string message;
  std::string progress;
  StatusMode mode = StatusMode::Position;
  int32_t dragLine = 0;
  uint32_t dragIndex = 0;
  int messageLock = 0;
  int progressLock = 0;
  int pushDepth = 0;
  std::string saved;
  bool savedAny = false;
  // A message shown since the position text was last built: it stands until the position
  // changes.
  bool messageStands = false;
  // Set when the position text must be built at the next update whatever changed.
  bool forgetShown = true;
  uint32_t progressColour = 0;  // 0x00BBGGRR; 0 the button-text colour
};

StatusBarState& StatusBar();
void ResetStatusBar();

// The message box. Ignored while the message lock is raised.
void ShowStatusMessage(std::string_view text);
// The progress box; an empty text clears it. Ignored while the progress lock is raised.
void ShowStatusProgress(std::string_view text);
void ShowCanceled();
void HoldStatusMessage();
// Back to mode 1; the position is built again at the next update.
void ReleaseStatusMessage();
void LockStatusMessages();
void UnlockStatusMessages();
void LockStatusProgress();
void UnlockStatusProgress();
void PushStatusMessage(std::string_view text);
void PopStatusMessage();
// Mode 3 with that position; the position text follows at the next update.
void ShowDragPosition(int32_t line, uint32_t index);
// Sets the progress colour and returns the old one.
uint32_t SetProgressColor(uint32_t colour);

// The position text is built by the editor (it knows documents, types and symbols); the main
// loop asks for it after every message and the idle loop on every pass.
void SetStatusPositionSource(std::function<void()> source);
void RefreshStatusPosition();

}  // namespace codalith
