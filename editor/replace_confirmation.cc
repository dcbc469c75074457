/*
 * Asks the question for each match of a confirmed replace through one modeless dialog that lives
 * as long as this object. Ask selects the match and refreshes the windows. On its first call it
 * builds the dialog; on later calls it re-enables the buttons. It then pumps the dialog until the
 * callback records a pressed button in pressed_ or the dialog ends. Afterwards it disables the
 * buttons and maps the id to an answer.
 */
#include "editor/replace_confirmation.h"

#include "base/dialog.h"
#include "base/frontend.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "view/document_window.h"

namespace codalith {

namespace {

using CT = ControlType;

constexpr int32_t kYes = 6, kNo = 7, kAll = 8;
// Every button that EnableButtons toggles, Cancel included.
constexpr int32_t kButtons[] = {kYes, kNo, kCancelId, kAll};

}  // namespace

ReplaceConfirmation::ReplaceConfirmation(App& app) : app_(app) {}

ReplaceConfirmation::~ReplaceConfirmation() {
  if (dialog_) CloseModelessDialog(*dialog_);
}

// Requires dialog_ to exist; Ask calls this only after the dialog has been opened.
void ReplaceConfirmation::EnableButtons(bool on) {
  for (int32_t id : kButtons) dialog_->EnableControl(id, on);
}

ReplaceAnswer ReplaceConfirmation::Ask(DocumentWindow& w, int32_t line, int32_t start,
                                       int32_t end) {
  MoveCaret(w, line, static_cast<uint32_t>(start), CaretMove::Place);
  if (end > start) MoveCaret(w, line, static_cast<uint32_t>(end), CaretMove::Extend);
  app_.frontend.RefreshWindows();
  if (!dialog_) {
    DialogTemplate t;
    t.title = "Replace ? ";
    t.height = 2;
    t.width = 46;
    // The buttons answer through the callback and never close the dialog themselves.
    t.controls = {
        {0, 1, 1, 10, "&Yes", CT::PushButton, control_flag::kDefault, kYes},
        {0, 12, 1, 10, "&No", CT::PushButton, 0, kNo},
        {0, 23, 1, 10, "Cancel", CT::PushButton, 0, kCancelId},
        {0, 34, 1, 10, "&All", CT::PushButton, 0, kAll},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    t.callback = [this](Dialog&, DialogEvent event, DialogEventArgs& args) -> int32_t {
      // Only Activated events record an id; the loop in Ask reads it.
      if (event == DialogEvent::Activated) pressed_ = args.id;
      return 0;
    };
    dialog_ = OpenModelessDialog(t, {});
  } else {
    EnableButtons(true);
  }
  // Reset before pumping so that the answer to an earlier match is never reused for this one.
  pressed_ = 0;
  while (pressed_ == 0 && !dialog_->ended()) PumpModelessDialog(*dialog_, 100);
  EnableButtons(false);
  switch (pressed_) {
    case kYes:
      return ReplaceAnswer::Yes;
    case kNo:
      return ReplaceAnswer::No;
    case kAll:
      return ReplaceAnswer::All;
    // An ended dialog leaves pressed_ at 0, which lands here, as does the Cancel button.
    default:
      return ReplaceAnswer::Cancel;
  }
}

}  // namespace codalith
