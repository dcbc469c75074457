// Mouse selection in document windows, driven through the core's mouse messages with fixed
// metrics: characters 8 pixels wide, rows 16 pixels high, text from x = 32 (the margin is
// 0..32), the text area ending at x = 640.

#include "editor/mouse_select.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/core_message.h"
#include "base/key_code.h"
#include "base/status_bar.h"
#include "core/main_loop.h"
#include "editor/editing_fixture.h"
#include "editor/mouse_actions.h"

namespace codalith {
namespace {

constexpr int32_t kCw = 8, kLh = 16, kLeft = 32;
constexpr uint32_t kClick = kKeyMouse | kMouseLeft;
constexpr uint32_t kDoubleClick = kKeyMouse | kMouseDouble | kMouseLeft;

class MouseSelectTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().windows.SetMetrics(&metrics_);
  }

  // The middle of the cell of display column `col` on window row `row`, left half.
  static int32_t X(int32_t col) { return kLeft + col * kCw + 2; }
  static int32_t Y(int32_t row) { return row * kLh + kLh / 2; }

  void Post(MessageKind kind, DocumentWindow* w, int32_t x, int32_t y, uint32_t code) {
    CoreMessage m;
    m.kind = kind;
    m.window = w->id;
    m.x = x;
    m.y = y;
    if (kind == MessageKind::MouseButton)
      m.keyCode = code;
    else
      m.argument = code;
    app().loop->Dispatch(std::move(m));
  }
  void Press(DocumentWindow* w, int32_t x, int32_t y, uint32_t key = kClick) {
    Post(MessageKind::MouseButton, w, x, y, key);
  }
  void Drag(DocumentWindow* w, int32_t x, int32_t y) {
    Post(MessageKind::MouseMove, w, x, y, kMouseLeft);
  }
  void Release(DocumentWindow* w, int32_t x, int32_t y) {
    Post(MessageKind::MouseMove, w, x, y, 0);
  }
  void Click(DocumentWindow* w, int32_t x, int32_t y, uint32_t key = kClick) {
    Press(w, x, y, key);
    Release(w, x, y);
  }
  // Presses with `key` at (x1, y1), drags to (x2, y2) and releases there: the selection the
  // drag left.
  EditRange DragSelect(DocumentWindow* w, uint32_t key, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2) {
    Press(w, x1, y1, key);
    Drag(w, x2, y2);
    const EditRange r = w->selection.range;
    Release(w, x2, y2);
    return r;
  }
  static EditRange Range(int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
    EditRange r;
    r.Set(l1, i1, l2, i2);
    return r;
  }

  FixedMetrics metrics_{kCw, 40, kLh};
};

TEST_F(MouseSelectTest, ClickPlacesTheCaretOnACharacterBoundary) {
  // "é" is two bytes and one column; a tab reaches column 4 (tab width 4).
  DocumentWindow* w = Open("a\xC3\xA9 b\tz\nsecond\n");
  const struct {
    int32_t x, y;
    int32_t line;
    uint32_t index;
  } cases[] = {
      {X(1), Y(0), 0, 1},                 // left half of "é": before it
      {kLeft + 1 * kCw + 6, Y(0), 0, 3},  // right half of "é": after both of its bytes
      {X(3), Y(0), 0, 4},                 // on "b"
      {kLeft + 36, Y(0), 0, 5},           // the tab's left half: before it
      {kLeft + 52, Y(0), 0, 6},           // its right half: after it
      {X(30), Y(0), 0, 7},                // past the end: the end
      {X(2), Y(1), 1, 2},
      {X(2), Y(7), 1, 6},  // below the last line: the last line at its end
  };
  for (const auto& c : cases) {
    Click(w, c.x, c.y);
    EXPECT_EQ(w->selection.range, Range(c.line, c.index, c.line, c.index)) << c.x << "," << c.y;
    EXPECT_EQ(w->anchor.line, c.line);
    EXPECT_EQ(w->anchor.index, c.index);
  }
}

TEST_F(MouseSelectTest, DragSelectsFromThePressToThePointerInDocumentOrder) {
  DocumentWindow* w = Open("alpha beta\ngamma delta\nepsilon\n");
  Press(w, X(2), Y(1));
  Drag(w, X(4), Y(2));
  EXPECT_EQ(w->selection.range, Range(1, 2, 2, 4));
  Drag(w, X(6), Y(0));  // back above the press: the press stays the fixed end
  EXPECT_EQ(w->selection.range, Range(0, 6, 1, 2));
  Release(w, X(6), Y(0));
  EXPECT_EQ(app().mouse.drag.windowId, kNoWindow);
  EXPECT_EQ(w->anchor.line, 0);
  EXPECT_EQ(w->anchor.index, 6u);
  // Moves after the release change nothing.
  Drag(w, X(1), Y(2));
  EXPECT_EQ(w->selection.range, Range(0, 6, 1, 2));
}

// Selected text pressed and dragged moves to where the button is let go, with a drop mark and
// the status bar following the pointer; a click inside it that does not move places the caret.
TEST_F(MouseSelectTest, DraggingSelectedTextMovesIt) {
  DocumentWindow* w = Open("alpha beta\ngamma\n");
  Sel(w, 0, 0, 0, 5);
  Press(w, X(2), Y(0));
  EXPECT_EQ(w->selection.range, Range(0, 0, 0, 5)) << "pressing inside keeps the selection";
  Drag(w, X(5), Y(1));
  EXPECT_EQ(w->dropLine, 1);
  EXPECT_EQ(w->dropIndex, 5u);
  EXPECT_EQ(StatusBar().mode, StatusMode::Drag);
  EXPECT_EQ(StatusBar().dragLine, 1);
  Release(w, X(5), Y(1));
  EXPECT_EQ(Text(w), " beta\ngammaalpha\n");
  EXPECT_EQ(w->selection.range, Range(1, 5, 1, 10));
  EXPECT_EQ(w->dropLine, -1);
  EXPECT_EQ(StatusBar().mode, StatusMode::Position);
  Click(w, X(7), Y(1));
  EXPECT_EQ(w->selection.range, Range(1, 7, 1, 7));
  EXPECT_EQ(Text(w), " beta\ngammaalpha\n");
}

// The scroll bars and the wheel move the window under the pointer, and the windows linked to
// it, over their text; the caret stays where it is.
TEST_F(MouseSelectTest, ScrollMessagesMoveTheWindowAndThoseLinkedToIt) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  DocumentWindow* a = Open(text, "a.c");
  DocumentWindow* b = Open(text, "b.c");
  DocumentWindow* c = Open(text, "c.c");
  a->linkedWindow = b;
  b->linkedWindow = a;
  const auto scroll = [&](DocumentWindow* w, ScrollAction action, int32_t amount) {
    Post(MessageKind::Scroll, w, amount, 0, static_cast<uint32_t>(action));
  };
  scroll(a, ScrollAction::Lines, 3);
  EXPECT_EQ(std::make_tuple(a->topLine, b->topLine, c->topLine), std::make_tuple(3, 3, 0));
  scroll(b, ScrollAction::ToLine, 10);
  EXPECT_EQ(std::make_tuple(a->topLine, b->topLine, c->topLine), std::make_tuple(10, 10, 0));
  scroll(a, ScrollAction::Pixels, 16);
  EXPECT_EQ(std::make_pair(a->horizontalOffset, b->horizontalOffset), std::make_pair(16, 16));
  scroll(a, ScrollAction::ToOffset, 0);
  EXPECT_EQ(b->horizontalOffset, 0);
  // "Link All Windows": every window follows.
  a->linkedWindow = b->linkedWindow = nullptr;
  app().windows.allLinked = true;
  scroll(c, ScrollAction::Lines, -1);  // c is at the top: nothing moves, nothing follows
  EXPECT_EQ(std::make_tuple(a->topLine, b->topLine, c->topLine), std::make_tuple(10, 10, 0));
  scroll(c, ScrollAction::Lines, 2);
  EXPECT_EQ(std::make_tuple(a->topLine, b->topLine, c->topLine), std::make_tuple(12, 12, 2));
  EXPECT_EQ(a->selection.range.lnFirst, 0) << "the caret stays";
}

TEST_F(MouseSelectTest, ShiftClickExtendsTheNearerEnd) {
  DocumentWindow* w = Open("0123456789abcdef\n");
  const uint32_t shiftClick = kClick | kKeyShift;
  const struct {
    int32_t col;
    EditRange expected;
  } cases[] = {
      {5, Range(0, 5, 0, 12)},   // after the start, in the first half: replaces the start
      {9, Range(0, 2, 0, 9)},    // in the second half: replaces the end
      {14, Range(0, 2, 0, 14)},  // past the end
      {0, Range(0, 0, 0, 12)},   // before the start
  };
  for (const auto& c : cases) {
    Sel(w, 0, 2, 0, 12);
    Click(w, X(c.col), Y(0), shiftClick);
    EXPECT_EQ(w->selection.range, c.expected) << c.col;
  }
  // The fixed end is the anchor of the drag that follows.
  Sel(w, 0, 2, 0, 12);
  EXPECT_EQ(DragSelect(w, shiftClick, X(5), Y(0), X(15), Y(0)), Range(0, 12, 0, 15));
}

TEST_F(MouseSelectTest, AltDragMakesAColumnRectangle) {
  DocumentWindow* w = Open("abcdefgh\nabcdefgh\nabcdefgh\nabcdefgh\n");
  Press(w, X(2), Y(0), kClick | kKeyAlt);
  Drag(w, X(5), Y(2));
  const Selection& s = w->selection;
  EXPECT_TRUE(s.column());
  EXPECT_EQ(s.range.lnFirst, 0);
  EXPECT_EQ(s.range.lnLast, 2);
  EXPECT_EQ(s.range.ichFirst, 0u);
  EXPECT_EQ(s.range.ichLim, kLineEndIndex);
  EXPECT_EQ(s.xLeft, X(2));
  EXPECT_EQ(s.xRight, X(5));
  Drag(w, X(1), Y(1));  // the rectangle follows the pointer to the other side of the press
  EXPECT_EQ(s.range.lnLast, 1);
  EXPECT_EQ(s.xLeft, X(1));
  EXPECT_EQ(s.xRight, X(2));
  Release(w, X(1), Y(1));

  // Shift+click on a column selection extends it as a rectangle.
  Click(w, X(6), Y(3), kClick | kKeyShift);
  EXPECT_TRUE(s.column());
  EXPECT_EQ(s.range.lnFirst, 0);
  EXPECT_EQ(s.range.lnLast, 3);
  EXPECT_EQ(s.xLeft, X(1));
  EXPECT_EQ(s.xRight, X(6));
  // A plain click ends column mode.
  Click(w, X(1), Y(1));
  EXPECT_FALSE(s.column());
}

TEST_F(MouseSelectTest, DraggingOutsideTheRowsScrollsFasterAfterTwoSeconds) {
  metrics_.SetRows(5);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  DocumentWindow* w = Open(text);
  Press(w, X(1), Y(0));
  // 10 pixels below the last whole row: ((90 - 80 + 16) * 1) / 16 = 1 line; the last row's line.
  Drag(w, X(2), 5 * kLh + 10);
  EXPECT_EQ(w->topLine, 1);
  EXPECT_EQ(w->selection.range, Range(0, 1, 5, 2));
  // Held still, the repeated point keeps scrolling; after more than two seconds the speed is
  // the whole seconds since auto-scrolling began.
  fx_->clock.Advance(3500);
  Drag(w, X(2), 5 * kLh + 10);
  EXPECT_EQ(w->topLine, 5);  // (26 * 3) / 16 = 4 more lines
  EXPECT_EQ(w->selection.range.lnLast, 9);
  // Back inside: the scrolling stops and the speed starts over.
  Drag(w, X(2), Y(2));
  EXPECT_EQ(w->topLine, 5);
  EXPECT_EQ(w->selection.range, Range(0, 1, 7, 2));
  // Above the window: ((-1 - 16) * 1) / 16 = -1 line, and row 0.
  Drag(w, X(0), -1);
  EXPECT_EQ(w->topLine, 4);
  EXPECT_EQ(w->selection.range, Range(0, 1, 4, 0));
  Release(w, X(0), -1);

  // The last line already shown: below the rows does not scroll.
  w->topLine = 35;
  Press(w, X(0), Y(0));
  Drag(w, X(0), 5 * kLh + 40);
  EXPECT_EQ(w->topLine, 35);
  EXPECT_EQ(w->selection.range, Range(35, 0, 39, 0));
  Release(w, X(0), 5 * kLh + 40);
}

TEST_F(MouseSelectTest, DraggingRightOfTheTextScrollsSideways) {
  DocumentWindow* w = Open(std::string(200, 'x') + "\n");
  Press(w, X(1), Y(0));
  // Right of the text area: max(half the step (16), (700 - 640) / 3) = 20 pixels.
  Drag(w, 700, Y(0));
  EXPECT_EQ(w->horizontalOffset, 20);
  Drag(w, 700, Y(0));
  EXPECT_EQ(w->horizontalOffset, 40);
  // Left of the text while scrolled: back by the half step at least, never below 0.
  Drag(w, kLeft - 10, Y(0));
  EXPECT_EQ(w->horizontalOffset, 24);
  Drag(w, kLeft - 10, Y(0));
  Drag(w, kLeft - 10, Y(0));
  EXPECT_EQ(w->horizontalOffset, 0);
  Release(w, kLeft - 10, Y(0));
}

TEST_F(MouseSelectTest, DoubleClickSelectsWordsLinesOrTheMatch) {
  DocumentWindow* w = Open("int value = call(a, b);\n  next_line\n");
  const struct {
    int32_t x, y;
    EditRange expected;
  } cases[] = {
      {X(5), Y(0), Range(0, 4, 0, 9)},                 // inside "value"
      {kLeft + 8 * kCw + 6, Y(0), Range(0, 4, 0, 9)},  // right half of its last letter
      {X(16), Y(0), Range(0, 16, 0, 22)},              // on "(": Select Match to ")"
      {X(40), Y(0), Range(0, 0, 0, kLineEndIndex)},    // past the end: the whole line
      {X(3), Y(1), Range(1, 2, 1, 11)},
  };
  for (const auto& c : cases) {
    Click(w, c.x, c.y);
    Click(w, c.x, c.y, kDoubleClick);
    EXPECT_EQ(w->selection.range, c.expected) << c.x << "," << c.y;
  }
  // Dragging after a double click grows by whole words.
  Click(w, X(5), Y(0));
  EXPECT_EQ(DragSelect(w, kDoubleClick, X(5), Y(0), X(13), Y(0)), Range(0, 4, 0, 16));
}

TEST_F(MouseSelectTest, MarginSelectsWholeLinesAndDoubleClickParagraphs) {
  DocumentWindow* w = Open("one\ntwo\n\nthree\nfour\nfive\n\nsix\n");
  const int32_t margin = 10;
  Press(w, margin, Y(1));
  EXPECT_EQ(w->selection.range, Range(1, 0, 1, kLineEndIndex));
  Drag(w, X(2), Y(3));
  EXPECT_EQ(w->selection.range, Range(1, 0, 3, kLineEndIndex));
  Release(w, X(2), Y(3));
  // A plain-text buffer has no parser: a double click in the margin takes the paragraph and
  // the blank line after it.
  Click(w, margin, Y(4));
  Click(w, margin, Y(4), kDoubleClick);
  EXPECT_EQ(w->selection.range, Range(3, 0, 6, kLineEndIndex));
}

TEST_F(MouseSelectTest, ClickBetweenLinesOpensALineWhenTyped) {
  DocumentWindow* w = Open("first\n    indented\nlast\n");
  // The top third of row 1, just left of its first non-blank character.
  const int32_t x = X(4) - 3, y = kLh + 2;
  EXPECT_EQ(HitTest(*w, x, y).zone, HitZone::BetweenLines);
  Click(w, x, y);
  EXPECT_TRUE(w->selection.flags & kSelMargin);
  ASSERT_TRUE(TypeText(app().typing, *w, "x"));
  EndTyping(app().typing);
  EXPECT_EQ(Text(w), "first\n    x\n    indented\nlast\n");

  // A click in the text that leaves the caret where it was clears the flag again.
  Click(w, x, y);
  ASSERT_TRUE(w->selection.flags & kSelMargin);
  const EditRange before = w->selection.range;
  const int32_t textX = w->IndexToX(before.lnFirst, before.ichFirst) + 2;
  Click(w, textX, Y(before.lnFirst));
  EXPECT_EQ(w->selection.range, before);
  EXPECT_FALSE(w->selection.flags & kSelMargin);
}

TEST_F(MouseSelectTest, HitZones) {
  DocumentWindow* w = Open("text\n  word\n\n");
  app().windows.SetMarginMarks({[](const FileBuffer&, int32_t line) { return line == 1; },
                                [](const FileBuffer&, int32_t line) { return line == 2; }});
  const struct {
    int32_t x, y;
    HitZone zone;
    int32_t line;
  } cases[] = {
      {-1, Y(0), HitZone::None, 0},              // left of the margin
      {640, Y(0), HitZone::None, 0},             // at the scroll bar
      {X(1), -1, HitZone::None, 0},              // above the client area
      {20, Y(0), HitZone::Margin, 0},            // margin, left of text - 6
      {4, Y(0), HitZone::Margin, 0},             // link icon place, no link on line 0
      {4, Y(1), HitZone::SourceLink, 1},         //
      {16, Y(2), HitZone::Bookmark, 2},          // after the link icon's width
      {4, Y(2), HitZone::Margin, 2},             // the link place of a line with a bookmark only
      {X(1), Y(0), HitZone::Text, 0},            // middle of a row
      {kLeft + 3, 2, HitZone::BetweenLines, 0},  // top third, within one "N" of text left
      {X(3), 2, HitZone::Text, 0},               // top third, further right
      {X(2) - 3, kLh + 2, HitZone::BetweenLines, 1},   // just left of the first non-blank
      {X(6), 2 * kLh + 2, HitZone::Text, 2},           // blank line, right of text left
      {kLeft, 2 * kLh + 2, HitZone::BetweenLines, 2},  // blank line, at text left
      {X(1), Y(6), HitZone::Text, 2},                  // below the text: the last line
  };
  for (const auto& c : cases) {
    HitResult hit = HitTest(*w, c.x, c.y);
    EXPECT_EQ(hit.zone, c.zone) << c.x << "," << c.y;
    if (hit.zone != HitZone::None) {
      EXPECT_EQ(hit.line, c.line) << c.x << "," << c.y;
    }
  }
}

TEST_F(MouseSelectTest, MouseKeysRunTheirAssignedCommands) {
  DocumentWindow* w = Open("some words here\n");
  // Default layout: Ctrl+L Click (select) is Select Word, so the caret goes to the pointer
  // first and the word around it is selected.
  Click(w, X(6), Y(0), kClick | kKeyCtrl);
  EXPECT_EQ(w->selection.range, Range(0, 5, 0, 10));
  // Reassigned by the user: Shift+L Click now selects the line instead of extending.
  ASSERT_TRUE(app().keys.MoveKey(kCmdSelectLine, kClick | kKeyShift));
  Caret(w, 0, 1);
  Click(w, X(8), Y(0), kClick | kKeyShift);
  EXPECT_EQ(w->selection.range, Range(0, 0, 0, kLineEndIndex));
  // An unbound mouse key does nothing.
  Caret(w, 0, 1);
  Click(w, X(8), Y(0), kKeyMouse | kMouseMiddle);
  EXPECT_EQ(w->selection.range, Range(0, 1, 0, 1));
}

TEST_F(MouseSelectTest, PressesActivateTheirWindowAndSkipTheClipboard) {
  DocumentWindow* a = Open("first window\n", "a.txt");
  DocumentWindow* b = Open("second window\n", "b.txt");
  ASSERT_EQ(app().windows.current(), b);
  Click(a, X(3), Y(0));
  EXPECT_EQ(app().windows.current(), a);
  EXPECT_EQ(a->selection.range, Range(0, 3, 0, 3));

  DocumentWindow* clip = app().windows.Create(*special_.clipboard);
  Click(clip, X(3), Y(0));
  EXPECT_EQ(clip->selection.range, Range(0, 0, 0, 0));
}

TEST_F(MouseSelectTest, AnEmptyBufferTakesEveryMouseActionAsACaretAtItsStart) {
  DocumentWindow* w = Open("");
  const uint32_t keys[] = {kClick, kDoubleClick, kClick | kKeyShift, kClick | kKeyAlt};
  for (uint32_t key : keys) {
    for (int32_t x : {10, X(3)}) {
      DragSelect(w, key, x, Y(2), X(5), 5 * kLh);
      EXPECT_EQ(w->selection.range, Range(0, 0, 0, 0)) << key << " at " << x;
      EXPECT_FALSE(w->selection.column());
    }
  }
}

TEST_F(MouseSelectTest, PointerCommandsNeedAPress) {
  Open("text\n");
  const int before = Beeps();
  EXPECT_FALSE(Run(kCmdSelectTo));
  EXPECT_FALSE(Run(kCmdMakeColumnSelection));
  EXPECT_EQ(Beeps(), before + 2);
  EXPECT_EQ(app().mouse.drag.windowId, kNoWindow);
}

}  // namespace
}  // namespace codalith
