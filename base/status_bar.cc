/*
 * Holds the program's one status-bar record and the rules for writing its message and progress
 * boxes. Each writer checks its lock counter first, and a message write also passes the text to
 * the current front end. Push and Pop save the message only at the outermost level, and the
 * position text comes from a callback that the editor installs.
 */
#include "base/status_bar.h"

#include "base/alerts.h"
#include "base/frontend.h"

namespace codalith {
namespace {

std::function<void()>& PositionSource() {
  static std::function<void()> source;
  return source;
}

}  // namespace

StatusBarState& StatusBar() {
  static StatusBarState state;
  return state;
}

void ResetStatusBar() {
  StatusBar() = StatusBarState{};
}

void ShowStatusMessage(std::string_view text) {
  StatusBarState& s = StatusBar();
  // A locked message changes neither the record nor the front end.
  if (s.messageLock > 0) return;
  s.message.assign(text);
  // An empty message clears the box: the position shows again at once.
  s.messageStands = !text.empty();
  if (text.empty()) s.forgetShown = true;
  // The front end draws the bar from this record; it also hears of each message (batch runs
  // print them).
  CurrentFrontend().SetStatusText(text);
}

void ShowStatusProgress(std::string_view text) {
  StatusBarState& s = StatusBar();
  if (s.progressLock > 0) return;
  // Clearing an already empty progress box does nothing.
  if (text.empty() && s.progress.empty()) return;
  s.progress.assign(text);
}

void ShowCanceled() {
  ShowStatusMessage("Canceled");
}

void HoldStatusMessage() {
  StatusBar().mode = StatusMode::Held;
}

void ReleaseStatusMessage() {
  StatusBarState& s = StatusBar();
  s.mode = StatusMode::Position;
  s.messageStands = false;
  s.forgetShown = true;
}

void LockStatusMessages() {
  ++StatusBar().messageLock;
}

void UnlockStatusMessages() {
  // Extra unlocks stop at zero.
  if (StatusBar().messageLock > 0) --StatusBar().messageLock;
}

void LockStatusProgress() {
  ++StatusBar().progressLock;
}

void UnlockStatusProgress() {
  if (StatusBar().progressLock > 0) --StatusBar().progressLock;
}

void PushStatusMessage(std::string_view text) {
  StatusBarState& s = StatusBar();
  // Only the outermost push saves and shows: after Push A then Push B only A shows, and the second
  // Pop restores the saved text.
  if (s.pushDepth++ == 0) {
    s.saved = s.message;
    s.savedAny = !s.message.empty();
    ShowStatusMessage(text);
  }
}

void PopStatusMessage() {
  StatusBarState& s = StatusBar();
  if (s.pushDepth == 0) return;
  // Restoring goes through ShowStatusMessage, so a raised message lock blocks it as well.
  if (--s.pushDepth == 0) ShowStatusMessage(s.savedAny ? s.saved : std::string());
}

void ShowDragPosition(int32_t line, uint32_t index) {
  StatusBarState& s = StatusBar();
  s.mode = StatusMode::Drag;
  s.dragLine = line;
  s.dragIndex = index;
  s.messageStands = false;
  RefreshStatusPosition();
}

uint32_t SetProgressColor(uint32_t colour) {
  const uint32_t old = StatusBar().progressColour;
  StatusBar().progressColour = colour;
  return old;
}

void SetStatusPositionSource(std::function<void()> source) {
  PositionSource() = std::move(source);
}

void RefreshStatusPosition() {
  if (PositionSource()) PositionSource()();
}

}  // namespace codalith
