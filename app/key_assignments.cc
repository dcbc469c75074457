/*
 * Runs the Keyboard Assignments dialog over a KeyAssignments object that edits the live key table.
 * The constructor snapshots the table, the dialog callbacks call OfferKey, DeleteKey and Reset,
 * and Finish must run once afterwards to restore on Cancel, queue a follow-up command and drop
 * unused user commands. CommandAt creates user commands lazily for named commands and records them
 * in created_ for that cleanup. Preselections set by PreselectAssignment live in function-local
 * statics and are each consumed once.
 */
#include "app/key_assignments.h"

#include <utility>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/key_code.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/key_table.h"

namespace codalith {

namespace {

// A function-local static, so the preselection survives from one dialog to the next; 0 means none.
CommandNumber& MenuPreselection() {
  static CommandNumber command = 0;
  return command;
}

std::string& KeyPreselection() {
  static std::string name;
  return name;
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
  // A named command without a number cannot have keys yet, so it yields no rows.
  if (index >= commands_.size() || commands_[index].command == 0) return rows;
  const CommandNumber c = commands_[index].command;
  // Searches again from one past each found position, so rows come out in table order.
  for (auto p = app_.keys.NextKeyForCommand(c, 0); p; p = app_.keys.NextKeyForCommand(c, *p + 1))
    rows.push_back({*p, app_.keys.At(*p).key, KeyName(app_.keys.At(*p).key)});
  return rows;
}

CommandNumber KeyAssignments::CommandAt(size_t index) {
  CommandListEntry& entry = commands_[index];
  // Storing the number back into commands_ makes later calls reuse it instead of making another
  // user command.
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
  // Only the low 16 bits carry the key; any higher bits of the code are dropped.
  uint32_t key = keyCode & 0xFFFF;
  if (key == 0 || index >= commands_.size()) return CaptureStep::GoOn;
  if (key & kKeyMouse) {
    if (key == (kKeyMouse | kMouseLeft)) return CaptureStep::GoOn;  // the window's own click
    const uint32_t buttons = key & (kMouseLeft | kMouseRight | kMouseMiddle);
    // Example: the right button alone is single and may be offered as a double-click; left plus
    // right is not single and is recorded as it is.
    const bool single = buttons == kMouseLeft || buttons == kMouseRight || buttons == kMouseMiddle;
    if (single && !(key & kMouseDouble) && AskYes("Record as a Double-Click?")) key |= kMouseDouble;
    const CommandNumber listed = commands_[index].command;
    // The select-first question is asked only for built-in commands (numbers below
    // kBuiltinCommandCount) and never for a double click, including one just added above.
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
  // If the select-first form is unbound, the plain click of the same buttons is looked up, so that
  // binding is the one replaced below.
  if (!bound && (key & kKeyMouse) && (key & kMouseSelectFirst))
    bound = app_.keys.PositionOfKey(key & ~kMouseSelectFirst);
  // Runs before the duplicate checks, so a named command gets a user command number even when the
  // key is then declined; Finish removes such numbers if they stay keyless.
  const CommandNumber command = CommandAt(index);
  if (!bound) {
    if (!app_.keys.BindKey(command, key)) return CaptureStep::GoOn;
    Changed();
    return CaptureStep::Assigned;
  }
  const CommandNumber owner = app_.keys.At(*bound).command;
  if (owner == command) return CaptureStep::GoOn;
  const std::string ownerName = app_.dispatcher.CommandName(owner);
  // An owner without a name is never taken over; the key stays where it is.
  if (ownerName.empty() ||
      Alert(AlertKind::YesNo, Format("OK to remove that keystroke from the \"%s\" command?",
                                     ownerName)) != AlertButton::Yes)
    return CaptureStep::GoOn;
  // The pair found may be the plain click of a select-first key: that pair is the one moved.
  const std::vector<KeyBinding> before = app_.keys.Pairs();
  // The snapshot lets a failed unbind or rebind put the table back, so the key is not lost from
  // its old owner.
  if (!app_.keys.UnbindKey(*bound) || !app_.keys.BindKey(command, key)) {
    app_.keys.Assign(before);
    return CaptureStep::GoOn;
  }
  Changed();
  return CaptureStep::Assigned;
}

bool KeyAssignments::DeleteKey(size_t index, uint32_t key) {
  // Looks the key up among this command's own rows, so a key bound to another command is never
  // removed here.
  for (const KeyRow& k : KeysOf(index)) {
    if (k.key != key) continue;
    if (!app_.keys.UnbindKey(k.position)) return false;
    Changed();
    return true;
  }
  return false;
}

bool KeyAssignments::Reset(int layout) {
  // Only the two known layouts are accepted; anything else returns false before the confirmation
  // is shown.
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
      // The tables are compared first so that an unchanged table is not reassigned.
      if (app_.keys.Pairs() != before_) app_.keys.Assign(before_);
      break;
    case KeyDialogEnd::Run:
      // `queued` records the command handed on, so the cleanup below does not delete a user
      // command that is about to run.
      if (haveSelection) QueueCommand(app_, queued = CommandAt(selected));
      break;
    case KeyDialogEnd::Menu:
      // With no selection the menu preselection is cleared to 0 rather than left from an earlier
      // handover.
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

void PreselectAssignment(const std::string& name, CommandNumber command) {
  MenuPreselection() = command;
  KeyPreselection() = name;
}

CommandNumber TakeMenuPreselection() {
  return std::exchange(MenuPreselection(), 0);
}

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kCommandsId = 101, kKeysId = 102, kAddId = 103, kDeleteId = 104, kRunId = 105,
                  kMenuId = 106, kListId = 107, kResetId = 108, kCaptureAreaId = 110;

// "Add": the capture box takes every key press and click until one is assigned or Esc ends it.
void CaptureKey(App& app, KeyAssignments& dialog, size_t command) {
  DialogTemplate t;
  t.title = "Add Key";
  t.height = 8;
  t.width = 54;
  t.controls = {
      {1, 2, 5, 50, kKeyCapturePrompt, CT::Custom, 0, kCaptureAreaId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  // Only KeyPressed events are answered; Assigned and Ended close the capture through
  // CancelDialog, while GoOn leaves it open.
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event != DialogEvent::KeyPressed) return 0;
    switch (dialog.OfferKey(command, static_cast<uint32_t>(*args.value))) {
      case CaptureStep::Assigned:
      case CaptureStep::Ended:
        d.CancelDialog();
        break;
      case CaptureStep::GoOn:
        break;
    }
    return 1;  // every key belongs to the capture
  };
  RunDialog(app.frontend, t, {});
}

// "Reset..": the layout to reset to, or 0 when cancelled.
int AskLayout(App& app) {
  DialogTemplate t;
  t.title = "Reset Keyboard Assignments";
  t.height = 6;
  t.width = 46;
  t.controls = {
      {0, 1, 350, 30, "Reset Keyboard To:", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, 100},
      {1, 2, 1, 28, KeyLayoutName(kStandardKeyLayout), CT::RadioButton},
      {2, 2, 1, 28, KeyLayoutName(kClassicKeyLayout), CT::RadioButton},
      {1, 33, 1, 11, "OK", CT::PushButton, cf::kOk, kOkId},
      {3, 33, 1, 11, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  int32_t choice = 0;
  if (RunDialog(app.frontend, t, {&choice}) != kOkId) return 0;
  // Anything but OK gives 0; otherwise a choice of 1 picks the classic layout, and any other value
  // gives the standard one.
  return choice == 1 ? kClassicKeyLayout : kStandardKeyLayout;
}

}  // namespace

KeyDialogEnd RunKeyAssignmentsDialog(App& app, KeyAssignments& dialog, size_t& selected) {
  std::vector<KeyAssignments::KeyRow> keys;
  // The selected list index, or Commands().size() when the list has no selection (a negative
  // value), which KeysOf and the Add button treat as no command.
  auto command = [&](Dialog& d) {
    const int32_t i = d.GetControlValue(kCommandsId);
    return i >= 0 ? static_cast<size_t>(i) : dialog.Commands().size();
  };
  // Rebuilds the key rows from the live table and selects the first, so the key list matches the
  // command after every change.
  auto refresh = [&](Dialog& d) {
    keys = dialog.KeysOf(command(d));
    d.RefreshList(kKeysId);
    if (!keys.empty()) d.SelectListItem(kKeysId, 0);
  };
  DialogTemplate t;
  t.title = "Keyboard Assignments";
  t.height = 17;
  t.width = 80;
  t.controls = {
      {0, 2, 1, 20, "&Command:", CT::StaticText},
      {1, 2, 15, 38, "", CT::List, cf::kSorted, kCommandsId},
      {0, 42, 1, 20, "&Keys:", CT::StaticText},
      {1, 42, 15, 22, "", CT::List, 0, kKeysId},
      {1, 66, 1, 12, "OK", CT::PushButton, cf::kDefault | cf::kCloses, kOkId},
      {3, 66, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {5, 66, 1, 12, "&Add", CT::PushButton, 0, kAddId},
      {7, 66, 1, 12, "&Delete", CT::PushButton, 0, kDeleteId},
      {9, 66, 1, 12, "&Run", CT::PushButton, cf::kCloses, kRunId},
      {11, 66, 1, 12, "&Menu..", CT::PushButton, cf::kCloses, kMenuId},
      {13, 66, 1, 12, "&List", CT::PushButton, cf::kCloses, kListId},
      {15, 66, 1, 12, "R&eset..", CT::PushButton, 0, kResetId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(args.id == kCommandsId ? dialog.Commands().size()
                                                           : keys.size());
      case DialogEvent::ItemText: {
        const auto item = static_cast<size_t>(args.item);
        if (args.id == kCommandsId && item < dialog.Commands().size())
          *args.text = dialog.Commands()[item].name;
        if (args.id == kKeysId && item < keys.size()) *args.text = keys[item].name;
        return 0;
      }
      case DialogEvent::Opened:
        d.SelectListItem(kCommandsId,
                         selected < dialog.Commands().size() ? static_cast<int32_t>(selected) : 0);
        refresh(d);
        return 0;
      case DialogEvent::Idle:
        // Rechecked on every idle event, so Delete is enabled only while a key is selected.
        d.EnableControl(kDeleteId, d.GetControlValue(kKeysId) >= 0);
        return 0;
      case DialogEvent::Activated:
        switch (args.id) {
          case kCommandsId:
            refresh(d);
            break;
          case kAddId:
            if (command(d) < dialog.Commands().size()) CaptureKey(app, dialog, command(d));
            refresh(d);
            break;
          case kDeleteId: {
            const int32_t k = d.GetControlValue(kKeysId);
            if (k >= 0 && static_cast<size_t>(k) < keys.size())
              dialog.DeleteKey(command(d), keys[static_cast<size_t>(k)].key);
            refresh(d);
            break;
          }
          case kResetId:
            if (const int layout = AskLayout(app)) dialog.Reset(layout);
            refresh(d);
            break;
          default:
            break;
        }
        // Every activation writes the current index back, so the caller learns the selection the
        // dialog ended with.
        selected = command(d);
        return 0;
      default:
        return 0;
    }
  };
  int32_t commandItem = -1, keyItem = -1;
  switch (RunDialog(app.frontend, t, {&commandItem, &keyItem})) {
    case kOkId:
      return KeyDialogEnd::Ok;
    case kRunId:
      return KeyDialogEnd::Run;
    case kMenuId:
      return KeyDialogEnd::Menu;
    case kListId:
      return KeyDialogEnd::List;
    default:
      // Cancel, the close box and any other id all count as Cancel, so Finish restores the table.
      return KeyDialogEnd::Cancel;
  }
}

CommandStatus HandleKeyAssignments(App& app, CommandNumber) {
  KeyAssignments dialog(app);
  // Starts with no selection; a preselected name, consumed here, picks the last list entry with
  // that exact name.
  size_t selected = dialog.Commands().size();
  const std::string preselected = std::exchange(KeyPreselection(), std::string());
  for (size_t i = 0; i < dialog.Commands().size() && !preselected.empty(); ++i)
    if (dialog.Commands()[i].name == preselected) selected = i;
  const KeyDialogEnd end = RunKeyAssignmentsDialog(app, dialog, selected);
  dialog.Finish(end, selected);
  // Finish runs before the status is returned, whichever way the dialog was left.
  return end == KeyDialogEnd::Cancel ? CommandStatus::Cancelled : CommandStatus::Done;
}

}  // namespace codalith
