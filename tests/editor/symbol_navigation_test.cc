// Cursor commands over the buffer's symbol list: Function Up and Down, Select Function or
// Symbol with the comment lines above a symbol, Select Block's fallback, and the symbol mode of
// a double click in the margin.

#include "editor/symbol_navigation.h"

#include <gtest/gtest.h>

#include "base/core_message.h"
#include "base/key_code.h"
#include "core/main_loop.h"
#include "editor/editing_fixture.h"
#include "editor/mouse_select.h"
#include "parse/symbol_list.h"

namespace codalith {
namespace {

// Lines:            0..2 a header comment and a blank line, 3 a variable, 4 blank,
// 5..6 a comment, 7..10 first(), 11 blank, 12 a prototype, 13 second() up to 16.
constexpr const char* kSource =
    "/* File header.\n"
    " */\n"
    "\n"
    "int counter;\n"
    "\n"
    "/* Adds one.\n"
    " */\n"
    "int first(int v)\n"
    "{\n"
    "\treturn (v + 1);\n"
    "}\n"
    "\n"
    "static int second(void);\n"
    "static int second(void)\n"
    "{\n"
    "\treturn first(counter);\n"
    "}\n";

class SymbolNavigationTest : public EditingTest {
 protected:
  static EditRange Lines(int32_t first, int32_t last) {
    EditRange r;
    r.Set(first, 0, last, kLineEndIndex);
    return r;
  }
};

TEST_F(SymbolNavigationTest, FunctionUpAndDownStepBetweenFunctionsAtColumnZero) {
  DocumentWindow* w = Open(kSource, "nav.c");
  Caret(w, 0, 3);
  const struct {
    CommandNumber command;
    int32_t line;  // -1: beep, caret unchanged
  } steps[] = {
      {kCmdFunctionDown, 7}, {kCmdFunctionDown, 13}, {kCmdFunctionDown, -1},
      {kCmdFunctionUp, 7},   {kCmdFunctionUp, -1},
  };
  for (const auto& s : steps) {
    const EditRange before = w->selection.range;
    const int beeps = Beeps();
    const bool ran = Run(s.command);
    if (s.line < 0) {
      EXPECT_EQ(Beeps(), beeps + 1) << s.command;
      EXPECT_EQ(w->selection.range, before);
    } else {
      EXPECT_TRUE(ran);
      EXPECT_EQ(w->selection.range, (EditRange{s.line, s.line, 0, 0, false})) << s.command;
    }
  }
  // From inside a body, Function Up goes to that function's own first line.
  Caret(w, 15, 2);
  EXPECT_TRUE(Run(kCmdFunctionUp));
  EXPECT_EQ(w->selection.range.lnFirst, 13);
  // The list follows edits: a new function above is found once the text changed.
  Caret(w, 4, 0);
  ASSERT_TRUE(TypeText(app().typing, *w, "void early(void) {}"));
  EndTyping(app().typing);
  Caret(w, 6, 0);
  EXPECT_TRUE(Run(kCmdFunctionUp));
  EXPECT_EQ(w->selection.range.lnFirst, 4);
}

TEST_F(SymbolNavigationTest, SelectFunctionOrSymbolTakesTheCommentAbove) {
  DocumentWindow* w = Open(kSource, "nav.c");
  const struct {
    int32_t caretLine;
    int32_t first, last;
  } cases[] = {
      {9, 4, 10},    // in first(): from the line after the variable, comment included
      {5, 4, 10},    // on that comment
      {3, 3, 3},     // the first symbol: no symbol above, so the file header stays out
      {14, 13, 16},  // second(): the prototype right above ends where it starts
      {12, 11, 12},  // the prototype
  };
  for (const auto& c : cases) {
    Caret(w, c.caretLine, 0);
    EXPECT_TRUE(Run(kCmdSelectFunctionOrSymbol)) << c.caretLine;
    EXPECT_EQ(w->selection.range, Lines(c.first, c.last)) << c.caretLine;
  }
}

TEST_F(SymbolNavigationTest, SymbolCommandsBeepWithoutSymbols) {
  DocumentWindow* w = Open("plain words\nno symbols here\n", "notes.txt");
  Caret(w, 1, 2);
  const int beeps = Beeps();
  EXPECT_FALSE(Run(kCmdSelectFunctionOrSymbol));
  EXPECT_FALSE(Run(kCmdFunctionUp));
  EXPECT_FALSE(Run(kCmdFunctionDown));
  EXPECT_FALSE(Run(kCmdSelectBlock));
  EXPECT_EQ(Beeps(), beeps + 4);
  EXPECT_EQ(w->selection.range, (EditRange{1, 1, 2, 2, false}));
}

TEST_F(SymbolNavigationTest, SelectBlockFallsBackToTheFunction) {
  DocumentWindow* w = Open(kSource, "nav.c");
  Caret(w, 9, 12);  // inside "(v + 1)"
  EXPECT_TRUE(Run(kCmdSelectBlock));
  EXPECT_EQ(w->selection.range, (EditRange{9, 9, 8, 15, true}));
  Caret(w, 7, 2);  // on "int first": no bracket encloses it
  EXPECT_TRUE(Run(kCmdSelectBlock));
  EXPECT_EQ(w->selection.range, Lines(4, 10));
}

TEST_F(SymbolNavigationTest, DoubleClickInTheMarginSelectsSymbols) {
  FixedMetrics metrics(8, 40, 16);
  app().windows.SetMetrics(&metrics);
  DocumentWindow* w = Open(kSource, "nav.c");
  for (uint32_t key : {kKeyMouse | kMouseLeft, kKeyMouse | kMouseDouble | kMouseLeft}) {
    CoreMessage press;
    press.kind = MessageKind::MouseButton;
    press.window = w->id;
    press.keyCode = key;
    press.x = 10;
    press.y = 8 * 16 + 8;  // line 8, in the margin
    app().loop->Dispatch(press);
    CoreMessage release = press;
    release.kind = MessageKind::MouseMove;
    release.argument = 0;
    app().loop->Dispatch(release);
  }
  EXPECT_EQ(w->selection.range, Lines(4, 10));
}

}  // namespace
}  // namespace codalith
