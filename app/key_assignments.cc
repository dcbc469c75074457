#include "app/key_assignments.h"

#include <utility>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/key_table.h"

namespace codalith {

namespace {

KeyAssignmentsView& View() {
  static KeyAssignmentsView view;
  return view;
}

CommandNumber& MenuPreselection() {
  static CommandNumber command = 0;
  return command;
}

bool AskYes(std::string_view text) {
  return Alert(AlertKind::YesNo, text) == AlertButton::Yes;
}

}  // namespace

KeyAssignments::KeyAssignments(App& app)
    : app_(app), commands_(AssignableCommands(app)), before_(app.keys.Pairs()) {}

size_t KeyAssignments::IndexOf(CommandNumber command) const {
  for (size_t i = 0; i < commands_.size(); ++i)
    if (command != 0 && commands_[i].command == command) return i;
  return commands_.size();
}

std::vector<KeyAssignments::KeyRow> KeyAssignments::KeysOf(size_t index) const {
  std::vector<KeyRow> rows;
  if (index >= commands_.size() || commands_[index].command == 0) return rows;
  const CommandNumber c = commands_[index].command;
  for (auto p = app_.keys.NextKeyForCommand(c, 0); p; p = app_.keys.NextKeyForCommand(c, *p + 1))
    rows.push_back({*p, app_.keys.At(*p).key, KeyName(app_.keys.At(*p).key)});
  return rows;
}

CommandNumber KeyAssignments::CommandAt(size_t index) {
  CommandListEntry& entry = commands_[index];
  if (entry.command == 0) {
    entry.command = app_.dispatcher.userCommands.ForName(entry.name);
    created_.push_back(entry.command);
  }
  return entry.command;
}

void KeyAssignments::Changed() {
  app_.configuration->MarkChanged(app_);
}

CaptureStep KeyAssignments::OfferKey(size_t index, uint32_t keyCode) {
  uint32_t key = keyCode & 0xFFFF;
  if (key == 0 || index >= commands_.size()) return CaptureStep::GoOn;
  if (key & kKeyMouse) {
    if (key == (kKeyMouse | kMouseLeft)) return CaptureStep::GoOn;  // the window's own click
    const uint32_t buttons = key & (kMouseLeft | kMouseRight | kMouseMiddle);
    const bool single = buttons == kMouseLeft || buttons == kMouseRight || buttons == kMouseMiddle;
    if (single && !(key & kMouseDouble) && AskYes("Record as a Double-Click?")) key |= kMouseDouble;
    const CommandNumber listed = commands_[index].command;
    const bool builtin = listed != 0 && listed < kBuiltinCommandCount;
    if (builtin && !(key & kMouseDouble) &&
        AskYes("Should the mouse pointer make a selection before running the command?"))
      key |= kMouseSelectFirst;
  } else if (key == kVkEscape) {
    return CaptureStep::Ended;
  } else if (IsTypeableKey(key)) {
    PlaySound(kSoundWarning);
    return CaptureStep::GoOn;
  }

  std::optional<size_t> bound = app_.keys.PositionOfKey(key);
  if (!bound && (key & kKeyMouse) && (key & kMouseSelectFirst))
    bound = app_.keys.PositionOfKey(key & ~kMouseSelectFirst);
  const CommandNumber command = CommandAt(index);
  if (!bound) {
    if (!app_.keys.BindKey(command, key)) return CaptureStep::GoOn;
    Changed();
    return CaptureStep::Assigned;
  }
  const CommandNumber owner = app_.keys.At(*bound).command;
  if (owner == command) return CaptureStep::GoOn;
  const std::string ownerName = app_.dispatcher.CommandName(owner);
  if (ownerName.empty() ||
      Alert(AlertKind::YesNo, Format("OK to remove that keystroke from the \"%s\" command?",
                                     ownerName)) != AlertButton::Yes)
    return CaptureStep::GoOn;
  // The pair found may be the plain click of a select-first key: that pair is the one moved.
  const std::vector<KeyBinding> before = app_.keys.Pairs();
  if (!app_.keys.UnbindKey(*bound) || !app_.keys.BindKey(command, key)) {
    app_.keys.Assign(before);
    return CaptureStep::GoOn;
  }
  Changed();
  return CaptureStep::Assigned;
}

bool KeyAssignments::DeleteKey(size_t index, uint32_t key) {
  for (const KeyRow& k : KeysOf(index)) {
    if (k.key != key) continue;
    if (!app_.keys.UnbindKey(k.position)) return false;
    Changed();
    return true;
  }
  return false;
}

bool KeyAssignments::Reset(int layout) {
  if (layout != kStandardKeyLayout && layout != kClassicKeyLayout) return false;
  if (Alert(AlertKind::OkCancel, "Are you sure you want to reset keyboard to defaults?") !=
      AlertButton::Ok)
    return false;
  if (!app_.keys.ResetKeys(layout)) return false;
  Changed();
  return true;
}

void KeyAssignments::Finish(KeyDialogEnd end, size_t selected) {
  CommandNumber queued = 0;
  const bool haveSelection = selected < commands_.size();
  switch (end) {
    case KeyDialogEnd::Ok:
      break;
    case KeyDialogEnd::Cancel:
      if (app_.keys.Pairs() != before_) app_.keys.Assign(before_);
      break;
    case KeyDialogEnd::Run:
      if (haveSelection) QueueCommand(app_, queued = CommandAt(selected));
      break;
    case KeyDialogEnd::Menu:
      MenuPreselection() = haveSelection ? (queued = CommandAt(selected)) : 0;
      QueueCommand(app_, kCmdMenuAssignments);
      break;
    case KeyDialogEnd::List:
      QueueCommand(app_, kCmdCreateKeyList);
      break;
  }
  for (CommandNumber c : created_)
    if (c != queued && app_.keys.FirstKeyForCommand(c) == 0) app_.dispatcher.userCommands.Delete(c);
  created_.clear();
}

CommandNumber TakeMenuPreselection() {
  return std::exchange(MenuPreselection(), 0);
}

void SetKeyAssignmentsView(KeyAssignmentsView view) {
  View() = std::move(view);
}

CommandStatus HandleKeyAssignments(App& app, CommandNumber) {
  if (!View()) return CommandStatus::Failed;
  KeyAssignments dialog(app);
  size_t selected = dialog.Commands().size();
  const KeyDialogEnd end = View()(dialog, selected);
  dialog.Finish(end, selected);
  return end == KeyDialogEnd::Cancel ? CommandStatus::Cancelled : CommandStatus::Done;
}

}  // namespace codalith
