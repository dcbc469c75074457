// Recovery checkpoints under faults: a checkpoint that cannot be written whole leaves the
// previous recovery file as it was, no temporary behind, and "something changed" raised so
// that the next idle pass tries again.

#include <dirent.h>

#include <string>
#include <vector>

#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/state_file.h"
#include "core/app.h"
#include "editor/editing_fixture.h"
#include "editor/file_commands.h"
#include "editor/recovery_file.h"
#include "platform/file_io.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

class RecoveryCheckpointTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().dirs.program = dir_.path();
    app().dirs.temp = dir_.path();
    app().scratchFile = ScratchFile();
    app().scratchPath = DiskFiles().filePath(ScratchFile());
  }
  void TearDown() override {
    recovery_.Discard();
    app().scratchFile = kNoDiskFile;
    EditingTest::TearDown();
  }
  std::vector<std::string> Names(const std::string& suffix) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir_.path().c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
          out.push_back(n);
      }
      closedir(d);
    }
    return out;
  }
  RecoveryFile recovery_;
};

TEST_F(RecoveryCheckpointTest, AFailedCheckpointKeepsTheLastOneAndIsTriedAgain) {
  DocumentWindow* w = Open("one\ntwo\nthree\n", "f.txt");
  app().windows.Activate(w);
  Caret(w, 0, 0);
  ASSERT_TRUE(Run(kCmdCutLine));
  // The first IfChanged checkpoint writes and clears the changed flag, so the second one reports
  // kNothingChanged without writing; a retry after a failure depends on that flag staying raised.
  ASSERT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged), CheckpointResult::kWritten);
  EXPECT_FALSE(SomethingChanged());
  EXPECT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged),
            CheckpointResult::kNothingChanged);
  // These bytes are kept whole so that each fault below can be checked to leave the recovery file
  // byte for byte as it was.
  const std::string before = testing::ReadFileBytes(recovery_.path());
  StateFile state;
  ASSERT_EQ(DecodeStateFile(before, StateKind::Recovery, state), StateReadStatus::kOk);
  ASSERT_EQ(state.buffers.size(), 1u);
  ASSERT_TRUE(state.buffers[0].text);
  // The sentinel run's firstLine holds the line count: 3 lines, one cut, gives 2.
  EXPECT_EQ(state.buffers[0].text->runs.sentinel().firstLine, 2u) << "two lines are left";

  struct Fault {
    const char* what;
    FaultyFileSystem::Op op;
    int error;
  };
  // Each fault makes one step of the checkpoint fail: a write runs out of space partway, or sync,
  // rename or lock fails with the errno shown.
  const Fault faults[] = {{"disk full", FaultyFileSystem::Op::Write, ENOSPC},
                          {"sync", FaultyFileSystem::Op::Sync, EIO},
                          {"rename", FaultyFileSystem::Op::Rename, EACCES},
                          {"lock", FaultyFileSystem::Op::Lock, ENOLCK}};
  for (const Fault& f : faults) {
    // A fresh cut gives IfChanged something to write; the Undo at the end of the loop brings the
    // text back to two lines for the next fault.
    ASSERT_TRUE(Run(kCmdCutLine)) << f.what;
    FaultyFileSystem faulty;
    if (f.op == FaultyFileSystem::Op::Write) {
      faulty.DiskFullAfter(10);
    } else {
      faulty.Fail(f.op, f.error);
    }
    // The faulty file system is installed only around the checkpoint, and removed before the
    // recovery file is read back so that the reads themselves are not faulted.
    SetFileSystem(&faulty);
    std::string reason;
    EXPECT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged, &reason),
              CheckpointResult::kFailed)
        << f.what;
    SetFileSystem(nullptr);
    EXPECT_FALSE(reason.empty()) << f.what;
    // The changed flag must still be raised after the failure, or the next IfChanged pass would
    // skip the retry.
    EXPECT_TRUE(SomethingChanged()) << f.what;
    EXPECT_EQ(testing::ReadFileBytes(recovery_.path()), before) << f.what;
    // No .RCO.new temporary may be left, and exactly one .RCO file must remain: the old one.
    EXPECT_TRUE(Names(".RCO.new").empty()) << f.what;
    EXPECT_EQ(Names(".RCO").size(), 1u) << f.what;
    ASSERT_TRUE(Run(kCmdUndo)) << f.what;
  }
  // Healed, the next pass writes it.
  ASSERT_TRUE(Run(kCmdCutLine));
  // After the loop the text is two lines again, so this cut leaves one line, and the checkpoint
  // written now shows firstLine 1.
  EXPECT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged), CheckpointResult::kWritten);
  ASSERT_EQ(DecodeStateFile(testing::ReadFileBytes(recovery_.path()), StateKind::Recovery, state),
            StateReadStatus::kOk);
  EXPECT_EQ(state.buffers[0].text->runs.sentinel().firstLine, 1u);
}

// A checkpoint of a large file lists only the lines that changed: the rest is found again in
// the file. Its size follows the edits, not the file.
TEST_F(RecoveryCheckpointTest, ACheckpointListsOnlyTheChangedLines) {
  std::string text;
  // Each line is "line N\n", so listing every line would take at least five bytes per line, about
  // a million bytes in all.
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  DocumentWindow* w = Open(text, "big.txt");
  app().windows.Activate(w);
  // The lines are cut from the highest number down, so each cut leaves the line numbers still to
  // be cut unchanged.
  for (int line : {150000, 100000, 50000, 10}) {
    Caret(w, line, 0);
    ASSERT_TRUE(Run(kCmdCutLine));
  }
  ASSERT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged), CheckpointResult::kWritten);
  const std::string bytes = testing::ReadFileBytes(recovery_.path());
  EXPECT_LT(bytes.size(), 20000u) << "the run table, not five bytes for each of 200,000 lines";
  StateFile state;
  ASSERT_EQ(DecodeStateFile(bytes, StateKind::Recovery, state), StateReadStatus::kOk);
  ASSERT_EQ(state.buffers.size(), 1u);
  EXPECT_TRUE(state.buffers[0].flags & kEntryLinesFromFile);
  // 200000 lines minus the 4 cut gives 199996.
  EXPECT_EQ(state.buffers[0].text->runs.sentinel().firstLine, 199996u);
  EXPECT_TRUE(state.buffers[0].text->lines.empty()) << "cut lines leave no listed line";

  // Typed text is listed.
  Caret(w, 7, 0);
  ASSERT_TRUE(Run(kCmdEnter));
  ASSERT_EQ(recovery_.Checkpoint(app(), CheckpointWhen::IfChanged), CheckpointResult::kWritten);
  ASSERT_EQ(DecodeStateFile(testing::ReadFileBytes(recovery_.path()), StateKind::Recovery, state),
            StateReadStatus::kOk);
  EXPECT_EQ(state.buffers[0].text->lines.size(), 2u) << "the split line's two halves";
}

// Whatever saved a file (here the save itself, as the close questions, Replace Files and macros
// call it), the recovery file stops listing its text as unsaved at the next idle pass: one
// checkpoint for all the files saved before it.
TEST_F(RecoveryCheckpointTest, ASaveByAnyCommandIsCheckpointedAtTheNextIdlePass) {
  FileBuffer* saved[2] = {};
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir_.File("f" + std::to_string(i) + ".txt");
    testing::WriteFileBytes(path, "one\ntwo\n");
    FileBuffer* b = OpenFileBuffer(path, CurrentFileOptions(app()), MissingFile::Report).buffer;
    ASSERT_NE(b, nullptr);
    DocumentWindow* w = app().windows.Create(*b);
    app().windows.Activate(w);
    Caret(w, 0, 0);
    ASSERT_TRUE(Run(kCmdCutLine));
    if (i < 2) saved[i] = b;
  }
  // The first checkpoint is written directly, so all three cut buffers are recorded as dirty
  // before any save.
  app().session->WriteCheckpoint(app());
  // Counts the entries flagged kEntryDirty in the single recovery file, and returns 0 if there is
  // not exactly one such file or it fails to decode.
  auto dirtyInCheckpoint = [&] {
    const std::vector<std::string> files = Names(".RCO");
    EXPECT_EQ(files.size(), 1u);
    StateFile state;
    int dirty = 0;
    if (files.size() == 1 && DecodeStateFile(testing::ReadFileBytes(dir_.File(files[0])),
                                             StateKind::Recovery, state) == StateReadStatus::kOk)
      for (const StateBufferEntry& e : state.buffers) dirty += (e.flags & kEntryDirty) != 0;
    return dirty;
  };
  ASSERT_EQ(dirtyInCheckpoint(), 3);

  for (FileBuffer* b : saved)
    ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, CurrentFileOptions(app()), nullptr),
              CommandStatus::Done);
  // Saving changes only the buffers; the recovery file still lists 3 dirty entries until an idle
  // pass rewrites it.
  EXPECT_EQ(dirtyInCheckpoint(), 3) << "not during the command";
  app().idle.RunPass(app(), IdlePass{}, [] { return false; });
  EXPECT_EQ(dirtyInCheckpoint(), 1) << "only the file that was not saved";
  // The saved file holds "two\n" because "one" was cut before the save.
  EXPECT_EQ(testing::ReadFileBytes(saved[0]->name), "two\n");
}

}  // namespace
}  // namespace codalith
