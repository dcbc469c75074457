// Selection commands run from their keys, repeated and mixed: the anchor stays where the
// selection began and the moving end moves. Select Match and bracket matching over comments,
// strings and preprocessor conditionals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/key_code.h"
#include "buffers/line_store.h"
#include "core/key_message.h"
#include "editor/caret_placement.h"
#include "editor/editing_fixture.h"

namespace codalith {
namespace {

// Expected ranges use E for "end of the line". Through R it is clamped against the buffer like any
// other index. The brace-built ranges in the conditional tests compare it as it stands.
constexpr uint32_t E = kLineEndIndex;
constexpr int32_t kRows = 10;

// A key code is the navigation flag, the modifier flags and the virtual key OR'ed together, as Key
// hands it to the key handler.
constexpr uint32_t Shift(uint32_t vk) {
  return kKeyNavigation | kKeyShift | vk;
}
constexpr uint32_t CtrlShift(uint32_t vk) {
  return kKeyNavigation | kKeyCtrl | kKeyShift | vk;
}
constexpr uint32_t kShiftRight = Shift(kVkRight), kShiftLeft = Shift(kVkLeft);
constexpr uint32_t kShiftUp = Shift(kVkUp), kShiftDown = Shift(kVkDown);
constexpr uint32_t kShiftHome = Shift(kVkHome), kShiftEnd = Shift(kVkEnd);
constexpr uint32_t kShiftPgUp = Shift(kVkPageUp), kShiftPgDn = Shift(kVkPageDown);
constexpr uint32_t kCtrlShiftRight = CtrlShift(kVkRight), kCtrlShiftLeft = CtrlShift(kVkLeft);
constexpr uint32_t kCtrlShiftHome = CtrlShift(kVkHome), kCtrlShiftEnd = CtrlShift(kVkEnd);

class SelectionCommandsTest : public EditingTest {
 protected:
  // Fixed metrics make the page size and the visible rows deterministic. They are installed after
  // the base fixture's own setup.
  void SetUp() override {
    EditingTest::SetUp();
    app().windows.SetMetrics(&metrics_);
  }

  // Lines 0..3 hold words; lines 4..59 read "line NN".
  static std::string Words() {
    std::string t = "alpha beta gamma\ndelta epsilon\nzeta eta theta\niota kappa lambda\n";
    // Numbers below 10 get a leading zero, so every "line NN" has the same length.
    for (int n = 4; n < 60; ++n)
      t += "line " + std::string(n < 10 ? "0" : "") + std::to_string(n) + "\n";
    return t;
  }
  // A caret put there as a click would: it is the anchor and sets the goal column.
  static void Start(DocumentWindow* w, int32_t line, uint32_t index, int32_t top) {
    // Place both puts the caret and sets the anchor, so every later Shift key extends from here.
    MoveCaret(*w, line, index, CaretMove::Place);
    // The top line is set after placing, so page commands start from a known window position, e.g.
    // top 31 with the caret on 40.
    w->topLine = top;
  }
  // Builds an expected range from two (line, index) ends, then clamps it as the buffer would. Note
  // the order differs from EditRange's brace form, which lists both lines, then both indexes, then
  // the extended flag.
  static EditRange R(const DocumentWindow* w, int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    EditRange r;
    r.Set(l1, i1, l2, i2);
    ClampRange(w->Buffer(), r);
    return r;
  }
  // Sends a key as if typed, with no target window. It returns whether the key was handled, which
  // the repeated-key test asserts.
  bool Key(uint32_t code) { return HandleKeyMessage(app(), code, kNoWindow); }

  FixedMetrics metrics_{8, kRows, 16};
};

// One key and the selection expected after it, as (l1, i1) to (l2, i2) in R's order.
struct Step {
  uint32_t key;
  int32_t l1;
  uint32_t i1;
  int32_t l2;
  uint32_t i2;
};
// A sequence of keys on the Words() text, starting from one placed caret.
struct SelectionCase {
  const char* name;
  int32_t line, index, top;  // the caret the keys start from, and the window's top line
  std::vector<Step> steps;   // each key and the selection after it
  // False only for Ctrl+Shift+Home, where the loop then skips the anchor checks.
  bool anchorStays = true;   // the anchor stays at the starting caret throughout
};

TEST_F(SelectionCommandsTest, CursorCommandsFromCaretsSelectionsAndExtendMode) {
  // Every cursor row once: from a caret or a selection (anchored at its start, the goal at its
  // start), with extend mode off or on; the selection after it and whether it beeped.
  const std::string text =
      "int f(int a) {\n"      // 0
      "  return (a + 1);\n"   // 1
      "}\n"                   // 2
      "\n"                    // 3
      "alpha beta\n"          // 4
      "\n"                    // 5
      "gamma. delta. eps\n";  // 6
  // Mode is a bool so it can be assigned straight to the typing state's extend flag.
  enum Mode : bool { kPlain = false, kExtendMode = true };
  // `from` is a caret when its extended flag is false, otherwise a selection from (lnFirst,
  // ichFirst) to (lnLast, ichLim). `ok` is what the command should return; false rows expect the
  // selection left as it was.
  const struct {
    CommandNumber command;
    Mode mode;
    EditRange from, to;
    bool ok = true;
  } cases[] = {
      {kCmdCursorUp, kPlain, {1, 1, 5, 5}, {0, 0, 5, 5}},
      {kCmdCursorUp, kPlain, {1, 2, 2, 1, true}, {0, 0, 2, 2}},    // from the selection's start
      {kCmdCursorDown, kPlain, {0, 1, 2, 4, true}, {2, 2, 1, 1}},  // from its end
      {kCmdCursorLeft, kPlain, {1, 1, 2, 8, true}, {1, 1, 2, 2}},  // stops at its start
      {kCmdCursorLeft, kPlain, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {kCmdCursorRight, kPlain, {1, 1, 2, 8, true}, {1, 1, 8, 8}},  // stops at its end
      {kCmdCursorRight, kPlain, {2, 2, 1, 1}, {3, 3, 0, 0}},
      {kCmdWordRight, kPlain, {4, 4, 0, 0}, {4, 4, 6, 6}},
      {kCmdWordRight, kPlain, {6, 6, 14, 14}, {6, 6, 14, 14}, false},
      {kCmdWordLeft, kPlain, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
      {kCmdWordLeft, kPlain, {4, 4, 0, 0}, {3, 3, 0, 0}},
      {kCmdBeginningOfLine, kPlain, {1, 1, 9, 9}, {1, 1, 0, 0}},
      {kCmdEndOfLine, kPlain, {1, 4, 2, 3, true}, {1, 1, 17, 17}},
      {kCmdTopOfFile, kPlain, {6, 6, 3, 3}, {0, 0, 0, 0}},
      {kCmdBottomOfFile, kPlain, {0, 0, 3, 3}, {6, 6, 17, 17}},
      {kCmdTopOfWindow, kPlain, {6, 6, 3, 3}, {0, 0, 0, 0}},
      {kCmdBottomOfWindow, kPlain, {0, 0, 3, 3}, {6, 6, 0, 0}},
      {kCmdBeginningOfSelection, kExtendMode, {1, 4, 2, 3, true}, {1, 1, 2, 2}},
      {kCmdEndOfSelection, kExtendMode, {1, 4, 2, 3, true}, {4, 4, 3, 3}},
      {kCmdEndOfSelection, kPlain, {1, 2, 2, E, true}, {3, 3, 0, 0}},  // past the text: next line
      {kCmdBlankLineDown, kPlain, {0, 0, 3, 3}, {3, 3, 0, 0}},
      {kCmdBlankLineUp, kPlain, {4, 4, 3, 3}, {3, 3, 0, 0}},
      {kCmdBlankLineDown, kPlain, {6, 6, 0, 0}, {6, 6, 0, 0}, false},
      {kCmdParenLeft, kPlain, {1, 1, 12, 12}, {1, 1, 9, 9}},
      {kCmdParenRight, kPlain, {1, 1, 9, 9}, {1, 1, 15, 15}},  // on "(": its match
      {kCmdBlockUp, kPlain, {1, 1, 3, 3}, {0, 0, 13, 13}},
      {kCmdBlockDown, kPlain, {1, 1, 3, 3}, {2, 2, 0, 0}},
      {kCmdParenLeft, kPlain, {4, 4, 2, 2}, {4, 4, 2, 2}, false},
      {kCmdCursorRight, kExtendMode, {4, 4, 0, 0}, {4, 4, 0, 1, true}},
      {kCmdWordRight, kExtendMode, {4, 4, 0, 0}, {4, 4, 0, 6, true}},
      {kCmdBottomOfFile, kExtendMode, {4, 4, 0, 0}, {4, 6, 0, 17, true}},
      {kCmdSelectWord, kPlain, {4, 4, 7, 7}, {4, 4, 6, 10, true}},
      {kCmdSelectSentence, kPlain, {6, 6, 9, 9}, {6, 6, 7, 13, true}},
      {kCmdSelectParagraph, kPlain, {4, 4, 2, 2}, {4, 5, 0, E, true}},
      {kCmdSelectToTopOfFile, kPlain, {1, 1, 2, 5, true}, {0, 1, 0, 5, true}},
      {kCmdSelectToEndOfFile, kPlain, {1, 1, 2, 2}, {1, 6, 2, E, true}},
      {kCmdSelectLine, kPlain, {2, 2, 0, 0}, {2, 2, 0, E, true}},
  };
  // The counter gives each case's window its own name and labels the trace.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << n << ", command " << c.command);
    DocumentWindow* w = Open(text, "rows" + std::to_string(n++));
    // Extend mode is global typing state, so it is set again for every case, not left from the one
    // before.
    app().typing.extend = c.mode;
    // Place puts the anchor and the goal column at the selection's start. Extend with GoalX::Keep
    // then moves only the caret, so vertical commands still use the start's column.
    MoveCaret(*w, c.from.lnFirst, c.from.ichFirst, CaretMove::Place);
    if (c.from.fExtended)
      MoveCaret(*w, c.from.lnLast, c.from.ichLim, CaretMove::Extend, GoalX::Keep);
    // A failing command must report false. For example, Word Left at (0,0) has nowhere to go.
    EXPECT_EQ(Run(c.command), c.ok);
    // The expectation goes through R, so a row ending in E is compared with the clamped line end.
    EXPECT_EQ(w->selection.range, R(w, c.to.lnFirst, c.to.ichFirst, c.to.lnLast, c.to.ichLim));
    // Windows are destroyed after each case so the next Open starts clean.
    app().windows.DestroyAll();
  }
}

// The range is stored ordered, so when the moving end passes the anchor the anchor becomes the
// last end. Example: anchor (1,5), caret (1,7), then Shift+Up gives (0,7)-(1,5). Shift+Right makes
// it (0,8)-(1,5), and Shift+Down gives (1,5)-(1,8).
TEST_F(SelectionCommandsTest, RepeatedAndMixedSelectKeysMoveOnlyTheMovingEnd) {
  // clang-format off
  const SelectionCase cases[] = {
      {"Shift+Right x3", 0, 2, 0,
       {{kShiftRight, 0, 2, 0, 3}, {kShiftRight, 0, 2, 0, 4}, {kShiftRight, 0, 2, 0, 5}}},
      {"Shift+Right across the line end", 1, 12, 0,
       {{kShiftRight, 1, 12, 1, 13}, {kShiftRight, 1, 12, 2, 0}, {kShiftRight, 1, 12, 2, 1}}},
      {"Shift+Left x3", 0, 5, 0,
       {{kShiftLeft, 0, 4, 0, 5}, {kShiftLeft, 0, 3, 0, 5}, {kShiftLeft, 0, 2, 0, 5}}},
      {"Shift+Left across the line start", 2, 1, 0,
       {{kShiftLeft, 2, 0, 2, 1}, {kShiftLeft, 1, 13, 2, 1}, {kShiftLeft, 1, 12, 2, 1}}},
      {"Shift+Down x3", 0, 3, 0,
       {{kShiftDown, 0, 3, 1, 3}, {kShiftDown, 0, 3, 2, 3}, {kShiftDown, 0, 3, 3, 3}}},
      {"Shift+Up x3", 3, 3, 0,
       {{kShiftUp, 2, 3, 3, 3}, {kShiftUp, 1, 3, 3, 3}, {kShiftUp, 0, 3, 3, 3}}},
      {"Ctrl+Shift+Right x4", 0, 0, 0,
       {{kCtrlShiftRight, 0, 0, 0, 6},
        {kCtrlShiftRight, 0, 0, 0, 11},
        {kCtrlShiftRight, 0, 0, 1, 0},
        {kCtrlShiftRight, 0, 0, 1, 6}}},
      {"Ctrl+Shift+Left x3", 1, 6, 0,
       {{kCtrlShiftLeft, 1, 0, 1, 6},
        {kCtrlShiftLeft, 0, 16, 1, 6},
        {kCtrlShiftLeft, 0, 11, 1, 6}}},
      {"Shift+End x2", 0, 6, 0, {{kShiftEnd, 0, 6, 0, 16}, {kShiftEnd, 0, 6, 0, 16}}},
      {"Shift+Home x2", 0, 6, 0, {{kShiftHome, 0, 0, 0, 6}, {kShiftHome, 0, 0, 0, 6}}},
      {"Shift+PgDn x3", 0, 0, 0,
       {{kShiftPgDn, 0, 0, 9, 0}, {kShiftPgDn, 0, 0, 18, 0}, {kShiftPgDn, 0, 0, 27, 0}}},
      {"Shift+PgUp x3", 40, 0, 31,
       {{kShiftPgUp, 31, 0, 40, 0}, {kShiftPgUp, 22, 0, 40, 0}, {kShiftPgUp, 13, 0, 40, 0}}},
      {"Shift+Down then Shift+Right", 0, 3, 0,
       {{kShiftDown, 0, 3, 1, 3}, {kShiftRight, 0, 3, 1, 4}, {kShiftRight, 0, 3, 1, 5}}},
      {"Shift+Right then Shift+Down", 0, 3, 0,
       {{kShiftRight, 0, 3, 0, 4}, {kShiftDown, 0, 3, 1, 4}, {kShiftDown, 0, 3, 2, 4}}},
      {"down, right, up, left", 1, 5, 0,
       {{kShiftDown, 1, 5, 2, 5},
        {kShiftRight, 1, 5, 2, 6},
        {kShiftRight, 1, 5, 2, 7},
        {kShiftUp, 1, 5, 1, 7},
        {kShiftLeft, 1, 5, 1, 6}}},
      {"the moving end crosses the anchor", 1, 5, 0,
       {{kShiftRight, 1, 5, 1, 6},
        {kShiftRight, 1, 5, 1, 7},
        {kShiftUp, 0, 7, 1, 5},
        {kShiftRight, 0, 8, 1, 5},
        {kShiftDown, 1, 5, 1, 8}}},
      {"Ctrl+Shift+Right, Shift+End, Shift+Down", 0, 0, 0,
       {{kCtrlShiftRight, 0, 0, 0, 6}, {kShiftEnd, 0, 0, 0, 16}, {kShiftDown, 0, 0, 1, 13}}},
      {"Shift+Down then Shift+End", 0, 3, 0, {{kShiftDown, 0, 3, 1, 3}, {kShiftEnd, 0, 3, 1, 13}}},
      {"Shift+PgDn then Shift+Up", 0, 0, 0, {{kShiftPgDn, 0, 0, 9, 0}, {kShiftUp, 0, 0, 8, 0}}},
      {"Shift+Up then Shift+Left", 2, 4, 0,
       {{kShiftUp, 1, 4, 2, 4}, {kShiftLeft, 1, 3, 2, 4}, {kShiftUp, 0, 3, 2, 4}}},
      // The two whole-file selections: repeating them changes nothing, in either direction.
      {"Ctrl+Shift+End x2", 2, 4, 0, {{kCtrlShiftEnd, 2, 4, 59, E}, {kCtrlShiftEnd, 2, 4, 59, E}}},
      {"Ctrl+Shift+Home x2", 2, 4, 0,
       {{kCtrlShiftHome, 0, 0, 2, 4}, {kCtrlShiftHome, 0, 0, 2, 4}},
       /*anchorStays=*/false},
  };
  // clang-format on
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own name, so its window is a fresh one with the Words() text.
    DocumentWindow* w = Open(Words(), std::string("sel") + c.name);
    Start(w, c.line, c.index, c.top);
    int n = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(n++);
      // An unhandled key stops the case at once, since the later expectations would be
      // meaningless.
      ASSERT_TRUE(Key(s.key));
      EXPECT_EQ(w->selection.range, R(w, s.l1, s.i1, s.l2, s.i2));
      // The anchor is checked after every step, not only at the end, so a key that moved it and a
      // later key that moved it back would still fail.
      if (c.anchorStays) {
        EXPECT_EQ(w->anchor.line, c.line);
        EXPECT_EQ(w->anchor.index, c.index);
      }
    }
    app().windows.DestroyAll();
  }
}

// Example for Select Word Left: from index 5 it goes to 0, the start of "zeta". A second run
// crosses to (1,13), the end of "delta epsilon". Select Page Down moves the end to column 0, 9
// lines per run.
TEST_F(SelectionCommandsTest, EverySelectCommandRepeatedGrowsFromTheAnchor) {
  // The commands themselves, whatever keys they are bound to: each run twice in a row from
  // the middle of line 2 ("zeta eta theta", caret before "eta").
  const struct {
    CommandNumber command;
    EditRange first, second;
  } cases[] = {
      {kCmdSelectCharRight, {2, 2, 5, 6, true}, {2, 2, 5, 7, true}},
      {kCmdSelectCharLeft, {2, 2, 4, 5, true}, {2, 2, 3, 5, true}},
      {kCmdSelectLineDown, {2, 3, 5, 5, true}, {2, 4, 5, 5, true}},
      {kCmdSelectLineUp, {1, 2, 5, 5, true}, {0, 2, 5, 5, true}},
      {kCmdSelectWordRight, {2, 2, 5, 9, true}, {2, 3, 5, 0, true}},
      {kCmdSelectWordLeft, {2, 2, 0, 5, true}, {1, 2, 13, 5, true}},
      {kCmdSelectToEndOfLine, {2, 2, 5, 14, true}, {2, 2, 5, 14, true}},
      {kCmdSelectToStartOfLine, {2, 2, 0, 5, true}, {2, 2, 0, 5, true}},
      {kCmdSelectPageDown, {2, 9, 5, 0, true}, {2, 18, 5, 0, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The command number makes each window name distinct.
    DocumentWindow* w = Open(Words(), "cmd" + std::to_string(c.command));
    Start(w, 2, 5, 0);
    ASSERT_TRUE(Run(c.command));
    EXPECT_EQ(w->selection.range, c.first);
    ASSERT_TRUE(Run(c.command));
    EXPECT_EQ(w->selection.range, c.second);
    // After two runs of the same command the anchor must still be the placed caret (2,5).
    EXPECT_EQ(w->anchor.line, 2);
    EXPECT_EQ(w->anchor.index, 5u);
    app().windows.DestroyAll();
  }
  // Select Page Up from a caret low in the window.
  DocumentWindow* w = Open(Words(), "pgup");
  Start(w, 40, 3, 31);
  ASSERT_TRUE(Run(kCmdSelectPageUp));
  EXPECT_EQ(w->selection.range, R(w, 31, 0, 40, 3));
  ASSERT_TRUE(Run(kCmdSelectPageUp));
  EXPECT_EQ(w->selection.range, R(w, 22, 0, 40, 3));
}

TEST_F(SelectionCommandsTest, TheWindowFollowsTheMovingEnd) {
  DocumentWindow* w = Open(Words(), "follow");
  Start(w, 0, 0, 0);
  // Fifteen steps exceed the kRows visible rows, so the window must scroll to keep the moving end
  // in view.
  for (int n = 1; n <= 15; ++n) {
    ASSERT_TRUE(Key(kShiftDown));
    // The anchor is at (0,0), so the moving end is always the range's last line, one further per
    // key.
    const int32_t end = w->selection.range.lnLast;
    ASSERT_EQ(end, n);
    // Visible means within [topLine, topLine + kRows).
    EXPECT_GE(end, w->topLine) << n;
    EXPECT_LT(end, w->topLine + kRows) << n;
  }
}

// ---- Select Match and the bracket movements ----

// The position of the `occurrence`th (from 0) `needle` in line `line` of `lines`.
uint32_t At(const std::vector<std::string>& lines, int32_t line, const std::string& needle,
            int occurrence = 0) {
  size_t at = lines[static_cast<size_t>(line)].find(needle);
  // Each further occurrence is searched from one past the previous hit. Example: occurrence 1 of
  // "(" is the second "(" on the line.
  for (int k = 0; k < occurrence; ++k) at = lines[static_cast<size_t>(line)].find(needle, at + 1);
  // A missing needle fails the test and names the needle; the case data depends on every lookup
  // succeeding.
  EXPECT_NE(at, std::string::npos) << needle;
  return static_cast<uint32_t>(at);
}

std::string Join(const std::vector<std::string>& lines) {
  std::string t;
  // Every line, the last included, ends in a newline.
  for (const auto& l : lines) t += l + "\n";
  return t;
}

TEST_F(SelectionCommandsTest, BracketMatchingPassesOverCommentsAndLiterals) {
  const std::vector<std::string> L = {
      "int f(int a /* ) */, int b) {",     // 0
      "  if (a == ')') return \"(\";",     // 1
      "  // } ( [ {",                      // 2
      "  g(b, \"x)y\", '(', '\\'');",      // 3
      "  h(1, /* a comment",               // 4
      "     ) } still */ 2);",             // 5
      "  printf(\"(%d)\", a[\"]\"[0]]);",  // 6
      "}",                                 // 7
      "don't (stop) won't",                // 8
  };
  const struct {
    const char* name;
    int32_t line;
    uint32_t index;
    EditRange selected;
  } cases[] = {
      // clang-format off
      {"( of f's parameters", 0, At(L, 0, "("),
       {0, 0, At(L, 0, "("), At(L, 0, "b)") + 2, true}},
      {") of f's parameters", 0, At(L, 0, "b)") + 1,
       {0, 0, At(L, 0, "("), At(L, 0, "b)") + 2, true}},
      {"{ of the body", 0, At(L, 0, "{"), {0, 7, At(L, 0, "{"), 1, true}},
      {"} of the body", 7, 0, {0, 7, At(L, 0, "{"), 1, true}},
      {"( of if", 1, At(L, 1, "("), {1, 1, At(L, 1, "("), At(L, 1, "')')") + 4, true}},
      {"( of g", 3, At(L, 3, "("), {3, 3, At(L, 3, "("), At(L, 3, ");") + 1, true}},
      {") of g", 3, At(L, 3, ");"), {3, 3, At(L, 3, "("), At(L, 3, ");") + 1, true}},
      {"( of h over a block comment", 4, At(L, 4, "("),
       {4, 5, At(L, 4, "("), At(L, 5, ");") + 1, true}},
      {") of h over a block comment", 5, At(L, 5, ");"),
       {4, 5, At(L, 4, "("), At(L, 5, ");") + 1, true}},
      {"( inside a string matches in the string", 6, At(L, 6, "\"(") + 1,
       {6, 6, At(L, 6, "\"(") + 1, At(L, 6, ")\"") + 1, true}},
      {"[ over a string holding ]", 6, At(L, 6, "["),
       {6, 6, At(L, 6, "["), At(L, 6, "]]") + 2, true}},
      {"apostrophes in prose are no quotes", 8, At(L, 8, "("),
       {8, 8, At(L, 8, "("), At(L, 8, ")") + 1, true}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each name ends in .c, so the text is opened under a C file name, and each case gets a fresh
    // window.
    DocumentWindow* w = Open(Join(L), std::string("m") + c.name + ".c");
    Caret(w, c.line, c.index);
    // Success must not beep, so the count is taken just before the command.
    const int beeps = Beeps();
    EXPECT_TRUE(Run(kCmdSelectMatch));
    EXPECT_EQ(w->selection.range, c.selected);
    EXPECT_EQ(Beeps(), beeps);
    app().windows.DestroyAll();
  }

  // Paren and Block movements from inside the text.
  const struct {
    // A movement from a caret and the collapsed caret it must end on. The move must skip brackets
    // in strings, character literals and comments.
    const char* name;
    CommandNumber command;
    int32_t line;
    uint32_t index;
    int32_t toLine;
    uint32_t toIndex;
  } moves[] = {
      {"Paren Right over a string", kCmdParenRight, 3, At(L, 3, "b,"), 3, At(L, 3, ");")},
      {"Paren Left over literals", kCmdParenLeft, 3, At(L, 3, ");"), 3, At(L, 3, "(")},
      {"Paren Right over a block comment", kCmdParenRight, 4, At(L, 4, "1"), 5, At(L, 5, ");")},
      {"Block Down over comments", kCmdBlockDown, 1, 0, 7, 0},
      {"Block Up over comments", kCmdBlockUp, 3, 0, 0, At(L, 0, "{")},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.name);
    DocumentWindow* w = Open(Join(L), std::string("p") + m.name + ".c");
    Caret(w, m.line, m.index);
    EXPECT_TRUE(Run(m.command));
    // After a movement the selection is a bare caret, with the extended flag false.
    EXPECT_EQ(w->selection.range, (EditRange{m.toLine, m.toLine, m.toIndex, m.toIndex, false}));
    app().windows.DestroyAll();
  }
}

TEST_F(SelectionCommandsTest, SelectMatchOnConditionalsSelectsWholeLinesToTheMatch) {
  const std::vector<std::string> L = {
      "#if A",           // 0
      "x",               // 1
      "  #  ifdef B",    // 2
      "y /* #endif */",  // 3
      "  #else",         // 4
      "z",               // 5
      "  # endif",       // 6
      "#elif C",         // 7
      "#ifndef D",       // 8
      "#endif",          // 9
      "#endif",          // 10
      "#define E",       // 11
      "#endif",          // 12
      "#if F",           // 13
  };
  const struct {
    const char* name;
    int32_t line;
    uint32_t index;
    int32_t l1, l2;  // whole lines selected; -1: a beep and nothing selected
  } cases[] = {
      {"#if down to its #endif", 0, 0, 0, 10},
      {"indented #  ifdef", 2, 2, 2, 6},
      {"#else down to its #endif", 4, 2, 4, 6},
      {"# endif up to its #if", 6, 2, 2, 6},
      {"#elif down to its #endif", 7, 0, 7, 10},
      {"#ifndef", 8, 0, 8, 9},
      {"inner #endif", 9, 0, 8, 9},
      {"outer #endif", 10, 0, 0, 10},
      {"an #endif without #if", 12, 0, -1, -1},
      {"an #if without #endif", 13, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentWindow* w = Open(Join(L), std::string("if") + c.name + ".c");
    Caret(w, c.line, c.index);
    const int beeps = Beeps();
    // An unmatched directive makes the command return false and beep once. The caret stays
    // collapsed where it was placed.
    if (c.l1 < 0) {
      EXPECT_FALSE(Run(kCmdSelectMatch));
      EXPECT_EQ(Beeps(), beeps + 1);
      EXPECT_EQ(w->selection.range, (EditRange{c.line, c.line, c.index, c.index, false}));
    } else {
      ASSERT_TRUE(Run(kCmdSelectMatch));
      // A match selects whole lines, from column 0 of l1 to the line end of l2, compared without
      // clamping.
      EXPECT_EQ(w->selection.range, (EditRange{c.l1, c.l2, 0, E, true}));
      EXPECT_EQ(Beeps(), beeps);
    }
    app().windows.DestroyAll();
  }
  // Any other directive does nothing.
  DocumentWindow* w = Open(Join(L), "define.c");
  Caret(w, 11, 0);
  ASSERT_TRUE(Run(kCmdSelectMatch));
  EXPECT_EQ(w->selection.range, (EditRange{11, 11, 0, 0, false}));
}

}  // namespace
}  // namespace codalith
