// The Search and Replace dialog model: starting states, the check boxes that clear each other,
// the buttons that can be pressed, the search keys, and what is stored.

#include "search/search_dialog.h"

#include <gtest/gtest.h>

#include "base/key_code.h"
#include "base/edit_history.h"
#include "search/search_options.h"

namespace codalith {
namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;
using Kind = SearchDialogKind;

// The boxes as a string of the checked ones' initials, in a fixed order: W(rap), S(election),
// F(whole File), C(ase sensitive), O(ne occurrence), V(select when found).
std::string Checked(const SearchDialogState& s) {
  std::string out;
  const std::pair<Box, char> boxes[] = {{Box::WrapAround, 'W'},
                                        {Box::Selection, 'S'},
                                        {Box::WholeFile, 'F'},
                                        {Box::CaseSensitive, 'C'},
                                        {Box::OneOccurrencePerLine, 'O'},
                                        {Box::SelectWhenFound, 'V'}};
  for (const auto& [box, c] : boxes)
    if (s.Checked(box)) out += c;
  return out;
}

TEST(SearchDialogModel, StartingStates) {
  const struct {
    Kind kind;
    uint32_t options;
    bool selection;
    const char* checked;
  } cases[] = {
      // Search: Whole File starts clear, Wrap Around as stored, Case Sensitive inverted.
      {Kind::Search, kSearchWrapAround | kSearchSelectWhenFound, false, "WCV"},
      {Kind::Search, kSearchIgnoreCase, true, "S"},
      // Replace: Wrap Around always starts clear; Whole File when Selection does not.
      {Kind::Replace, kSearchWrapAround | kSearchOneOccurrencePerLine, false, "FCO"},
      {Kind::Replace, kSearchWrapAround | kSearchIgnoreCase, true, "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checked);
    EXPECT_EQ(Checked(StartSearchDialog(c.kind, c.options, "p", "r", c.selection)), c.checked);
  }
  EXPECT_TRUE(StartSearchDialog(Kind::Search, kSearchBackward, "", "", false).backward);
  // The fields hold at most 255 bytes.
  EXPECT_EQ(StartSearchDialog(Kind::Search, 0, std::string(300, 'a'), "", false).pattern.size(),
            kDialogFieldLength);
}

TEST(SearchDialogModel, CheckingScopeBoxesClearsTheOthers) {
  const struct {
    const char* start;  // W, S and F of the initials above
    Box box;
    bool on;
    const char* after;
  } cases[] = {
      {"F", Box::WrapAround, true, "W"}, {"S", Box::WrapAround, true, "WS"},
      {"WF", Box::Selection, true, "S"}, {"WS", Box::WholeFile, true, "F"},
      {"S", Box::WholeFile, true, "F"},  {"WS", Box::Selection, false, "W"},
      {"F", Box::WholeFile, false, ""},  {"WF", Box::CaseSensitive, true, "WFC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " -> " + c.after);
    SearchDialogState s;
    for (const char* p = c.start; *p; ++p)
      s.Set(*p == 'W' ? Box::WrapAround : *p == 'S' ? Box::Selection : Box::WholeFile, true);
    SearchDialogModel m(s);
    m.SetChecked(c.box, c.on);
    EXPECT_EQ(Checked(m.state()), c.after);
  }
}

TEST(SearchDialogModel, PatternButtonsNeedAPatternAndWordFillsIt) {
  for (Kind kind : {Kind::Search, Kind::Replace}) {
    SearchDialogState s = StartSearchDialog(kind, 0, "", "", false);
    s.cursorWord = "token_1";
    SearchDialogModel m(s);
    const Button first = SearchDialogButtons(kind).front();
    EXPECT_FALSE(m.Enabled(first));
    EXPECT_EQ(m.Press(first), std::nullopt);
    EXPECT_TRUE(m.Enabled(Button::Files));
    EXPECT_TRUE(m.Enabled(Button::Cancel));
    EXPECT_FALSE(m.Enabled(Button::All));
    EXPECT_FALSE(m.Enabled(kind == Kind::Search ? Button::Replace : Button::Search));
    m.PressWord();
    EXPECT_EQ(m.state().pattern, "token_1");
    EXPECT_EQ(m.Enabled(Button::All), kind == Kind::Search);
    ASSERT_TRUE(m.Press(first).has_value());
    EXPECT_EQ(m.Press(first)->button, first);
    m.SetText(SearchDialogField::Pattern, "");
    EXPECT_FALSE(m.Enabled(first));
  }
  // Without a word at the cursor, "Word" leaves the field alone.
  SearchDialogModel m(StartSearchDialog(Kind::Search, 0, "kept", "", false));
  m.PressWord();
  EXPECT_EQ(m.state().pattern, "kept");
}

TEST(SearchDialogModel, SearchKeysSetTheDirectionAndPressTheFirstButton) {
  const uint32_t f3 = NormalizeKey(kKeyFunction | 0x72);
  const uint32_t shiftF3 = NormalizeKey(kKeyFunction | kKeyShift | 0x72);
  const uint32_t other = NormalizeKey(kKeyFunction | 0x73);
  for (Kind kind : {Kind::Search, Kind::Replace}) {
    SearchDialogState s = StartSearchDialog(kind, 0, "", "", false);
    s.forwardKeys = {f3};
    s.backwardKeys = {shiftF3};
    SearchDialogModel m(s);
    EXPECT_FALSE(m.IsSearchKey(other));
    EXPECT_EQ(m.PressKey(other), std::nullopt);
    EXPECT_TRUE(m.IsSearchKey(shiftF3));
    EXPECT_EQ(m.PressKey(shiftF3), std::nullopt) << "the first button cannot be pressed yet";
    m.SetText(SearchDialogField::Pattern, "x");
    auto closed = m.PressKey(shiftF3);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->button, SearchDialogButtons(kind).front());
    EXPECT_EQ(closed->state.backward, kind == Kind::Search);
    closed = m.PressKey(f3);
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(closed->state.backward);
  }
}

TEST(SearchDialogModel, StoresOnlyTheOptionsTheDialogShows) {
  const uint32_t others = kSearchListLineNumbers | kSearchFindNonMatching;
  // Search: the checked state of its boxes and the direction replace the stored bits.
  SearchDialogModel search(
      StartSearchDialog(Kind::Search, others | kSearchIgnoreCase, "p", "", false));
  search.SetChecked(Box::CaseSensitive, true);
  search.SetChecked(Box::WrapAround, true);
  search.SetChecked(Box::SelectWhenFound, false);
  search.SetBackward(true);
  EXPECT_EQ(
      StoreSearchDialogOptions(search.state(), others | kSearchIgnoreCase | kSearchSelectWhenFound),
      others | kSearchWrapAround | kSearchBackward);

  // Replace: its "Wrap Around" is never stored, whichever way it is checked or stored.
  for (uint32_t wrap : {0u, kSearchWrapAround}) {
    SearchDialogModel replace(
        StartSearchDialog(Kind::Replace, others | wrap | kSearchIgnoreCase, "p", "r", false));
    replace.SetChecked(Box::WrapAround, wrap == 0);
    replace.SetChecked(Box::PreserveOldCase, true);
    replace.SetChecked(Box::ConfirmReplacements, false);
    EXPECT_EQ(StoreSearchDialogOptions(
                  replace.state(), others | wrap | kSearchConfirmReplacements | kSearchIgnoreCase),
              others | wrap | kSearchPreserveOldCase | kSearchIgnoreCase);
  }
}

TEST(SearchDialogModel, FieldsRecallAndEnterTheEditHistory) {
  EditHistory history;
  history.Enter("older");
  history.Enter("newest");
  SearchDialogModel m(StartSearchDialog(Kind::Replace, 0, "", "", false), &history);
  EXPECT_EQ(m.Recall(SearchDialogField::Replacement, true), "newest");
  EXPECT_EQ(m.Recall(SearchDialogField::Replacement, true), "older");
  EXPECT_EQ(m.state().pattern, "");
  m.SetText(SearchDialogField::Pattern, "typed");
  m.LeaveField(SearchDialogField::Pattern);
  EXPECT_EQ(history.Front(), "typed");
}

}  // namespace
}  // namespace codalith
