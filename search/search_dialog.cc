#include "search/search_dialog.h"

#include <algorithm>
#include <utility>

#include "base/frontend.h"
#include "base/key_code.h"
#include "base/edit_history.h"
#include "search/search_options.h"

namespace codalith {

namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;

// The option bit behind each box; 0 for the scope boxes, which are not options. "Case
// Sensitive" shows the ignore-case bit inverted.
uint32_t OptionBit(Box box) {
  switch (box) {
    case Box::CaseSensitive:
      return kSearchIgnoreCase;
    case Box::RegularExpressions:
      return kSearchRegularExpressions;
    case Box::WrapAround:
      return kSearchWrapAround;
    case Box::SelectWhenFound:
      return kSearchSelectWhenFound;
    case Box::WholeWords:
      return kSearchWholeWords;
    case Box::OneOccurrencePerLine:
      return kSearchOneOccurrencePerLine;
    case Box::PreserveOldCase:
      return kSearchPreserveOldCase;
    case Box::ConfirmReplacements:
      return kSearchConfirmReplacements;
    case Box::Selection:
    case Box::WholeFile:
      return 0;
  }
  return 0;
}

bool Inverted(Box box) {
  return box == Box::CaseSensitive;
}

bool Contains(const std::vector<uint32_t>& keys, uint32_t key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const char* SearchDialogTitle(SearchDialogKind kind) {
  return kind == SearchDialogKind::Search ? "Search" : "Replace";
}

const char* SearchDialogFieldLabel(SearchDialogKind kind, SearchDialogField field) {
  if (field == SearchDialogField::Replacement) return "New:";
  return kind == SearchDialogKind::Search ? "F&ind:" : "Old:";
}

std::vector<SearchDialogButton> SearchDialogButtons(SearchDialogKind kind) {
  if (kind == SearchDialogKind::Search)
    return {Button::Search, Button::Cancel, Button::All, Button::Files};
  return {Button::Replace, Button::Cancel, Button::Files};
}

const char* SearchDialogButtonText(SearchDialogKind kind, SearchDialogButton button) {
  switch (button) {
    case Button::Cancel:
      return "Cancel";
    case Button::Search:
      return "Search";
    case Button::All:
      return "All";
    case Button::Files:
      return kind == SearchDialogKind::Search ? "&Files..." : "Files...";
    case Button::Replace:
      return "Replace";
  }
  return "";
}

std::vector<SearchDialogBox> SearchDialogBoxes(SearchDialogKind kind) {
  if (kind == SearchDialogKind::Search)
    return {Box::CaseSensitive, Box::RegularExpressions, Box::WrapAround, Box::SelectWhenFound,
            Box::WholeWords,    Box::Selection,          Box::WholeFile};
  return {
      Box::CaseSensitive,      Box::RegularExpressions, Box::WrapAround, Box::OneOccurrencePerLine,
      Box::WholeWords,         Box::PreserveOldCase,    Box::Selection,  Box::WholeFile,
      Box::ConfirmReplacements};
}

const char* SearchDialogBoxLabel(SearchDialogBox box) {
  switch (box) {
    case Box::CaseSensitive:
      return "Case Sensitive";
    case Box::RegularExpressions:
      return "Use Regular Expressions";
    case Box::WrapAround:
      return "Wrap Around";
    case Box::SelectWhenFound:
      return "Select When Found";
    case Box::WholeWords:
      return "Whole Words Only";
    case Box::OneOccurrencePerLine:
      return "One Occurrence/Line";
    case Box::PreserveOldCase:
      return "Preserve Old Case";
    case Box::ConfirmReplacements:
      return "Confirm Replacements";
    case Box::Selection:
      return "Selection";
    case Box::WholeFile:
      return "Whole File";
  }
  return "";
}

SearchDialogState StartSearchDialog(SearchDialogKind kind, uint32_t options,
                                    std::string_view pattern, std::string_view replacement,
                                    bool selectionApplies) {
  SearchDialogState s;
  s.kind = kind;
  s.pattern = std::string(CutAtCharBoundary(pattern, kDialogFieldLength));
  s.replacement = std::string(CutAtCharBoundary(replacement, kDialogFieldLength));
  for (Box box : SearchDialogBoxes(kind)) {
    const uint32_t bit = OptionBit(box);
    if (bit != 0) s.Set(box, ((options & bit) != 0) != Inverted(box));
  }
  s.Set(Box::Selection, selectionApplies);
  if (kind == SearchDialogKind::Search) {
    s.backward = (options & kSearchBackward) != 0;
    s.Set(Box::WholeFile, false);
  } else {
    s.Set(Box::WrapAround, false);
    s.Set(Box::WholeFile, !selectionApplies);
  }
  return s;
}

uint32_t StoreSearchDialogOptions(const SearchDialogState& state, uint32_t options) {
  for (Box box : SearchDialogBoxes(state.kind)) {
    const uint32_t bit = OptionBit(box);
    if (bit == 0 || (state.kind == SearchDialogKind::Replace && box == Box::WrapAround)) continue;
    const bool on = state.Checked(box) != Inverted(box);
    options = on ? (options | bit) : (options & ~bit);
  }
  if (state.kind == SearchDialogKind::Search)
    options = state.backward ? (options | kSearchBackward) : (options & ~kSearchBackward);
  return options;
}

SearchDialogModel::SearchDialogModel(SearchDialogState start, EditHistory* history)
    : state_(std::move(start)), history_(history) {}

std::string& SearchDialogModel::Field(SearchDialogField field) {
  return field == SearchDialogField::Pattern ? state_.pattern : state_.replacement;
}

void SearchDialogModel::SetText(SearchDialogField field, std::string_view text) {
  Field(field) = std::string(CutAtCharBoundary(text, kDialogFieldLength));
}

void SearchDialogModel::SetChecked(SearchDialogBox box, bool on) {
  state_.Set(box, on);
  if (!on) return;
  switch (box) {
    case Box::WrapAround:
      state_.Set(Box::WholeFile, false);
      break;
    case Box::Selection:
      state_.Set(Box::WholeFile, false);
      state_.Set(Box::WrapAround, false);
      break;
    case Box::WholeFile:
      state_.Set(Box::Selection, false);
      state_.Set(Box::WrapAround, false);
      break;
    default:
      break;
  }
}

void SearchDialogModel::PressWord() {
  if (!state_.cursorWord.empty()) SetText(SearchDialogField::Pattern, state_.cursorWord);
}

bool SearchDialogModel::Enabled(SearchDialogButton button) const {
  const std::vector<Button> buttons = SearchDialogButtons(state_.kind);
  if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) return false;
  switch (button) {
    case Button::Search:
    case Button::All:
    case Button::Replace:
      return !state_.pattern.empty();
    case Button::Cancel:
    case Button::Files:
      return true;
  }
  return false;
}

std::optional<SearchDialogResult> SearchDialogModel::Press(SearchDialogButton button) {
  if (!Enabled(button)) return std::nullopt;
  answer_ = SearchDialogResult{button, state_};
  return answer_;
}

bool SearchDialogModel::RunWithPrompts(Frontend& frontend) {
  const char* title = SearchDialogTitle(state_.kind);
  for (SearchDialogField field : {SearchDialogField::Pattern, SearchDialogField::Replacement}) {
    if (field == SearchDialogField::Replacement && state_.kind != SearchDialogKind::Replace) break;
    const auto text =
        frontend.Prompt(title, SearchDialogFieldLabel(state_.kind, field), Field(field));
    if (!text) return false;
    SetText(field, *text);
  }
  return Press(SearchDialogButtons(state_.kind).front()).has_value();
}

bool SearchDialogModel::IsSearchKey(uint32_t keyCode) const {
  const uint32_t key = NormalizeKey(keyCode);
  return key != 0 && (Contains(state_.forwardKeys, key) || Contains(state_.backwardKeys, key));
}

std::optional<SearchDialogResult> SearchDialogModel::PressKey(uint32_t keyCode) {
  if (!IsSearchKey(keyCode)) return std::nullopt;
  if (state_.kind == SearchDialogKind::Search)
    state_.backward = Contains(state_.backwardKeys, NormalizeKey(keyCode));
  return Press(SearchDialogButtons(state_.kind).front());
}

const std::string& SearchDialogModel::Recall(SearchDialogField field, bool up) {
  std::string& text = Field(field);
  if (history_ != nullptr) {
    const std::string recalled = history_->Recall(text, up);
    if (!recalled.empty()) SetText(field, recalled);
  }
  return text;
}

void SearchDialogModel::LeaveField(SearchDialogField field) {
  if (history_ != nullptr) history_->Enter(Field(field));
}

}  // namespace codalith
