// How a save replaces a file (a new file renamed over it, or the file's own inode written), what
// it keeps of the file, why a failure happened, and what is asked when a backup or a private
// copy cannot be made.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store_fixture.h"
#include "buffers/outside_changes.h"

namespace codalith {
namespace {

using Op = FaultyFileSystem::Op;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Waits until the file system's clock has moved past the change time of `path`, so that a
// change made now gets another change time (the clock advances in ticks of a few ms).
void WaitForTheNextClockTick(const std::string& path, const std::string& probe) {
  const timespec was = StatOf(path).st_ctim;
  for (;;) {
    testing::WriteFileBytes(probe, "tick");
    const timespec now = StatOf(probe).st_ctim;
    if (now.tv_sec != was.tv_sec || now.tv_nsec != was.tv_nsec) return;
  }
}

class SavePathsTest : public LineStoreTest {
 protected:
  FileOptions Options() {
    FileOptions o;
    o.workingDir = dir_.path();
    return o;
  }
  FileBuffer* Open(const std::string& path) {
    OpenResult r = OpenFileBuffer(path, Options(), MissingFile::Report);
    EXPECT_EQ(r.status, CommandStatus::Done) << path;
    return r.buffer;
  }
  // The first line replaced by `text`, then Save.
  static CommandStatus EditAndSave(FileBuffer& b, const std::string& text,
                                   const FileOptions& options) {
    EXPECT_TRUE(ReplaceLine(b, 0, text));
    return SaveFile(b, SaveKind::Save, std::nullopt, options, {});
  }
  std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::vector<DirEntry> entries;
    EXPECT_EQ(RealFileSystem().ListDirectory(folder, &entries), 0);
    for (const DirEntry& e : entries)
      if (e.name.rfind("TF", 0) == 0) out.push_back(e.name);
    return out;
  }
};

// A backup that cannot be made is explained, and the user decides: No keeps the file and the
// buffer as they were, Yes saves without a backup and leaves the older backup alone.
TEST_F(SavePathsTest, ABackupThatCannotBeMadeIsExplainedAndOptional) {
  const std::string backups = dir_.File("backup");
  ASSERT_EQ(::mkdir(backups.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string backupDir;
    std::function<void(FaultyFileSystem&)> arm;
    const char* reason;
  } cases[] = {
      // The fsyncs: the save journal's, the saved text's, the journal's again, the backup copy's.
      {"full backup folder", backups, [](FaultyFileSystem& f) { f.Fail(Op::Sync, ENOSPC, 3); },
       "No space left on the disk"},
      {"backup folder removed", dir_.File("gone"), [](FaultyFileSystem&) {},
       "The folder does not exist"},
  };
  const std::string path = dir_.File("b.txt");
  for (const auto& c : cases) {
    for (AlertButton answer : {AlertButton::No, AlertButton::Yes}) {
      SCOPED_TRACE(std::string(c.what) + (answer == AlertButton::Yes ? " yes" : " no"));
      WriteFileBytes(path, "old\n");
      WriteFileBytes(backups + "/b.txt", "older backup");
      FileOptions options = Options();
      options.backupDir = c.backupDir;
      FileBuffer* b = Open(path);
      ASSERT_NE(b, nullptr);
      FaultyFileSystem faulty;
      c.arm(faulty);
      SetFileSystem(&faulty);
      frontend_.lines.clear();
      frontend_.answers.push_back(answer);
      const CommandStatus status = EditAndSave(*b, "new", options);
      SetFileSystem(nullptr);
      EXPECT_EQ(Alerts("question: "),
                std::vector<std::string>{Format(kMsgBackupFailed, path, c.reason)});
      EXPECT_TRUE(Alerts().empty());
      EXPECT_EQ(status,
                answer == AlertButton::Yes ? CommandStatus::Done : CommandStatus::Cancelled);
      EXPECT_EQ(ReadFileBytes(path), answer == AlertButton::Yes ? "new\n" : "old\n");
      EXPECT_EQ((b->flags & kBufDirty) != 0, answer == AlertButton::No);
      EXPECT_EQ(ReadFileBytes(backups + "/b.txt"), "older backup");
      EXPECT_TRUE(TempFilesIn(dir_.path()).size() <= 2u);  // the scratch file and the copy
      CloseFileBuffer(*b, CloseQuestion::DontAsk, options, {});
    }
  }
}

// With no room for a private copy, a file can still be opened: the user is told why and may
// open it without one.
TEST_F(SavePathsTest, APrivateCopyThatCannotBeMadeIsExplainedAndOptional) {
  const std::string path = dir_.File("p.txt");
  WriteFileBytes(path, "one\ntwo\n");
  for (AlertButton answer : {AlertButton::No, AlertButton::Yes}) {
    FaultyFileSystem faulty;
    faulty.DiskFullAfter(0);
    SetFileSystem(&faulty);
    frontend_.lines.clear();
    frontend_.answers.push_back(answer);
    const size_t buffers = AllFileBuffers().size();
    OpenResult r = OpenFileBuffer(path, Options(), MissingFile::Report);
    SetFileSystem(nullptr);
    EXPECT_EQ(Alerts("question: "), std::vector<std::string>{Format(kMsgNoPrivateCopy, path,
                                                                    "No space left on the disk")});
    EXPECT_TRUE(Alerts().empty());
    if (answer == AlertButton::No) {
      EXPECT_EQ(r.status, CommandStatus::Cancelled);
      EXPECT_EQ(r.buffer, nullptr);
      EXPECT_EQ(AllFileBuffers().size(), buffers);
      continue;
    }
    ASSERT_NE(r.buffer, nullptr);
    EXPECT_FALSE(r.buffer->flags & kBufPrivateCopy);
    EXPECT_EQ(Lines(*r.buffer), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(EditAndSave(*r.buffer, "ONE", Options()), CommandStatus::Done);
    EXPECT_EQ(ReadFileBytes(path), "ONE\ntwo\n");
  }
}

// Every failed save names its reason.
TEST_F(SavePathsTest, SaveErrorsSayWhy) {
  const std::string folder = dir_.File("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const struct {
    const char* what;
    std::string target;
    std::function<void(FaultyFileSystem&)> arm;
    const char* reason;
  } cases[] = {
      {"a folder", folder, [](FaultyFileSystem&) {}, "Not a regular file"},
      {"a missing folder", dir_.File("nowhere/x.txt"), [](FaultyFileSystem&) {},
       "The folder does not exist"},
      {"read-only file system", dir_.File("ro.txt"),
       [](FaultyFileSystem& f) { f.Fail(Op::Open, EROFS); }, "Read-only file system"},
      {"no permission", dir_.File("np.txt"), [](FaultyFileSystem& f) { f.Fail(Op::Open, EACCES); },
       "Permission denied"},
      {"full disk", dir_.File("full.txt"), [](FaultyFileSystem& f) { f.DiskFullAfter(0); },
       "No space left on the disk"},
  };
  const std::string path = dir_.File("e.txt");
  WriteFileBytes(path, "text\n");
  FileBuffer* b = Open(path);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(ReplaceLine(*b, 0, "changed"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FaultyFileSystem faulty;
    c.arm(faulty);
    SetFileSystem(&faulty);
    frontend_.lines.clear();
    EXPECT_EQ(SaveFile(*b, SaveKind::SaveAs, c.target, Options(), {}), CommandStatus::Failed);
    SetFileSystem(nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Format(kMsgSaveError, c.target, c.reason)});
    EXPECT_EQ(b->name, path);
    EXPECT_TRUE(b->flags & kBufDirty);
  }
  // A file that cannot be written says so before the Save As dialog asks for another name.
  FaultyFileSystem faulty;
  faulty.Fail(Op::CheckWritable, EROFS);
  faulty.OnlyFor(path);
  SetFileSystem(&faulty);
  frontend_.lines.clear();
  int asked = 0;
  SaveAsDialog dialog = [&asked](FileBuffer&, const std::string&) {
    ++asked;
    return std::optional<SaveAsChoice>();
  };
  EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(), dialog),
            CommandStatus::Cancelled);
  SetFileSystem(nullptr);
  EXPECT_EQ(Alerts("info: "),
            std::vector<std::string>{Format(kMsgReadOnlySaveAs, path, "Read-only file system")});
  EXPECT_EQ(asked, 1);
}

// Another program's rewrite that gives the file back its size and modification time is still
// an outside change: Save asks before overwriting it.
TEST_F(SavePathsTest, ARewriteKeepingSizeAndTimeIsNoticed) {
  const std::string path = dir_.File("o.txt");
  const std::string other = dir_.File("other.txt");
  const struct {
    const char* what;
    std::function<void()> rewrite;
  } cases[] = {
      {"rewritten in place, time restored (touch -r)",
       [&] {
         struct stat st = StatOf(path);
         WaitForTheNextClockTick(path, other);
         WriteFileBytes(path, "THEIRS\n");
         timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
      {"replaced by a copy with the same time (cp -p, rsync -t)",
       [&] {
         struct stat st = StatOf(path);
         WriteFileBytes(other, "THEIRS\n");
         timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, "mine!!\n");
    FileBuffer* b = Open(path);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(ChangedOutside(*b));
    c.rewrite();
    EXPECT_TRUE(ChangedOutside(*b));
    frontend_.lines.clear();
    frontend_.answers.push_back(AlertButton::No);
    EXPECT_EQ(EditAndSave(*b, "edited", Options()), CommandStatus::Failed);
    EXPECT_EQ(Alerts("question: "),
              std::vector<std::string>{Format(kMsgChangedOutsideOverwrite, path)});
    EXPECT_EQ(ReadFileBytes(path), "THEIRS\n");
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(), {});
  }
}

// A reload that finds no room for the new private copy keeps the buffer and says why.
TEST_F(SavePathsTest, AReloadThatFailsSaysWhy) {
  const std::string path = dir_.File("r.txt");
  WriteFileBytes(path, "one\n");
  FileBuffer* b = Open(path);
  ASSERT_NE(b, nullptr);
  WriteFileBytes(path, "other program\n");
  FaultyFileSystem faulty;
  faulty.DiskFullAfter(0);
  SetFileSystem(&faulty);
  frontend_.lines.clear();
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/false, /*remember=*/false, Options()));
  SetFileSystem(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{
                          Format(kMsgErrorsOpeningReason, path, "No space left on the disk")});
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"one"});
}

// Hard links and a folder that may not be written are saved in place: the file keeps its
// inode, every name sees the new text, and no temporary file is left in the folder. A normal
// save keeps the mode and the extended attributes, and fsyncs the folder after the rename.
TEST_F(SavePathsTest, WhatAFileIsSurvivesTheSave) {
  const std::string folder = dir_.File("sub");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/f.txt";
  const std::string link = folder + "/link.txt";
  const struct {
    const char* what;
    std::function<void(FaultyFileSystem&)> setUp;
    bool sameInode;
  } cases[] = {
      {"a second hard link",
       [&](FaultyFileSystem&) { ASSERT_EQ(::link(path.c_str(), link.c_str()), 0); }, true},
      {"a folder that may not be written",
       [&](FaultyFileSystem& f) {
         f.Fail(Op::CheckWritable, EACCES);
         f.OnlyFor(folder);
       },
       true},
      {"attributes a new file cannot take",
       [](FaultyFileSystem& f) { f.Fail(Op::CopyAttributes, EOPNOTSUPP); }, true},
      {"an ordinary file", [](FaultyFileSystem&) {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(link.c_str());
    WriteFileBytes(path, "old text\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool attributes = ::setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
    FileBuffer* b = Open(path);
    ASSERT_NE(b, nullptr);
    const ino_t inode = StatOf(path).st_ino;
    FaultyFileSystem faulty;
    faulty.Fail(Op::SyncDirectory, EIO);  // counted; the save is done all the same
    c.setUp(faulty);
    SetFileSystem(&faulty);
    EXPECT_EQ(EditAndSave(*b, "new", Options()), CommandStatus::Done);
    SetFileSystem(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "new\n");
    if (::access(link.c_str(), F_OK) == 0) {
      EXPECT_EQ(ReadFileBytes(link), "new\n");
    }
    EXPECT_EQ(StatOf(path).st_ino == inode, c.sameInode);
    EXPECT_EQ(faulty.Failures(Op::SyncDirectory), c.sameInode ? 0 : 1);  // the folder's fsync
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    if (attributes) {
      char value[8] = {};
      EXPECT_EQ(::getxattr(path.c_str(), "user.note", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    }
    EXPECT_TRUE(TempFilesIn(folder).empty());
    EXPECT_FALSE(b->flags & kBufDirty);
    // The buffer still reads its text after the save, and saves again.
    EXPECT_EQ(EditAndSave(*b, "again", Options()), CommandStatus::Done);
    EXPECT_EQ(ReadFileBytes(path), "again\n");
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(), {});
  }
}

// An in-place write that fails part way puts the previous bytes back.
TEST_F(SavePathsTest, AFailedInPlaceWriteRestoresTheFile) {
  const std::string path = dir_.File("h.txt");
  const std::string link = dir_.File("h2.txt");
  WriteFileBytes(path, "a longer previous text\nsecond line\n");
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  FileBuffer* b = Open(path);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(DeleteLines(*b, 1, 1));
  FaultyFileSystem faulty;
  faulty.Fail(Op::Truncate, EIO, 0, 1);  // the cut to the new length, once
  SetFileSystem(&faulty);
  frontend_.lines.clear();
  EXPECT_EQ(EditAndSave(*b, "short", Options()), CommandStatus::Failed);
  SetFileSystem(nullptr);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Format(kMsgSaveError, path, "Input/output error")});
  EXPECT_EQ(ReadFileBytes(link), "a longer previous text\nsecond line\n");
  EXPECT_TRUE(b->flags & kBufDirty);
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"short"});
}

// Owner, group and identity as root and as another user, who is created for the test. The user
// saves in a child process that has given up root.
class SaveAsAnotherUserTest : public SavePathsTest {
 protected:
  void SetUp() override {
    SavePathsTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to create a second user";
    name_ = "cdlsave" + std::to_string(::getpid() % 100000);
    const std::string add = "useradd -M -U -s /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) GTEST_SKIP() << "useradd cannot create a user here";
    created_ = true;
    const passwd* pw = ::getpwnam(name_.c_str());
    ASSERT_NE(pw, nullptr);
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    // The user's saves write their temporary files here.
    ASSERT_EQ(::chmod(TempDirectory().c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 01777), 0);
  }
  void TearDown() override {
    if (created_) std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
    SavePathsTest::TearDown();
  }
  // Saves `b` with the first line replaced, as the second user: the save's status, which the
  // child passes back as its exit code.
  CommandStatus SaveAsUser(FileBuffer& b, const std::string& text) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) _exit(99);
      _exit(static_cast<int>(EditAndSave(b, text, Options())));
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child did not exit";
    EXPECT_LE(WEXITSTATUS(status), static_cast<int>(CommandStatus::Cancelled))
        << "the child could not switch user";
    return static_cast<CommandStatus>(WEXITSTATUS(status));
  }

  std::string name_;
  bool created_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

TEST_F(SaveAsAnotherUserTest, OwnerGroupAndLinksAreKept) {
  const struct {
    const char* what;
    bool asUser;
    uint32_t folderMode;
    bool folderOwnedByUser;
    bool fileOwnedByUser;
    uint32_t fileMode;
    bool hardLink;
  } cases[] = {
      {"root saves the user's file", false, 0755, true, true, 0640, false},
      {"the user saves a file in a folder only root may write", true, 0755, false, true, 0644,
       false},
      {"the user saves root's writable file in the user's folder", true, 0755, true, false, 0666,
       false},
      {"the user saves a file with a second hard link", true, 0755, true, true, 0644, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_.File("f" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), c.folderMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    if (c.folderOwnedByUser) {
      ASSERT_EQ(::chown(folder.c_str(), uid_, gid_), 0);
    }
    const std::string path = folder + "/file.txt";
    WriteFileBytes(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
    const uid_t owner = c.fileOwnedByUser ? uid_ : 0;
    const gid_t group = c.fileOwnedByUser ? gid_ : 0;
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    const std::string link = folder + "/link.txt";
    if (c.hardLink) {
      ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    }
    FileBuffer* b = Open(path);
    ASSERT_NE(b, nullptr);
    const struct stat before = StatOf(path);
    const CommandStatus status =
        c.asUser ? SaveAsUser(*b, "new") : EditAndSave(*b, "new", Options());
    EXPECT_EQ(status, CommandStatus::Done);
    EXPECT_EQ(ReadFileBytes(path), "new\n");
    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    if (c.asUser) {
      EXPECT_EQ(after.st_ino, before.st_ino);  // saved in place
    }
    if (c.hardLink) {
      EXPECT_EQ(ReadFileBytes(link), "new\n");
    }
    EXPECT_TRUE(TempFilesIn(folder).empty());
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(), {});
  }
}

}  // namespace
}  // namespace codalith
