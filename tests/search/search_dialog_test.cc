// The Search and Replace dialogs run without a window: starting states, the check boxes that
// clear each other, the buttons that can be pressed, the search keys, and what is stored.

#include "search/search_dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/key_code.h"
#include "search/search_dialog_driver.h"
#include "search/search_options.h"

namespace codalith {
namespace {

using Box = SearchDialogBox;
using Button = SearchDialogButton;
using Kind = SearchDialogKind;
using namespace codalith::testing;

// One dialog opened on `start`, worked on directly.
struct Opened {
  explicit Opened(const SearchDialogState& start)
      : run(start), dialog(std::make_unique<Dialog>(run.dialogTemplate(), run.data())) {
    dialog->Open();
  }
  Dialog& d() { return *dialog; }
  SearchDialogState shown() { return Shown(*dialog, run.Result(kOkId).state.kind); }
  bool Enabled(Button b) {
    return dialog->HasControl(ButtonId(b)) && dialog->enabled(dialog->IndexOf(ButtonId(b)));
  }
  SearchDialogResult result() { return run.Result(dialog->result()); }
  SearchDialogRun run;
  std::unique_ptr<Dialog> dialog;
};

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
  EXPECT_TRUE(StartSearchDialog(Kind::Search, kSearchBackward, "", "", /*selectionApplies=*/false)
                  .backward);
  // The fields hold at most 255 bytes.
  EXPECT_EQ(
      StartSearchDialog(Kind::Search, 0, std::string(300, 'a'), "", /*selectionApplies=*/false)
          .pattern.size(),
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
    Opened m(s);
    SetBox(m.d(), c.box, c.on);
    EXPECT_EQ(Checked(m.shown()), c.after);
  }
}

TEST(SearchDialogModel, PatternButtonsNeedAPatternAndWordFillsIt) {
  for (Kind kind : {Kind::Search, Kind::Replace}) {
    SCOPED_TRACE(SearchDialogTitle(kind));
    SearchDialogState s = StartSearchDialog(kind, 0, "", "", /*selectionApplies=*/false);
    s.cursorWord = "token_1";
    Opened m(s);
    const Button first = kind == Kind::Search ? Button::Search : Button::Replace;
    EXPECT_FALSE(m.Enabled(first));
    EXPECT_TRUE(m.Enabled(Button::Files));
    EXPECT_TRUE(m.Enabled(Button::Cancel));
    EXPECT_FALSE(m.Enabled(Button::All));
    Click(m.d(), kSearchWordId);
    EXPECT_EQ(m.shown().pattern, "token_1");
    EXPECT_EQ(m.Enabled(Button::All), kind == Kind::Search);
    EXPECT_TRUE(m.Enabled(first));
    Type(m.d(), kSearchPatternId, "");
    EXPECT_FALSE(m.Enabled(first));
    Type(m.d(), kSearchPatternId, "typed");
    Press(m.d(), first);
    ASSERT_TRUE(m.d().ended());
    EXPECT_EQ(m.result().button, first);
    EXPECT_EQ(m.result().state.pattern, "typed");
  }
  // Without a word at the cursor, "Word" leaves the field alone.
  Opened m(StartSearchDialog(Kind::Search, 0, "kept", "", /*selectionApplies=*/false));
  Click(m.d(), kSearchWordId);
  EXPECT_EQ(m.shown().pattern, "kept");
}

TEST(SearchDialogModel, SearchKeysSetTheDirectionAndPressTheFirstButton) {
  const uint32_t f3 = NormalizeKey(kKeyFunction | 0x72);
  const uint32_t shiftF3 = NormalizeKey(kKeyFunction | kKeyShift | 0x72);
  const uint32_t other = NormalizeKey(kKeyFunction | 0x73);
  for (Kind kind : {Kind::Search, Kind::Replace}) {
    SearchDialogState s = StartSearchDialog(kind, 0, "", "", /*selectionApplies=*/false);
    s.forwardKeys = {f3};
    s.backwardKeys = {shiftF3};
    Opened m(s);
    EXPECT_FALSE(m.d().KeyPressed(other));
    EXPECT_TRUE(m.d().KeyPressed(shiftF3));
    EXPECT_FALSE(m.d().ended()) << "the first button cannot be pressed yet";
    Type(m.d(), kSearchPatternId, "x");
    EXPECT_TRUE(m.d().KeyPressed(shiftF3));
    ASSERT_TRUE(m.d().ended());
    EXPECT_EQ(m.result().button, kind == Kind::Search ? Button::Search : Button::Replace);
    EXPECT_EQ(m.result().state.backward, kind == Kind::Search);

    Opened again(s);
    Type(again.d(), kSearchPatternId, "x");
    SetBackward(again.d(), true);
    EXPECT_TRUE(again.d().KeyPressed(f3));
    ASSERT_TRUE(again.d().ended());
    EXPECT_FALSE(again.result().state.backward);
  }
}

TEST(SearchDialogModel, StoresOnlyTheOptionsTheDialogShows) {
  const uint32_t others = kSearchListLineNumbers | kSearchFindNonMatching;
  // Search: the checked state of its boxes and the direction replace the stored bits.
  Opened search(StartSearchDialog(Kind::Search, others | kSearchIgnoreCase, "p", "",
                                  /*selectionApplies=*/false));
  SetBox(search.d(), Box::CaseSensitive, true);
  SetBox(search.d(), Box::WrapAround, true);
  SetBox(search.d(), Box::SelectWhenFound, false);
  SetBackward(search.d(), true);
  Press(search.d(), Button::Search);
  EXPECT_EQ(StoreSearchDialogOptions(search.result().state,
                                     others | kSearchIgnoreCase | kSearchSelectWhenFound),
            others | kSearchWrapAround | kSearchBackward);

  // Replace: its "Wrap Around" is never stored, whichever way it is checked or stored.
  for (uint32_t wrap : {0u, kSearchWrapAround}) {
    Opened replace(StartSearchDialog(Kind::Replace, others | wrap | kSearchIgnoreCase, "p", "r",
                                     /*selectionApplies=*/false));
    SetBox(replace.d(), Box::WrapAround, wrap == 0);
    SetBox(replace.d(), Box::PreserveOldCase, true);
    SetBox(replace.d(), Box::ConfirmReplacements, false);
    Press(replace.d(), Button::Replace);
    EXPECT_EQ(
        StoreSearchDialogOptions(replace.result().state,
                                 others | wrap | kSearchConfirmReplacements | kSearchIgnoreCase),
        others | wrap | kSearchPreserveOldCase | kSearchIgnoreCase);
  }
  // Cancel answers Cancel, whatever was typed.
  Opened cancelled(StartSearchDialog(Kind::Search, 0, "p", "", /*selectionApplies=*/false));
  Type(cancelled.d(), kSearchPatternId, "q");
  cancelled.d().Escape();
  EXPECT_EQ(cancelled.result().button, Button::Cancel);
}

}  // namespace
}  // namespace codalith
