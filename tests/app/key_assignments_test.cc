// What the Keyboard Assignments dialog does to the live key table.

#include "app/key_assignments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/key_code.h"
#include "core/app_fixture.h"
#include "core/command_dispatch.h"
#include "core/key_table.h"

namespace codalith {
namespace {

// Command numbers of the rows the tests drive: keys are captured into Go To Line, Copy owns Ctrl+C
// in the standard layout, and Symbol Info owns a Ctrl right-click select-first chord that must
// stay put.
constexpr CommandNumber kGoToLine = 66, kSymbolInfo = 82, kCopy = 91;

// Each test gets its own AppFixture, so the key table starts from its default state and the
// recorded front-end lines start empty.
class KeyAssignmentsTest : public ::testing::Test {
 protected:
  // The hooks are installed before any test body builds a KeyAssignments, so every dialog sees the
  // one named command "MyMacro" and every table commit is counted.
  KeyAssignmentsTest() {
    // Counts table commits; the capture cases expect exactly one per assignment, and the
    // Reset/Cancel test expects 3 over its two dialogs.
    codalith::testing::TestHooksOf(app).markConfigChanged = [this](App&) { ++configChanges; };
    codalith::testing::TestHooksOf(app).namedCommandNames = [](App&) {
      return std::vector<std::string>{"MyMacro"};
    };
  }

  // Returns the text of each recorded "question: " line in the order asked, with the 10-character
  // prefix cut off; rfind at position 0 is a starts-with test.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const auto& l : fx.frontend.lines)
      if (l.rfind("question: ", 0) == 0) out.push_back(l.substr(10));
    return out;
  }
  // True if at least one "beep: 3" line was recorded; the capture cases expect it only for the
  // typeable key 'a'.
  bool Beeped() const {
    return std::count(fx.frontend.lines.begin(), fx.frontend.lines.end(), "beep: 3") > 0;
  }

  // fx is declared before app because members are initialised in declaration order, and app binds
  // to fx.app.
  testing::AppFixture fx;
  App& app = fx.app;
  int configChanges = 0;
};

TEST_F(KeyAssignmentsTest, CaptureBindsAsksAndMovesKeys) {
  // kVkF1 + 11 is the twelfth function key, which is free in the standard layout.
  const uint32_t ctrlF12 = kKeyCtrl | kKeyFunction | (kVkF1 + 11);
  const uint32_t ctrlC = kKeyCtrl | 'C';           // Copy's in the standard layout
  const uint32_t doubleLeft = kKeyMouse | 0x42;    // row 31, which has no name
  const uint32_t right = kKeyMouse | kMouseRight;  // not bound
  const struct {
    const char* what;
    uint32_t key;
    std::vector<AlertButton> answers;
    CaptureStep step;
    // kKeyFunction | (kVkF1 + 4) is F5, Go To Line's first key when nothing is assigned, so the
    // cases expecting it show the table unchanged.
    uint32_t firstKey;  // Go To Line's first key afterwards
    std::vector<std::string> asked;
  } cases[] = {
      {"typeable", 'a', {}, CaptureStep::GoOn, kKeyFunction | (kVkF1 + 4), {}},
      {"escape", kVkEscape, {}, CaptureStep::Ended, kKeyFunction | (kVkF1 + 4), {}},
      {"plain left click",
       kKeyMouse | kMouseLeft,
       {},
       CaptureStep::GoOn,
       kKeyFunction | (kVkF1 + 4),
       {}},
      {"own key", kKeyCtrl | 'G', {}, CaptureStep::GoOn, kKeyFunction | (kVkF1 + 4), {}},
      {"free key", ctrlF12, {}, CaptureStep::Assigned, ctrlF12, {}},
      {"unnamed owner", doubleLeft, {}, CaptureStep::GoOn, kKeyFunction | (kVkF1 + 4), {}},
      {"other's key, declined",
       ctrlC,
       {AlertButton::No},
       CaptureStep::GoOn,
       kKeyFunction | (kVkF1 + 4),
       {"OK to remove that keystroke from the \"Copy\" command?"}},
      {"other's key, moved",
       ctrlC,
       {AlertButton::Yes},
       CaptureStep::Assigned,
       ctrlC,
       {"OK to remove that keystroke from the \"Copy\" command?"}},
      {"right click, select first",
       right,
       {AlertButton::No, AlertButton::Yes},
       CaptureStep::Assigned,
       right | kMouseSelectFirst,
       {"Record as a Double-Click?",
        "Should the mouse pointer make a selection before running the command?"}},
      {"right click, double",
       right,
       {AlertButton::Yes},
       CaptureStep::Assigned,
       right | kMouseDouble,
       {"Record as a Double-Click?"}},
  };
  // Each case starts from the standard layout with no lines, its own answers and a zero count, so
  // an assignment in one case cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.keys.ResetKeys(kStandardKeyLayout);
    fx.frontend.lines.clear();
    // Answers are taken in order, one per question; "right click, select first" answers No to the
    // double-click question, then Yes to the selection question.
    fx.frontend.answers.assign(c.answers.begin(), c.answers.end());
    configChanges = 0;
    KeyAssignments dialog(app);
    // An index equal to Commands().size() means the command was not found, hence the ASSERT before
    // using the row.
    const size_t goToLine = dialog.IndexOf(kGoToLine);
    ASSERT_LT(goToLine, dialog.Commands().size());
    EXPECT_EQ(dialog.OfferKey(goToLine, c.key), c.step);
    EXPECT_EQ(app.keys.FirstKeyForCommand(kGoToLine), c.firstKey);
    EXPECT_EQ(Asked(), c.asked);
    // Only an Assigned step commits the table; declining, Escape, an own key or an unnamed owner
    // leave the count at 0.
    EXPECT_EQ(configChanges, c.step == CaptureStep::Assigned ? 1 : 0);
    EXPECT_EQ(Beeped(), c.key == 'a');
    // Moving Ctrl+C takes only that one key from Copy; Copy keeps its mouse chord.
    if (c.key == ctrlC && c.step == CaptureStep::Assigned) {  // Copy keeps its other key
      EXPECT_EQ(app.keys.KeysForCommand(kCopy), std::vector<uint32_t>{kKeyMouse | 0x03});
    }
  }
}

TEST_F(KeyAssignmentsTest, ASelectFirstClickCollidesWithThePlainClick) {
  // L+R Click is Copy's; with "select" added it is not bound, so the plain chord is found and
  // that pair moves.
  KeyAssignments dialog(app);
  // The first Yes answers the selection question, which turns the offered chord into its
  // select-first form; the second agrees to take the plain chord from Copy.
  fx.frontend.answers = {AlertButton::Yes, AlertButton::Yes};
  EXPECT_EQ(dialog.OfferKey(dialog.IndexOf(kGoToLine), kKeyMouse | 0x03), CaptureStep::Assigned);
  EXPECT_EQ(Asked(), (std::vector<std::string>{
                         "Should the mouse pointer make a selection before running the command?",
                         "OK to remove that keystroke from the \"Copy\" command?"}));
  // Go To Line's first key is now the chord with the select flag added.
  EXPECT_EQ(app.keys.FirstKeyForCommand(kGoToLine), kKeyMouse | 0x83u);
  EXPECT_EQ(app.keys.KeysForCommand(kCopy), std::vector<uint32_t>{kKeyCtrl | 'C'});
  // A chord that differs only by Ctrl and is bound to another command is not touched by the move.
  EXPECT_EQ(app.keys.CommandForKey(kKeyMouse | kKeyCtrl | kMouseRight | kMouseSelectFirst),
            kSymbolInfo);  // untouched
}

// Edits go to the live table while the dialog is open; Finish with Cancel puts back the table from
// when the dialog opened, and Finish with Ok keeps it.
TEST_F(KeyAssignmentsTest, LeavingKeepsOrRestoresTheTable) {
  const std::vector<KeyBinding> original = app.keys.Pairs();
  {
    KeyAssignments dialog(app);
    const size_t row = dialog.IndexOf(kGoToLine);
    // Go To Line starts with two keys, and KeysOf lists F5 first.
    ASSERT_EQ(dialog.KeysOf(row).size(), 2u);
    EXPECT_EQ(dialog.KeysOf(row)[0].name, "F5");
    EXPECT_TRUE(dialog.DeleteKey(row, dialog.KeysOf(row)[0].key));
    // Reset asks first: Ok lets it replace the table with the chosen layout, while Cancel makes it
    // return false and leaves the table as it was.
    fx.frontend.answers = {AlertButton::Ok};
    EXPECT_TRUE(dialog.Reset(kClassicKeyLayout));
    dialog.Finish(KeyDialogEnd::Cancel, row);
  }
  EXPECT_EQ(app.keys.Pairs(), original);
  {
    KeyAssignments dialog(app);
    fx.frontend.answers = {AlertButton::Cancel};
    EXPECT_FALSE(dialog.Reset(kClassicKeyLayout));  // declined
    EXPECT_EQ(app.keys.Pairs(), original);
    fx.frontend.answers = {AlertButton::Ok};
    EXPECT_TRUE(dialog.Reset(kClassicKeyLayout));
    dialog.Finish(KeyDialogEnd::Ok, 0);
  }
  // The second dialog ended with Ok, so the classic layout stays in place.
  EXPECT_EQ(app.keys.Pairs(), DefaultKeyLayout(kClassicKeyLayout));
  EXPECT_EQ(configChanges, 3);
}

// The "MyMacro" row has command number 0 until it is given a key; OfferKey then makes a user
// command numbered from kFirstUserCommand up.
TEST_F(KeyAssignmentsTest, UserCommandsMadeForMacrosGoUnlessBoundOrQueued) {
  const uint32_t altF12 = kKeyAlt | kKeyFunction | (kVkF1 + 11);
  // Returns Commands().size() when no row is named "MyMacro", the same not-found value IndexOf
  // uses.
  auto macroRow = [](const KeyAssignments& d) {
    for (size_t i = 0; i < d.Commands().size(); ++i)
      if (d.Commands()[i].name == "MyMacro") return i;
    return d.Commands().size();
  };
  {
    KeyAssignments dialog(app);  // a key, then deleted again: the command goes
    const size_t row = macroRow(dialog);
    ASSERT_LT(row, dialog.Commands().size());
    EXPECT_EQ(dialog.Commands()[row].command, 0u);
    ASSERT_EQ(dialog.OfferKey(row, altF12), CaptureStep::Assigned);
    const CommandNumber made = dialog.Commands()[row].command;
    EXPECT_GE(made, kFirstUserCommand);
    EXPECT_TRUE(dialog.DeleteKey(row, dialog.KeysOf(row)[0].key));
    dialog.Finish(KeyDialogEnd::Ok, row);
    // The key was deleted before Ok, so the command made for it was removed again.
    EXPECT_EQ(app.dispatcher.userCommands.Get(made), nullptr);
  }
  {
    KeyAssignments dialog(app);  // run: queued, so it stays
    // Finishing with Run on the macro row queues the command, and a queued command is kept even
    // though it has no key.
    dialog.Finish(KeyDialogEnd::Run, macroRow(dialog));
    const CommandNumber made = dialog.Commands()[macroRow(dialog)].command;
    ASSERT_NE(app.dispatcher.userCommands.Get(made), nullptr);
    EXPECT_EQ(app.dispatcher.QueuedCount(), 1u);
  }
  {
    KeyAssignments dialog(app);  // bound: it stays and is listed with its key from now on
    ASSERT_EQ(dialog.OfferKey(macroRow(dialog), altF12), CaptureStep::Assigned);
    // The key is kept on Ok, so the command stays and the next dialog lists it with Alt+F12.
    dialog.Finish(KeyDialogEnd::Ok, 0);
  }
  KeyAssignments again(app);
  EXPECT_EQ(again.KeysOf(macroRow(again)).at(0).name, "Alt+F12");
}

// Runs the real dialog through kCmdKeyAssignments: the scripts select Go To Line, add Ctrl+Alt+Tab
// through the capture box, delete it again and press Menu.., which hands Go To Line to Menu
// Assignments as its preselection.
TEST_F(KeyAssignmentsTest, TheDialogCapturesListsAndDeletesKeysAndMenuHandsOverTheSelection) {
  constexpr int32_t kCommandsId = 101, kKeysId = 102, kAddId = 103, kDeleteId = 104;
  std::vector<std::string> shown;
  auto keys = [&shown](Dialog& d) {
    shown.clear();
    const int list = d.IndexOf(kKeysId);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) shown.push_back(d.ItemText(list, i));
  };
  // Dialog scripts run in order as dialogs open; the capture script is pushed inside this one,
  // before Add is clicked, so it is the next to run.
  fx.frontend.dialogScripts.push_back([&](Dialog& d) {
    KeyAssignments probe(app);
    // A separate KeyAssignments supplies Go To Line's row, on the assumption that the dialog lists
    // its commands in the same order.
    d.UserSelect(d.IndexOf(kCommandsId), static_cast<int32_t>(probe.IndexOf(kGoToLine)));
    keys(d);
    EXPECT_EQ(shown, (std::vector<std::string>{"F5", "Ctrl+G"}));
    // "Add": the capture box takes Tab as a key like any other.
    fx.frontend.dialogScripts.push_back([](Dialog& capture) {
      capture.KeyPressed(kKeyCtrl | kKeyAlt | kVkTab);
      EXPECT_TRUE(capture.ended()) << "an assigned key ends the capture";
    });
    d.Notify(d.IndexOf(kAddId), ControlNotice::Clicked);
    keys(d);
    // A newly captured key is listed first, ahead of F5 and Ctrl+G.
    EXPECT_EQ(shown, (std::vector<std::string>{"Ctrl+Alt+Tab", "F5", "Ctrl+G"}));
    d.UserSelect(d.IndexOf(kKeysId), 0);
    d.Notify(d.IndexOf(kDeleteId), ControlNotice::Clicked);
    keys(d);
    EXPECT_EQ(shown, (std::vector<std::string>{"F5", "Ctrl+G"}));
    d.Notify(d.IndexOf(106), ControlNotice::Clicked);  // Menu..
  });
  EXPECT_TRUE(RunCommand(app, kCmdKeyAssignments));  // then "Menu Assignments..." runs
  EXPECT_EQ(TakeMenuPreselection(), kGoToLine);
  // The preselection can be taken only once; the second take yields 0.
  EXPECT_EQ(TakeMenuPreselection(), 0u);
  EXPECT_EQ(app.keys.FirstKeyForCommand(kGoToLine) & 0xFF, 0x74u) << "F5 is first again";

  // Cancel puts back the table as it was.
  fx.frontend.dialogScripts.push_back([&](Dialog& d) {
    KeyAssignments probe(app);
    d.UserSelect(d.IndexOf(kCommandsId), static_cast<int32_t>(probe.IndexOf(kGoToLine)));
    d.UserSelect(d.IndexOf(kKeysId), 0);
    d.Notify(d.IndexOf(kDeleteId), ControlNotice::Clicked);
    // Escape cancels the dialog, so RunCommand returns false and the deleted key comes back.
    d.Escape();
  });
  EXPECT_FALSE(RunCommand(app, kCmdKeyAssignments));
  EXPECT_NE(app.keys.FirstKeyForCommand(kGoToLine), 0u);
}

}  // namespace
}  // namespace codalith
