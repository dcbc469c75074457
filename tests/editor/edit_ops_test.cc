// Editing operations on ranges, lines, columns and the clipboard.

#include <gtest/gtest.h>

#include "buffers/text_units.h"
#include "editor/edit_ops.h"
#include "editor/editing_fixture.h"

namespace codalith {
namespace {

// E is shorthand for kLineEndIndex, the index meaning the end of a line, so a range ending at
// (line, E) runs through that line's last byte.
constexpr uint32_t E = kLineEndIndex;

// Each case deletes from (l1,i1) to (l2,i2) and expects the text on either side joined into one
// line, with the range collapsed to its start. In the fourth case, deleting from column 2 of
// "abcd" to column 2 of "wxyz" keeps "ab" and "yz" as "abyz" and drops the four lines between. The
// sixth case shows that a range through the end of the last line also removes that line's
// terminator, leaving an empty buffer.
TEST_F(EditingTest, DeleteRangeJoinsWhatSurroundsIt) {
  // At 5000 bytes, the delete at 4990 checks that indexes past the stored limit of 2046, tested at
  // the end of the commands file, still cut exactly.
  const std::string longLine(5000, 'a');
  const struct {
    std::string before;
    int32_t l1;
    uint32_t i1;
    int32_t l2;
    uint32_t i2;
    std::string after;
    int32_t caretLine;
    uint32_t caretIndex;
  } cases[] = {
      {"hello\n", 0, 1, 0, 3, "hlo\n", 0, 1},
      {"a\nb\nc\nd\ne\nf\n", 2, 1, 4, 0, "a\nb\nce\nf\n", 2, 1},
      {"0\n1\n2\n3\n4\n5\n6\n", 0, 0, 5, 0, "5\n6\n", 0, 0},  // ends at column 0 of line 5
      {"l0\nl1\nl2\nabcd\nl4\nl5\nl6\nwxyz\nl8\n", 3, 2, 7, 2, "l0\nl1\nl2\nabyz\nl8\n", 3, 2},
      {"ab\ncd", 0, 1, 1, E, "a", 0, 1},
      {"x\ny\n", 0, 0, 1, E, "", 0, 0},
      {"one\ntwo\n", 0, 3, 0, 4, "onetwo\n", 0, 3},  // through the terminator only
      {longLine + "\nb\n", 0, 4990, 1, 0, std::string(4990, 'a') + "b\n", 0, 4990},
      {"", 0, 0, 0, 0, "", 0, 0},
  };
  // n gives each case's buffer its own name and labels the failure trace.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    DocumentWindow* w = Open(c.before, "d" + std::to_string(n++));
    EditRange r;
    r.Set(c.l1, c.i1, c.l2, c.i2);
    ASSERT_TRUE(DeleteRange(w->Buffer(), r));
    EXPECT_EQ(Text(w), c.after);
    // After a delete, the range is a caret: it is not extended and sits at the old start.
    EXPECT_FALSE(r.fExtended);
    EXPECT_EQ(r.lnFirst, c.caretLine);
    EXPECT_EQ(r.ichFirst, c.caretIndex);
    // CheckInvariants checks the buffer's line store after each edit, not just its text.
    EXPECT_TRUE(CheckInvariants(w->Buffer()));
  }
}

// Each case copies a selection into the clipboard buffer, publishes it to the front end, checks
// the text another program would get, then pastes at a caret in a second buffer. In the third case
// "lo\nwo" pasted at column 2 of "12345" splits that line into "12lo" and "wo345". In the fifth
// case the indexes are byte offsets, so 1 to 3 selects the whole two-byte sequence.
TEST_F(EditingTest, CopyAndPasteThroughTheClipboard) {
  const struct {
    std::string source;
    int32_t l1;
    uint32_t i1;
    int32_t l2;
    uint32_t i2;
    std::string clipboard;  // what another program receives
    std::string target;
    int32_t tl;
    uint32_t ti;
    std::string after;
  } cases[] = {
      // Three whole lines pasted at column 0 go in above the caret line.
      {"A\nB\nC\nD\n", 0, 0, 3, 0, "A\nB\nC\n", "T0\nT1\n", 1, 0, "T0\nA\nB\nC\nT1\n"},
      // A partial line pasted in the middle of a line goes in place.
      {"abc\n", 0, 1, 0, 2, "b", "xy\n", 0, 1, "xby\n"},
      {"hello\nworld\n", 0, 3, 1, 2, "lo\nwo", "12345\n", 0, 2, "12lo\nwo345\n"},
      {"p\nq\n", 0, 0, 1, E, "p\nq\n", "end", 0, 3, "endp\nq\n"},
      {"h\xC3\xA9llo\n", 0, 1, 0, 3, "\xC3\xA9", "ab\n", 0, 2, "ab\xC3\xA9\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    DocumentWindow* src = Open(c.source, "s" + std::to_string(n));
    Sel(src, c.l1, c.i1, c.l2, c.i2);
    // The clipboard text only reaches the front end after PublishClipboard, so the order copy,
    // publish, read matters.
    ASSERT_TRUE(CopyToBuffer(*src, *special_.clipboard));
    PublishClipboard(app().specialBuffers);
    EXPECT_EQ(frontend().ClipboardText(), c.clipboard);
    DocumentWindow* dst = Open(c.target, "t" + std::to_string(n++));
    Caret(dst, c.tl, c.ti);
    ASSERT_TRUE(PasteFromBuffer(*special_.clipboard, *dst));
    EXPECT_EQ(Text(dst), c.after);
    EXPECT_TRUE(CheckInvariants(dst->Buffer()));
  }
}

// The source has no final terminator, and the paste keeps that: the result is "a\nb" with no
// terminator added and no error reported.
TEST_F(EditingTest, PasteIntoAnEmptyBufferKeepsTheFinalTerminatorState) {
  DocumentWindow* src = Open("a\nb", "s");
  Sel(src, 0, 0, 1, E);
  ASSERT_TRUE(CopyToBuffer(*src, *special_.clipboard));
  DocumentWindow* dst = Open("", "t");
  ASSERT_TRUE(PasteFromBuffer(*special_.clipboard, *dst));
  EXPECT_EQ(Text(dst), "a\nb");
  EXPECT_EQ(Errors().size(), 0u);
}

// Copying or pasting a buffer onto itself returns false and reports one error each, in call order.
TEST_F(EditingTest, SameBufferCopyAndPasteAreRefused) {
  DocumentWindow* w = Open("x\n");
  Sel(w, 0, 0, 0, 1);
  FileBuffer& b = w->Buffer();
  EXPECT_FALSE(CopyToBuffer(*w, b));
  EXPECT_FALSE(PasteFromBuffer(b, *w));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Can't copy to the same file buffer.",
                                                "Can't paste to the same file buffer."}));
}

// CRLF, LF and CR each end a line. Only a terminator at the very end sets kBufLastLineTerminated.
// A NUL byte ends the imported text, and a 3000-byte line is not split.
TEST_F(EditingTest, SystemClipboardTextBecomesClipboardLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
    bool terminated;
  } cases[] = {
      {"one\r\ntwo", {"one", "two"}, false},
      {"a\nb\n", {"a", "b"}, true},
      {"x\ry\r", {"x", "y"}, true},
      {std::string("cut\0here", 8), {"cut"}, false},
      {std::string(3000, 'w'), {std::string(3000, 'w')}, false},  // long lines stay whole
  };
  for (const auto& c : cases) {
    frontend().SetClipboardText(c.text);
    ASSERT_TRUE(ImportSystemClipboard(app().specialBuffers));
    FileBuffer& clip = *special_.clipboard;
    EXPECT_EQ(Lines(clip), c.lines);
    EXPECT_EQ((clip.flags & kBufLastLineTerminated) != 0, c.terminated);
    EXPECT_EQ(clip.sourceName, "System Clipboard");
  }
}

// A tidy join drops the trailing blanks of the first line and the leading blanks of the second,
// then puts one space between them. Untidy joins add no separator, so 1000 + 1040 = 2040 bytes
// passes and 2041 is refused with the text unchanged. The error list holds one message because
// only one case is refused.
TEST_F(EditingTest, JoinTidiesAndRefusesLinesTheReadersWouldCut) {
  DocumentWindow* w = Open("a   \n   b\n");
  ASSERT_TRUE(JoinLine(w->Buffer(), 0, /*tidy=*/true));
  EXPECT_EQ(Text(w), "a b\n");

  const struct {
    size_t first, second;
    bool ok;
  } limits[] = {{1000, 1040, true}, {1000, 1041, false}, {0, 3000, true}};
  int n = 0;
  for (const auto& c : limits) {
    SCOPED_TRACE(n);
    DocumentWindow* v = Open(std::string(c.first, 'x') + "\n" + std::string(c.second, 'y') + "\n",
                             "j" + std::to_string(n++));
    const std::string before = Text(v);
    EXPECT_EQ(JoinLine(v->Buffer(), 0, /*tidy=*/false), c.ok);
    if (!c.ok) {
      EXPECT_EQ(Text(v), before);
    }
  }
  EXPECT_EQ(Errors(), std::vector<std::string>{
                          "Join operation results in a line that exceeds the maximum length."});
}

// Splitting "    if (x)   y;" at index 10 drops the blanks after the split and starts the new line
// with the first line's four-space indent. The caret output is 4, the start of "y;". Splitting at
// column 0 leaves an empty line above, with no indent added to it.
TEST_F(EditingTest, SplitLineWithAutoIndent) {
  DocumentWindow* w = Open("    if (x)   y;\n");
  uint32_t caret = 0;
  ASSERT_TRUE(SplitLine(w->Buffer(), 0, 10, SplitIndentOf(*w), &caret));
  EXPECT_EQ(Text(w), "    if (x)\n    y;\n");
  EXPECT_EQ(caret, 4u);
  ASSERT_TRUE(SplitLine(w->Buffer(), 0, 0, SplitIndentOf(*w)));
  EXPECT_EQ(Text(w), "\n    if (x)\n    y;\n");
}

// At 8 pixels per character, the x range textLeft+8 to textLeft+24 covers columns 1 and 2. That
// copies "bc", "hi" and, from the shorter "mn", just "n". Pasting the block at (1,1) puts each
// clipboard line at column 1 of successive lines. The third piece goes past the last line, so it
// becomes a new line "n".
TEST_F(EditingTest, ColumnBlocksCutAndPaste) {
  // 8 pixels per character; text starts at textLeft.
  DocumentWindow* w = Open("abcdef\nghijkl\nmn\n");
  w->selection.range.Set(0, 0, 2, E);
  w->selection.flags |= kSelColumn;
  w->selection.xLeft = w->textLeft + 8;
  w->selection.xRight = w->textLeft + 24;
  ASSERT_TRUE(CopyToBuffer(*w, *special_.clipboard));
  EXPECT_TRUE(special_.clipboard->flags & kBufColumnBlock);
  EXPECT_EQ(Lines(*special_.clipboard), (std::vector<std::string>{"bc", "hi", "n"}));
  ASSERT_TRUE(DeleteColumns(*w));
  EXPECT_EQ(Text(w), "adef\ngjkl\nm\n");
  Caret(w, 1, 1);
  ASSERT_TRUE(PasteFromBuffer(*special_.clipboard, *w));
  EXPECT_EQ(Text(w), "adef\ngbcjkl\nmhi\nn\n");
}

// Indenting right skips the "#include" line, the empty line and the 2040-byte line. The long line
// is refused with one beep, while the other lines each get a tab. Outdenting "\t   b;" twice
// removes the tab first, then the three spaces.
TEST_F(EditingTest, IndentingKeepsPreprocessorLinesAndLineLimits) {
  DocumentWindow* w = Open("#include <x>\nint a;\n\n   b;\n" + std::string(2040, 'z') + "\n");
  Sel(w, 0, 0, 4, E);
  ASSERT_TRUE(IndentLines(*w, /*right=*/true));
  EXPECT_EQ(Text(w), "#include <x>\n\tint a;\n\n\t   b;\n" + std::string(2040, 'z') + "\n");
  EXPECT_EQ(Beeps(), 1);  // the long line was left alone
  Sel(w, 3, 0, 3, 3);
  ASSERT_TRUE(IndentLines(*w, /*right=*/false));
  ASSERT_TRUE(IndentLines(*w, /*right=*/false));
  EXPECT_EQ(Lines(w->Buffer())[3], "b;");  // a tab, then three spaces at tab width 4
}

// The expected indexes show sequences of 1, 2, 3 and 4 bytes starting at 0, 1, 3 and 6. Each
// invalid byte at 10 and 11 is one step on its own. Index 2 falls inside the sequence starting at
// 1, and index 8 inside the one starting at 6.
TEST(TextUnits, StepsOverWholeUtf8SequencesAndInvalidBytesOneByOne) {
  const std::string t = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\x80z";
  std::vector<uint32_t> forward;
  for (uint32_t i = 0; i < t.size(); i = NextCharIndex(t, i)) forward.push_back(i);
  EXPECT_EQ(forward, (std::vector<uint32_t>{0, 1, 3, 6, 10, 11, 12}));
  std::vector<uint32_t> back;
  for (uint32_t i = static_cast<uint32_t>(t.size()); i > 0;)
    back.push_back(i = PrevCharIndex(t, i));
  EXPECT_EQ(back, (std::vector<uint32_t>{12, 11, 10, 6, 3, 1, 0}));
  EXPECT_EQ(CharBoundaryAtOrBefore(t, 2), 1u);
  EXPECT_EQ(CharBoundaryAtOrBefore(t, 8), 6u);
}

// Positions in "foo  bar(x) +=": "foo" is 0..3, "bar" starts at 5, "(" is at 8 and "+=" is at
// 12..13. NextWordStart from 12 gives 15, one past the blank treated as appended at index 14.
TEST(TextUnits, WordOperations) {
  const std::string t = "foo  bar(x) +=";
  EXPECT_EQ(WordEnd(t, 0), 3u);
  EXPECT_EQ(NextWordStart(t, 0), 5u);
  EXPECT_EQ(WordEnd(t, 8), 9u);  // a parenthesis is a word by itself
  EXPECT_EQ(WordStart(t, 7), 5u);
  EXPECT_EQ(WordStart(t, 4), 0u);  // from blanks back to the word before them
  EXPECT_EQ(WordStart(t, 8), 8u);
  EXPECT_EQ(NextWordStart(t, 12), 15u);  // the appended blank ends the line
}

// Dragging text: a move within one buffer corrects a drop position after the selection by the
// bytes removed; a copy leaves the source alone; a move into another buffer deletes the source.
TEST_F(EditingTest, MoveSelectionMovesOrCopiesAndSelectsTheDroppedText) {
  // A drag case: the selection, the drop point, whether to move or copy, and the expected text.
  struct Case {
    int32_t l1;
    uint32_t i1;
    int32_t l2;
    uint32_t i2;
    int32_t line;
    uint32_t index;
    bool move;
    const char* after;
  };
  const Case cases[] = {
      {0, 1, 0, 3, 1, 1, true, "a\ndbcef\nghi\n"},     // after the selection, same buffer
      {1, 1, 1, 3, 0, 0, true, "efabc\nd\nghi\n"},     // before it
      {0, 1, 0, 3, 2, 0, false, "abc\ndef\nbcghi\n"},  // a copy
      {0, 0, 1, 0, 2, 0, true, "def\nabc\nghi\n"},     // a whole line moves down
      {0, 1, 0, 3, 0, 2, true, "abc\ndef\nghi\n"},     // into the selection itself
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    DocumentWindow* w = Open("abc\ndef\nghi\n", "m" + std::to_string(n++));
    Sel(w, c.l1, c.i1, c.l2, c.i2);
    // MoveSelection writes the range of the dropped text into dropped; here only the text is
    // checked.
    EditRange dropped;
    ASSERT_TRUE(
        MoveSelection(*special_.scratch, *w, w->Buffer(), c.line, c.index, c.move, &dropped));
    EXPECT_EQ(Text(w), c.after);
  }
  DocumentWindow* src = Open("one\ntwo\n", "src");
  DocumentWindow* dst = Open("xy\n", "dst");
  Sel(src, 0, 0, 0, 3);
  EditRange dropped;
  ASSERT_TRUE(MoveSelection(*special_.scratch, *src, dst->Buffer(), 0, 1, /*move=*/true, &dropped));
  EXPECT_EQ(Text(src), "\ntwo\n");
  EXPECT_EQ(Text(dst), "xoney\n");
  EXPECT_EQ(dropped.lnFirst, 0);
  EXPECT_EQ(dropped.ichFirst, 1u);
  EXPECT_EQ(dropped.ichLim, 4u);
}

}  // namespace
}  // namespace codalith
