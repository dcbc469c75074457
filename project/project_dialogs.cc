/*
 * Builds and runs four dialogs: synchronize, project options, project report and choose project.
 * Each function fills a DialogTemplate with controls, ends the list with OK and Cancel, and hands
 * RunDialog pointers to local words that start from the caller's values. Only when RunDialog
 * returns kOkId are the words copied back into the caller's struct or string; otherwise it is left
 * untouched and the function returns false. The choose-project dialog also answers list and button
 * events through a callback over a sorted list of known project names.
 */
#include "project/project_dialogs.h"

#include <algorithm>
#include <array>

#include "base/dialog.h"
#include "base/file_chooser.h"
#include "base/list_filter.h"
#include "parse/symbol_type.h"
#include "project/project_list.h"
#include "project/symbol_criteria.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Marks the end of a control list, so AddOkCancel pushes it last and nothing may be appended after
// that call.
constexpr ControlRecord kEnd{0, 0, 0, 0, nullptr, CT::End};

// Turns a bool into the 0 or 1 word a check box is given and hands back.
int32_t Word(bool b) {
  return b ? 1 : 0;
}

// OK and Cancel on one row, right-aligned in a dialog `width` columns wide.
void AddOkCancel(std::vector<ControlRecord>& controls, int32_t row, int32_t width) {
  // Each button is 10 wide with one free column between them; for width 44, OK covers columns 22
  // to 31 and Cancel 33 to 42.
  controls.push_back({row, width - 22, 1, 10, "OK", CT::PushButton, cf::kOk, kOkId});
  controls.push_back({row, width - 11, 1, 10, "Cancel", CT::PushButton, cf::kCancel, kCancelId});
  controls.push_back(kEnd);
}

}  // namespace

bool RunSynchronizeDialog(SyncChoices& choices) {
  DialogTemplate t;
  t.title = "Synchronize Files";
  t.height = 7;
  t.width = 44;
  t.controls = {
      {1, 2, 1, 40, "Add new files automatically", CT::CheckBox, 0, 101},
      {2, 2, 1, 40, "Force all files to be updated", CT::CheckBox, 0, 102},
      {3, 2, 1, 40, "Suppress warning messages", CT::CheckBox, 0, 103},
  };
  AddOkCancel(t.controls, 5, t.width);
  // These words start from the caller's choices and are passed in the same order as the three
  // check boxes above.
  int32_t addNew = Word(choices.addNew), force = Word(choices.force),
          suppress = Word(choices.suppressWarnings);
  if (RunDialog(t, {&addNew, &force, &suppress}) != kOkId) return false;
  choices = {addNew != 0, force != 0, suppress != 0};
  return true;
}

bool RunProjectOptionsDialog(ProjectOptionChoices& choices, ProjectOptionsScope scope) {
  DialogTemplate t;
  t.title = "Project Options";
  // The extra quick-search check box takes row 5, so the dialog grows a row and OK/Cancel move
  // from row 5 to row 6 (height minus 3).
  t.height = scope == ProjectOptionsScope::OpenProject ? 9 : 8;
  t.width = 54;
  t.controls = {
      {0, 1, 350, 25, "Use Configuration from", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, 110},
      {125, 2, 1, 22, "Project", CT::RadioButton},
      {225, 2, 1, 22, "Global File", CT::RadioButton},
      {0, 28, 350, 25, "Use Workspace from", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, 120},
      {125, 29, 1, 22, "Project", CT::RadioButton},
      {225, 29, 1, 22, "Global File", CT::RadioButton},
      {4, 2, 1, 50, "Change to root directory when opened", CT::CheckBox, 0, 130},
  };
  // The optional box must be pushed before AddOkCancel, which appends kEnd.
  if (scope == ProjectOptionsScope::OpenProject) {
    t.controls.push_back({5, 2, 1, 50, "Maintain Quick Search Index", CT::CheckBox, 0, 140});
  }
  AddOkCancel(t.controls, t.height - 3, t.width);
  // Each radio group's word is 1 for its second button (Global File) and 0 for Project, matching
  // how it is read back below.
  int32_t config = Word(choices.globalConfiguration), workspace = Word(choices.globalWorkspace),
          root = Word(choices.changeToRoot), index = Word(choices.quickSearchIndex);
  DialogData data = {&config, &workspace, &root};
  // Outside an open project, index is never handed to the dialog, so quickSearchIndex goes back
  // out unchanged.
  if (scope == ProjectOptionsScope::OpenProject) data.push_back(&index);
  if (RunDialog(t, data) != kOkId) return false;
  choices = {config == 1, workspace == 1, root != 0, index != 0};
  return true;
}

bool RunProjectReportDialog(ReportOptions& o) {
  DialogTemplate t;
  t.title = "Project Report";
  t.height = 18;
  t.width = 68;
  t.controls = {
      {0, 1, 7, 28, "Files", CT::GroupBox},
      {1, 2, 1, 26, "Size", CT::CheckBox},
      {2, 2, 1, 26, "OBJ Size", CT::CheckBox},
      {3, 2, 1, 26, "Line Count", CT::CheckBox},
      {4, 2, 1, 26, "Modification Date", CT::CheckBox},
      {5, 2, 1, 26, "Normalize File Names", CT::CheckBox},
      {7, 1, 5, 28, "Symbols", CT::GroupBox},
      {8, 2, 1, 26, "Include Symbols", CT::CheckBox},
      {9, 2, 1, 26, "Line Numbers", CT::CheckBox},
      {10, 2, 1, 26, "Parameters", CT::CheckBox},
      {12, 1, 4, 28, "Sort by", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, 150},
      {13, 2, 1, 26, "Occurence", CT::RadioButton},
      {14, 2, 1, 26, "Name", CT::RadioButton},
      {0, 31, 16, 36, "Criteria", CT::GroupBox},
  };
  // Element i gets id 200+i; i=10, for example, lands in the second column (49) at row
  // 100+1*150=250 hundredths.
  for (size_t i = 0; i < kCriteria.size(); ++i) {
    // Two columns of boxes, a row and a half apart (positions in hundredths).
    int32_t rowHundredths = 100 + static_cast<int32_t>(i % 9) * 150;
    t.controls.push_back({rowHundredths, i < 9 ? 32 : 49, 1, 17, kCriteria[i].label, CT::CheckBox,
                          0, 200 + static_cast<int32_t>(i)});
  }
  AddOkCancel(t.controls, 16, t.width);

  // The pointers go in control order: these eight check boxes, then the sort radio group, then the
  // criteria boxes.
  std::array<int32_t, 8> flags = {
      Word(o.size),           Word(o.objSize),        Word(o.lineCount),   Word(o.date),
      Word(o.normalizeNames), Word(o.includeSymbols), Word(o.lineNumbers), Word(o.parameters)};
  int32_t sort = Word(o.sortByName);
  std::array<int32_t, kCriteria.size()> criteria{};
  for (size_t i = 0; i < kCriteria.size(); ++i)
    criteria[i] = Word(o.criteria & CriterionBit(kCriteria[i]));
  DialogData data;
  for (int32_t& f : flags) data.push_back(&f);
  data.push_back(&sort);
  for (int32_t& c : criteria) data.push_back(&c);
  if (RunDialog(t, data) != kOkId) return false;

  o.size = flags[0];
  o.objSize = flags[1];
  o.lineCount = flags[2];
  o.date = flags[3];
  o.normalizeNames = flags[4];
  o.includeSymbols = flags[5];
  o.lineNumbers = flags[6];
  o.parameters = flags[7];
  // A sort word of 1 means the second button, Name, was chosen.
  o.sortByName = sort == 1;
  // The criteria mask is rebuilt from the boxes, so any bit with no box in kCriteria is cleared.
  o.criteria = 0;
  for (size_t i = 0; i < kCriteria.size(); ++i) {
    if (criteria[i]) o.criteria |= CriterionBit(kCriteria[i]);
  }
  return true;
}

bool RunChooseProjectDialog(Frontend& frontend, std::string_view title, std::string& name) {
  constexpr int32_t kName = 101, kProjects = 102, kBrowse = 103;
  std::vector<std::string> projects;
  // Only the project names are kept; the record numbers are not used.
  for (auto& [record, projectName] : ListProjectRecords()) projects.push_back(projectName);
  // Sorted as type-to-find expects.
  std::sort(projects.begin(), projects.end(),
            [](const std::string& a, const std::string& b) { return CompareListNames(a, b) < 0; });
  std::string caption(title);
  DialogTemplate t;
  // The title is copied into caption so that a null-terminated string outlives the dialog run.
  t.title = caption.c_str();
  t.height = 13;
  t.width = 74;
  t.controls = {
      {1, 2, 1, 14, "&Project Name:", CT::StaticText},
      {1, 17, 1, 40, "", CT::Edit, 0, kName, 0, 256},
      {3, 2, 1, 20, "&Known Projects:", CT::StaticText},
      {4, 2, 8, 55, "", CT::List, cf::kDoubleClickDefault | cf::kSorted, kProjects},
      {1, 60, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
      {3, 60, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {5, 60, 1, 12, "&Browse..", CT::PushButton, 0, kBrowse},
      kEnd,
  };
  // The callback captures projects, caption and frontend by reference, which stay alive because
  // RunDialog returns before this function does.
  t.callback = [&](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(projects.size());
      case DialogEvent::ItemText:
        // An item index outside the list leaves the text untouched.
        if (args.item >= 0 && static_cast<size_t>(args.item) < projects.size()) {
          *args.text = projects[static_cast<size_t>(args.item)];
        }
        return 0;
      case DialogEvent::Opened:
        d.LinkEditToList(kProjects, kName);
        return 0;
      case DialogEvent::Idle:
        // Rechecked on every idle event, so OK is enabled only while the name field holds text.
        d.EnableControl(kOkId, d.ControlHasText(kName));
        return 0;
      case DialogEvent::Activated:
        if (args.id == kBrowse) {
          std::string path = d.GetControlText(kName);
          // The browse starts from the typed text; a chosen file is written to the name field and
          // OK is pressed, closing the dialog as if the user had clicked it.
          if (ChooseOpenFile(frontend, caption, {"Project Files (*.PR)"}, "PR", path, true)) {
            d.SetControlText(kName, path);
            d.PressControl(kOkId);
          }
        }
        return 0;
      default:
        return 0;
    }
  };
  // The caller's name is changed only on OK with a non-empty entry, so a copy is edited instead.
  std::string typed = name;
  int32_t selection = -1;
  // An empty name counts as a cancel.
  if (RunDialog(frontend, t, {&typed, &selection}) != kOkId || typed.empty()) return false;
  name = typed;
  return true;
}

}  // namespace codalith
