#include "app/dialog_answers.h"

#include <cctype>
#include <cstdlib>

#include "base/dialog.h"
#include "base/list_columns.h"

namespace codalith {

namespace {

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return std::string();
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The label of the group box around control `index`, or an empty string.
std::string GroupName(const Dialog& dialog, int index) {
  DialogUnitRect at = ControlUnitRect(dialog.control(index));
  for (int g = index - 1; g >= 0; --g) {
    if (dialog.control(g).type != ControlType::GroupBox) continue;
    DialogUnitRect box = ControlUnitRect(dialog.control(g));
    if (at.x >= box.x && at.x < box.x + box.width && at.y >= box.y && at.y < box.y + box.height) {
      return dialog.ControlName(g);
    }
  }
  return std::string();
}

// The first control named `own` (inside the group box `group` unless that is empty), or -1.
int FindNamed(const Dialog& dialog, std::string own, const std::string& group) {
  // Names are compared as the labels are: without trailing dots and colons ("Browse.." is
  // "Browse", "File Name:" is "File Name").
  while (!own.empty() && (own.back() == '.' || own.back() == ':' || own.back() == ' '))
    own.pop_back();
  for (int i = 0; i < dialog.controlCount(); ++i) {
    ControlType type = dialog.control(i).type;
    if (type == ControlType::StaticText || type == ControlType::GroupBox) continue;
    if (!SameName(dialog.ControlName(i), own)) continue;
    if (group.empty() || SameName(GroupName(dialog, i), group)) return i;
  }
  return -1;
}

// A control by "#ID", by its whole name, or by "GROUP/NAME" where two share a name. A name
// that is a control's whole label wins over the GROUP/NAME reading, so a label holding "/"
// ("Insert w/Args") is named as it stands.
int FindControl(const Dialog& dialog, const std::string& name) {
  if (name.size() > 1 && name[0] == '#') {
    return dialog.IndexOf(static_cast<int32_t>(std::strtol(name.c_str() + 1, nullptr, 10)));
  }
  const int whole = FindNamed(dialog, name, std::string());
  const size_t slash = name.find('/');
  if (whole >= 0 || slash == std::string::npos) return whole;
  return FindNamed(dialog, Trimmed(name.substr(slash + 1)), Trimmed(name.substr(0, slash)));
}

bool IsOn(const std::string& value) {
  return value == "on" || value == "1" || value == "yes" || value == "true";
}

// Whether a list row is named by `value`: its whole text, its text form (cells at their
// columns) or its first cell, without regard to case.
bool NamesItem(const Dialog& dialog, int index, const std::string& row, const std::string& value) {
  if (SameName(row, value)) return true;
  if (row.find('\t') == std::string::npos) return false;
  return SameName(ListRowAsText(row, dialog.listColumns(index)), value) ||
         SameName(row.substr(0, row.find('\t')), value);
}

// Chooses the item named by `value`: its text (see NamesItem) or its number.
std::string ChooseItem(Dialog& dialog, int index, const std::string& value) {
  int32_t count = dialog.ItemCount(index);
  for (int32_t item = 0; item < count; ++item) {
    if (NamesItem(dialog, index, dialog.ItemText(index, item), value)) {
      dialog.UserSelect(index, item);
      return std::string();
    }
  }
  char* end = nullptr;
  long item = std::strtol(value.c_str(), &end, 10);
  if (!value.empty() && *end == '\0' && item >= 0 && item < count) {
    dialog.UserSelect(index, static_cast<int32_t>(item));
    return std::string();
  }
  return "no item \"" + value + "\" in " + dialog.ControlName(index);
}

std::string Set(Dialog& dialog, int index, const std::string& value) {
  switch (dialog.control(index).type) {
    case ControlType::Edit:
      dialog.UserSetText(index, value);
      return std::string();
    case ControlType::CheckBox:
      if ((dialog.control(index).value != 0) != IsOn(value)) {
        dialog.Notify(index, ControlNotice::Clicked);
      }
      return std::string();
    case ControlType::RadioButton:
      if (IsOn(value)) dialog.Notify(index, ControlNotice::Clicked);
      return std::string();
    case ControlType::List:
    case ControlType::DropDownList:
      return ChooseItem(dialog, index, value);
    default:
      return dialog.ControlName(index) + " takes no value";
  }
}

}  // namespace

bool ParseDialogAction(const std::string& line, DialogAnswer& answer) {
  std::string text = Trimmed(line);
  DialogAction action;
  if (text == "escape") {
    action.kind = DialogAction::Kind::Escape;
  } else if (text.rfind("press ", 0) == 0) {
    action.kind = DialogAction::Kind::Press;
    action.control = Trimmed(text.substr(6));
  } else if (text.rfind("set ", 0) == 0) {
    size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    action.kind = DialogAction::Kind::Set;
    action.control = Trimmed(text.substr(4, eq - 4));
    // The value is the rest of the line after "= ", as typed.
    size_t start = eq + 1;
    if (start < text.size() && text[start] == ' ') ++start;
    action.value = text.substr(start);
  } else {
    return false;
  }
  answer.actions.push_back(std::move(action));
  return true;
}

std::string PlayDialogAnswer(Dialog& dialog, const DialogAnswer& answer) {
  for (const DialogAction& action : answer.actions) {
    if (dialog.ended()) break;
    if (action.kind == DialogAction::Kind::Escape) {
      dialog.Escape();
      continue;
    }
    int index = FindControl(dialog, action.control);
    std::string problem;
    if (index < 0) {
      problem = "no control \"" + action.control + "\"";
    } else if (!dialog.enabled(index)) {
      problem = "\"" + action.control + "\" is disabled";
    } else if (action.kind == DialogAction::Kind::Set) {
      problem = Set(dialog, index, action.value);
    } else {
      dialog.Notify(index, ControlNotice::Clicked);
    }
    if (!problem.empty()) {
      dialog.Abandon();
      return problem;
    }
  }
  if (!dialog.modal()) return std::string();
  if (!dialog.ended()) dialog.PressDefault();
  if (!dialog.ended()) {
    dialog.Abandon();
    return "the dialog stayed open";
  }
  return std::string();
}

}  // namespace codalith
