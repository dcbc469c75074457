// Private copies made behind the window: the copy takes its place and then protects the
// buffer; a file rewritten before the copy is in place is never trusted; a copy that fails
// leaves the buffer reading the file, after saying why.

#include "buffers/private_copy.h"

#include <cerrno>

#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store_fixture.h"
#include "buffers/outside_changes.h"
#include "platform/file_io.h"

namespace codalith {
namespace {

using testing::WriteFileBytes;

class PrivateCopyTest : public LineStoreTest {
 protected:
  // Every file, however small, gets its copy behind the window.
  FileOptions Behind(bool askBeforeReload = false) {
    FileOptions o;
    o.privateCopy = true;
    o.copyBehindFrom = 0;
    o.askBeforeReload = askBeforeReload;
    o.workingDir = dir_.path();
    return o;
  }
  FileBuffer* Open(const std::string& path, const FileOptions& options) {
    OpenResult r = OpenFileBuffer(path, options, MissingFile::Report);
    EXPECT_EQ(r.status, CommandStatus::Done) << path;
    return r.buffer;
  }
};

TEST_F(PrivateCopyTest, TheCopyTakesItsPlaceAndThenProtectsTheBuffer) {
  const std::string path = dir_.File("a.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FileBuffer* b = Open(path, Behind());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "two"}));
  FinishPrivateCopies(/*wait=*/true, Behind());
  EXPECT_TRUE(b->flags & kBufPrivateCopy);
  EXPECT_FALSE(PrivateCopyPending(*b));
  EXPECT_NE(DiskFiles().filePath(b->backingFile), path);
  // Now another program may rewrite the file: the buffer keeps the text it showed.
  WriteFileBytes(path, "foreign\n");
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(ChangedOutside(*b));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PrivateCopyTest, AnEditWaitsForTheCopy) {
  const std::string path = dir_.File("e.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FileBuffer* b = Open(path, Behind());
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(ReplaceLine(*b, 1, "TWO"));
  EXPECT_TRUE(b->flags & kBufPrivateCopy) << "the first edit put the copy in place";
  WriteFileBytes(path, "foreign\n");
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "TWO"}));
}

TEST_F(PrivateCopyTest, AFileRewrittenBeforeTheCopyIsInPlaceIsNeverTrusted) {
  // However far the copy got, the file changed before it took its place: the copy is thrown
  // away and the buffer goes the outside-change way, here reloaded without asking...
  const std::string path = dir_.File("r.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FileBuffer* b = Open(path, Behind());
  ASSERT_NE(b, nullptr);
  WriteFileBytes(path, "new text, longer than before\n");
  FinishPrivateCopies(/*wait=*/true, Behind());
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"new text, longer than before"});
  EXPECT_TRUE(b->flags & kBufPrivateCopy);
  EXPECT_FALSE(ChangedOutside(*b));
  WriteFileBytes(path, "again\n");
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"new text, longer than before"});

  // ... or asked about, and when the user keeps the buffer, a save asks before overwriting.
  const std::string other = dir_.File("s.txt");
  WriteFileBytes(other, "one\ntwo\n");
  FileBuffer* c = Open(other, Behind(/*askBeforeReload=*/true));
  ASSERT_NE(c, nullptr);
  WriteFileBytes(other, "ONE\nTWO\n");
  frontend_.answers.push_back(AlertButton::No);
  FinishPrivateCopies(/*wait=*/true, Behind(/*askBeforeReload=*/true));
  EXPECT_EQ(Alerts("question: "), std::vector<std::string>{Format(kMsgReloadAsk, other)});
  EXPECT_FALSE(c->flags & kBufPrivateCopy);
  EXPECT_TRUE(ChangedOutside(*c));
}

TEST_F(PrivateCopyTest, ACopyThatFailsIsReportedAndTheBufferReadsTheFile) {
  const std::string path = dir_.File("f.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  faulty.Fail(FaultyFileSystem::Op::Write, ENOSPC);  // loading writes nothing; the copy does
  FileBuffer* b = Open(path, Behind());
  ASSERT_NE(b, nullptr);
  FinishPrivateCopies(/*wait=*/true, Behind());
  SetFileSystem(nullptr);
  EXPECT_EQ(faulty.Failures(FaultyFileSystem::Op::Write), 1);
  EXPECT_FALSE(b->flags & kBufPrivateCopy);
  EXPECT_EQ(DiskFiles().filePath(b->backingFile), path);
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          Format(kMsgPrivateCopyFailed, path, "No space left on the disk")});
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "two"}));
  // Without a copy the buffer is what it would be without the option: saved as usual.
  ASSERT_TRUE(ReplaceLine(*b, 0, "ONE"));
  EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Behind(), {}), CommandStatus::Done);
  EXPECT_EQ(testing::ReadFileBytes(path), "ONE\ntwo\n");
}

TEST_F(PrivateCopyTest, ClosingWhileTheCopyRunsLeavesNoCopyBehind) {
  const std::string path = dir_.File("c.txt");
  WriteFileBytes(path, std::string(1 << 20, 'x') + "\n");
  FileBuffer* b = Open(path, Behind());
  ASSERT_NE(b, nullptr);
  FreeFileBuffer(b, /*deleteFile=*/false);
  for (int i = 0; i < kDiskFileSlots; ++i)
    if (const DiskFile* f = DiskFiles().Get(i); f && i != ScratchFile())
      ADD_FAILURE() << "left open: " << f->path;
}

}  // namespace
}  // namespace codalith
