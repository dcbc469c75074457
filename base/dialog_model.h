#pragma once
// A dialog the core asks the front end to run. The model holds what the dialog shows, the
// rules between its controls and the answer it closed with; the feature that owns the dialog
// owns its model. A front end shows the form it has for the model (the Qt front end finds it by
// the model's type); a front end without that form lets the model ask for its fields with plain
// prompts, so every dialog can be answered in batch runs too.

#include <string>

namespace codalith {

class Frontend;

class DialogModel {
 public:
  virtual ~DialogModel() = default;
  // The dialog's title, as its form shows it and batch output names it.
  virtual std::string DialogTitle() const = 0;
  // Runs the dialog without its form: its text fields through `frontend`'s prompts, then its
  // default button. False when a prompt was cancelled.
  virtual bool RunWithPrompts(Frontend& frontend) = 0;
};

}  // namespace codalith
