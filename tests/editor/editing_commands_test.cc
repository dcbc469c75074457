// The editing, typing and movement commands run through the dispatcher.

#include <gtest/gtest.h>

#include "base/command_context.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/key_message.h"
#include "editor/editing_fixture.h"

namespace codalith {
namespace {

// Same shorthand for the line-end index as in the edit-ops file.
constexpr uint32_t E = kLineEndIndex;

// Cut Line removes the caret's whole line with its terminator, which is why the clipboard holds
// "first\n". EditRange literals here read as first line, last line, first index, limit index,
// extended.
TEST_F(EditingTest, CutLineAndUndo) {
  DocumentWindow* w = Open("first\nsecond\nthird\n");
  Caret(w, 0, 2);
  ASSERT_TRUE(Run(kCmdCutLine));
  EXPECT_EQ(Text(w), "second\nthird\n");
  EXPECT_EQ(frontend().ClipboardText(), "first\n");
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Text(w), "first\nsecond\nthird\n");
  // The window state of the snapshot came back with the text: the line Cut Line selected.
  EXPECT_EQ(w->selection.range, (EditRange{0, 0, 0, E, true}));
  ASSERT_TRUE(Run(kCmdRedo));
  EXPECT_EQ(Text(w), "second\nthird\n");
}

// The cases cover text with and without a final terminator, with blank lines, and with multi-byte
// text. The cut must hand back exactly the bytes that undo restores.
TEST_F(EditingTest, SelectAllCutUndoGivesBackTheText) {
  int n = 0;
  for (const std::string text : {"a\nb\nc\n", "no terminator", "x\n\n\ny", "\xC3\xA9t\xC3\xA9\n"}) {
    SCOPED_TRACE(text);
    DocumentWindow* w = Open(text, "all" + std::to_string(n++));
    ASSERT_TRUE(Run(kCmdSelectAll));
    ASSERT_TRUE(Run(kCmdCut));
    EXPECT_EQ(Text(w), "");
    EXPECT_EQ(frontend().ClipboardText(), text);
    ASSERT_TRUE(Run(kCmdUndo));
    EXPECT_EQ(Text(w), text);
    // Commands act on the application's windows, so each case removes its window before the next
    // case opens one.
    app().windows.DestroyAll();
  }
}

TEST_F(EditingTest, EveryEditingCommandChangesTheTextAndUndoGivesItBack) {
  const struct {
    CommandNumber command;
    int32_t l1;
    uint32_t i1;
    int32_t l2;
    uint32_t i2;
    std::string after;
  } cases[] = {
      {kCmdCutLine, 1, 0, 1, 0, "alpha beta\n  if (x)\n#define Y\n"},
      {kCmdCut, 0, 2, 0, 7, "aleta\ngamma\n  if (x)\n#define Y\n"},
      {kCmdCutWord, 0, 0, 0, 0, "beta\ngamma\n  if (x)\n#define Y\n"},
      {kCmdCutWordLeft, 0, 5, 0, 5, " beta\ngamma\n  if (x)\n#define Y\n"},
      {kCmdCutLineLeft, 0, 6, 0, 6, "beta\ngamma\n  if (x)\n#define Y\n"},
      {kCmdCutLineRight, 0, 5, 0, 5, "alpha\ngamma\n  if (x)\n#define Y\n"},
      {kCmdInsertLine, 2, 3, 2, 3, "alpha beta\ngamma\n  \n  if (x)\n#define Y\n"},
      {kCmdInsertLineBeforeNext, 2, 3, 2, 3, "alpha beta\ngamma\n  if (x)\n  \n#define Y\n"},
      {kCmdInsertNewLine, 1, 2, 1, 2, "alpha beta\nga\nmma\n  if (x)\n#define Y\n"},
      {kCmdJoinLines, 0, 0, 0, 0, "alpha beta gamma\n  if (x)\n#define Y\n"},
      {kCmdJoinLines, 1, 0, 3, 0, "alpha beta\ngamma if (x)\n#define Y\n"},  // two lines selected
      {kCmdJoinLines, 1, 0, 3, 1, "alpha beta\ngamma if (x) #define Y\n"},
      {kCmdIndentRight, 1, 0, 3, 1, "alpha beta\n\tgamma\n\t  if (x)\n#define Y\n"},
      {kCmdIndentLeft, 2, 0, 2, 0, "alpha beta\ngamma\nif (x)\n#define Y\n"},
      {kCmdEnter, 2, 8, 2, 8, "alpha beta\ngamma\n  if (x)\n  \n#define Y\n"},
      {kCmdBackspace, 1, 0, 1, 0, "alpha betagamma\n  if (x)\n#define Y\n"},
      {kCmdDeleteCharacter, 0, 10, 0, 10, "alpha betagamma\n  if (x)\n#define Y\n"},
      {kCmdTab, 0, 0, 0, 0, "\talpha beta\ngamma\n  if (x)\n#define Y\n"},
      {kCmdPasteLine, 3, 4, 3, 4, "alpha beta\ngamma\n  if (x)\nclip\n#define Y\n"},
      {kCmdDuplicate, 1, 0, 1, E, "alpha beta\ngamma\ngamma\n  if (x)\n#define Y\n"},
  };
  const std::string text = "alpha beta\ngamma\n  if (x)\n#define Y\n";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    // The cut commands overwrite the clipboard and PasteLine reads it, so each case resets it.
    frontend().SetClipboardText("clip\n");
    DocumentWindow* w = Open(text, "u" + std::to_string(n++));
    Sel(w, c.l1, c.i1, c.l2, c.i2);
    ASSERT_TRUE(Run(c.command));
    // Typed edits stay open as a typing run until a movement command, so this closes the edit
    // before the checks and the undo.
    ASSERT_TRUE(Run(kCmdBeginningOfLine));  // ends a typing run
    EXPECT_EQ(Text(w), c.after);
    ASSERT_TRUE(Run(kCmdUndo));
    EXPECT_EQ(Text(w), text);
    EXPECT_TRUE(CheckInvariants(w->Buffer()));
    app().windows.DestroyAll();
  }
}

// Three keys and a two-byte key text, then two backspaces, all form one typing run. The backspaces
// remove the two-byte character and "c", leaving "xab" with the caret at 3. One undo then removes
// the whole run.
TEST_F(EditingTest, TypingRunIsOneUndoStep) {
  DocumentWindow* w = Open("x\n");
  Caret(w, 0, 1);
  for (char c : std::string("abc"))
    ASSERT_TRUE(HandleKeyMessage(app(), static_cast<uint8_t>(c), kNoWindow));
  ASSERT_TRUE(HandleKeyMessage(app(), 0, kNoWindow, "\xC3\xA9"));
  ASSERT_TRUE(Run(kCmdBackspace));
  ASSERT_TRUE(Run(kCmdBackspace));
  EXPECT_EQ(Text(w), "xab\n");
  EXPECT_EQ(w->selection.range.ichFirst, 3u);
  ASSERT_TRUE(Run(kCmdEndOfLine));
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_EQ(Text(w), "x\n");
}

// With tabs expanded at width 4, a tab at column 6 adds two spaces to reach column 8. The line
// limit is 2040 bytes: typing at 2039 fits once and then beeps. At width 7, 2037 is itself a stop
// (7 × 291), so the tab would need seven spaces to reach 2044. That passes 2040, so nothing is
// inserted.
TEST_F(EditingTest, TypingLimitsAndTabExpansion) {
  SetOptions(kDocExpandTabs, 4);
  DocumentWindow* w =
      Open("abcdef\n" + std::string(2039, 'q') + "\n" + std::string(2037, 'r') + "\n");
  Caret(w, 0, 6);
  ASSERT_TRUE(Run(kCmdTab));
  EXPECT_EQ(Lines(w->Buffer())[0], "abcdef  ");  // column 6 to the stop at 8
  Caret(w, 1, 2039);
  EXPECT_TRUE(TypeCharacter(app().typing, *w, "x"));   // the 2040th byte fits
  EXPECT_FALSE(TypeCharacter(app().typing, *w, "y"));  // the 2041st beeps
  EXPECT_EQ(Beeps(), 1);
  SetOptions(kDocExpandTabs, 7);
  Caret(w, 2, 2037);
  EXPECT_FALSE(TypeCharacter(app().typing, *w, "\t"));  // seven spaces would pass 2040
  EXPECT_EQ(LineLength(w->Buffer(), 2), 2037u);
  EndTyping(app().typing);
  EXPECT_TRUE(CheckInvariants(w->Buffer()));
}

// In overstrike mode, "b" replaces the whole two-byte sequence at index 1, not just its first
// byte.
TEST_F(EditingTest, OverstrikeReplacesWholeCharacters) {
  DocumentWindow* w = Open("a\xC3\xA9z\n");
  Caret(w, 0, 1);
  ASSERT_TRUE(Run(kCmdToggleInsertMode));
  ASSERT_TRUE(TypeCharacter(app().typing, *w, "b"));
  EndTyping(app().typing);
  EXPECT_EQ(Text(w), "abz\n");
}

// The line is 'a', a three-byte sequence, an invalid byte, then 'b'. Moving right stops at 1, 4, 5
// and then 6, the line end. Two moves left from 6 reach 4, and Backspace there removes bytes 1 to
// 3 together.
TEST_F(EditingTest, CaretStepsOverUtf8SequencesAndInvalidBytes) {
  DocumentWindow* w = Open(
      "a\xE2\x82\xAC\xFF"
      "b\n");
  Caret(w, 0, 0);
  std::vector<uint32_t> seen;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(Run(kCmdCursorRight));
    seen.push_back(w->selection.range.ichFirst);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 4, 5, 6}));
  ASSERT_TRUE(Run(kCmdCursorLeft));
  ASSERT_TRUE(Run(kCmdCursorLeft));
  EXPECT_EQ(w->selection.range.ichFirst, 4u);
  ASSERT_TRUE(Run(kCmdBackspace));  // the whole euro sign
  EndTyping(app().typing);
  EXPECT_EQ(Text(w),
            "a\xFF"
            "b\n");
}

TEST_F(EditingTest, VerticalMovementKeepsTheGoalColumnAndExtendSelects) {
  DocumentWindow* w = Open("abcdefgh\nab\nabcdefgh\n");
  Caret(w, 0, 6);
  w->goalX = w->IndexToX(0, 6);
  ASSERT_TRUE(Run(kCmdCursorDown));
  EXPECT_EQ(w->selection.range.ichFirst, 2u);
  ASSERT_TRUE(Run(kCmdCursorDown));
  EXPECT_EQ(w->selection.range.ichFirst, 6u);
  ASSERT_TRUE(Run(kCmdSelectLineUp));
  EXPECT_TRUE(w->selection.range.fExtended);
  EXPECT_EQ(w->selection.range.lnFirst, 1);
  EXPECT_EQ(w->selection.range.lnLast, 2);
  ASSERT_TRUE(Run(kCmdWordLeft));  // collapses to the start
  EXPECT_FALSE(w->selection.range.fExtended);
  Caret(w, 0, 0);
  EXPECT_FALSE(Run(kCmdWordLeft));  // the start of the buffer beeps
}

// Extend and overstrike modes and the current window belong to each App record. In this fixture's
// record, extend mode makes CursorRight select one byte. The fresh record's window on the same
// buffer just moves its caret, and in insert mode it types "x" before "bc".
TEST_F(EditingTest, TypingModesAndWindowsAreTheApplicationRecordsOwn) {
  DocumentWindow* w = Open("abc\n");
  ASSERT_TRUE(Run(kCmdToggleExtendMode));
  ASSERT_TRUE(Run(kCmdToggleInsertMode));
  ASSERT_TRUE(Run(kCmdCursorRight));
  EXPECT_EQ(w->selection.range, (EditRange{0, 0, 0, 1, true}));
  {
    // A second record starts in insert mode without extend mode, with no window current.
    testing::AppFixture other;
    EXPECT_EQ(other.app.windows.current(), nullptr);
    DocumentWindow* o = other.app.windows.Create(w->Buffer());
    ASSERT_TRUE(RunCommand(other.app, kCmdCursorRight));
    EXPECT_EQ(o->selection.range, (EditRange{0, 0, 1, 1, false}));
    ASSERT_TRUE(other.app.documents->TypeText(other.app, "x"));
    other.app.documents->EndTypingRun(other.app);
    EXPECT_EQ(Text(o), "axbc\n");
  }
  SetFrontend(&frontend());  // the other record's fixture took its front end away
  EXPECT_EQ(app().windows.current(), w);
  EXPECT_TRUE(app().typing.extend && app().typing.overstrike);
}

TEST_F(EditingTest, IndentingTwiceIndentsEveryLineTwiceAndKeepsTheSelection) {
  for (const CommandNumber command : {kCmdIndentRight, kCmdTab}) {
    SCOPED_TRACE(command);
    DocumentWindow* w = Open("one\ntwo\nthree\nfour\n", "ind" + std::to_string(command));
    Sel(w, 1, 0, 3, 0);  // lines 1 and 2, as Shift+Down twice from the start of line 1 selects
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(Text(w), "one\n\ttwo\n\tthree\nfour\n");
    EXPECT_EQ(w->selection.range, (EditRange{1, 2, 0, E, true}));
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(Text(w), "one\n\t\ttwo\n\t\tthree\nfour\n");
    EXPECT_EQ(w->selection.range, (EditRange{1, 2, 0, E, true}));
    app().windows.DestroyAll();
  }
  for (const CommandNumber command : {kCmdIndentLeft, kCmdBackTab}) {
    SCOPED_TRACE(command);
    DocumentWindow* w =
        Open("one\n\t\ttwo\n        three\nfour\n", "out" + std::to_string(command));
    Sel(w, 1, 2, 2, 3);  // a selection from inside line 1 to inside line 2
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(Text(w), "one\n\ttwo\n    three\nfour\n");
    EXPECT_EQ(w->selection.range, (EditRange{1, 2, 0, E, true}));
    ASSERT_TRUE(Run(command));
    EXPECT_EQ(Text(w), "one\ntwo\nthree\nfour\n");
    EXPECT_EQ(w->selection.range, (EditRange{1, 2, 0, E, true}));
    app().windows.DestroyAll();
  }
  // A caret keeps its place in the text of its line.
  DocumentWindow* w = Open("one\ntwo\n", "caret");
  Caret(w, 1, 2);
  ASSERT_TRUE(Run(kCmdIndentRight));
  ASSERT_TRUE(Run(kCmdIndentRight));
  EXPECT_EQ(Text(w), "one\n\t\ttwo\n");
  EXPECT_EQ(w->selection.range, (EditRange{1, 1, 4, 4, false}));
}

// With a limit of 3, five one-edit runs keep only the last three levels. So undo stops at "012",
// and redo brings back all three. Setting 0 lets more than 120 levels build up. The new limit of
// 100 trims the list only when the next edit is made.
TEST_F(EditingTest, TheUndoLevelLimitDropsTheOldestLevels) {
  EXPECT_EQ(app().options.undoLevelLimit, 100u);  // the default of a fresh configuration
  app().options.undoLevelLimit = 3;
  DocumentWindow* w = Open("0\n");
  // Types one character at the end of the line as one typing run: one edit, one undo level.
  auto edit = [&](char c) {
    Caret(w, 0, LineLength(w->Buffer(), 0));
    ASSERT_TRUE(HandleKeyMessage(app(), static_cast<uint8_t>(c), kNoWindow));
    ASSERT_TRUE(Run(kCmdBeginningOfLine));  // ends the typing run
  };
  for (char c : std::string("12345")) edit(c);
  EXPECT_EQ(Text(w), "012345\n");
  EXPECT_EQ(w->Buffer().undoList.size(), 3u);
  // Only the last three edits can be undone, and redone.
  int undone = 0;
  while (Run(kCmdUndo)) ++undone;
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(Text(w), "012\n");
  int redone = 0;
  while (Run(kCmdRedo)) ++redone;
  EXPECT_EQ(redone, 3);
  EXPECT_EQ(Text(w), "012345\n");

  // 0 means no limit; a new limit counts from the next edit on.
  app().options.undoLevelLimit = 0;
  for (int n = 0; n < 120; ++n) edit('x');
  EXPECT_GT(w->Buffer().undoList.size(), 120u);
  app().options.undoLevelLimit = 100;
  edit('y');
  EXPECT_EQ(w->Buffer().undoList.size(), 100u);
}

// Enter after "    x" starts the new line with four spaces, then "y" is typed there. Enter at the
// end of the blank line "    " empties that line and carries its indent to the new line below,
// which gives "\n    \n".
TEST_F(EditingTest, EnterSplitsWithAutoIndentAndEmptiesABlankHead) {
  DocumentWindow* w = Open("    x\n    \n");
  Caret(w, 0, 5);
  ASSERT_TRUE(Run(kCmdEnter));
  ASSERT_TRUE(HandleKeyMessage(app(), 'y', kNoWindow));
  Caret(w, 2, 4);
  ASSERT_TRUE(Run(kCmdEnter));
  ASSERT_TRUE(Run(kCmdEndOfLine));
  EXPECT_EQ(Text(w), "    x\n    y\n\n    \n");
}

// With no window the flags are exactly kContextNoFile, and with one file window exactly
// kContextFile. A window on the clipboard buffer sets kContextClipboardCurrent and clears
// kContextFile.
TEST_F(EditingTest, ContextFlagsFollowWindowsSelectionClipboardAndUndo) {
  EXPECT_EQ(EditingContextFlags(app()), kContextNoFile);
  DocumentWindow* w = Open("one\ntwo\n");
  EXPECT_EQ(EditingContextFlags(app()), kContextFile);
  Sel(w, 0, 0, 0, 2);
  EXPECT_TRUE(EditingContextFlags(app()) & kContextSelection);
  ASSERT_TRUE(Run(kCmdCut));
  uint32_t f = EditingContextFlags(app());
  EXPECT_TRUE(f & kContextClipboardHasText);
  EXPECT_TRUE(f & kContextCanUndo);
  EXPECT_FALSE(f & kContextCanRedo);
  ASSERT_TRUE(Run(kCmdUndo));
  EXPECT_TRUE(EditingContextFlags(app()) & kContextCanRedo);
  app().windows.Create(w->Buffer());
  EXPECT_TRUE(EditingContextFlags(app()) & kContextSeveralWindows);
  app().windows.Create(*special_.clipboard);
  EXPECT_EQ(EditingContextFlags(app()) & (kContextFile | kContextClipboardCurrent),
            kContextClipboardCurrent);
}

TEST_F(EditingTest, WindowListsAndSelectionsFollowOtherWindowsEdits) {
  DocumentWindow* a = Open("0\n1\n2\n3\n");
  DocumentWindow* b = app().windows.Create(a->Buffer());
  EXPECT_EQ(app().windows.current(), b);
  EXPECT_EQ(app().windows.byCreation().front(), b);
  Caret(a, 3, 1);
  a->topLine = 2;
  Caret(b, 0, 0);
  ASSERT_TRUE(Run(kCmdInsertLine));
  EXPECT_EQ(a->selection.range.lnFirst, 4);
  EXPECT_EQ(a->topLine, 3);
  app().windows.Activate(a);
  EXPECT_EQ(app().windows.byActivation().front(), a);
  app().windows.Destroy(a);
  EXPECT_EQ(app().windows.current(), b);
  EXPECT_EQ(app().windows.documentCount(), 1);
}

// In stored form the line end maps to 2046, and other indexes pass through unchanged. PositionKey
// orders a line's end before the next line's start and keeps indexes beyond 2046 distinct. Cutting
// right from 4000 in a 5000-byte line leaves exactly 4000 bytes.
TEST_F(EditingTest, PositionsBeyond2046StayExactInsideAndConvertAtTheRecord) {
  EXPECT_EQ(ToStoredIndex(kLineEndIndex), 2046);
  EXPECT_EQ(ToStoredIndex(12), 12);
  EXPECT_EQ(FromStoredIndex(2046), kLineEndIndex);
  EXPECT_LT(PositionKey(0, kLineEndIndex), PositionKey(1, 0));
  EXPECT_LT(PositionKey(0, 3000), PositionKey(0, 4000));
  DocumentWindow* w = Open(std::string(5000, 'a') + "\n");
  Caret(w, 0, 4000);
  ASSERT_TRUE(Run(kCmdCutLineRight));
  EXPECT_EQ(Text(w), std::string(4000, 'a') + "\n");
}

}  // namespace
}  // namespace codalith
