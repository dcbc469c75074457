// A document window's rows without the user interface: syntax colouring of a small C file, the
// comment state carried from row to row (and never searched for from the top of the file), the
// rows drawn again after edits, scrolls and caret moves, and the revision marks of the margin.

#include "view/window_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "buffers/line_store_fixture.h"
#include "parse/syntax_styles.h"
#include "view/display_options.h"
#include "view/frame_placement.h"
#include "view/syntax_lexer.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// Each token of the line with its colour class, blanks left out: "while:Control".
std::vector<std::string> Tokens(const LineLayout& l, std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  ColourStyle style = ColourStyle::DefaultText;
  auto flush = [&] {
    if (!word.empty()) out.push_back(word + ":" + std::string(ColourStyleName(style)));
    word.clear();
  };
  for (std::size_t i = 0; i < l.cells.size(); ++i) {
    const LayoutCell& c = l.cells[i];
    const char ch = text[c.index];
    if (ch == ' ' || ch == '\t') {
      flush();
      continue;
    }
    if (!word.empty() && c.style != style) flush();
    style = c.style;
    word += ch;
  }
  flush();
  return out;
}

class WindowRowsTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    SetSyntaxColoring(true);
    DisplayQuery q;
    q.language = [this](const FileBuffer&) { return language; };
    list.SetDisplayQuery(std::move(q));
    list.SetMetrics(&metrics);
  }
  void TearDown() override {
    list.DestroyAll();
    DropCachedLayout();
    LineStoreTest::TearDown();
  }
  // The window on a buffer of `text`, every row drawn once as a paint would.
  DocumentWindow* Show(const std::string& text, const std::string& name = "f.c") {
    FileBuffer* b = Load(text, name);
    DocumentWindow* w = list.Create(*b);
    PaintAll(*w);
    return w;
  }
  static void PaintAll(DocumentWindow& w) {
    UpdateWindowRows(w);
    RowPaint row;
    for (int32_t r = 0; r < w.Rows(); ++r) PrepareRow(w, r, row);
    FinishPaint(w, true);
  }
  std::vector<std::string> TokensOfLine(DocumentWindow& w, int32_t line) {
    std::string text;
    GetLineBytes(*w.buffer, line, text);
    return Tokens(LayoutLine(w, line, true), text);
  }

  Language language = Language::C;
  FixedMetrics metrics{8, 10, 16};
  WindowList list;
};

TEST_F(WindowRowsTest, ColoursASmallCFile) {
  DocumentWindow* w = Show(
      "/* head\n"
      "   more */ int x;\n"
      "#include <stdio.h>\n"
      "static int f(char *s) {\n"
      "\twhile (n > 0x1F) s = \"a \\\"q\\\" b\"; // done\n"
      "\treturn NULL, 'c';\n"
      "}\n");
  const std::vector<std::vector<std::string>> expected = {
      {"/*:Comment", "head:Comment"},
      {"more:Comment", "*/:Comment", "int:Keyword", "x:Default Text", ";:Delimiter"},
      {"#:Operator", "include:Keyword", "<:Operator", "stdio:Default Text", ".:Operator",
       "h:Default Text", ">:Operator"},
      {"static:Keyword", "int:Keyword", "f:Default Text", "(:Delimiter", "char:Keyword",
       "*:Operator", "s:Default Text", "):Delimiter", "{:Delimiter"},
      {"while:Control", "(:Delimiter", "n:Default Text", ">:Operator", "0x1F:Number", "):Delimiter",
       "s:Default Text", "=:Operator", "\"a:String", "\\\"q\\\":String", "b\":String",
       ";:Delimiter", "//:Comment", "done:Comment"},
      {"return:Control", "NULL:Null Value", ",:Delimiter", "'c':String", ";:Delimiter"},
      {"}:Delimiter"},
  };
  for (int32_t line = 0; line < static_cast<int32_t>(expected.size()); ++line)
    EXPECT_EQ(TokensOfLine(*w, line), expected[static_cast<std::size_t>(line)]) << "line " << line;
}

TEST_F(WindowRowsTest, ColouringFollowsTheLanguage) {
  language = Language::Html;
  DocumentWindow* w = Show("text \"q\" <a href=\"x\">\nlink</a>\n", "f.html");
  EXPECT_EQ(TokensOfLine(*w, 0),
            (std::vector<std::string>{"text:Default Text", "\"q\":Default Text", "<:Delimiter",
                                      "a:Control", "href:Special", "=:Keyword", "\"x\":String",
                                      ">:Delimiter"}));
  language = Language::None;
  DropCachedLayout();
  EXPECT_EQ(TokensOfLine(*w, 1), (std::vector<std::string>{"link</a>:Default Text"}));
  language = Language::Assembly;
  DropCachedLayout();
  EXPECT_EQ(TokensOfLine(*w, 0)[0], "text:Default Text");
}

TEST_F(WindowRowsTest, ALineWithTooManyColourChangesIsDrawnPlain) {
  std::string busy;
  for (int i = 0; i < 50; ++i) busy += "a+1;";
  DocumentWindow* w = Show(busy + "\nint a+1;\n");
  for (const LayoutCell& c : LayoutLine(*w, 0, true).cells)
    ASSERT_EQ(c.style, ColourStyle::DefaultText);
  EXPECT_EQ(TokensOfLine(*w, 1)[0], "int:Keyword");
}

TEST_F(WindowRowsTest, CommentStateComesFromTheRowAboveOrABoundedSearch) {
  // A comment opened 250 lines above the window: out of the search's reach, the first row is
  // coloured as outside it; once the opening line's rows are shown, the state flows down.
  std::string text = "/* open\n";
  for (int i = 0; i < 250; ++i) text += "x\n";
  text += "y */ int z;\n";
  DocumentWindow* w = Show(text);
  w->topLine = 251;
  w->flags |= kWinRedrawAll;
  PaintAll(*w);
  EXPECT_EQ(TokensOfLine(*w, 251)[0], "y:Default Text");
  // Within 200 lines the search finds the opening.
  w->topLine = 100;
  w->flags |= kWinRedrawAll;
  PaintAll(*w);
  EXPECT_EQ(TokensOfLine(*w, 100), (std::vector<std::string>{"x:Comment"}));
}

TEST_F(WindowRowsTest, TypingACommentOpenerRedrawsTheRowsBelow) {
  DocumentWindow* w = Show("a\nb\nc\nd\n");
  ASSERT_TRUE(ReplaceLine(*w->buffer, 1, "b /*"));
  const WindowDamage d = UpdateWindowRows(*w);
  EXPECT_FALSE(d.all);
  EXPECT_TRUE(d.scrolls.empty());
  // The changed row and every row below that now starts inside the comment.
  EXPECT_EQ(d.rows, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}}));
}

TEST_F(WindowRowsTest, OnlyWhatMovedOrChangedIsDrawnAgain) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
  DocumentWindow* w = Show(text);
  // A scroll by three lines moves the rows as pixels and draws the three uncovered ones.
  w->topLine = 3;
  w->flags |= kWinUpdateRows;
  WindowDamage d = UpdateWindowRows(*w);
  ASSERT_EQ(d.scrolls.size(), 1u);
  EXPECT_EQ(d.scrolls[0].fromRow, 0);
  EXPECT_EQ(d.scrolls[0].by, -3);
  EXPECT_EQ(d.rows, (std::vector<std::pair<int32_t, int32_t>>{{7, 10}}));
  PaintAll(*w);
  // A line inserted in the middle of the window: the rows below it move down one row, and
  // only the new line's row is drawn.
  ASSERT_TRUE(InsertLine(*w->buffer, 6, "new"));
  d = UpdateWindowRows(*w);
  ASSERT_EQ(d.scrolls.size(), 1u);
  EXPECT_EQ(d.scrolls[0].fromRow, 3);
  EXPECT_EQ(d.scrolls[0].by, 1);
  EXPECT_EQ(d.rows, (std::vector<std::pair<int32_t, int32_t>>{{3, 4}}));
  PaintAll(*w);
  // A caret that moves: its old row and its new one.
  w->selection.range.SetCaret(4, 0);
  PaintAll(*w);
  w->selection.range.SetCaret(6, 0);
  d = UpdateWindowRows(*w);
  EXPECT_EQ(d.rows, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}}));
  // Nothing changed: nothing drawn.
  EXPECT_TRUE(UpdateWindowRows(*w).Empty());
  // Scrolled sideways: everything.
  w->horizontalOffset = 16;
  EXPECT_TRUE(UpdateWindowRows(*w).all);
}

TEST_F(WindowRowsTest, SelectionHighlightCoversWhatIsSelected) {
  DocumentWindow* w = Show("abcd\nef\nghij\n");
  w->selection.range.Set(0, 2, 2, 1);
  RowPaint row;
  const int32_t left = w->textLeft;
  PrepareRow(*w, 0, row);
  EXPECT_EQ(std::make_pair(row.selLeft, row.selRight), std::make_pair(left + 16, left + 40))
      << "from the start to one N past the line's end";
  PrepareRow(*w, 1, row);
  EXPECT_EQ(std::make_pair(row.selLeft, row.selRight), std::make_pair(left, left + 24));
  PrepareRow(*w, 2, row);
  EXPECT_EQ(std::make_pair(row.selLeft, row.selRight), std::make_pair(left, left + 8));
  // A column selection is a rectangle: on character boundaries within the text, where the
  // pointer put it beyond.
  w->selection.flags |= kSelColumn;
  w->selection.xLeft = left + 9;
  w->selection.xRight = left + 20;
  PrepareRow(*w, 1, row);
  EXPECT_EQ(std::make_pair(row.selLeft, row.selRight), std::make_pair(left + 8, left + 20));
}

TEST_F(WindowRowsTest, CaretStandsOnItsCharacterAndGrowsInOverstrike) {
  DocumentWindow* w = Show(
      "a\xe4\xb8\xad"
      "b\n");
  w->selection.range.SetCaret(0, 4);
  CaretPlace c = CaretOf(*w, false);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.x, w->textLeft + 24) << "after a character of two cells";
  EXPECT_EQ(c.width, 2);
  w->selection.range.SetCaret(0, 1);
  c = CaretOf(*w, true);
  EXPECT_EQ(c.width, 16) << "overstrike covers the wide character";
  EXPECT_EQ(w->XToIndex(0, w->textLeft + 17), 4u) << "hit testing agrees with the layout";
  w->selection.range.Set(0, 0, 0, 2);
  EXPECT_FALSE(CaretOf(*w, false).visible);
}

TEST_F(WindowRowsTest, RevisionMarksShowChangesSinceTheLoad) {
  DocumentWindow* w = Show("one\ntwo\nthree\nfour\n");
  const int32_t file = w->buffer->backingFile;
  ASSERT_GE(file, 0);
  for (int32_t l = 0; l < 4; ++l) EXPECT_FALSE(MarksOfLine(*w, l).changed) << l;
  ASSERT_TRUE(ReplaceLine(*w->buffer, 2, "THREE"));
  EXPECT_TRUE(MarksOfLine(*w, 2).changed);
  EXPECT_FALSE(MarksOfLine(*w, 2).deletedAbove);
  EXPECT_FALSE(MarksOfLine(*w, 3).changed);
  // Deleting the first line marks the new first line with "^".
  ASSERT_TRUE(DeleteLines(*w->buffer, 0, 1));
  EXPECT_TRUE(MarksOfLine(*w, 0).deletedAbove);
  // No marks in a buffer without a file of its own.
  w->buffer->backingFile = -1;
  EXPECT_FALSE(MarksOfLine(*w, 1).changed);
  w->buffer->backingFile = file;
}

// Option dialogs change how every row looks without touching the text: the window sees it.
TEST_F(WindowRowsTest, ColourAndOptionChangesAskForEveryRow) {
  DocumentWindow* w = Show("int x;\n");
  const uint64_t before = DisplayFingerprint(*w);
  EXPECT_EQ(DisplayFingerprint(*w), before);
  SetStyleRgb(ColourStyle::Keyword, 0x123456);
  EXPECT_NE(DisplayFingerprint(*w), before);
  SetSyntaxStyles(DefaultSyntaxStyles());
  EXPECT_EQ(DisplayFingerprint(*w), before);
  CurrentDisplayOptions().background = 0x00E0E0E0;
  EXPECT_NE(DisplayFingerprint(*w), before);
  ResetDisplayOptions();
  list.SetOptionsProvider([](const FileBuffer&) {
    DocumentOptions o;
    o.tabWidth = 8;
    return o;
  });
  EXPECT_NE(DisplayFingerprint(*w), before);
}

TEST(FramePlacement, TheFrameIsKeptOnTheScreen) {
  const FrameRect screen{0, 0, 1280, 870};  // the available area, panels left out
  const struct {
    FrameRect saved, placed;
  } cases[] = {
      {{100, 80, 900, 680}, {100, 80, 900, 680}},      // fits: unchanged
      {{0, 0, 1280, 1024}, {0, 0, 1280, 870}},         // taller than the screen
      {{600, 500, 1600, 900}, {280, 470, 1280, 870}},  // hangs over the edges: moved back
      {{-40, -10, 300, 200}, {0, 0, 340, 210}},        // off the top left
      {{10, 10, 10, 200}, {10, 10, 10, 200}},          // empty: left alone
  };
  for (const auto& c : cases) EXPECT_EQ(ClampFrameRect(c.saved, screen), c.placed);
}

}  // namespace
}  // namespace codalith
