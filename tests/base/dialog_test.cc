// The dialog toolkit without a window: data block in and out, activations and the closing
// question, number ranges, mnemonics, the edit history, type-to-find and scripted answers
// (controls named by label or GROUP/NAME, list rows by their columns).

#include "base/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "app/dialog_answers.h"
#include "base/alerts.h"
#include "base/dialog_mnemonics.h"
#include "base/list_filter.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kName = 101, kCount = 102, kCase = 103, kWhere = 104, kFiles = 105, kApply = 106;

const std::vector<std::string> kItems = {"alpha", "beta", "gamma"};

// A dialog with one control of each value-holding kind and the usual buttons.
DialogTemplate Sample() {
  DialogTemplate t;
  t.title = "Sample";
  t.height = 14;
  t.width = 40;
  t.controls = {
      {1, 2, 1, 10, "&Name:", CT::StaticText},
      {1, 14, 1, 20, "", CT::Edit, 0, kName, 0, 8},
      {3, 2, 1, 10, "Count:", CT::StaticText},
      {3, 14, 1, 6, "", CT::Edit, cf::kSigned, kCount, 1, 99},
      {5, 2, 1, 20, "Match case", CT::CheckBox, 0, kCase},
      {6, 2, 0, 0, nullptr, CT::RadioGroup, 0, kWhere},
      {6, 4, 1, 12, "Here", CT::RadioButton},
      {7, 4, 1, 12, "There", CT::RadioButton},
      {8, 2, 4, 20, "Files", CT::List, 0, kFiles},
      {12, 2, 1, 8, "OK", CT::PushButton, cf::kOk, kOkId},
      {12, 12, 1, 8, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {12, 22, 1, 8, "Apply", CT::PushButton, 0, kApply},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  return t;
}

struct Values {
  std::string name = "a very long name";
  int32_t count = 5, matchCase = 1, where = 1, file = 2;
  DialogData Data() { return {&name, &count, &matchCase, &where, &file}; }
};

// Records the events a callback sees; answers the list's items.
struct Recorder {
  std::vector<std::string> events;
  std::function<void(Dialog&, DialogEvent, int32_t)> react;
  DialogCallback Callback() {
    return [this](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
      if (event == DialogEvent::ItemCount) return static_cast<int32_t>(kItems.size());
      if (event == DialogEvent::ItemText) {
        *args.text = kItems[static_cast<size_t>(args.item)];
        return 0;
      }
      events.push_back(std::to_string(static_cast<int>(event)) + ":" + std::to_string(args.id));
      if (react) react(d, event, args.id);
      return 0;
    };
  }
};

// The sample dialog with a recording callback, opened.
struct OpenedSample {
  explicit OpenedSample(std::function<void(Dialog&, DialogEvent, int32_t)> react = {})
      : recorder{{}, std::move(react)}, dialog(WithCallback(), values.Data()) {
    dialog.Open();
  }
  DialogTemplate WithCallback() {
    DialogTemplate t = Sample();
    t.callback = recorder.Callback();
    return t;
  }
  Recorder recorder;
  Values values;
  Dialog dialog;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFrontend(&frontend); }
  void TearDown() override { SetFrontend(nullptr); }
  BatchFrontend frontend{BatchFrontend::Output::Record};
};

TEST_F(DialogTest, DataBlockFillsControlsAndOnlyAClosingStoreWritesBack) {
  Values v;
  Dialog d(Sample(), v.Data());
  d.Open();
  EXPECT_EQ(d.GetControlText(kName), "a very ");  // the buffer holds aux - 1 characters
  EXPECT_EQ(d.GetControlValue(kCount), 5);
  EXPECT_EQ(d.GetControlValue(kCase), 1);
  EXPECT_EQ(d.GetControlValue(kWhere), 1);
  EXPECT_EQ(d.control(d.IndexOf(kWhere) + 2).value, 1);  // "There" is chosen
  EXPECT_EQ(d.GetControlValue(kFiles), 2);
  EXPECT_EQ(d.initialFocus(), d.IndexOf(kName));

  d.UserSetText(d.IndexOf(kName), "main.c");
  d.Notify(d.IndexOf(kCase), ControlNotice::Clicked);
  d.UserSelect(d.IndexOf(kWhere) + 1, 0);
  d.UserSelect(d.IndexOf(kFiles), 0);
  d.UserSetText(d.IndexOf(kCount), "42");
  d.Notify(d.IndexOf(kApply), ControlNotice::Clicked);  // a button that does not close
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(v.name, "a very long name");

  d.PressDefault();
  ASSERT_TRUE(d.ended());
  EXPECT_EQ(d.result(), kOkId);
  EXPECT_EQ(v.name, "main.c");
  EXPECT_EQ(v.count, 42);
  EXPECT_EQ(v.matchCase, 0);
  EXPECT_EQ(v.where, 0);
  EXPECT_EQ(v.file, 0);
}

TEST_F(DialogTest, CancelAndTheCloseBoxLeaveTheDataBlockAlone) {
  for (bool closeBox : {false, true}) {
    Values v;
    DialogTemplate t = Sample();
    t.controls[10].id = 7;  // Cancel with another id: the close box still answers 2
    Dialog d(t, v.Data());
    d.Open();
    d.UserSetText(d.IndexOf(kName), "changed");
    if (closeBox) {
      d.Escape();
    } else {
      d.Notify(d.IndexOf(7), ControlNotice::Clicked);
    }
    EXPECT_TRUE(d.ended());
    EXPECT_EQ(d.result(), closeBox ? kCancelId : 7);
    EXPECT_EQ(v.name, "a very long name");
  }
}

TEST_F(DialogTest, NumberOutOfRangeKeepsTheDialogOpenAndStoresTheMinimum) {
  Values v;
  Dialog d(Sample(), v.Data());
  d.Open();
  d.UserSetText(d.IndexOf(kCount), "500");
  d.PressDefault();
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(v.count, 1);
  ASSERT_FALSE(frontend.lines.empty());
  EXPECT_EQ(frontend.lines.back(), "error: Number must be between 1 and 99.");

  // Text that is no number reads as 0, which is out of this field's range.
  d.UserSetText(d.IndexOf(kCount), "abc");
  EXPECT_EQ(d.GetControlValue(kCount), 1);
  DialogTemplate zeroAllowed = Sample();
  zeroAllowed.controls[3].value = 0;
  Dialog z(zeroAllowed, v.Data());
  z.Open();
  z.UserSetText(z.IndexOf(kCount), "abc");
  size_t before = frontend.lines.size();
  EXPECT_EQ(z.GetControlValue(kCount), 0);
  EXPECT_EQ(frontend.lines.size(), before);
}

TEST_F(DialogTest, CallbackSeesEventsAndCanRefuseCancelOrPress) {
  struct Case {
    const char* name;
    std::function<void(Dialog&, DialogEvent, int32_t)> react;
    int32_t pressed;
    bool ended;
    int32_t result;
  };
  std::vector<Case> cases = {
      {"refuse on the closing question",
       [](Dialog& d, DialogEvent e, int32_t) {
         if (e == DialogEvent::CloseQuestion) d.RefuseClose();
       },
       kOkId, false, kOkId},
      {"cancel from Apply",
       [](Dialog& d, DialogEvent e, int32_t id) {
         if (e == DialogEvent::Activated && id == kApply) d.CancelDialog();
       },
       kApply, true, kCancelId},
      {"Apply presses OK",
       [](Dialog& d, DialogEvent e, int32_t id) {
         if (e == DialogEvent::Activated && id == kApply) d.PressControl(kOkId);
       },
       kApply, true, kOkId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedSample sample(c.react);
    Dialog& d = sample.dialog;
    d.Notify(d.IndexOf(c.pressed), ControlNotice::Clicked);
    EXPECT_EQ(d.ended(), c.ended);
    EXPECT_EQ(d.result(), c.result);
  }

  OpenedSample sample;
  Dialog& d = sample.dialog;
  d.EnableControl(kApply, false);
  d.Notify(d.IndexOf(kApply), ControlNotice::Clicked);  // disabled: ignored
  d.PressDefault();
  EXPECT_EQ(sample.recorder.events, (std::vector<std::string>{"0:0", "2:1", "100:0", "1:0"}));
}

TEST_F(DialogTest, DoubleClickOnARadioButtonPressesTheDefault) {
  OpenedSample sample;
  Dialog& d = sample.dialog;
  d.Notify(d.IndexOf(kWhere) + 1, ControlNotice::DoubleClicked);
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.result(), kOkId);
  EXPECT_EQ(sample.values.where, 0);
  EXPECT_EQ(sample.recorder.events[1], "4:0");
}

TEST_F(DialogTest, EdgeTemplates) {
  // Only the end record: no controls, every operation finds nothing.
  DialogTemplate empty;
  empty.controls = {{0, 0, 0, 0, nullptr, CT::End}, {1, 1, 1, 1, "after", CT::PushButton}};
  Dialog e(empty, {});
  e.Open();
  EXPECT_EQ(e.controlCount(), 0);
  EXPECT_EQ(e.GetControlValue(1), 0);
  e.SetControlText(1, "x");
  e.PressDefault();  // no default button: nothing happens
  EXPECT_FALSE(e.ended());

  // A radio group whose value is beyond its buttons shows none chosen.
  int32_t where = 5;
  DialogTemplate radio;
  radio.controls = {{0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kWhere},
                    {1, 1, 1, 9, "One", CT::RadioButton},
                    {2, 1, 1, 9, "Two", CT::RadioButton},
                    {0, 0, 0, 0, nullptr, CT::End}};
  Dialog r(radio, {&where});
  r.Open();
  EXPECT_EQ(r.control(1).value, 0);
  EXPECT_EQ(r.control(2).value, 0);
}

TEST(DialogMnemonics, ExplicitMarkersAndShorterLabelsChooseFirst) {
  struct Case {
    std::vector<ControlRecord> controls;
    std::vector<int> expected;
  };
  std::vector<Case> cases = {
      // "Save" and "Search" both start with S: the shorter takes it, the other its next letter.
      {{{0, 0, 1, 1, "Search", CT::PushButton}, {0, 0, 1, 1, "Save", CT::PushButton}}, {1, 0}},
      // An explicit marker wins over a shorter label.
      {{{0, 0, 1, 1, "Sa", CT::CheckBox}, {0, 0, 1, 1, "Open &Save", CT::CheckBox}}, {1, 5}},
      // OK, Cancel (id 2), a static text before a button and a rule take none.
      {{{0, 0, 1, 1, "OK", CT::PushButton, 0, 1},
        {0, 0, 1, 1, "Cancel", CT::PushButton, 0, kCancelId},
        {0, 0, 1, 1, "Label", CT::StaticText},
        {0, 0, 1, 1, "Go", CT::PushButton, 0, 5}},
       {-1, -1, -1, 0}},
      // A label before an edit field takes one; only letters and digits count.
      {{{0, 0, 1, 1, "-- 1st:", CT::StaticText}, {0, 0, 1, 1, "", CT::Edit}}, {3, -1}},
      // "&&" is a literal ampersand, not a marker: "Display && Windows" takes its D, a marker
      // after a literal one counts letters of the label without markers.
      {{{0, 0, 1, 1, "Display && Windows", CT::CheckBox},
        {0, 0, 1, 1, "Search && &Replace", CT::CheckBox}},
       {0, 9}},
      // Nothing left: no mnemonic.
      {{{0, 0, 1, 1, "ab", CT::CheckBox},
        {0, 0, 1, 1, "ba", CT::CheckBox},
        {0, 0, 1, 1, "abba", CT::CheckBox}},
       {0, 0, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(AssignMnemonics(c.controls), c.expected);
  EXPECT_EQ(LabelWithoutMarker("Search && &Replace"), "Search & Replace");
}

TEST(ListFilterTest, PrefixRangeAndSelection) {
  // Sorted as such lists are: without regard to case and leading underscores.
  const std::vector<std::string> items = {"alpha", "Alphabet", "alps",  "beta",
                                          "BETA",  "beta2",    "gamma", "_init"};
  ItemTextFn text = [&](int32_t i) { return items[static_cast<size_t>(i)]; };
  struct Case {
    const char* typed;
    unsigned options;
    ListRange expected;
  };
  const Case cases[] = {
      {"", 0, {0, 8, -1}},
      {"__", 0, {0, 8, -1}},
      {"al", 0, {0, 3, 0}},
      {"Alphab", 0, {1, 2, 1}},
      {"BETA", 0, {3, 6, 4}},  // capitals: the item written exactly so
      {"beta", list_filter::kWholeName, {3, 5, 3}},
      {"_in", 0, {7, 8, 7}},
      {"zeta", 0, {8, 8, -1}},
      {"alq", 0, {3, 3, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(FilterListByPrefix(static_cast<int32_t>(items.size()), text, c.typed, c.options),
              c.expected);
  }
}

TEST_F(DialogTest, LinkedEditFiltersItsList) {
  OpenedSample sample;
  Dialog& d = sample.dialog;
  d.LinkEditToList(kFiles, kName);
  EXPECT_EQ(d.GetControlText(kName), "gamma");  // the list's selection
  d.UserSetText(d.IndexOf(kName), "be");
  int list = d.IndexOf(kFiles);
  EXPECT_EQ(d.shownFirst(list), 1);
  EXPECT_EQ(d.shownEnd(list), 2);
  EXPECT_EQ(d.GetControlValue(kFiles), 1);
}

TEST_F(DialogTest, ScriptedAnswersFillFieldsAndPressButtons) {
  std::string path = ::testing::TempDir() + "/answers.txt";
  {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(
        "dialog Sample\n"
        "set Name = util.c\n"
        "set count = 7\n"
        "set Match case = off\n"
        "set There = on\n"
        "set Files = beta\n"
        "press OK\n"
        "yes\n"
        "dialog Other\n",
        f);
    std::fclose(f);
  }
  std::string error;
  ASSERT_TRUE(frontend.LoadAnswers(path, &error)) << error;
  EXPECT_EQ(frontend.answers.size(), 1u);
  Recorder recorder;
  DialogTemplate t = Sample();
  t.callback = recorder.Callback();
  Values v;
  EXPECT_EQ(RunDialog(t, v.Data()), kOkId);
  EXPECT_EQ(v.name, "util.c");
  EXPECT_EQ(v.count, 7);
  EXPECT_EQ(v.matchCase, 0);
  EXPECT_EQ(v.where, 1);
  EXPECT_EQ(v.file, 1);
  // The next answer names another dialog: this one is cancelled, and says so.
  EXPECT_EQ(RunDialog(t, v.Data()), kCancelId);
  EXPECT_EQ(frontend.lines.back(), "dialog cancelled: Sample: no answer");
  // An answer naming a control the dialog lacks cancels it too.
  frontend.templateAnswers = {{"Sample", {{DialogAction::Kind::Press, "Nowhere", ""}}}};
  EXPECT_EQ(RunDialog(t, v.Data()), kCancelId);
  EXPECT_EQ(frontend.lines.back(), "dialog cancelled: Sample: no control \"Nowhere\"");
}

TEST_F(DialogTest, AnswersNameAWholeLabelBeforeAGroupAndItemsByTheirFirstColumn) {
  // Two "Case" boxes in the groups "Left" and "Right", a button whose label holds "/", and a
  // button whose label reads like GROUP/NAME.
  DialogTemplate t;
  t.title = "Names";
  t.height = 14;
  t.width = 50;
  t.controls = {
      {0, 1, 3, 20, "Left", CT::GroupBox},
      {1, 2, 1, 10, "Case", CT::CheckBox, 0, 1},
      {0, 24, 3, 20, "Right", CT::GroupBox},
      {1, 25, 1, 10, "Case", CT::CheckBox, 0, 2},
      {4, 2, 1, 14, "Insert w/Args", CT::PushButton, 0, 3},
      {4, 18, 1, 14, "Right/Case", CT::PushButton, 0, 4},
      {6, 2, 1, 10, "Folders:", CT::StaticText},
      {7, 2, 4, 30, "", CT::List, 0, 5},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  const std::vector<std::string> rows = {"..\t<DIR>", "src\t<DIR>", "main.c (/p)"};
  const struct {
    std::string line;
    std::string activated;  // the event the callback saw
    int32_t item;           // the list's value afterwards
  } cases[] = {
      {"press Insert w/Args", "2:3", -1},
      {"press insert W/ARGS.", "2:3", -1},               // case and trailing dots as ever
      {"press Left/Case", "2:1", -1},                    // no such label: the group reading
      {"press Right/Case", "2:4", -1},                   // the whole label wins over the group
      {"set Folders = src", "2:5", 1},                   // a row by its first column
      {"set Folders = ..             <DIR>", "2:5", 0},  // or by its text form
      {"set Folders = main.c (/p)", "2:5", 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> events;
    t.callback = [&](Dialog&, DialogEvent event, DialogEventArgs& args) -> int32_t {
      if (event == DialogEvent::ItemCount) return static_cast<int32_t>(rows.size());
      if (event == DialogEvent::ItemText) {
        *args.text = rows[static_cast<size_t>(args.item)];
        return 0;
      }
      if (event == DialogEvent::Activated) events.push_back("2:" + std::to_string(args.id));
      return 0;
    };
    int32_t left = 0, right = 0, selected = -1;
    Dialog d(t, {&left, &right, &selected});
    d.SetModal(false);
    d.Open();
    d.SetListColumns(5, {15});
    DialogAnswer answer{"Names", {}};
    ASSERT_TRUE(ParseDialogAction(c.line, answer)) << c.line;
    EXPECT_EQ(PlayDialogAnswer(d, answer), "") << c.line;
    EXPECT_EQ(events, std::vector<std::string>{c.activated}) << c.line;
    EXPECT_EQ(d.GetControlValue(5), c.item) << c.line;
  }
}

}  // namespace
}  // namespace codalith
