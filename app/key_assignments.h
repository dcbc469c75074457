#pragma once
// The "Keyboard Assignments" dialog (row 72, "Key Assignments..."): what each button does to
// the live key table, and the dialog's tables. The capture box ("Add Key") takes every key
// press and click the front end reports as a key code; everything is tested without a window.
//
// The dialog edits App::keys directly, so the menus show every change at once; "Cancel"
// puts back the table as it was when the dialog opened.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/key_lists.h"
#include "base/command_row.h"
#include "core/key_table.h"

namespace codalith {

struct App;

inline constexpr char kKeyCapturePrompt[] =
    "Press the key-combination you want to assign, or click a mouse button in this window. "
    "You can combine the Ctrl, Alt, and Shift keys with the key or mouse button.\n\n"
    "Press Esc to cancel.";

// How the dialog was left.
enum class KeyDialogEnd { Ok, Cancel, Run, Menu, List };

// What the capture prompt does after one key code.
enum class CaptureStep {
  GoOn,      // ignored, refused (a beep) or declined: keep waiting for a key
  Assigned,  // the key is now the command's: the capture ends
  Ended,     // Esc: the capture ends without a change
};

class KeyAssignments {
 public:
  // Takes the command list and remembers the key table for "Cancel".
  explicit KeyAssignments(App& app);
  KeyAssignments(const KeyAssignments&) = delete;
  KeyAssignments& operator=(const KeyAssignments&) = delete;

  const std::vector<CommandListEntry>& Commands() const { return commands_; }
  // The list index of a command number, or Commands().size() when it is not listed.
  size_t IndexOf(CommandNumber command) const;

  struct KeyRow {
    size_t position = 0;  // in the key table
    uint32_t key = 0;
    std::string name;
  };
  // The keys of the command at list index `index`, in table order.
  std::vector<KeyRow> KeysOf(size_t index) const;

  // "Add": one key code from the capture prompt for the command at `index`. Asks "Record as
  // a Double-Click?" for a single click, "Should the mouse pointer make a selection before
  // running the command?" for a built-in command's click, and, when the key belongs to
  // another named command, "OK to remove that keystroke from the "%s" command?".
  CaptureStep OfferKey(size_t index, uint32_t keyCode);
  // "Delete": unbinds `key` from the command at list index `index`; false when that command
  // does not have it.
  bool DeleteKey(size_t index, uint32_t key);
  // "Reset..": after "Are you sure you want to reset keyboard to defaults?" (OK/Cancel),
  // replaces the table with layout 1 or 2. False when declined or not a layout.
  bool Reset(int layout);

  // Leaves the dialog: Cancel restores the table; Run, Menu and List queue the selected
  // command, "Menu Assignments..." or "Create Key List". Then user commands the dialog made
  // for custom commands and macros are deleted again unless they got a key or were queued.
  void Finish(KeyDialogEnd end, size_t selected);

 private:
  // The command of list entry `index`, making a user command for a custom command or macro
  // that has none yet.
  CommandNumber CommandAt(size_t index);
  void Changed();

  App& app_;
  std::vector<CommandListEntry> commands_;
  std::vector<KeyBinding> before_;
  std::vector<CommandNumber> created_;
};

// For "Menu..": the command that "Menu Assignments..." should start with selected, handed
// over once (0: none).
CommandNumber TakeMenuPreselection();
// The command (of that name) the next "Key Assignments..." or "Menu Assignments..." starts
// with selected (the Custom Commands dialog's "Menu.." and "Keys..").
void PreselectAssignment(const std::string& name, CommandNumber command);

// Shows the dialog (a table of the dialog toolkit: the command list, the selected command's
// keys and the buttons) over `dialog`; returns how it was left, with the selected list index.
KeyDialogEnd RunKeyAssignmentsDialog(App& app, KeyAssignments& dialog, size_t& selected);

// Row 72: Key Assignments...
CommandStatus HandleKeyAssignments(App& app, CommandNumber command);

}  // namespace codalith
