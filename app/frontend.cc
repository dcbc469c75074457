/*
 * Chooses the button an alert falls back to, names alert kinds for display, and runs the search
 * dialog as a series of text prompts on the front end.
 */
#include "app/frontend.h"

namespace codalith {

AlertButton DefaultButton(const AlertRequest& request) {
  switch (request.kind) {
    case AlertKind::OkCancel:
      return AlertButton::Ok;
    case AlertKind::Info:
    case AlertKind::Error:
      return AlertButton::Ok;
    case AlertKind::YesNo:
      // Only YesNo honours defaultNo; YesNoCancel and YesNoStop default to Yes.
      return request.defaultNo ? AlertButton::No : AlertButton::Yes;
    case AlertKind::YesNoCancel:
      return AlertButton::Yes;
    case AlertKind::YesNoStop:
      return AlertButton::Yes;
  }
  return AlertButton::Ok;
}

const char* AlertKindWord(AlertKind kind) {
  switch (kind) {
    case AlertKind::Info:
      return "info";
    case AlertKind::Error:
      return "error";
    case AlertKind::YesNoStop:
      return "stop";
    default:
      return "question";
  }
}

std::optional<SearchDialogResult> Frontend::SearchDialog(const SearchDialogState& start) {
  SearchDialogModel dialog(start);
  const char* title = SearchDialogTitle(start.kind);
  for (SearchDialogField field : {SearchDialogField::Pattern, SearchDialogField::Replacement}) {
    // The pattern is always asked, the replacement only for Replace; cancelling either prompt
    // returns nullopt, and the result comes from pressing the kind's first button.
    if (field == SearchDialogField::Replacement && start.kind != SearchDialogKind::Replace) break;
    const std::string& initial =
        field == SearchDialogField::Pattern ? start.pattern : start.replacement;
    const auto text = Prompt(title, SearchDialogFieldLabel(start.kind, field), initial);
    if (!text) return std::nullopt;
    dialog.SetText(field, *text);
  }
  return dialog.Press(SearchDialogButtons(start.kind).front());
}

}  // namespace codalith
