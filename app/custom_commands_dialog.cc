/*
 * Runs the Custom Commands dialog over a reference to the program's custom command set, so adds,
 * changes and removals take effect at once. Run tidies the set, caches its names in order and runs
 * the dialog. The callback answers the list's count and text queries, updates the buttons on idle
 * and reacts to activations. Add, Run, Menu.. and Keys.. go through Store, which saves the fields
 * as a command. For the last three it also records a command in queued_ and abandons the dialog.
 * Run queues that command once the dialog has returned, and every stored change marks the
 * configuration changed.
 */
#include "app/custom_commands_dialog.h"

#include <memory>
#include <string>
#include <vector>

#include "app/key_assignments.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/file_chooser.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/services.h"
#include "editor/custom_command_set.h"
#include "search/pattern.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kListId = 101, kNameId = 102, kRunId = 103, kBrowseId = 104, kIconicId = 105,
                  kCaptureId = 106, kPasteId = 107, kSaveFirstId = 108, kPauseId = 109,
                  kBeepId = 110, kWaitId = 111, kShareId = 112, kExitId = 113, kParseId = 114,
                  kOrderId = 115, kPatternId = 116, kAddId = 120, kRemoveId = 121, kCloseId = 122,
                  kRunButtonId = 123, kMenuId = 124, kKeysId = 125;

// The boxes and the flag each one sets ("Iconic Window" sets its flag when not checked).
struct FlagBox {
  int32_t id;
  uint32_t flag;
};
// One table drives both Fill and Store, so the mapping from box to flag is kept in one place.
// Iconic stays out of the table because its flag is inverted.
constexpr FlagBox kBoxes[] = {{kCaptureId, cc::kCaptureOutput},    {kPasteId, cc::kPasteOutput},
                              {kSaveFirstId, cc::kSaveFilesFirst}, {kPauseId, cc::kPauseWhenDone},
                              {kBeepId, cc::kBeepWhenDone},        {kWaitId, cc::kWaitUntilDone},
                              {kShareId, cc::kShareFiles},         {kExitId, cc::kExitFirst},
                              {kParseId, cc::kParseLinks}};

class CustomCommandsRun {
 public:
  explicit CustomCommandsRun(App& app) : app_(app), set_(ProgramCustomCommands()) {}

  void Run() {
    // Tidies the set before the names are cached, so the list shows the set as tidied.
    set_.Tidy();
    Refill();
    DialogTemplate t;
    t.title = "Custom Commands";
    t.height = 22;
    t.width = 96;
    t.controls = {
        {1, 2, 1, 24, "&Command:", CT::StaticText},
        {2, 2, 17, 24, "", CT::List, 0, kListId},
        {1, 28, 1, 8, "&Name:", CT::StaticText},
        {1, 36, 1, 42, "", CT::Edit, 0, kNameId, 0, static_cast<int32_t>(kMaxCustomCommandName)},
        {3, 28, 1, 8, "R&un:", CT::StaticText},
        {3, 36, 1, 42, "", CT::Edit, 0, kRunId, 0, static_cast<int32_t>(kMaxCustomCommandRun)},
        {5, 64, 1, 14, "&Browse..", CT::PushButton, 0, kBrowseId},
        {7, 28, 5, 22, "Output", CT::GroupBox},
        {8, 29, 1, 20, "&Iconic Window", CT::CheckBox, 0, kIconicId},
        {9, 29, 1, 20, "&Capture Output", CT::CheckBox, 0, kCaptureId},
        {10, 29, 1, 20, "&Paste Output", CT::CheckBox, 0, kPasteId},
        {7, 52, 8, 26, "Control", CT::GroupBox},
        {8, 53, 1, 24, "&Save Files First", CT::CheckBox, 0, kSaveFirstId},
        {9, 53, 1, 24, "Pause &When Done", CT::CheckBox, 0, kPauseId},
        {10, 53, 1, 24, "&Beep When Done", CT::CheckBox, 0, kBeepId},
        {11, 53, 1, 24, "Wait &Until Done", CT::CheckBox, 0, kWaitId},
        {12, 53, 1, 24, "S&hare Files", CT::CheckBox, 0, kShareId},
        {13, 53, 1, 24, "&Exit to Windows", CT::CheckBox, 0, kExitId},
        {15, 28, 6, 50, "Source Links in Output", CT::GroupBox},
        {16, 29, 1, 26, "Parse &Links in Output", CT::CheckBox, 0, kParseId},
        {16, 56, 1, 20, "Pattern Contains:", CT::StaticText},
        {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kOrderId},
        {17, 56, 1, 20, "&File, then Line", CT::RadioButton},
        {18, 56, 1, 20, "Line, &then File", CT::RadioButton},
        {19, 29, 1, 8, "Pa&ttern", CT::StaticText},
        {19, 38, 1, 38, "", CT::Edit, 0, kPatternId, 0,
         static_cast<int32_t>(kMaxCustomCommandPattern)},
        {1, 82, 1, 12, "&Add", CT::PushButton, cf::kDefault, kAddId},
        {3, 82, 1, 12, "Remove", CT::PushButton, 0, kRemoveId},
        {5, 82, 1, 12, "Close", CT::PushButton, cf::kCancel | cf::kCloses, kCloseId},
        {7, 82, 1, 12, "Run", CT::PushButton, 0, kRunButtonId},
        {9, 82, 1, 12, "Menu..", CT::PushButton, 0, kMenuId},
        {11, 82, 1, 12, "Keys..", CT::PushButton, 0, kKeysId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    // Capturing `this` is sound because RunDialog returns before Run does.
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };
    // Nothing selected, empty fields, "Pause When Done" alone checked, "File, then Line" and
    // the compiler message pattern.
    int32_t selected = -1, iconic = 0, capture = 0, paste = 0, saveFirst = 0, pause = 1, beep = 0,
            wait = 0, share = 0, exitFirst = 0, parse = 0, order = 0;
    std::string name, run, pattern = kCompilerLinkPattern;
    RunDialog(app_.frontend, t,
              {&selected, &name, &run, &iconic, &capture, &paste, &saveFirst, &pause, &beep, &wait,
               &share, &exitFirst, &parse, &order, &pattern});
    // A nonzero queued_ is queued only after the dialog has closed, so the command or assignment
    // dialog comes after this one.
    if (queued_) QueueCommand(app_, queued_);
  }

 private:
  // Each entry pairs a command's name with its index in the set. The list shows the name, and Get
  // uses the index.
  void Refill() { names_ = set_.NamesInOrder(); }

  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(names_.size());
      case DialogEvent::ItemText:
        // Out-of-range items get no text, which guards against a list count that is out of date.
        if (args.item >= 0 && static_cast<size_t>(args.item) < names_.size())
          *args.text = names_[static_cast<size_t>(args.item)].first;
        return 0;
      case DialogEvent::Idle:
        // Runs on every idle. Add reads "Change" when the name already exists, Add and Run need a
        // name, and Remove needs an existing one. Exit to Windows disables Capture, Paste and
        // Wait.
        UpdateButtons(d);
        return 0;
      case DialogEvent::Activated:
        Activated(d, args.id);
        return 0;
      default:
        return 0;
    }
  }

  void UpdateButtons(Dialog& d) {
    const std::string name = d.GetControlText(kNameId);
    const bool exists = set_.Find(name) >= 0;
    d.SetControlText(kAddId, exists ? "Ch&ange" : "&Add");
    d.EnableControl(kAddId, !name.empty());
    d.EnableControl(kRunButtonId, !name.empty());
    d.EnableControl(kRemoveId, exists);
    const bool exitFirst = d.GetControlValue(kExitId) != 0;
    for (int32_t id : {kCaptureId, kPasteId, kWaitId}) d.EnableControl(id, !exitFirst);
  }

  void Fill(Dialog& d, const CustomCommand& c) {
    d.SetControlText(kNameId, c.name);
    d.SetControlText(kRunId, c.run);
    d.SetControlText(kPatternId, c.pattern);
    // The box is checked when kNotIconic is clear. The radio value 0 is "File, then Line" and 1 is
    // "Line, then File".
    d.SetControlValue(kIconicId, (c.flags & cc::kNotIconic) ? 0 : 1);
    for (const FlagBox& box : kBoxes) d.SetControlValue(box.id, (c.flags & box.flag) ? 1 : 0);
    d.SetControlValue(kOrderId, (c.flags & cc::kLineThenFile) ? 1 : 0);
  }

  void Activated(Dialog& d, int32_t id) {
    switch (id) {
      case kListId: {
        // Fills the fields from the command at the selected entry's stored set index.
        const int32_t item = d.GetControlValue(kListId);
        if (item >= 0 && static_cast<size_t>(item) < names_.size())
          Fill(d, set_.Get(names_[static_cast<size_t>(item)].second));
        break;
      }
      case kCaptureId:
        // Keeps the rule that Parse Links implies Capture Output. Unchecking Capture clears Parse,
        // and checking Parse sets Capture and supplies the compiler pattern when the field is
        // empty.
        if (!d.GetControlValue(kCaptureId)) d.SetControlValue(kParseId, 0);
        break;
      case kParseId:
        if (d.GetControlValue(kParseId)) {
          d.SetControlValue(kCaptureId, 1);
          if (d.GetControlText(kPatternId).empty())
            d.SetControlText(kPatternId, kCompilerLinkPattern);
        }
        break;
      case kBrowseId: {
        std::string path = d.GetControlText(kRunId);
        if (ChooseOpenFile(app_.frontend, "Locate Program File", {"Program Files (*)"}, "", path,
                           true)) {
          // A path with a space and no quote is wrapped in quotes, so /opt/my tools/run becomes
          // "/opt/my tools/run". A path already holding a quote is left as chosen.
          if (path.find(' ') != std::string::npos && path.find('"') == std::string::npos)
            path = "\"" + path + "\"";
          d.SetControlText(kRunId, path);
        }
        break;
      }
      case kAddId:
      case kRunButtonId:
      case kMenuId:
      case kKeysId:
        Store(d, id);
        break;
      case kRemoveId:
        Remove(d);
        break;
      default:
        break;
    }
  }

  // Add/Change, Run, Menu.. and Keys..: the pattern checked, the command stored, then what the
  // button does beyond that.
  void Store(Dialog& d, int32_t button) {
    std::string pattern = d.GetControlText(kPatternId);
    const bool parse = d.GetControlValue(kParseId) != 0;
    if (parse) {
      std::unique_ptr<CompiledPattern> compiled;
      // The pattern compiles as a regular expression. It must have one or two groups, or the field
      // regains focus and nothing is stored.
      if (CompilePattern(pattern, {.regularExpression = true}, compiled) != PatternStatus::Ok) {
        d.FocusControl(kPatternId);
        return;
      }
      if (compiled->groupCount < 1 || compiled->groupCount > 2) {
        Alert(AlertKind::Error, "You must include a Group in the error pattern.");
        d.FocusControl(kPatternId);
        return;
      }
    } else {
      // Without Parse Links the command is stored with no pattern.
      pattern.clear();
    }
    uint32_t flags = d.GetControlValue(kIconicId) ? 0 : cc::kNotIconic;
    for (const FlagBox& box : kBoxes)
      if (d.GetControlValue(box.id)) flags |= box.flag;
    if (d.GetControlValue(kOrderId) == 1) flags |= cc::kLineThenFile;
    const std::string name = d.GetControlText(kNameId);
    const std::string run = d.GetControlText(kRunId);
    // An empty name stores nothing, and the check at 474 then skips the button's further action.
    if (!name.empty()) {
      const int index = set_.Find(name);
      const bool ok = index >= 0 ? set_.Change(index, flags, run, pattern)
                                 : set_.Add({name, run, pattern, flags});
      // A refused Add or Change returns before the configuration is marked changed.
      if (!ok) return;
      Refill();
      d.RefreshList(kListId);
      // The stored command is selected again by name, since the cached order can move after an
      // add.
      for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i].first == name) d.SelectListItem(kListId, static_cast<int32_t>(i));
    }
    app_.configuration->MarkChanged(app_);
    if (button == kAddId || name.empty()) return;
    // Run queues the user command found by name. Menu.. and Keys.. queue the assignment dialog
    // with that command preselected.
    const CommandNumber user = app_.dispatcher.userCommands.ForName(name);
    queued_ = button == kRunButtonId ? user
              : button == kMenuId    ? kCmdMenuAssignments
                                     : kCmdKeyAssignments;
    if (button != kRunButtonId) PreselectAssignment(name, user);
    d.Abandon();
  }

  void Remove(Dialog& d) {
    // Removal goes by the name field, not the list selection. An unknown name only plays the error
    // sound.
    const int index = set_.Find(d.GetControlText(kNameId));
    if (index < 0) {
      PlaySound(kSoundError);
      return;
    }
    set_.Remove(index);
    Refill();
    d.RefreshList(kListId);
    // Clears the list's selection, since the removed entry's row no longer holds it.
    d.SelectListItem(kListId, -1);
    app_.configuration->MarkChanged(app_);
  }

  App& app_;
  CustomCommandSet& set_;
  std::vector<std::pair<std::string, int>> names_;
  // The command to queue after the dialog closes, where 0 means none.
  CommandNumber queued_ = 0;
};

}  // namespace

// Returns Done whatever the user did in the dialog.
CommandStatus HandleCustomCommands(App& app, CommandNumber) {
  CustomCommandsRun(app).Run();
  return CommandStatus::Done;
}

}  // namespace codalith
