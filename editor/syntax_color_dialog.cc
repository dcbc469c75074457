/*
 * Runs the Syntax Color dialog: a virtual list of colour styles, a coloring checkbox, and buttons
 * to recolour or reset the styles. It first snapshots the style table and the coloring switch.
 * Each change made from the callback takes effect at once through Applied. Any ending but OK
 * restores the snapshot and redraws.
 */
#include "editor/syntax_color_dialog.h"

#include <optional>
#include <string>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/format.h"
#include "core/app.h"
#include "core/services.h"
#include "parse/syntax_styles.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

// Control ids that the callback switches on; the OK and Cancel buttons use kOkId and kCancelId
// instead.
constexpr int32_t kStylesId = 101, kColoringId = 102, kColorId = 103, kResetId = 104;

// Every change redraws the windows and marks the configuration changed, so the dialog needs no
// separate apply step.
void Applied(App& app) {
  app.frontend.RefreshWindows();
  app.configuration->MarkChanged(app);
}

}  // namespace

CommandStatus HandleSyntaxColor(App& app, CommandNumber) {
  const SyntaxStyleTable savedStyles = CurrentSyntaxStyles();
  const bool savedColoring = SyntaxColoring();
  DialogTemplate t;
  t.title = kSyntaxColorTitle;
  t.height = 14;
  t.width = 46;
  t.controls = {
      {0, 2, 1, 24, "Color &Style:", CT::StaticText},
      {1, 2, 10, 26, "", CT::List, 0, kStylesId},
      {12, 2, 1, 26, "Syntax Coloring", CT::CheckBox, 0, kColoringId},
      {1, 31, 1, 13, "OK", CT::PushButton, cf::kOk, kOkId},
      {3, 31, 1, 13, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {5, 31, 1, 13, "Color..", CT::PushButton, 0, kColorId},
      {7, 31, 1, 13, "Reset..", CT::PushButton, 0, kResetId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  // Reads the selected row; -1 (no selection) or any row outside the style range only beeps. After
  // a colour is chosen it reloads the list and selects the same row again.
  auto chooseColour = [&app](Dialog& d) {
    const int32_t item = d.GetControlValue(kStylesId);
    if (item < 0 || item >= kColourStyleCount) {
      PlaySound(kSoundWarning);
      return;
    }
    const auto style = static_cast<ColourStyle>(item);
    const std::string title = Format("%s Keyword Color", std::string(ColourStyleName(style)));
    if (const std::optional<uint32_t> rgb = app.frontend.ChooseColor(title, StyleRgb(style))) {
      SetStyleRgb(style, *rgb);
      Applied(app);
      d.RefreshList(kStylesId);
      d.SelectListItem(kStylesId, item);
    }
  };
  // The list holds no items of its own: ItemCount and ItemText answer from the ColourStyle range,
  // indexed by row.
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    switch (event) {
      case DialogEvent::ItemCount:
        return kColourStyleCount;
      case DialogEvent::ItemText:
        if (args.item >= 0 && args.item < kColourStyleCount)
          *args.text = std::string(ColourStyleName(static_cast<ColourStyle>(args.item)));
        return 0;
      case DialogEvent::Idle:
        // Color.. is enabled only while a style row is selected.
        d.EnableControl(kColorId, d.GetControlValue(kStylesId) >= 0);
        return 0;
      case DialogEvent::DoubleClicked:
        if (args.id == kStylesId) chooseColour(d);
        return 0;
      case DialogEvent::Activated:
        switch (args.id) {
          case kColoringId:
            // The checkbox takes effect on each click, not only on OK.
            SetSyntaxColoring(d.GetControlValue(kColoringId) != 0);
            Applied(app);
            return 0;
          case kColorId:
            chooseColour(d);
            return 0;
          case kResetId:
            // Reset asks first, then replaces the whole table with the defaults; a later Cancel
            // still brings back the table saved on entry.
            if (Alert(AlertKind::YesNo, kResetStylesQuestion) == AlertButton::Yes) {
              SetSyntaxStyles(DefaultSyntaxStyles());
              Applied(app);
              d.RefreshList(kStylesId);
            }
            return 0;
          default:
            return 0;
        }
      default:
        return 0;
    }
  };
  // The list starts on row 0, and the checkbox starts from the saved switch.
  int32_t style = 0, coloring = savedColoring ? 1 : 0;
  if (RunDialog(app.frontend, t, {&style, &coloring}) == kOkId) return CommandStatus::Done;
  // Cancel restores both values and redraws, but the configuration stays marked changed from any
  // earlier Applied call.
  SetSyntaxStyles(savedStyles);
  SetSyntaxColoring(savedColoring);
  app.frontend.RefreshWindows();
  return CommandStatus::Cancelled;
}

}  // namespace codalith
