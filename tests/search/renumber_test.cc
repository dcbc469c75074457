// Renumbering numbers in text and the Renumber command.

#include "search/renumber.h"

#include <gtest/gtest.h>

#include "editor/editing_fixture.h"

namespace codalith {
namespace {

TEST(Renumber, RewritesEveryNumberInItsRadixOrTheChosenOne) {
  using R = RenumberRadix;
  using M = RenumberMode;
  // Each case lists its input lines, the radix and mode to apply, the mode's value, and the lines
  // expected after renumbering.
  const struct {
    std::vector<std::string> lines;
    R radix;
    M mode;
    int64_t value;
    std::vector<std::string> after;
  } cases[] = {
      {{"item 5", "item 7", "item 0x1F"},
       R::Auto,
       M::StartAt,
       10,
       {"item 10", "item 11", "item 0xc"}},
      {{"a 3 b 9", "none", "c 0"}, R::Auto, M::Auto, 0, {"a 3 b 4", "none", "c 5"}},
      {{"010 0x10 10"}, R::Auto, M::Offset, 1, {"011 0x11 11"}},
      {{"010 0x10 10"}, R::Decimal, M::Offset, 0, {"8 16 10"}},
      {{"7 8"}, R::Octal, M::StartAt, 8, {"010 011"}},
      {{"7 8"}, R::Hex, M::Offset, -1, {"0x6 0x7"}},
      {{"v2.0x", "0789"}, R::Auto, M::Offset, 1, {"v3.1x", "01090"}},  // "07" then "89"
      {{"x 5"}, R::Decimal, M::Offset, -10, {"x -5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    RenumberSettings s{c.radix, c.mode, c.value};
    // One counter serves every line of a case, so numbering runs on across lines: with Auto mode,
    // "a 3 b 9", "none", "c 0" keeps 3, then counts 4 and 5, and the line without a number takes
    // no count.
    RenumberCounter counter;
    std::vector<std::string> out;
    // With Auto radix each number keeps its own form: octal 010 plus 1 gives 011 and 0x10 gives
    // 0x11. "0789" splits into octal 07 and decimal 89, giving 010 and 90. StartAt 10 with hex
    // 0x1F as the third number gives 12, written 0xc.
    for (const auto& l : c.lines) out.push_back(RenumberText(l, s, counter));
    EXPECT_EQ(out, c.after);
  }
}

TEST(Renumber, ParsesFieldValues) {
  const struct {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {{"10", true, 10}, {" -3 ", true, -3}, {"0x1f", true, 31}, {"017", true, 15},
               {"", false, 0},   {"x1", false, 0},   {"12a", false, 0},  {"0x", false, 0}};
  // Surrounding spaces are accepted, 0x reads as hex and a leading 0 as octal (017 is 15). An
  // empty field, a leading or trailing letter, or a bare 0x is refused.
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(ParseRenumberValue(c.text, v), c.ok) << c.text;
    // The value is checked only on success; on failure its contents are not part of the contract.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

class RenumberCommandTest : public EditingTest {};

// The first OK meets "x1" and the dialog stays open; the second OK applies 10 from the start. Undo
// then restores the whole file in one step.
TEST_F(RenumberCommandTest, RenumbersTheFileAsksAgainOnABadNumberAndUndoes) {
  const std::string text = "item 5\nitem 7\nitem 0x1F\n";
  DocumentWindow* w = Open(text);
  // OK with a field that is no number stays open; the second OK takes the fixed field.
  frontend().ExpectDialog("Renumber", {"set Numbers/Start at = on", "set #121 = x1", "press OK",
                                       "set #121 = 10", "press OK"});
  EXPECT_TRUE(Run(kCmdRenumber));
  EXPECT_EQ(Text(w), "item 10\nitem 11\nitem 0xc\n");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Not a valid number: x1"});
  EXPECT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Text(w), text);
}

TEST_F(RenumberCommandTest, OnlyTheSelectionAndNoLineIsCut) {
  // "1", 2043 spaces and "9" make 2045 bytes. An offset of 10 would turn 1 into 11 and 9 into 19,
  // making it 2047 bytes.
  const std::string longLine = "1" + std::string(2043, ' ') + "9";  // 2045 bytes
  DocumentWindow* w = Open("1 2\n3 4\n" + longLine + "\n5\n");
  Sel(w, 0, 2, 2, 2045);
  frontend().ExpectDialog("Renumber", {"set Numbers/Offset = on", "set #122 = 10"});
  EXPECT_TRUE(Run(kCmdRenumber));
  // From the selection's start: `1` of line 0 stays; the long line would grow past 2045 bytes
  // and is left whole; line 3 lies outside the selection.
  EXPECT_EQ(Text(w), "1 12\n13 14\n" + longLine + "\n5\n");
}

}  // namespace
}  // namespace codalith
