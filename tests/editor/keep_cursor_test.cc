// "Keep cursor in window when paging up and down" (general option bit 12): a page that would
// take the caret out of view takes it along on the same row; without the option the caret
// stays where it was.

#include <gtest/gtest.h>

#include "editing_fixture.h"
#include "editor/caret_placement.h"

namespace codalith {
namespace {

constexpr int32_t kRows = 10;
constexpr uint32_t kKeepCursor = 1u << 12;

class KeepCursorTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().windows.SetMetrics(&metrics_);
  }
  FixedMetrics metrics_{8, kRows, 16};
};

TEST_F(KeepCursorTest, PagingTakesTheCaretAlongOnlyWithTheOption) {
  std::string text;
  for (int n = 0; n < 60; ++n) text += "line " + std::to_string(n) + "\n";
  const struct {
    const char* what;
    bool keep;
    CommandNumber command;
    int32_t top, caretLine;  // before
    int32_t caretAfter;
  } cases[] = {
      {"page down keeps the caret's row", true, kCmdPageDown, 0, 2, 11},
      {"page down leaves the caret", false, kCmdPageDown, 0, 2, 2},
      {"page up at the top goes to the first line", true, kCmdPageUp, 0, 5, 0},
      {"page up at the top leaves the caret", false, kCmdPageUp, 0, 5, 5},
  };
  int n = 0;
  for (const auto& c : cases) {
    DocumentWindow* w = Open(text, "k" + std::to_string(n++) + ".txt");
    app().options.word =
        c.keep ? (app().options.word | kKeepCursor) : (app().options.word & ~kKeepCursor);
    MoveCaret(*w, c.caretLine, 0, CaretMove::Place);
    w->topLine = c.top;
    ASSERT_TRUE(Run(c.command)) << c.what;
    EXPECT_EQ(w->selection.range.lnFirst, c.caretAfter) << c.what;
  }
}

}  // namespace
}  // namespace codalith
