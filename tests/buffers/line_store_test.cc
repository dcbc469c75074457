// The line store's primitives and their edge cases: loading and reading, the pending line,
// runs after edits, Restore Lines, copying, detaching, and failures that roll back.

#include <gtest/gtest.h>

#include <functional>

#include "buffers/line_listener.h"
#include "buffers/line_store_fixture.h"

namespace codalith {
namespace {

using Lines_t = std::vector<std::string>;

// A new buffer holds one empty line with no terminator, so Saved gives nothing; once cleared it
// holds zero lines, and reads at index 0 or at a negative index still succeed, with empty text.
TEST_F(LineStoreTest, NewAndClearedBuffers) {
  FileBuffer* b = NewFileBuffer("n", /*ownFile=*/false);
  ASSERT_TRUE(b);
  EXPECT_EQ(Lines(*b), Lines_t{""});
  EXPECT_FALSE(b->flags & kBufLastLineTerminated);
  EXPECT_EQ(Saved(*b), "");
  ASSERT_TRUE(ClearBuffer(*b));
  EXPECT_EQ(b->lineCount, 0);
  LineText t;
  // The text is filled first so that a read which left it alone would be caught: its length must
  // drop to 0.
  t.Set("junk");
  EXPECT_TRUE(GetLine(*b, 0, t));
  EXPECT_EQ(t.length, 0);
  EXPECT_TRUE(GetLine(*b, -3, t));
  EXPECT_EQ(t.length, 0);
  // An empty buffer still reports 0 as its last line index.
  EXPECT_EQ(LastLineIndex(*b), 0);
}

// Each case is loaded and written back through Saved, which drops the final terminator when
// kBufLastLineTerminated is clear, so equality with the input shows no byte was added, lost or
// rewritten. A lone carriage return never ends a line but still selects the CR LF style: "a\rb" is
// one unterminated line in kStyleCrLf, while "\n\n\r\n" is three terminated lines in that style.
TEST_F(LineStoreTest, LoadingKeepsEveryByte) {
  const std::string longLine(100000, 'x');
  const struct {
    std::string bytes;
    size_t lines;
    bool terminated;
    int style;
  } cases[] = {
      {"", 0, false, kStyleLf},
      {"a\n", 1, true, kStyleLf},
      {"a", 1, false, kStyleLf},
      {"a\r\nb\n", 2, true, kStyleCrLf},
      {"a\rb", 1, false, kStyleCrLf},
      {"a\r", 1, false, kStyleCrLf},
      {"\n\n\r\n", 3, true, kStyleCrLf},
      {std::string("x\0y\n\xff\xfe\x80", 7), 2, false, kStyleLf},
      {longLine + "\n" + std::string(5000, 'q'), 2, false, kStyleLf},
      {std::string(1200, 'a') + "\n" + longLine + "\r\n", 2, true, kStyleCrLf},
  };
  // Each case gets its own file name and trace number; the buffers are left allocated.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    FileBuffer* b = Load(c.bytes, "case" + std::to_string(n++));
    EXPECT_EQ(static_cast<size_t>(b->lineCount), c.lines);
    EXPECT_EQ(Saved(*b), c.bytes);
    EXPECT_EQ((b->flags & kBufLastLineTerminated) != 0, c.terminated);
    EXPECT_EQ(b->lineEndStyle, c.style);
    EXPECT_TRUE(CheckInvariants(*b));
  }
}

TEST_F(LineStoreTest, ManyLinesLoadInRunsOf500AndReadInAnyOrder) {
  std::string text;
  for (int i = 0; i < 1234; ++i) text += "line " + std::to_string(i) + "\n";
  FileBuffer* b = Load(text);
  EXPECT_EQ(b->runs.runCount(), 3u);
  std::string s;
  for (int i : {1233, 0, 700, 499, 500, 501, 1000, 999}) {
    ASSERT_TRUE(GetLineBytes(*b, i, s));
    EXPECT_EQ(s, "line " + std::to_string(i));
  }
  EXPECT_EQ(ByteOffsetOfLine(*b, 2), std::string("line 0\nline 1\n").size());
  LinePosition p = LineAtByteOffset(*b, 9);
  EXPECT_EQ(p.line, 1);
  EXPECT_EQ(p.offset, 2u);
}

TEST_F(LineStoreTest, GetLineCutsAt2040AndGetLineBytesGivesAll) {
  FileBuffer* b = Load(std::string(2045, 'a') + "\r\n" + std::string(2039, 'b') + "\r\n");
  LineText t;
  ASSERT_TRUE(GetLine(*b, 0, t));
  EXPECT_EQ(t.length, 2040);
  EXPECT_EQ(t.text[2040], '\0');
  ASSERT_TRUE(GetLine(*b, 1, t));
  EXPECT_EQ(t.view(), std::string(2039, 'b'));  // the carriage return is not text
  std::string s;
  ASSERT_TRUE(GetLineShort(*b, 0, s));
  EXPECT_EQ(s.size(), 250u);
  ASSERT_TRUE(GetLineBytes(*b, 0, s));
  EXPECT_EQ(s.size(), 2045u);
  EXPECT_EQ(LineLength(*b, 0), 2045u);
  EXPECT_EQ(StoredLength(*b, 0), 2047u);
}

// A new buffer has one empty line, which ReplaceLine overwrites; the NUL line also holds a lone
// carriage return, which must come back as text.
TEST_F(LineStoreTest, LongLinesAndNulBytesRoundTripThroughEdits) {
  FileBuffer* b = NewFileBuffer("n", /*ownFile=*/false);
  const std::string big(100000, 'z');
  const std::string nul("a\0b\0\r\0", 6);
  EditBracket edit(*b);
  ASSERT_TRUE(ReplaceLine(*b, 0, big));
  ASSERT_TRUE(InsertLine(*b, 1, nul));
  ASSERT_TRUE(InsertLine(*b, 2, big + "!"));
  ASSERT_TRUE(edit.End());
  EXPECT_EQ(Lines(*b), (Lines_t{big, nul, big + "!"}));
  LineText t;
  ASSERT_TRUE(GetLine(*b, 2, t));
  // The 100001-byte line is cut to kMaxReadLine by GetLine, while Lines above gets it whole.
  EXPECT_EQ(t.length, kMaxReadLine);
}

// Inserting at index 2 of a two-line buffer appends, and a delete of zero lines succeeds without
// change.
TEST_F(LineStoreTest, InsertAtEndAppendsAndDeletingNothingChangesNothing) {
  FileBuffer* b = Load("a\nb\n");
  ASSERT_TRUE(InsertLine(*b, 2, "c"));
  ASSERT_TRUE(DeleteLines(*b, 1, 0));
  EXPECT_EQ(Lines(*b), (Lines_t{"a", "b", "c"}));
  // Index 5 lies past the end, so the insert fails, and with no bracket open the alert is raised
  // at once.
  EXPECT_FALSE(InsertLine(*b, 5, "x"));  // reported at once: no bracket is open
  EXPECT_EQ(Alerts(), Lines_t{"Operation failed: operation not allowed."});
}

TEST_F(LineStoreTest, DeletingThePendingLineNeverWritesIt) {
  FileBuffer* b = Load("a\nb\n");
  // The scratch file size is noted before the edit, so that it can be compared once the bracket
  // ends.
  uint32_t before = DiskFiles().fileSize(scratch_);
  EditBracket edit(*b);
  std::string text;
  ASSERT_TRUE(BeginLineEdit(*b, 1, text));
  ASSERT_TRUE(SetPendingText("typed"));
  // Reads see the typed text before it is stored anywhere.
  EXPECT_EQ(Lines(*b), (Lines_t{"a", "typed"}));
  ASSERT_TRUE(DeleteLines(*b, 1, 1));
  ASSERT_TRUE(edit.End());
  // The size is unchanged, so the typed text was dropped with its line rather than written to the
  // scratch file.
  EXPECT_EQ(DiskFiles().fileSize(scratch_), before);
  EXPECT_EQ(PendingLineOwner(), nullptr);
  EXPECT_EQ(Lines(*b), Lines_t{"a"});
}

TEST_F(LineStoreTest, RunsAfterEditingNeighbouringLines) {
  FileBuffer* b = Load("0\n1\n2\n3\n4\n");
  const int bf = b->backingFile;
  // Each run is listed as its first line and whether its bytes live in the scratch file.
  auto shape = [&] {
    std::vector<std::pair<uint32_t, bool>> out;  // first line, in the scratch file
    for (size_t i = 0; i < b->runs.runCount(); ++i)
      out.emplace_back(b->runs[i].firstLine, b->runs[i].file() == scratch_);
    return out;
  };
  ASSERT_TRUE(ReplaceLine(*b, 2, "two"));
  EXPECT_EQ(shape(), (std::vector<std::pair<uint32_t, bool>>{{0, false}, {2, true}, {3, false}}));
  ASSERT_TRUE(ReplaceLine(*b, 3, "three"));  // continues the changed run
  EXPECT_EQ(shape(), (std::vector<std::pair<uint32_t, bool>>{{0, false}, {2, true}, {4, false}}));
  ASSERT_TRUE(ReplaceLine(*b, 1, "one"));  // before it: a run of its own
  EXPECT_EQ(shape(),
            (std::vector<std::pair<uint32_t, bool>>{{0, false}, {1, true}, {2, true}, {4, false}}));
  EXPECT_EQ(b->runs[0].file(), bf);
  EXPECT_TRUE(b->runs[1].changed());
  EXPECT_FALSE(b->runs[3].changed());
  EXPECT_EQ(Saved(*b), "0\none\ntwo\nthree\n4\n");
}

// A line inserted into a CR LF file gets CR LF, and one inserted into an LF file gets LF.
TEST_F(LineStoreTest, NewLinesTakeTheFilesLineEnds) {
  FileBuffer* crlf = Load("a\r\n", "crlf");
  FileBuffer* lf = Load("a\n", "lf");
  ASSERT_TRUE(InsertLine(*crlf, 1, "b"));
  ASSERT_TRUE(InsertLine(*lf, 1, "b"));
  EXPECT_EQ(Saved(*crlf), "a\r\nb\r\n");
  EXPECT_EQ(Saved(*lf), "a\nb\n");
}

TEST_F(LineStoreTest, RestoreLines) {
  const std::string original = "0\n1\n2\n3\n4\n5\n";
  {  // a changed line that replaced two original lines
    FileBuffer* b = Load(original, "r1");
    EditBracket e(*b);
    ASSERT_TRUE(DeleteLines(*b, 2, 2));
    ASSERT_TRUE(InsertLine(*b, 2, "new"));
    ASSERT_TRUE(e.End());
    // Restoring at the changed line brings back the original "2" and "3" in place of "new", and
    // the runs merge into one unchanged run.
    ASSERT_TRUE(RestoreOriginalLines(*b, 2));
    EXPECT_EQ(Saved(*b), original);
    EXPECT_EQ(b->runs.runCount(), 1u);  // all one unchanged run again
  }
  {  // an unchanged line right after deleted lines
    FileBuffer* b = Load(original, "r2");
    ASSERT_TRUE(DeleteLines(*b, 1, 3));
    ASSERT_TRUE(RestoreOriginalLines(*b, 1));
    EXPECT_EQ(Saved(*b), original);
  }
  {  // lines deleted at the very end: the caret line after the last one
    FileBuffer* b = Load(original, "r3");
    ASSERT_TRUE(DeleteLines(*b, 4, 2));
    // After deleting the last two lines, index 4 equals the line count, one past the last line,
    // and restoring there still works.
    ASSERT_TRUE(RestoreOriginalLines(*b, 4));
    EXPECT_EQ(Saved(*b), original);
  }
  {  // any other unchanged line
    FileBuffer* b = Load(original, "r4");
    ASSERT_TRUE(DeleteLines(*b, 1, 1));
    EXPECT_FALSE(RestoreOriginalLines(*b, 3));
    EXPECT_FALSE(RestoreOriginalLines(*b, 0));
    EXPECT_EQ(Alerts(), Lines_t(2,
                                "Cannot revert to original lines because the selected "
                                "lines are unchanged."));
  }
  FileBuffer* n = NewFileBuffer("new", /*ownFile=*/false);
  // A buffer never loaded from a file has no original lines to go back to.
  EXPECT_FALSE(RestoreOriginalLines(*n, 0));
  EXPECT_EQ(Alerts().back(), "Cannot revert to original lines because the file is not saved yet.");
}

TEST_F(LineStoreTest, CopyLinesSharesRunsAndFlagsFiles) {
  FileBuffer* a = Load("a0\na1\na2\n", "a");
  FileBuffer* b = Load("b0\nb1\n", "b");
  // Copying a1 and a2 into b after b0 marks a as copied out, b as holding runs into another file,
  // and a's disk file as referenced.
  ASSERT_TRUE(CopyLines(*a, 1, 2, *b, 1, 0, /*changed=*/true));
  EXPECT_EQ(Lines(*b), (Lines_t{"b0", "a1", "a2", "b1"}));
  EXPECT_TRUE(a->flags & kBufLinesCopiedOut);
  EXPECT_TRUE(b->flags & kBufForeignRuns);
  EXPECT_TRUE(DiskFiles().fileFlags(a->backingFile) & kDfReferenced);
  EXPECT_EQ(a->runs.runCount(), 1u);  // the source's runs joined again
  // Replacing: the target's lines go first; copying within one buffer sees the old lines.
  ASSERT_TRUE(CopyLines(*b, 0, 2, *b, 2, 2, /*changed=*/true));
  EXPECT_EQ(Lines(*b), (Lines_t{"b0", "a1", "b0", "a1"}));
  // Into the Clipboard no file is flagged.
  FileBuffer* c = Load("c\n", "c");
  FileBuffer* clip = special_.clipboard;
  // The replace count equals the Clipboard's line count, so its old lines are all replaced by the
  // copy.
  ASSERT_TRUE(CopyLines(*c, 0, 1, *clip, 0, clip->lineCount, /*changed=*/true));
  EXPECT_EQ(Lines(*clip), Lines_t{"c"});
  EXPECT_FALSE(DiskFiles().fileFlags(c->backingFile) & kDfReferenced);
  EXPECT_FALSE(clip->hasUndoList);  // never a checkpoint
}

TEST_F(LineStoreTest, DetachedFileLivesOnInOtherBuffersAndTheirUndo) {
  FileBuffer* a = Load("a0\na1\n", "a");
  FileBuffer* b = Load("b0\n", "b");
  ASSERT_TRUE(CopyLines(*a, 0, 2, *b, 1, 0, /*changed=*/true));  // checkpoint 1: b alone
  ASSERT_TRUE(DeleteLines(*b, 0, 1));                            // outside a bracket: no checkpoint
  ASSERT_TRUE(ReplaceLine(*b, 0, "x"));  // checkpoint 2: a0, a1 (from a's file)
  int fa = a->backingFile;
  // Detaching clears the referenced flag, and after a is freed the table no longer has the file,
  // yet b's lines and its undo snapshots that came from that file still read back.
  ASSERT_TRUE(DetachDiskFile(fa, a));
  EXPECT_FALSE(DiskFiles().fileFlags(fa) & kDfReferenced);
  FreeFileBuffer(a, /*deleteFile=*/false);
  EXPECT_EQ(DiskFiles().Get(fa), nullptr);
  EXPECT_EQ(Lines(*b), (Lines_t{"x", "a1"}));
  ASSERT_EQ(Undo(*b), CommandStatus::Done);
  EXPECT_EQ(Lines(*b), (Lines_t{"a0", "a1"}));
  EXPECT_TRUE(CheckInvariants(*b));
  // The second undo returns to b0 alone, the state before the copy, because the unbracketed delete
  // took no checkpoint of its own.
  ASSERT_EQ(Undo(*b), CommandStatus::Done);
  EXPECT_EQ(Lines(*b), Lines_t{"b0"});
}

TEST_F(LineStoreTest, NotificationsFollowEachChange) {
  struct Recorder : LineListener {
    std::vector<std::string> log;
    void LinesChanged(FileBuffer&, int32_t f, int32_t l) override {
      log.push_back("changed " + std::to_string(f) + " " + std::to_string(l));
    }
    void LinesRemoved(FileBuffer&, int32_t f, int32_t l) override {
      log.push_back("removed " + std::to_string(f) + " " + std::to_string(l));
    }
    void LinesShifted(FileBuffer&, int32_t i, int32_t c) override {
      log.push_back("shifted " + std::to_string(i) + " " + std::to_string(c));
    }
  } rec;
  FileBuffer* b = Load("a\nb\nc\n");
  AddLineListener(&rec);
  ASSERT_TRUE(InsertLine(*b, 1, "x"));
  ASSERT_TRUE(DeleteLines(*b, 2, 2));
  ASSERT_TRUE(ReplaceLine(*b, 0, "y"));
  RemoveLineListener(&rec);
  EXPECT_EQ(rec.log,
            (Lines_t{"shifted 1 1", "changed 1 1", "removed 2 3", "shifted 2 -2", "changed 0 0"}));
  EXPECT_TRUE(b->flags & kBufDirty);
  EXPECT_TRUE(SomethingChanged());
}

TEST_F(LineStoreTest, RunningMacroBufferRefusesEdits) {
  FileBuffer* b = Load("a\n");
  // With macroRunning set, both edits are refused and raise one alert each; the flag is cleared
  // before reading back.
  b->macroRunning = true;
  EXPECT_FALSE(ReplaceLine(*b, 0, "x"));
  EXPECT_FALSE(DeleteLines(*b, 0, 1));
  b->macroRunning = false;
  EXPECT_EQ(Lines(*b), Lines_t{"a"});
  EXPECT_EQ(
      Alerts(),
      Lines_t(2, "Operation failed: cannot modify the file buffer of a macro that is running."));
}

TEST_F(LineStoreTest, FailedBracketRollsBackAndReportsOnce) {
  FileBuffer* b = Load("a\nb\nc\n");
  {
    EditBracket edit(*b);
    ASSERT_TRUE(InsertLine(*b, 0, "new"));
    ASSERT_TRUE(DeleteLines(*b, 2, 2));
    {
      EditBracket inner(*b);
      EditFailure(kEditTooManyLines);
      // The inner bracket fails but does not report; only the outer End below reports it.
      EXPECT_FALSE(inner.End());
    }
    EXPECT_TRUE(Alerts().empty());  // only the outermost bracket reports
    EXPECT_FALSE(edit.End());
  }
  // The outer failure undoes both the insert and the delete, clears the dirty flag, raises one
  // alert, marks the command as failed and leaves nothing to redo.
  EXPECT_EQ(Lines(*b), (Lines_t{"a", "b", "c"}));
  EXPECT_FALSE(b->flags & kBufDirty);
  EXPECT_EQ(Alerts(), Lines_t{"Operation failed: too many lines."});
  EXPECT_TRUE(CommandFailed());
  EXPECT_FALSE(CanRedo(*b));
  // The Clipboard is emptied instead.
  FileBuffer* clip = special_.clipboard;
  ASSERT_TRUE(BeginBulkAppend(*clip));
  ASSERT_TRUE(BulkAppendLine(*clip, "x"));
  // A failure during a bulk append into the Clipboard empties it instead of restoring the line it
  // held.
  EditFailure(kEditOutOfMemory);
  EXPECT_FALSE(EndBulkAppend(*clip));
  EXPECT_EQ(clip->lineCount, 0);
}

TEST_F(LineStoreTest, BulkAppendAddsOneRunAndSetsTheTerminatorFlag) {
  FileBuffer* b = NewFileBuffer("out", /*ownFile=*/false);
  ASSERT_TRUE(ClearBuffer(*b));
  ASSERT_TRUE(BeginBulkAppend(*b));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(BulkAppendLine(*b, "r" + std::to_string(i)));
  ASSERT_TRUE(EndBulkAppend(*b));
  EXPECT_EQ(b->lineCount, 100);
  // One hundred appended lines make a single run and mark the last line terminated.
  EXPECT_EQ(b->runs.runCount(), 1u);
  EXPECT_TRUE(b->flags & kBufLastLineTerminated);
  std::string s;
  ASSERT_TRUE(GetLineBytes(*b, 99, s));
  EXPECT_EQ(s, "r99");
}

// Fault injection: the scratch file or the undo file refuses a write.
class LineStoreFaultTest : public LineStoreTest {
 protected:
  // Two cache pages make new text reach the disk after only a few inserts.
  LineStoreFaultTest() : LineStoreTest(2) {}
  FaultyFileSystem faulty_;
};

TEST_F(LineStoreFaultTest, ScratchWriteFailureRollsBackTheEdit) {
  FileBuffer* b = Load("a\nb\nc\n");
  // The run and line tables are copied before the fault so that the rollback can be checked
  // against them exactly.
  const RunTable runs = b->runs;
  const LineTable lines = b->lines;
  SetFileSystem(&faulty_);
  faulty_.Fail(FaultyFileSystem::Op::Write, ENOSPC);
  {
    EditBracket edit(*b);
    ASSERT_TRUE(edit.ok());
    // Enough new text that the two-page cache must write the scratch file out.
    for (int i = 0; i < 8; ++i) InsertLine(*b, 1, std::string(600, 'n'));
    EXPECT_FALSE(edit.End());
  }
  faulty_.Heal();
  EXPECT_GT(faulty_.Failures(FaultyFileSystem::Op::Write), 0);
  EXPECT_EQ(Lines(*b), (Lines_t{"a", "b", "c"}));
  EXPECT_EQ(b->runs, runs);
  EXPECT_TRUE(b->lines == lines);
  EXPECT_FALSE(b->flags & kBufDirty);
  EXPECT_EQ(Alerts(), Lines_t{"Operation failed: error writing to disk."});
  // After Heal the same buffer accepts edits again.
  ASSERT_TRUE(ReplaceLine(*b, 1, "later"));
  EXPECT_EQ(Lines(*b), (Lines_t{"a", "later", "c"}));
}

// An undo file that cannot take another snapshot: the user may empty the list and go on,
// or refuse, and then the edit does not happen.
TEST_F(LineStoreTest, FullUndoFileAsksToEmptyTheList) {
  FileBuffer* b = Load("a\n");
  // Two replacements leave two checkpoints in the undo list.
  ASSERT_TRUE(ReplaceLine(*b, 0, "b"));
  ASSERT_TRUE(ReplaceLine(*b, 0, "c"));
  auto fill = [&] {  // a sparse undo file just short of 4 GB
    // The seek and one-byte write leave the undo file one byte past offset 0xFFFFFFC0, too little
    // room for another snapshot.
    ASSERT_TRUE(DiskFiles().SeekDiskFile(b->undoFile, 0xFFFFFFC0u));
    ASSERT_EQ(DiskFiles().WriteBytes(b->undoFile, "x", 1), 1);
  };
  fill();
  frontend_.answers.push_back(AlertButton::No);
  // Answering No refuses the edit, keeps the history, and adds a failure alert after the question.
  EXPECT_FALSE(ReplaceLine(*b, 0, "d"));
  EXPECT_EQ(Lines(*b), Lines_t{"c"});
  EXPECT_EQ(Alerts("question: "), Lines_t{"Out of Undo space for " + b->name +
                                          ".  Do you want to empty the Undo list and continue?"});
  EXPECT_EQ(Alerts(), Lines_t{"Operation failed: out of space for Undo."});
  EXPECT_EQ(b->undoList.size(), 2u);  // the history is kept
  frontend_.answers.push_back(AlertButton::Yes);
  // Answering Yes empties the list, shrinks the undo file below 4096 bytes, and the edit goes
  // ahead with its own checkpoint, so exactly one undo is possible.
  EXPECT_TRUE(ReplaceLine(*b, 0, "e"));
  EXPECT_EQ(b->undoList.size(), 1u);  // emptied, then this edit's checkpoint
  EXPECT_LT(DiskFiles().fileSize(b->undoFile), 4096u);
  ASSERT_EQ(Undo(*b), CommandStatus::Done);
  EXPECT_EQ(Lines(*b), Lines_t{"c"});
  EXPECT_EQ(Undo(*b), CommandStatus::Failed);
}

TEST_F(LineStoreTest, AnAppendPast4GBFailsAsAnOrdinaryEdit) {
  // A sparse scratch file just short of 4 GB.
  ASSERT_TRUE(DiskFiles().SeekDiskFile(scratch_, 0xFFFFFF00u));
  ASSERT_EQ(DiskFiles().WriteBytes(scratch_, "x", 1), 1);
  FileBuffer* b = Load("a\n");
  EditBracket edit(*b);
  // The failure surfaces through the bracket: the line is unchanged and one disk alert is raised.
  ASSERT_TRUE(ReplaceLine(*b, 0, std::string(300, 'y')) == false);
  EXPECT_FALSE(edit.End());
  EXPECT_EQ(Lines(*b), Lines_t{"a"});
  EXPECT_EQ(Alerts(), Lines_t{"Operation failed: error writing to disk."});
}

}  // namespace
}  // namespace codalith

namespace codalith {
namespace {

TEST_F(LineStoreTest, UndoLevelsAndTheDirtyFlag) {
  FileBuffer* b = Load("0\n");
  // With three undo levels, five replacements keep only the last three steps, so UndoAll stops at
  // "2" and RedoAll returns to "5".
  SetUndoLevels(3);
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(ReplaceLine(*b, 0, std::to_string(i)));
  EXPECT_EQ(UndoAll(*b), CommandStatus::Done);
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"2"});  // only the last three edits undo
  EXPECT_EQ(RedoAll(*b), CommandStatus::Done);
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"5"});
  // Levels go back to 0, the value set in SetUp.
  SetUndoLevels(0);
  FileBuffer* c = Load("x\n", "c");
  ASSERT_TRUE(ReplaceLine(*c, 0, "y"));
  EXPECT_TRUE(c->flags & kBufDirty);
  ASSERT_EQ(Undo(*c), CommandStatus::Done);
  // Undoing the only edit since the load clears the dirty flag, and redoing it sets the flag
  // again.
  EXPECT_FALSE(c->flags & kBufDirty);  // undoing the only edit since loading
  ASSERT_EQ(Redo(*c), CommandStatus::Done);
  EXPECT_TRUE(c->flags & kBufDirty);
  // Dropping the list leaves nothing to undo.
  DropUndoList(*c);  // as a save does
  EXPECT_EQ(Undo(*c), CommandStatus::Failed);
}

// Reads remember where the last line was found; an edit that reads split offsets before it
// changes the table must not leave that memory describing the old table.
TEST_F(LineStoreTest, ReadsAfterAnEditSeeTheNewTable) {
  struct Step {
    const char* name;
    std::function<bool(FileBuffer&)> edit;
    std::vector<std::string> expected;
  };
  const std::vector<Step> steps = {
      {"insert",
       [](FileBuffer& b) { return InsertLine(b, 3, "new"); },
       {"l0", "l1", "l2", "new", "l3", "l4", "l5", "l6", "l7"}},
      {"delete",
       [](FileBuffer& b) { return DeleteLines(b, 2, 2); },
       {"l0", "l1", "l4", "l5", "l6", "l7"}},
      {"copy",
       [](FileBuffer& b) { return CopyLines(b, 6, 2, b, 1, 0, /*changed=*/true); },
       {"l0", "l6", "l7", "l1", "l2", "l3", "l4", "l5", "l6", "l7"}},
      {"replace",
       [](FileBuffer& b) { return ReplaceLine(b, 4, "four") && WritePendingLine(); },
       {"l0", "l1", "l2", "l3", "four", "l5", "l6", "l7"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    FileBuffer* b = Load("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\n", std::string(step.name) + ".txt");
    std::string line;
    // This read sets up remembered state, which the edit must not leave describing the old table.
    ASSERT_TRUE(GetLineBytes(*b, 5, line));  // remembers the run and the position of line 5
    ASSERT_TRUE(step.edit(*b));
    // Reading from the last line down and then from the first line up checks lookups on both sides
    // of the remembered position.
    for (size_t i = step.expected.size(); i-- > 0;) {
      ASSERT_TRUE(GetLineBytes(*b, static_cast<int32_t>(i), line));
      EXPECT_EQ(line, step.expected[i]) << "line " << i;
    }
    for (size_t i = 0; i < step.expected.size(); ++i) {
      ASSERT_TRUE(GetLineBytes(*b, static_cast<int32_t>(i), line));
      EXPECT_EQ(line, step.expected[i]) << "line " << i;
    }
    // Each step loads its own file and frees its buffer, so the steps do not affect each other.
    FreeFileBuffer(b, /*deleteFile=*/false);
  }
}

}  // namespace
}  // namespace codalith
