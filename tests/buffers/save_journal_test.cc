// Save temporaries left by a crash: the journal in the program's folder lists them, the next
// start removes them when nobody holds the journal, and only the very files it recorded.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "buffers/line_store_fixture.h"
#include "buffers/save_journal.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class SaveJournalTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    ASSERT_EQ(::mkdir(program_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(user_.c_str(), 0700), 0);
  }
  std::vector<std::string> Names(const std::string& folder, const std::string& extension) {
    std::vector<std::string> out;
    std::vector<DirEntry> entries;
    EXPECT_EQ(RealFileSystem().ListDirectory(folder, &entries), 0);
    for (const DirEntry& e : entries)
      if (IsOwnNumberedName(e.name, extension)) out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
  }
  // A save that dies (the process ends as a kill would) after making `count` temporaries in
  // the user's folder and writing into them. Returns their paths.
  std::vector<std::string> CrashDuringSave(int count) {
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_fds[0]);
      SaveJournal journal(program_);
      for (int i = 0; i < count; ++i) {
        const int file = journal.NewTemporary(user_);
        if (file == kNoDiskFile) ::_exit(1);
        DiskFiles().WriteBytes(file, "partial", 7);
        DiskFiles().FlushDiskFile(file, /*sync=*/false);
        const std::string path = DiskFiles().filePath(file) + "\n";
        if (::write(pipe_fds[1], path.data(), path.size()) < 0) ::_exit(1);
      }
      ::_exit(0);  // no destructor runs: the journal stays, as after a kill
    }
    ::close(pipe_fds[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    ::close(pipe_fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> paths;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      paths.push_back(text.substr(at, end - at));
    return paths;
  }

  std::string program_ = dir_.File("program");
  std::string user_ = dir_.File("user");
};

TEST_F(SaveJournalTest, ADeadSavesTemporariesAreRemovedAndOnlyThose) {
  std::vector<std::string> left = CrashDuringSave(2);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(Names(user_, kSaveTemporaryExtension).size(), 2u);
  ASSERT_EQ(Names(program_, kSaveJournalExtension).size(), 1u);
  // The second temporary took its final name (the save got that far) and its old name now
  // holds another file; that file, one that merely looks like ours but is in no journal, and
  // the saved file all stay.
  ASSERT_EQ(::rename(left[1].c_str(), (user_ + "/saved.txt").c_str()), 0);
  WriteFileBytes(left[1], "the user's");
  const std::string lookalike = user_ + "/TF123456.codalith-save";
  WriteFileBytes(lookalike, "not ours");
  WriteFileBytes(user_ + "/f.txt", "text");

  EXPECT_EQ(RemoveStaleSaveTemporaries(program_), 1);
  EXPECT_EQ(::access(left[0].c_str(), F_OK), -1);
  EXPECT_EQ(ReadFileBytes(left[1]), "the user's");
  EXPECT_EQ(ReadFileBytes(lookalike), "not ours");
  EXPECT_EQ(ReadFileBytes(user_ + "/f.txt"), "text");
  EXPECT_EQ(ReadFileBytes(user_ + "/saved.txt"), "partial");
  EXPECT_TRUE(Names(program_, kSaveJournalExtension).empty());
}

// A kill between making a temporary and recording it leaves an empty, unrecorded temporary in a
// folder the journal names: it goes too, but not an older one, nor one with bytes in it.
TEST_F(SaveJournalTest, AnEmptyTemporaryMadeBeforeItsRecordIsRemovedToo) {
  const std::string older = user_ + "/TF000001.codalith-save";
  WriteFileBytes(older, "");
  ::usleep(20000);  // file times are coarse: the older file must be visibly older
  CrashDuringSave(1);
  const std::string unrecorded = user_ + "/TF000002.codalith-save";
  const std::string written = user_ + "/TF000003.codalith-save";
  WriteFileBytes(unrecorded, "");
  WriteFileBytes(written, "bytes");
  EXPECT_EQ(RemoveStaleSaveTemporaries(program_), 2) << "the recorded one and the empty one";
  EXPECT_EQ(Names(user_, kSaveTemporaryExtension),
            (std::vector<std::string>{"TF000001.codalith-save", "TF000003.codalith-save"}));
}

TEST_F(SaveJournalTest, ARunningSavesTemporariesAndJournalAreKept) {
  SaveJournal journal(program_);
  const int file = journal.NewTemporary(user_);
  ASSERT_NE(file, kNoDiskFile);
  const std::string path = DiskFiles().filePath(file);
  EXPECT_TRUE(IsOwnNumberedName(BaseName(path), kSaveTemporaryExtension)) << path;
  EXPECT_EQ(RemoveStaleSaveTemporaries(program_), 0);
  EXPECT_EQ(::access(path.c_str(), F_OK), 0);
  EXPECT_EQ(Names(program_, kSaveJournalExtension).size(), 1u);
  DiskFiles().DiscardDiskFile(file);
}

TEST_F(SaveJournalTest, AFinishedSaveLeavesNoJournal) {
  {
    SaveJournal journal(program_);
    const int file = journal.NewTemporary(user_);
    ASSERT_NE(file, kNoDiskFile);
    ASSERT_TRUE(DiskFiles().RenameDiskFile(file, user_ + "/saved.txt"));
    DiskFiles().CloseDiskFile(file);
  }
  EXPECT_TRUE(Names(program_, kSaveJournalExtension).empty());
  EXPECT_TRUE(Names(user_, kSaveTemporaryExtension).empty());
}

}  // namespace
}  // namespace codalith
