/*
 * Runs a dialog built from a template. The constructor copies the control records, gives each a
 * mnemonic and links radio buttons to their groups. Open loads caller variables from DialogData
 * into the controls, and the view reports user actions through UserSetText, UserSelect,
 * KeyPressed, Escape and PressDefault. Activate turns those actions into Activated events for the
 * template callback, and StoreValues writes the values back when a closing button carries kStores.
 * DialogData is read in control order, one word per data-taking control and two for Custom, so
 * Open and StoreValues walk the same sequence. The nesting_ counter blocks re-entry, and ended_
 * stops all input.
 */
#include "base/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/alerts.h"
#include "base/dialog_mnemonics.h"
#include "base/edit_history.h"
#include "base/list_filter.h"

namespace codalith {

namespace {

// These are the types that own words of DialogData. Open and StoreValues skip every other type
// without using up a word, so this list fixes the layout of the data.
bool TakesData(ControlType type) {
  switch (type) {
    case ControlType::Edit:
    case ControlType::CheckBox:
    case ControlType::RadioGroup:
    case ControlType::List:
    case ControlType::Custom:
    case ControlType::FramedText:
    case ControlType::DropDownList:
      return true;
    default:
      return false;
  }
}

bool IsList(ControlType type) {
  return type == ControlType::List || type == ControlType::DropDownList;
}

// Radio groups, rules and plain text are never shown or hidden by the show operations.
bool ShowsAndHides(ControlType type) {
  return type != ControlType::RadioGroup && type != ControlType::HorizontalRule &&
         type != ControlType::VerticalRule && type != ControlType::PlainText &&
         type != ControlType::Skip;
}

// Strips trailing colons, blanks and dots, then leading blanks: "  File name:" becomes "File
// name", and a name made only of those characters becomes empty.
std::string TrimmedName(std::string name) {
  while (!name.empty() && (name.back() == ':' || name.back() == ' ' || name.back() == '.')) {
    name.pop_back();
  }
  size_t start = name.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : name.substr(start);
}

// The dialog that CurrentDialog reports. RunDialog saves and restores it around a modal run, so a
// nested dialog unwinds to its parent.
Dialog* g_currentDialog = nullptr;

}  // namespace

Dialog::Dialog(const DialogTemplate& dialogTemplate, DialogData data)
    : template_(dialogTemplate), data_(std::move(data)) {
  NormalizePositions(template_);
  title_ = template_.title ? template_.title : "";
  std::vector<ControlRecord> records;
  // Only records before the first End are kept. Every control index in this class counts in that
  // order.
  for (const ControlRecord& r : template_.controls) {
    if (r.type == ControlType::End) break;
    records.push_back(r);
  }
  std::vector<int> mnemonics = AssignMnemonics(records);
  controls_.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    Control& c = controls_[i];
    c.record = records[i];
    c.mnemonic = mnemonics[i];
    // Edit fields start empty, because their text comes from the data in Open. Other controls keep
    // their label without the marker, and DisplayText puts a marker back at the mnemonic position.
    c.text = c.record.type == ControlType::Edit ? std::string() : LabelWithoutMarker(c.record.text);
    // Only the first push button flagged kDefault becomes the default. Later ones keep the flag,
    // but PressDefault ignores them.
    if (c.record.type == ControlType::PushButton && (c.record.flags & control_flag::kDefault) &&
        defaultButton_ < 0) {
      defaultButton_ = static_cast<int>(i);
    }
  }
  // A radio group names its last button and each button its group; a table may leave them out.
  for (size_t g = 0; g < controls_.size(); ++g) {
    if (controls_[g].record.type != ControlType::RadioGroup) continue;
    size_t last = g;
    // Example: a group at 4 followed by buttons at 5, 6 and 7 gets aux 7, and each button gets aux
    // 4, whatever aux the table gave. A group with no buttons after it gets its own index.
    while (last + 1 < controls_.size() &&
           controls_[last + 1].record.type == ControlType::RadioButton) {
      ++last;
      controls_[last].record.aux = static_cast<int32_t>(g);
    }
    controls_[g].record.aux = static_cast<int32_t>(last);
  }
}

int32_t Dialog::Send(DialogEvent event, DialogEventArgs& args) {
  // Without a callback every event answers 0. KeyPressed reads that as not handled, and ItemCount
  // treats it as no items.
  if (!template_.callback) return 0;
  return template_.callback(*this, event, args);
}

int32_t Dialog::Send(DialogEvent event, int32_t id) {
  DialogEventArgs args;
  args.id = id;
  return Send(event, args);
}

void Dialog::Changed(int index) {
  // Only the view hears of changes; with no view attached this does nothing.
  if (view_) view_->ControlChanged(index);
}

int Dialog::IndexOf(int32_t id) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    // The first match wins, and Skip records are never found, so a Skip never shadows a real
    // control with the same id. Every id-based method returns early or does nothing on -1.
    if (controls_[i].record.id == id && controls_[i].record.type != ControlType::Skip) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int Dialog::FirstOf(ControlType type) const {
  for (size_t i = 0; i < controls_.size(); ++i) {
    // The control must be both enabled and shown. Open uses this to pick the initial focus.
    if (controls_[i].record.type == type && enabled(static_cast<int>(i)) && controls_[i].shown) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool Dialog::enabled(int index) const {
  return !(controls_[index].record.flags & control_flag::kDisabled);
}

bool Dialog::IsNumeric(int index) const {
  return (controls_[index].record.flags & (control_flag::kSigned | control_flag::kUnsigned)) != 0;
}

std::string Dialog::DisplayText(int index) const {
  const Control& c = controls_[index];
  // A literal ampersand is doubled so that it is not taken for the marker.
  std::string text;
  // Example: "Save & close" with mnemonic 0 becomes "&Save && close". A mnemonic of -1, or one
  // past the end, adds no marker.
  for (size_t i = 0; i < c.text.size(); ++i) {
    if (static_cast<int>(i) == c.mnemonic) text += '&';
    text += c.text[i];
    if (c.text[i] == '&') text += '&';
  }
  return text;
}

std::string Dialog::ControlName(int index) const {
  const Control& c = controls_[index];
  // Edit and list controls use their own template text when it has any. Otherwise they use the
  // text of a StaticText or FramedText placed just before them. Other controls use their current
  // text.
  if (c.record.type == ControlType::Edit || IsList(c.record.type)) {
    if (c.record.text && c.record.text[0]) return TrimmedName(LabelWithoutMarker(c.record.text));
    ControlType before = index > 0 ? controls_[index - 1].record.type : ControlType::Skip;
    if (before == ControlType::StaticText || before == ControlType::FramedText) {
      return TrimmedName(controls_[index - 1].text);
    }
    return std::string();
  }
  return TrimmedName(c.text);
}

int32_t Dialog::shownEnd(int index) const {
  const Control& c = controls_[index];
  return c.shownEnd;
}

int32_t Dialog::ItemCount(int index) {
  DialogEventArgs args;
  args.id = controls_[index].record.id;
  // The callback supplies the count; a negative answer, or no callback, counts as zero items.
  return std::max<int32_t>(0, Send(DialogEvent::ItemCount, args));
}

std::string Dialog::ItemText(int index, int32_t item) {
  std::string text;
  DialogEventArgs args;
  args.id = controls_[index].record.id;
  args.item = item;
  args.text = &text;
  Send(DialogEvent::ItemText, args);
  // Item text is cut to 255 bytes however long the callback writes it.
  if (text.size() > 255) text.resize(255);
  return text;
}

void Dialog::SetNumberText(int index, int32_t value) {
  Control& c = controls_[index];
  // Unsigned fields show the bit pattern as unsigned, so -1 shows as "4294967295".
  c.text = (c.record.flags & control_flag::kUnsigned) ? std::to_string(static_cast<uint32_t>(value))
                                                      : std::to_string(value);
}

int64_t Dialog::RawNumber(int index) const {
  const Control& c = controls_[index];
  // At most 31 characters are parsed and trailing text is ignored, so "12abc" reads as 12 and
  // empty text reads as 0.
  std::string text = c.text.substr(0, 31);
  return (c.record.flags & control_flag::kUnsigned)
             ? static_cast<int64_t>(std::strtoull(text.c_str(), nullptr, 10))
             : std::strtoll(text.c_str(), nullptr, 10);
}

int32_t Dialog::CheckedNumber(int index) {
  const int64_t number = RawNumber(index);
  // Only Edit controls are range-checked. A FramedText number is returned as parsed, cut to 32
  // bits.
  if (controls_[index].record.type != ControlType::Edit || NumberInRange(index, number)) {
    return static_cast<int32_t>(number);
  }
  return ReportOutOfRange(index);
}

int32_t Dialog::ReportOutOfRange(int index) {
  const ControlRecord& r = controls_[index].record;
  if (view_) view_->SelectText(index);
  // For a numeric edit, record.value and aux hold the lower and upper bound. The lower bound is
  // returned in place of the bad number.
  AlertF(AlertKind::Error, "Number must be between %d and %d.", r.value, r.aux);
  return r.value;
}

bool Dialog::NumberInRange(int index, int64_t number) const {
  const ControlRecord& r = controls_[index].record;
  if (r.flags & control_flag::kUnsigned) {
    // Unsigned bounds are compared as uint32_t widened to 64 bits: value 0 and aux -1 admit 0 to
    // 4294967295.
    return number >= static_cast<uint32_t>(r.value) && number <= static_cast<uint32_t>(r.aux);
  }
  return number >= r.value && number <= r.aux;
}

void Dialog::ChooseRadio(int groupIndex, int32_t choice) {
  Control& group = controls_[groupIndex];
  // The group's value holds a position, where choice 0 is the button just after the group. A
  // choice outside the buttons clears them all but is still stored.
  group.record.value = choice;
  for (int b = groupIndex + 1; b <= group.record.aux && b < controlCount(); ++b) {
    controls_[b].record.value = (b - groupIndex - 1 == choice) ? 1 : 0;
    Changed(b);
  }
  Changed(groupIndex);
}

void Dialog::Open() {
  // nesting_ is raised so that notices the view sends while values load are dropped by Notify.
  ++nesting_;
  size_t word = 0;
  // Each call uses up one word. A word that is not an int pointer, or is null, gives nullopt: that
  // control keeps its template value, but the word is still consumed.
  auto number = [&]() -> std::optional<int32_t> {
    if (word >= data_.size()) return std::nullopt;
    int32_t* const* p = std::get_if<int32_t*>(&data_[word++]);
    return p && *p ? std::optional<int32_t>(**p) : std::nullopt;
  };
  for (int i = 0; i < controlCount(); ++i) {
    Control& c = controls_[i];
    ControlType type = c.record.type;
    // Drop-down lists are always sorted, even when the template leaves kSorted off.
    if (type == ControlType::DropDownList) c.record.flags |= control_flag::kSorted;
    // Once the data runs out, the remaining controls keep their template values and get no Changed
    // call.
    if (!TakesData(type) || word >= data_.size()) continue;
    if ((type == ControlType::Edit || type == ControlType::FramedText) && !IsNumeric(i)) {
      std::string* const* p = std::get_if<std::string*>(&data_[word++]);
      if (p && *p) {
        c.text = **p;
        // For a text edit, aux is a buffer size with room for a terminator: aux 10 keeps 9
        // characters, and aux 0 or less means no limit.
        if (type == ControlType::Edit && c.record.aux > 0 &&
            c.text.size() > static_cast<size_t>(c.record.aux - 1)) {
          c.text.resize(static_cast<size_t>(c.record.aux - 1));
        }
      }
    } else if (type == ControlType::Edit || type == ControlType::FramedText) {
      if (auto v = number()) SetNumberText(i, *v);
    } else if (type == ControlType::RadioGroup) {
      if (auto v = number()) ChooseRadio(i, *v);
    } else if (type == ControlType::Custom) {
      // A Custom control takes two words, value first and then aux; StoreValues writes them back
      // in the same order.
      if (auto v = number()) c.record.value = *v;
      if (auto v = number()) c.record.aux = *v;
    } else if (auto v = number()) {
      // A check box stores 0 or 1, whatever nonzero number the data holds.
      c.record.value = type == ControlType::CheckBox ? (*v != 0) : *v;
    }
    Changed(i);
  }
  // Opened reaches the callback after all data is loaded and before focus is chosen.
  Send(DialogEvent::Opened);
  initialFocus_ = FirstOf(ControlType::Edit);
  if (initialFocus_ < 0) initialFocus_ = FirstOf(ControlType::List);
  if (initialFocus_ < 0) initialFocus_ = FirstOf(ControlType::DropDownList);
  if (view_ && initialFocus_ >= 0) {
    view_->FocusControl(initialFocus_);
    // Only an edit field gets its text selected when it takes the initial focus.
    if (controls_[initialFocus_].record.type == ControlType::Edit) view_->SelectText(initialFocus_);
  }
  --nesting_;
}

void Dialog::UserSetText(int index, std::string text) {
  if (index < 0 || index >= controlCount()) return;
  // The text is stored even for a disabled control; only the notice is then dropped by Notify.
  controls_[index].text = std::move(text);
  Notify(index, ControlNotice::TextChanged);
}

void Dialog::UserSelect(int index, int32_t item) {
  if (index < 0 || index >= controlCount() || !enabled(index)) return;
  Control& c = controls_[index];
  // On a list the selection is stored before the notice is sent. On any other control a selection
  // counts as a click.
  if (IsList(c.record.type)) {
    c.record.value = item;
    Notify(index, ControlNotice::SelectionChanged);
  } else {
    Notify(index, ControlNotice::Clicked);
  }
}

void Dialog::PressDefault() {
  if (defaultButton_ >= 0) Notify(defaultButton_, ControlNotice::Clicked);
}

void Dialog::Notify(int index, ControlNotice notice) {
  // Notices are dropped after End, for an out-of-range index or a disabled control, and while Open
  // or a callback runs (nesting_ nonzero).
  if (ended_ || index < 0 || index >= controlCount()) return;
  if (nesting_ != 0 || !enabled(index)) return;
  ++nesting_;
  Activate(index, notice);
  --nesting_;
}

bool Dialog::KeyPressed(uint32_t keyCode) {
  if (ended_ || nesting_ != 0) return false;
  ++nesting_;
  // cancel_ and press_ are reset here so that only requests made during this callback are acted on
  // once it returns.
  refuse_ = cancel_ = false;
  press_ = 0;
  int32_t code = static_cast<int32_t>(keyCode);
  DialogEventArgs args;
  // The callback sees the key through args.value. It may change the key there, which stays visible
  // only to the callback.
  args.value = &code;
  const bool handled = Send(DialogEvent::KeyPressed, args) != 0;
  if (cancel_) {
    if (CloseQuestion()) End(kCancelId);
  } else if (!ended_ && press_ != 0) {
    int next = IndexOf(press_);
    if (next >= 0 && enabled(next)) Activate(next, ControlNotice::Clicked);
  }
  --nesting_;
  return handled;
}

void Dialog::Activate(int index, ControlNotice notice) {
  // Each control type accepts certain notices and returns early on the rest. An accepted notice
  // falls through to the shared tail, which records result_, counts the activation and sends
  // Activated.
  refuse_ = cancel_ = false;
  press_ = 0;
  Control* c = &controls_[index];
  switch (c->record.type) {
    case ControlType::Edit:
      if (notice != ControlNotice::TextChanged) return;
      // Typing clears kProgramText, marking the text as the user's. A field linked to a list then
      // filters that list by the typed prefix.
      c->record.flags &= ~control_flag::kProgramText;
      if (c->linkedList >= 0) FollowEdit(index);
      break;
    case ControlType::CheckBox:
      if (notice != ControlNotice::Clicked) return;
      c->record.value = !c->record.value;
      Changed(index);
      break;
    case ControlType::RadioButton: {
      if (notice != ControlNotice::Clicked && notice != ControlNotice::DoubleClicked) return;
      int group = c->record.aux;
      // A radio button's aux is its group's index, set in the constructor, and the button's
      // position after the group becomes the choice.
      if (group >= 0 && group < index) ChooseRadio(group, index - group - 1);
      break;
    }
    case ControlType::List:
    case ControlType::DropDownList:
      if (notice != ControlNotice::SelectionChanged && notice != ControlNotice::DoubleClicked) {
        return;
      }
      // An edit field linked to this list shows the chosen item.
      for (int e = 0; e < controlCount(); ++e) {
        if (controls_[e].linkedList == index && c->record.value >= 0 &&
            notice == ControlNotice::SelectionChanged) {
          // Only a selection change copies the item into linked edit fields. Those fields are
          // marked kProgramText, so the text counts as set by the program.
          controls_[e].text = ItemText(index, c->record.value);
          controls_[e].record.flags |= control_flag::kProgramText;
          Changed(e);
        }
      }
      Changed(index);
      break;
    case ControlType::PushButton:
    case ControlType::Custom:
      if (notice != ControlNotice::Clicked) return;
      break;
    default:
      return;
  }
  // A double click on an item of a list without kDoubleClickDefault is a notice of its own
  // (the click before it chose the item).
  if (notice == ControlNotice::DoubleClicked && c->record.type == ControlType::List &&
      !(c->record.flags & control_flag::kDoubleClickDefault)) {
    Send(DialogEvent::DoubleClicked, c->record.id);
    return;
  }
  // A double click on a radio button, or on a list with kDoubleClickDefault, sends DoubleClicked.
  // If an enabled default button exists, it is then activated in the control's place, so its
  // kCloses and kStores flags decide whether the dialog ends.
  bool pressesDefault = notice == ControlNotice::DoubleClicked &&
                        (c->record.type == ControlType::RadioButton ||
                         (c->record.type == ControlType::List &&
                          (c->record.flags & control_flag::kDoubleClickDefault)));
  if (pressesDefault) {
    Send(DialogEvent::DoubleClicked, c->record.id);
    if (defaultButton_ >= 0 && enabled(defaultButton_)) {
      index = defaultButton_;
      c = &controls_[index];
    }
  }
  int32_t id = c->record.id;
  result_ = id;
  ++activations_;
  Send(DialogEvent::Activated, id);
  // A cancel request from the callback wins over a closing button. refuse_ set during Activated
  // keeps a kCloses button from closing.
  if (cancel_) {
    if (CloseQuestion()) End(kCancelId);
  } else if (!refuse_ && (controls_[index].record.flags & control_flag::kCloses)) {
    if (CloseQuestion()) {
      // If StoreValues fails because a number is out of range, the dialog stays open, though the
      // values it did store stay written.
      if (!(controls_[index].record.flags & control_flag::kStores) || StoreValues()) End(id);
    }
  }
  // A press requested during Activated chains into another click, recursively, unless the dialog
  // has ended.
  if (!ended_ && press_ != 0) {
    int next = IndexOf(press_);
    if (next >= 0 && enabled(next)) Activate(next, ControlNotice::Clicked);
  }
}

bool Dialog::CloseQuestion() {
  // Idle reaches the callback before CloseQuestion; setting refuse_ during either event vetoes the
  // close.
  refuse_ = false;
  Send(DialogEvent::Idle);
  Send(DialogEvent::CloseQuestion);
  return !refuse_;
}

void Dialog::End(int32_t result) {
  // Once ended, notices, keys, Escape and Idle are ignored, and result() keeps this value.
  ended_ = true;
  result_ = result;
}

void Dialog::Escape() {
  if (ended_ || nesting_ != 0) return;
  ++nesting_;
  refuse_ = false;
  result_ = kCancelId;
  // Activated is sent with kCancelId even though no control carries that id. The callback may
  // refuse at that point, and otherwise CloseQuestion has the final say.
  Send(DialogEvent::Activated, kCancelId);
  if (!refuse_ && CloseQuestion()) End(kCancelId);
  --nesting_;
}

void Dialog::EditFieldLeft(int index) {
  if (index >= 0 && index < controlCount() && controls_[index].record.type == ControlType::Edit) {
    // As focus leaves an edit field, its text is entered into the program-wide edit history.
    ProgramEditHistory().Enter(controls_[index].text);
  }
}

void Dialog::Idle() {
  if (ended_ || nesting_ != 0) return;
  Send(DialogEvent::Idle);
}

bool Dialog::StoreValues() {
  bool ok = true;
  size_t word = 0;
  auto put = [&](int32_t v) {
    if (word >= data_.size()) return;
    int32_t* const* p = std::get_if<int32_t*>(&data_[word++]);
    if (p && *p) **p = v;
  };
  // Walks DialogData in the same order as Open, so each word meets the control it was loaded into.
  for (int i = 0; i < controlCount() && word < data_.size(); ++i) {
    Control& c = controls_[i];
    ControlType type = c.record.type;
    if (!TakesData(type)) continue;
    if (type == ControlType::FramedText) {
      // The word is skipped without writing, so FramedText controls only ever show data.
      ++word;
    } else if (type == ControlType::Edit && !IsNumeric(i)) {
      std::string* const* p = std::get_if<std::string*>(&data_[word++]);
      if (p && *p) {
        **p = c.text;
        // The same aux - 1 cap as in Open is applied to the caller's string.
        if (c.record.aux > 0 && (*p)->size() > static_cast<size_t>(c.record.aux - 1)) {
          (*p)->resize(static_cast<size_t>(c.record.aux - 1));
        }
      }
    } else if (type == ControlType::Edit) {
      const int64_t raw = RawNumber(i);
      const bool inRange = NumberInRange(i, raw);
      ok = ok && inRange;
      // An out-of-range number shows the error box and stores the lower bound, and the whole call
      // returns false.
      put(inRange ? static_cast<int32_t>(raw) : ReportOutOfRange(i));
    } else if (type == ControlType::Custom) {
      put(c.record.value);
      put(c.record.aux);
    } else {
      put(c.record.value);
    }
  }
  return ok;
}

int32_t Dialog::GetControlValue(int32_t id) {
  int i = IndexOf(id);
  if (i < 0) return 0;
  ControlType type = controls_[i].record.type;
  // Edit and FramedText values are parsed from their text, with the range check for Edits. Other
  // types return record.value, which for a radio group is the chosen position.
  if (type == ControlType::Edit || type == ControlType::FramedText) return CheckedNumber(i);
  return controls_[i].record.value;
}

void Dialog::SetControlValue(int32_t id, int32_t value) {
  int i = IndexOf(id);
  if (i < 0) return;
  Control& c = controls_[i];
  // No range check is made and the callback is not told. Radio groups go through ChooseRadio,
  // which makes its own Changed calls.
  switch (c.record.type) {
    case ControlType::Edit:
    case ControlType::FramedText:
      if (c.record.flags & control_flag::kUnsigned) {
        c.text = std::to_string(static_cast<uint32_t>(value));
      } else {
        c.text = std::to_string(value);
      }
      break;
    case ControlType::CheckBox:
      c.record.value = value != 0;
      break;
    case ControlType::RadioGroup:
      ChooseRadio(i, value);
      return;
    case ControlType::List:
    case ControlType::DropDownList:
      c.record.value = value;
      break;
    default:
      return;
  }
  Changed(i);
}

std::string Dialog::GetControlText(int32_t id) const {
  int i = IndexOf(id);
  if (i < 0) return std::string();
  const Control& c = controls_[i];
  // Applies the same aux - 1 cap as Open, because UserSetText stores text of any length.
  if (c.record.type == ControlType::Edit && c.record.aux > 0 &&
      c.text.size() > static_cast<size_t>(c.record.aux - 1)) {
    return c.text.substr(0, static_cast<size_t>(c.record.aux - 1));
  }
  return c.text;
}

bool Dialog::ControlHasText(int32_t id) const {
  int i = IndexOf(id);
  return i >= 0 && !controls_[i].text.empty();
}

void Dialog::SetControlText(int32_t id, std::string_view text) {
  int i = IndexOf(id);
  if (i < 0) return;
  controls_[i].text = std::string(text);
  // Replacing a label drops its mnemonic, so the new text shows no marker; Edit fields keep
  // theirs.
  if (controls_[i].record.type != ControlType::Edit) controls_[i].mnemonic = -1;
  Changed(i);
}

void Dialog::SetControlTextAndId(int32_t id, int32_t newId, std::string_view text) {
  int i = IndexOf(id);
  if (i < 0) return;
  // The control is looked up by the old id before SetControlText, which searches by the old id
  // too, so the id has to change last.
  SetControlText(id, text);
  controls_[i].record.id = newId;
}

void Dialog::SetControlId(int32_t id, int32_t newId) {
  int i = IndexOf(id);
  if (i >= 0) controls_[i].record.id = newId;
}

void Dialog::SetControlRawValue(int32_t id, int32_t value) {
  int i = IndexOf(id);
  if (i >= 0) controls_[i].record.value = value;
}

int32_t Dialog::GetControlRawValue(int32_t id) const {
  int i = IndexOf(id);
  return i >= 0 ? controls_[i].record.value : 0;
}

int32_t Dialog::GetCustomValue(int32_t id) {
  int i = IndexOf(id);
  if (i < 0) return 0;
  int32_t value = controls_[i].record.value;
  DialogEventArgs args;
  args.id = id;
  args.value = &value;
  Send(DialogEvent::GetCustom, args);
  return value;
}

void Dialog::SetCustomValue(int32_t id, int32_t value) {
  int i = IndexOf(id);
  if (i < 0) return;
  DialogEventArgs args;
  args.id = id;
  args.value = &value;
  Send(DialogEvent::SetCustom, args);
  controls_[i].record.value = value;
  Changed(i);
}

void Dialog::EnableControl(int32_t id, bool on) {
  int i = IndexOf(id);
  if (i < 0) return;
  int last = i;
  // For a radio group, the whole range up to its last button is switched. Changed fires only for
  // controls whose state actually changes.
  if (controls_[i].record.type == ControlType::RadioGroup) last = controls_[i].record.aux;
  for (int k = i; k <= last && k < controlCount(); ++k) {
    uint32_t& flags = controls_[k].record.flags;
    bool was = !(flags & control_flag::kDisabled);
    if (on) {
      flags &= ~control_flag::kDisabled;
    } else {
      flags |= control_flag::kDisabled;
    }
    if (was != on) Changed(k);
  }
}

void Dialog::FocusControl(int32_t id) {
  int i = IndexOf(id);
  if (i >= 0 && view_) view_->FocusControl(i);
}

void Dialog::SetDefaultButton(int32_t id) {
  int i = IndexOf(id);
  // The kDefault flag moves from the old default to this control, whatever its type.
  if (i < 0 || i == defaultButton_) return;
  int old = defaultButton_;
  if (old >= 0) {
    controls_[old].record.flags &= ~control_flag::kDefault;
    Changed(old);
  }
  controls_[i].record.flags |= control_flag::kDefault;
  defaultButton_ = i;
  Changed(i);
}

void Dialog::SelectListItem(int32_t id, int32_t item) {
  int i = IndexOf(id);
  if (i < 0) return;
  // No range check is made and the callback is not told; drop-down lists also have their items
  // redrawn.
  controls_[i].record.value = item;
  if (controls_[i].record.type == ControlType::DropDownList && view_) view_->ItemsChanged(i);
  Changed(i);
}

void Dialog::SetFlag(int32_t id, uint32_t flag, bool on) {
  int i = IndexOf(id);
  // The view gets no Changed call, and SetListSorted shares this.
  if (i < 0) return;
  if (on) {
    controls_[i].record.flags |= flag;
  } else {
    controls_[i].record.flags &= ~flag;
  }
}

void Dialog::SetListSorted(int32_t id, bool on) {
  SetFlag(id, control_flag::kSorted, on);
}

void Dialog::SetListColumns(int32_t id, std::vector<int32_t> stops) {
  int i = IndexOf(id);
  if (i < 0) return;
  controls_[i].columns = std::move(stops);
  if (view_) view_->ItemsChanged(i);
}

void Dialog::RefreshList(int32_t id) {
  int i = IndexOf(id);
  if (i < 0) return;
  Control& c = controls_[i];
  // Resets the selection to -1 and the shown range to first 0, end -1 before the view reloads the
  // items.
  c.record.value = -1;
  c.shownFirst = 0;
  c.shownEnd = -1;
  if (view_) view_->ItemsChanged(i);
  Changed(i);
}

void Dialog::LinkEditToList(int32_t listId, int32_t editId) {
  int list = IndexOf(listId), edit = IndexOf(editId);
  if (list < 0 || edit < 0) return;
  Control& e = controls_[edit];
  // A field already marked kProgramText is not linked again.
  if (e.record.flags & control_flag::kProgramText) return;
  e.linkedList = list;
  e.record.flags |= control_flag::kProgramText;
  int32_t selection = controls_[list].record.value;
  // The field takes the list's current selection only when it is in range; the link and the flag
  // are set either way.
  if (selection >= 0 && selection < ItemCount(list)) {
    e.text = ItemText(list, selection);
    Changed(edit);
  }
}

void Dialog::FollowEdit(int editIndex) {
  int list = controls_[editIndex].linkedList;
  Control& l = controls_[list];
  // The edit's text is used as a prefix; the range and selection that come back replace the list's
  // shown range and value.
  ListRange range = FilterListByPrefix(
      ItemCount(list), [&](int32_t item) { return ItemText(list, item); },
      controls_[editIndex].text, 0);
  l.shownFirst = range.first;
  l.shownEnd = range.end;
  l.record.value = range.selection;
  if (view_) view_->ItemsChanged(list);
  Changed(list);
}

void Dialog::SetProgramText(int32_t id, bool on) {
  SetFlag(id, control_flag::kProgramText, on);
}

bool Dialog::IsProgramText(int32_t id) const {
  int i = IndexOf(id);
  return i >= 0 && (controls_[i].record.flags & control_flag::kProgramText);
}

void Dialog::ShowControlsById(int32_t firstId, int32_t lastId, bool show) {
  for (int i = 0; i < controlCount(); ++i) {
    Control& c = controls_[i];
    // Acts on every control whose id falls in the inclusive range, wherever it sits in the table.
    // Types that ShowsAndHides excludes are left as they are.
    if (c.record.id < firstId || c.record.id > lastId || !ShowsAndHides(c.record.type)) continue;
    if (c.shown != show) {
      c.shown = show;
      Changed(i);
    }
  }
}

void Dialog::ShowControlsByIndex(int firstIndex, int endIndex, bool show) {
  // The index range is half-open and clamped to the table: (-2, 3) acts on 0, 1 and 2.
  for (int i = std::max(0, firstIndex); i < std::min(endIndex, controlCount()); ++i) {
    Control& c = controls_[i];
    if (!ShowsAndHides(c.record.type) || c.shown == show) continue;
    c.shown = show;
    Changed(i);
  }
}

void Dialog::SetDialogTitle(std::string_view text) {
  title_ = std::string(text);
  if (view_) view_->TitleChanged();
}

Dialog* CurrentDialog() {
  return g_currentDialog;
}
void SetCurrentDialog(Dialog* dialog) {
  g_currentDialog = dialog;
}

int32_t RunDialog(const DialogTemplate& dialogTemplate, DialogData data) {
  return RunDialog(CurrentFrontend(), dialogTemplate, std::move(data));
}

int32_t RunDialog(Frontend& frontend, const DialogTemplate& dialogTemplate, DialogData data) {
  // The dialog lives on this stack frame. The previous current dialog is restored once the front
  // end returns, and a dialog left without End is abandoned before its result is read.
  Dialog dialog(dialogTemplate, std::move(data));
  Dialog* previous = CurrentDialog();
  SetCurrentDialog(&dialog);
  frontend.RunModal(dialog);
  SetCurrentDialog(previous);
  if (!dialog.ended()) dialog.Abandon();
  return dialog.result();
}

std::unique_ptr<Dialog> OpenModelessDialog(const DialogTemplate& dialogTemplate, DialogData data) {
  auto dialog = std::make_unique<Dialog>(dialogTemplate, std::move(data));
  dialog->SetModal(false);
  // The dialog stays CurrentDialog until CloseModelessDialog clears it, so it has to be closed
  // before the caller destroys it.
  SetCurrentDialog(dialog.get());
  CurrentFrontend().ShowModeless(*dialog);
  return dialog;
}

int32_t PumpModelessDialog(Dialog& dialog, int ms) {
  // The front end is pumped only while the dialog is open. The result is updated on each
  // activation and fixed by End.
  if (!dialog.ended()) CurrentFrontend().PumpModeless(dialog, ms);
  return dialog.result();
}

void CloseModelessDialog(Dialog& dialog) {
  // These events are sent directly, past the nesting_ and ended_ checks, and any refusal is
  // ignored: the dialog closes in every case.
  dialog.Send(DialogEvent::Activated, kCancelId);
  dialog.Send(DialogEvent::CloseQuestion);
  CurrentFrontend().CloseModeless(dialog);
  if (CurrentDialog() == &dialog) SetCurrentDialog(nullptr);
}

}  // namespace codalith
