/*
 * Describes and runs the Search and Replace dialogs. StartSearchDialog turns stored option bits
 * and the two texts into a SearchDialogState, and StoreSearchDialogOptions turns a state back into
 * bits. Both walk the same box list from SearchDialogBoxes and the same OptionBit mapping.
 * SearchDialogRun builds the control table from a state, binds one value slot per control through
 * data(), answers dialog events while the dialog is open, and turns the closing control into a
 * SearchDialogResult. RunSearchDialog does these steps in order for one dialog.
 */
#include "search/search_dialog.h"

#include <algorithm>
#include <utility>

#include "base/frontend.h"
#include "base/key_code.h"
#include "search/search_options.h"

namespace codalith {

namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;

// The option bit behind each box; 0 for the scope boxes, which are not options. "Case
// Sensitive" shows the ignore-case bit inverted.
uint32_t OptionBit(Box box) {
  // Loading and storing share this mapping, so a box added here is loaded and saved in the same
  // way.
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
  // Reached only for a value outside the enumeration. Returning 0 makes such a box be skipped,
  // like a scope box.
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

// This order drives the load and store loops. The control table lists the boxes in its own order.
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
    // An inverted box shows the opposite of its bit: with kSearchIgnoreCase set, Case Sensitive
    // starts unchecked.
    if (bit != 0) s.Set(box, ((options & bit) != 0) != Inverted(box));
  }
  // Selection follows the caller's selectionApplies, not a stored bit.
  s.Set(Box::Selection, selectionApplies);
  // Search always opens with Whole File off and takes its direction from kSearchBackward. Replace
  // opens with Wrap Around off and Whole File set to the opposite of Selection.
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
    // Replace never writes the wrap bit, because its Wrap Around box always starts off. The wrap
    // setting stored by a Search dialog therefore survives a Replace.
    if (bit == 0 || (state.kind == SearchDialogKind::Replace && box == Box::WrapAround)) continue;
    const bool on = state.Checked(box) != Inverted(box);
    options = on ? (options | bit) : (options & ~bit);
  }
  // Only Search writes the backward bit. A Replace leaves it as it was.
  if (state.kind == SearchDialogKind::Search)
    options = state.backward ? (options | kSearchBackward) : (options & ~kSearchBackward);
  return options;
}

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Checking a scope box clears the boxes it cannot go with.
void ClearOthers(Dialog& d, Box checked) {
  // Only boxes the dialog has are cleared, so this works for both kinds.
  auto clear = [&d](Box box) {
    if (d.HasControl(SearchDialogBoxId(box))) d.SetControlValue(SearchDialogBoxId(box), 0);
  };
  // Called only for a box that was just turned on. Selection and Whole File clear each other, and
  // each of them also clears Wrap Around. Checking Wrap Around clears only Whole File.
  switch (checked) {
    case Box::WrapAround:
      clear(Box::WholeFile);
      break;
    case Box::Selection:
      clear(Box::WholeFile);
      clear(Box::WrapAround);
      break;
    case Box::WholeFile:
      clear(Box::Selection);
      clear(Box::WrapAround);
      break;
    default:
      break;
  }
}

ControlRecord BoxRecord(int32_t row, int32_t column, SearchDialogBox box) {
  return {row, column, 1, 27, SearchDialogBoxLabel(box), CT::CheckBox, 0, SearchDialogBoxId(box)};
}

ControlRecord ButtonRecord(int32_t row, SearchDialogKind kind, SearchDialogButton button,
                           uint32_t flags, int32_t id) {
  return {row, 49, 1, 12, SearchDialogButtonText(kind, button), CT::PushButton, flags, id};
}

}  // namespace

SearchDialogRun::SearchDialogRun(const SearchDialogState& start)
    : start_(start),
      pattern_(start.pattern),
      replacement_(start.replacement),
      backward_(start.backward) {
  for (size_t i = 0; i < kSearchDialogBoxCount; ++i) boxes_[i] = start.checked[i];
  const SearchDialogKind kind = start.kind;
  // Every button except Cancel carries these closing flags. Cancel gets kCancel alone.
  const uint32_t closing = cf::kCloses | cf::kStores;
  template_.title = SearchDialogTitle(kind);
  template_.width = 63;
  auto& c = template_.controls;
  c.push_back(
      {1, 2, 1, 6, SearchDialogFieldLabel(kind, SearchDialogField::Pattern), CT::StaticText});
  c.push_back({1, 9, 1, 30, "", CT::Edit, 0, kSearchPatternId, 0, kDialogFieldLength + 1});
  c.push_back({1, 40, 1, 7, "&Word", CT::PushButton, 0, kSearchWordId});
  if (kind == SearchDialogKind::Search) {
    template_.height = 10;
    int32_t row = 3;
    for (SearchDialogBox b : {Box::CaseSensitive, Box::RegularExpressions, Box::WrapAround,
                              Box::SelectWhenFound, Box::WholeWords})
      c.push_back(BoxRecord(row++, 2, b));
    c.push_back({3, 31, 350, 16, "Search", CT::GroupBox});
    // This record has no place on screen. It carries the direction id that data() binds to
    // backward_, and a key press sets it to 1 for a backward key and 0 for a forward key.
    c.push_back({0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kSearchDirectionId});
    c.push_back({4, 32, 1, 14, "Forward", CT::RadioButton});
    c.push_back({5, 32, 1, 14, "Backward", CT::RadioButton});
    c.push_back(BoxRecord(7, 31, Box::Selection));
    c.push_back(BoxRecord(8, 31, Box::WholeFile));
    c.push_back(ButtonRecord(1, kind, SearchDialogButton::Search, cf::kDefault | closing, kOkId));
    c.push_back(ButtonRecord(3, kind, SearchDialogButton::Cancel, cf::kCancel, kCancelId));
    c.push_back(ButtonRecord(5, kind, SearchDialogButton::All, closing, kSearchAllId));
    c.push_back(ButtonRecord(7, kind, SearchDialogButton::Files, closing, kSearchFilesId));
  } else {
    template_.height = 11;
    c.push_back({250, 2, 1, 6, SearchDialogFieldLabel(kind, SearchDialogField::Replacement),
                 CT::StaticText});
    c.push_back({250, 9, 1, 30, "", CT::Edit, 0, kSearchReplacementId, 0, kDialogFieldLength + 1});
    int32_t row = 4;
    for (SearchDialogBox b : {Box::CaseSensitive, Box::RegularExpressions, Box::WrapAround,
                              Box::OneOccurrencePerLine, Box::WholeWords, Box::PreserveOldCase})
      c.push_back(BoxRecord(row++, 2, b));
    c.push_back({4, 31, 350, 16, "Search", CT::GroupBox});
    c.push_back({5, 32, 1, 14, SearchDialogBoxLabel(Box::Selection), CT::CheckBox, 0,
                 SearchDialogBoxId(Box::Selection)});
    c.push_back({6, 32, 1, 14, SearchDialogBoxLabel(Box::WholeFile), CT::CheckBox, 0,
                 SearchDialogBoxId(Box::WholeFile)});
    c.push_back(BoxRecord(8, 31, Box::ConfirmReplacements));
    c.push_back(ButtonRecord(1, kind, SearchDialogButton::Replace, cf::kDefault | closing, kOkId));
    c.push_back(ButtonRecord(3, kind, SearchDialogButton::Cancel, cf::kCancel, kCancelId));
    c.push_back(ButtonRecord(5, kind, SearchDialogButton::Files, closing, kSearchFilesId));
  }
  c.push_back({0, 0, 0, 0, nullptr, CT::End});
  // The callback holds `this`, so the run must not be copied or moved, and it must outlive the
  // dialog. RunSearchDialog's local object meets this.
  template_.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
    return Event(d, event, args);
  };
}

DialogData SearchDialogRun::data() {
  // One word per value-holding control, in the table's order.
  DialogData data;
  for (const ControlRecord& r : template_.controls) {
    if (r.id == kSearchPatternId) data.push_back(&pattern_);
    if (r.id == kSearchReplacementId) data.push_back(&replacement_);
    if (r.id == kSearchDirectionId) data.push_back(&backward_);
    // A check box's slot in boxes_ is its id minus 110, the same mapping Event uses when it turns
    // an id back into a box.
    if (r.type == CT::CheckBox) data.push_back(&boxes_[static_cast<size_t>(r.id - 110)]);
  }
  return data;
}

int32_t SearchDialogRun::Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
  switch (event) {
    case DialogEvent::Opened:
    case DialogEvent::Idle: {
      // The OK button (Search or Replace), and All where the dialog has it, stay disabled while
      // the pattern field is empty.
      const bool pattern = d.ControlHasText(kSearchPatternId);
      d.EnableControl(kOkId, pattern);
      if (d.HasControl(kSearchAllId)) d.EnableControl(kSearchAllId, pattern);
      return 0;
    }
    case DialogEvent::Activated:
      if (args.id == kSearchWordId) {
        // An empty cursor word leaves the field as it is. Focus moves to the pattern field either
        // way.
        if (!start_.cursorWord.empty()) d.SetControlText(kSearchPatternId, start_.cursorWord);
        d.FocusControl(kSearchPatternId);
      } else if (args.id >= 110 && args.id < 110 + static_cast<int32_t>(kSearchDialogBoxCount) &&
                 d.GetControlValue(args.id) != 0) {
        ClearOthers(d, static_cast<SearchDialogBox>(args.id - 110));
      }
      // Button enablement is refreshed after every activation, so it is right even after Word has
      // changed the pattern.
      Event(d, DialogEvent::Idle, args);
      return 0;
    case DialogEvent::KeyPressed: {
      // A key in the caller's forward or backward list picks that direction and presses the
      // default button, so the search runs at once. A key in both lists counts as backward. Any
      // other key returns 0.
      const uint32_t key = NormalizeKey(static_cast<uint32_t>(*args.value));
      const bool forward = key != 0 && Contains(start_.forwardKeys, key);
      const bool backward = key != 0 && Contains(start_.backwardKeys, key);
      if (!forward && !backward) return 0;
      // Replace has no direction control, so there the key only presses Replace.
      if (d.HasControl(kSearchDirectionId)) d.SetControlValue(kSearchDirectionId, backward);
      Event(d, DialogEvent::Idle, args);
      // The Idle pass above updates the button's enabled state before it is pressed.
      d.PressControl(kOkId);
      return 1;
    }
    default:
      return 0;
  }
}

SearchDialogResult SearchDialogRun::Result(int32_t closedWith) const {
  SearchDialogResult r;
  // Any id other than the three closing buttons, Cancel included, gives Cancel with a default
  // state, so nothing typed is carried back.
  switch (closedWith) {
    case kOkId:
      r.button = start_.kind == SearchDialogKind::Search ? Button::Search : Button::Replace;
      break;
    case kSearchAllId:
      r.button = Button::All;
      break;
    case kSearchFilesId:
      r.button = Button::Files;
      break;
    default:
      r.button = Button::Cancel;
      return r;
  }
  // The result starts from start_, so fields the dialog does not show, such as the key lists and
  // the cursor word, come back unchanged.
  r.state = start_;
  // The edited texts are cut again to the field length.
  r.state.pattern = std::string(CutAtCharBoundary(pattern_, kDialogFieldLength));
  r.state.replacement = std::string(CutAtCharBoundary(replacement_, kDialogFieldLength));
  for (size_t i = 0; i < kSearchDialogBoxCount; ++i) r.state.checked[i] = boxes_[i] != 0;
  r.state.backward = backward_ != 0;
  return r;
}

SearchDialogResult RunSearchDialog(Frontend& frontend, const SearchDialogState& start) {
  SearchDialogRun run(start);
  // `run` lives through the whole RunDialog call, which the callback's `this` and the data
  // pointers require.
  return run.Result(RunDialog(frontend, run.dialogTemplate(), run.data()));
}

}  // namespace codalith
