#pragma once
// Scripted answers to dialogs, for batch runs and tests: which dialog is expected, the values
// given to its controls by name, and the button pressed, played on the running dialog as a
// user would (typing into fields, clicking boxes, choosing items, pressing buttons).
//
// In an answers file:
//   dialog Project Options
//   set Project name = kernel
//   set Case sensitive = on
//   press OK
// A control is named by its label without '&' and trailing dots and ':' (an edit field or list by
// the label just before it), without regard to case; "GROUP/NAME" picks the one inside the group
// box GROUP where two controls share a name, unless the whole name is a control's label ("press
// Insert w/Args"); "#ID" names it by its id. A list item is named by its text, its first column
// or its number. "escape" closes the dialog as its close box does. Without a press, the dialog's
// default button is pressed at the end.

#include <string>
#include <vector>

namespace codalith {

class Dialog;

struct DialogAction {
  enum class Kind { Set, Press, Escape };
  Kind kind = Kind::Press;
  std::string control;
  std::string value;
};

struct DialogAnswer {
  std::string title;
  std::vector<DialogAction> actions;
};

// Parses one line of a dialog block ("set NAME = VALUE", "press NAME", "escape") into `answer`;
// false when the line is not one of them.
bool ParseDialogAction(const std::string& line, DialogAnswer& answer);

// Plays `answer` on an opened dialog; a modal dialog that is still open afterwards gets its
// default button pressed (a modeless one waits for its next answer). Returns an empty string,
// or what went wrong (a control the dialog does not have, a value that does not fit, a dialog
// that stayed open); the dialog is then cancelled.
std::string PlayDialogAnswer(Dialog& dialog, const DialogAnswer& answer);

}  // namespace codalith
