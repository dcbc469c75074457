/*
 * Shows the Renumber dialog, built at run time and seeded from `settings`, and writes the choices
 * back only on OK. The radix and the numbering mode are radio groups, and a callback does the
 * rest. On idle, the callback enables only the edit field that belongs to the chosen mode. On OK,
 * it parses that field and keeps the dialog open when the field holds no number. Auto mode always
 * stores a value of 0.
 */
#include "editor/renumber_dialog.h"

#include <string>

#include "base/alerts.h"
#include "base/dialog.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Ids of the mode radio group and its two edit fields; the callback looks the controls up by these
// ids.
constexpr int32_t kNumbers = 120, kStartAt = 121, kOffset = 122;

}  // namespace

bool RunRenumberDialog(RenumberSettings& settings) {
  DialogTemplate t;
  t.title = "Renumber";
  t.height = 9;
  t.width = 60;
  t.controls = {
      {0, 1, 550, 20, "Radix", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, 110},
      {1, 2, 1, 17, "Auto", CT::RadioButton},
      {2, 2, 1, 17, "Decimal", CT::RadioButton},
      {3, 2, 1, 17, "Hex", CT::RadioButton},
      {4, 2, 1, 17, "Octal", CT::RadioButton},
      {0, 23, 550, 36, "Numbers", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kNumbers},
      {1, 24, 1, 12, "Auto", CT::RadioButton},
      {2, 24, 1, 12, "Start at", CT::RadioButton},
      {3, 24, 1, 12, "Offset", CT::RadioButton},
      {2, 37, 1, 20, "", CT::Edit, 0, kStartAt, 0, 21},
      {3, 37, 1, 20, "", CT::Edit, 0, kOffset, 0, 21},
      {6, 36, 1, 10, "OK", CT::PushButton, cf::kOk, kOkId},
      {6, 48, 1, 10, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  int32_t radix = static_cast<int32_t>(settings.radix);
  int32_t mode = static_cast<int32_t>(settings.mode);
  std::string startAt, offset;
  int64_t value = settings.value;
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    // Idle events re-evaluate the enabled state each time, so switching the radio button enables
    // the matching field on the next idle pass.
    if (event == DialogEvent::Idle) {
      // Each field belongs to its choice.
      const int32_t chosen = d.GetControlValue(kNumbers);
      d.EnableControl(kStartAt, chosen == static_cast<int32_t>(RenumberMode::StartAt));
      d.EnableControl(kOffset, chosen == static_cast<int32_t>(RenumberMode::Offset));
    } else if (event == DialogEvent::CloseQuestion && d.result() == kOkId) {
      const int32_t chosen = d.GetControlValue(kNumbers);
      // Auto needs no number, so OK closes at once without reading either field.
      if (chosen == static_cast<int32_t>(RenumberMode::Auto)) return 0;
      const int32_t field =
          chosen == static_cast<int32_t>(RenumberMode::StartAt) ? kStartAt : kOffset;
      std::string text = d.GetControlText(field);
      // Leading spaces and tabs are stripped before parsing; a field holding only blanks becomes
      // empty rather than being left as is.
      size_t lead = text.find_first_not_of(" \t");
      text.erase(0, lead == std::string::npos ? text.size() : lead);
      // A failed parse refuses the close and puts the focus back on the offending field, so the
      // user stays in the dialog to correct it.
      if (!ParseRenumberValue(text, value)) {
        AlertF(AlertKind::Error, "Not a valid number: %s", text);
        d.RefuseClose();
        d.FocusControl(field);
      }
    }
    (void)args;
    return 0;
  };
  if (RunDialog(t, {&radix, &mode, &startAt, &offset}) != kOkId) return false;
  settings.radix = static_cast<RenumberRadix>(radix);
  settings.mode = static_cast<RenumberMode>(mode);
  // Auto stores 0; the other modes store the number parsed from their own field at the moment OK
  // was pressed.
  settings.value = settings.mode == RenumberMode::Auto ? 0 : value;
  return true;
}

}  // namespace codalith
