// The file-managing commands driven through RunCommand with scripted prompt answers: what ends
// up on disk, which buffers exist, and what the project side was told.

#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "buffers/file_load.h"
#include "buffers/output_file.h"
#include "core/app.h"
#include "editor/editing_fixture.h"
#include "editor/file_commands.h"
#include "editor/file_manage_commands.h"

namespace codalith {
namespace {

class FileManageTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    app().dirs.startup = dir_.path();
  }
  void Answer(std::optional<std::string> text) { frontend().promptAnswers.push_back(text); }
  void Button(AlertButton b) { frontend().answers.push_back(b); }
  std::string Disk(const std::string& name) { return testing::ReadFileBytes(dir_.File(name)); }
  bool OnDisk(const std::string& name) { return access(dir_.File(name).c_str(), F_OK) == 0; }
  void Show(DocumentWindow* w) { app().windows.Activate(w); }
};

TEST_F(FileManageTest, SaveSelectionWritesNewFileAppendsToOpenOneAndKeepsOthersClosed) {
  DocumentWindow* w = Open("one\ntwo\nthree\n");
  Show(w);
  Sel(w, 0, 0, 2, 0);
  Answer("out.txt");
  EXPECT_TRUE(Run(kCmdSaveSelection));
  EXPECT_EQ(Disk("out.txt"), "one\ntwo\n");
  // A buffer made only for the output is closed again.
  EXPECT_EQ(FindFileBuffer(dir_.File("out.txt")), nullptr);

  // Not open: the file is replaced by the new selection, even though it exists.
  Sel(w, 2, 0, 2, 5);
  Answer("out.txt");
  EXPECT_TRUE(Run(kCmdSaveSelection));
  EXPECT_EQ(Disk("out.txt"), "three");

  // Open with text: No appends after an empty line; the buffer stays open.
  testing::WriteFileBytes(dir_.File("out.txt"), "kept\n");
  ASSERT_EQ(OpenPath(app(), "out.txt", OpenAs::Document, MissingFile::Report), CommandStatus::Done);
  FileBuffer* out = app().windows.currentBuffer();
  Show(w);
  Sel(w, 0, 0, 1, 0);
  Answer("out.txt");
  Button(AlertButton::No);
  EXPECT_TRUE(Run(kCmdSaveSelection));
  EXPECT_EQ(Disk("out.txt"), "kept\n\none\n");
  EXPECT_EQ(FindFileBuffer(dir_.File("out.txt")), out);

  // Yes replaces; Cancel writes nothing; the current buffer is refused.
  Sel(w, 1, 0, 2, 0);
  Answer("out.txt");
  Button(AlertButton::Yes);
  EXPECT_TRUE(Run(kCmdSaveSelection));
  EXPECT_EQ(Disk("out.txt"), "two\n");
  Answer("out.txt");
  Button(AlertButton::Cancel);
  EXPECT_FALSE(Run(kCmdSaveSelection));
  EXPECT_EQ(Disk("out.txt"), "two\n");
  Answer("f.txt");
  EXPECT_FALSE(Run(kCmdSaveSelection));
  EXPECT_EQ(Errors().back(), kMsgCannotUseCurrent);
}

TEST_F(FileManageTest, RenameMovesTheFileAndTellsTheProject) {
  std::vector<std::pair<std::string, std::string>> renamed;
  codalith::testing::TestHooksOf(app()).projectFileRenamed =
      [&](App&, const std::string& a, const std::string& b) { renamed.emplace_back(a, b); };
  DocumentWindow* w = Open("text\n");
  Show(w);
  Answer("g.txt");
  EXPECT_TRUE(Run(kCmdRename));
  EXPECT_EQ(w->Buffer().name, dir_.File("g.txt"));
  EXPECT_FALSE(OnDisk("f.txt"));
  EXPECT_EQ(Disk("g.txt"), "text\n");
  ASSERT_EQ(renamed.size(), 1u);
  EXPECT_EQ(renamed[0].first, dir_.File("f.txt"));

  // The name of another open buffer is refused; an existing file is replaced only on Yes.
  Load("other\n", "h.txt");
  Answer("h.txt");
  EXPECT_FALSE(Run(kCmdRename));
  EXPECT_EQ(Errors().back(), kMsgNameInUse);
  testing::WriteFileBytes(dir_.File("i.txt"), "old\n");
  Answer("i.txt");
  Button(AlertButton::No);
  EXPECT_FALSE(Run(kCmdRename));
  EXPECT_EQ(Disk("i.txt"), "old\n");
  EXPECT_EQ(w->Buffer().name, dir_.File("g.txt"));
  Answer("i.txt");
  Button(AlertButton::Yes);
  EXPECT_TRUE(Run(kCmdRename));
  EXPECT_EQ(Disk("i.txt"), "text\n");
  EXPECT_EQ(renamed.size(), 2u);

  // A buffer that reads the file itself, without a private copy, follows the file: its next
  // save goes to the new name.
  testing::WriteFileBytes(dir_.File("own.txt"), "own\n");
  FileOptions shared = CurrentFileOptions(app());
  shared.privateCopy = false;
  FileBuffer* own = OpenFileBuffer(dir_.File("own.txt"), shared, MissingFile::Report).buffer;
  ASSERT_NE(own, nullptr);
  ASSERT_FALSE(own->flags & kBufPrivateCopy);
  Show(app().windows.Create(*own));
  Answer("moved.txt");
  EXPECT_TRUE(Run(kCmdRename));
  ASSERT_TRUE(ReplaceLine(*own, 0, "edited"));
  EXPECT_TRUE(Run(kCmdSave));
  EXPECT_EQ(Disk("moved.txt"), "edited\n");
  EXPECT_FALSE(OnDisk("own.txt"));
}

TEST_F(FileManageTest, DeleteFileClosesTheBufferWithoutSavingAndRemovesTheFile) {
  std::vector<std::string> removed;
  codalith::testing::TestHooksOf(app()).projectFileDeleted = [&](App&, const std::string& p) {
    removed.push_back(p);
  };
  DocumentWindow* w = Open("text\n", "d.txt");
  Show(w);
  Caret(w, 0, 0);
  RunCommand(app(), kCmdCutLine);  // dirty, yet never saved
  Answer(dir_.File("d.txt"));
  Button(AlertButton::No);
  EXPECT_FALSE(Run(kCmdDeleteFile));
  EXPECT_TRUE(OnDisk("d.txt"));
  Answer(dir_.File("d.txt"));
  Button(AlertButton::Yes);
  EXPECT_TRUE(Run(kCmdDeleteFile));
  EXPECT_FALSE(OnDisk("d.txt"));
  EXPECT_EQ(FindFileBuffer(dir_.File("d.txt")), nullptr);
  EXPECT_EQ(removed, std::vector<std::string>{dir_.File("d.txt")});
}

// A rename or a delete that the file system refuses changes nothing: the file, the buffer with
// its unsaved changes, and the project all stay as they were, and the user is told why.
TEST_F(FileManageTest, ARefusedRenameOrDeleteChangesNothing) {
  int told = 0;
  codalith::testing::TestHooksOf(app()).projectFileRenamed = [&](App&, const std::string&,
                                                                 const std::string&) { ++told; };
  codalith::testing::TestHooksOf(app()).projectFileDeleted = [&](App&, const std::string&) {
    ++told;
  };
  const std::string path = dir_.File("d.txt");
  DocumentWindow* w = Open("text\nmore\n", "d.txt");
  Show(w);
  Caret(w, 0, 0);
  RunCommand(app(), kCmdCutLine);  // a change not saved yet
  FaultyFileSystem faulty;
  faulty.OnlyFor(path);
  faulty.Fail(FaultyFileSystem::Op::Rename, EACCES);
  faulty.Fail(FaultyFileSystem::Op::Unlink, EACCES);
  SetFileSystem(&faulty);

  Answer("e.txt");
  EXPECT_FALSE(Run(kCmdRename));
  EXPECT_EQ(Errors().back(), Format(kMsgCannotRename, path, dir_.File("e.txt"), strerror(EACCES)));
  Answer(path);
  Button(AlertButton::Yes);
  EXPECT_FALSE(Run(kCmdDeleteFile));
  EXPECT_EQ(Errors().back(), Format(kMsgCannotDelete, path, strerror(EACCES)));
  SetFileSystem(nullptr);

  EXPECT_EQ(faulty.Failures(FaultyFileSystem::Op::Rename), 1);
  EXPECT_EQ(faulty.Failures(FaultyFileSystem::Op::Unlink), 1);
  EXPECT_EQ(Disk("d.txt"), "text\nmore\n");
  EXPECT_FALSE(OnDisk("e.txt"));
  ASSERT_EQ(FindFileBuffer(path), &w->Buffer());
  EXPECT_EQ(Text(w), "more\n");
  EXPECT_TRUE(w->Buffer().flags & kBufDirty);
  EXPECT_FALSE(w->Buffer().flags & kBufDiscard);
  EXPECT_EQ(told, 0);
}

TEST_F(FileManageTest, OpenPathGoesByExtension) {
  std::vector<std::string> calls;
  codalith::testing::TestHooksOf(app()).openProjectByName = [&](App&, const std::string& n) {
    calls.push_back("project " + n);
    return true;
  };
  codalith::testing::TestHooksOf(app()).loadWorkspace = [&](App&, const std::string& p) {
    calls.push_back("workspace " + p);
    return true;
  };
  codalith::testing::TestHooksOf(app()).loadConfigurationFrom = [&](App&, const std::string& p) {
    calls.push_back("config " + p);
    return true;
  };
  testing::WriteFileBytes(dir_.File("doc.c"), "int x;\n");
  EXPECT_EQ(OpenPath(app(), "proj.pr", OpenAs::ByExtension, MissingFile::Report),
            CommandStatus::Done);
  EXPECT_EQ(OpenPath(app(), "s.WK", OpenAs::ByExtension, MissingFile::Report), CommandStatus::Done);
  EXPECT_EQ(OpenPath(app(), "g.cf", OpenAs::ByExtension, MissingFile::Report), CommandStatus::Done);
  EXPECT_EQ(OpenPath(app(), "doc.c", OpenAs::ByExtension, MissingFile::Report),
            CommandStatus::Done);
  EXPECT_EQ(calls, (std::vector<std::string>{"project " + dir_.File("proj"),
                                             "workspace " + dir_.File("s.WK"),
                                             "config " + dir_.File("g.cf")}));
  ASSERT_NE(app().windows.currentBuffer(), nullptr);
  EXPECT_EQ(app().windows.currentBuffer()->name, dir_.File("doc.c"));
  // Without the extension table a project file opens as a document; a missing folder fails.
  testing::WriteFileBytes(dir_.File("p2.PR"), "x\n");
  EXPECT_EQ(OpenPath(app(), "p2.PR", OpenAs::Document, MissingFile::Report), CommandStatus::Done);
  EXPECT_EQ(app().windows.currentBuffer()->name, dir_.File("p2.PR"));
  EXPECT_EQ(OpenPath(app(), "nowhere/x.c", OpenAs::ByExtension, MissingFile::Report),
            CommandStatus::Failed);
}

TEST_F(FileManageTest, OpenLastReopensTheClosedFileAndInsertFileCopiesText) {
  EXPECT_FALSE(Run(kCmdOpenLast));  // nothing closed yet: a beep
  EXPECT_EQ(Beeps(), 1);
  testing::WriteFileBytes(dir_.File("ins.txt"), "A\nB\n");
  DocumentWindow* w = Open("x\ny\n");
  Show(w);
  Caret(w, 1, 0);
  frontend().ExpectDialog("Insert File", {"set File Name = ins.txt", "press Insert"});
  EXPECT_TRUE(Run(kCmdInsertFile));
  EXPECT_EQ(Text(w), "x\nA\nB\ny\n");
  EXPECT_EQ(FindFileBuffer(dir_.File("ins.txt")), nullptr);
  Button(AlertButton::No);  // do not save the insertion
  EXPECT_TRUE(Run(kCmdClose));
  EXPECT_EQ(app().windows.currentBuffer(), nullptr);
  EXPECT_TRUE(Run(kCmdOpenLast));
  ASSERT_NE(app().windows.currentBuffer(), nullptr);
  EXPECT_EQ(app().windows.currentBuffer()->name, dir_.File("f.txt"));
  EXPECT_EQ(Text(app().windows.current()), "x\ny\n");
}

}  // namespace
}  // namespace codalith
