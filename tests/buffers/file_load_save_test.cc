// Opening, saving, reloading and closing files at the buffer level.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "buffers/edit_bracket.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store_fixture.h"
#include "buffers/outside_changes.h"

namespace codalith {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Counts the disk file slots in use by checking every index below kDiskFileSlots in the shared
// table; tests take this count before and after an open or close to show that no slot was leaked
// or taken.
int OpenSlots() {
  int n = 0;
  // The pointer comparison yields a bool, so each occupied slot adds exactly 1.
  for (int i = 0; i < kDiskFileSlots; ++i) n += DiskFiles().Get(i) != nullptr;
  return n;
}

// Lists a directory's entries, skipping every name that starts with a dot (".", ".." and hidden
// files); a directory that cannot be opened gives an empty list rather than an error.
std::vector<std::string> FolderNames(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    ::closedir(d);
  }
  // readdir returns entries in no fixed order, so sorting is what lets two listings taken at
  // different times be compared with ==.
  std::sort(out.begin(), out.end());
  return out;
}

// Every kind of file the round trip must give back byte for byte.
const struct {
  // Label that SCOPED_TRACE adds to a failure, naming the case.
  const char* name;
  // A std::string rather than a char pointer, so that embedded NUL bytes survive; the "nul bytes"
  // entry is built with an explicit length of 7 for the same reason.
  std::string bytes;
} kFiles[] = {
    {"lf", "one\ntwo\nthree\n"},
    {"crlf", "one\r\ntwo\r\nthree\r\n"},
    {"mixed", "one\r\ntwo\nthree\r\nfour\n"},
    {"cr only", "one\rtwo\rthree\r"},
    {"no final lf", "one\ntwo"},
    {"no final crlf", "one\r\ntwo"},
    {"lone cr at end", "one\ntwo\r"},
    {"empty", ""},
    {"one lf", "\n"},
    {"line of 5000", std::string(5000, 'x') + "\nend\n"},
    {"line of 100000 no terminator", std::string(100000, 'y')},
    {"line of 100000 crlf", "a\r\n" + std::string(100000, 'z') + "\r\nb\r\n"},
    {"nul bytes", std::string("a\0b\n\0\0\n", 7)},
    {"invalid utf-8", "\xff\xfe\xc3\x28\n\xe2\x82\n\x80"},
};

// Adds file helpers to LineStoreTest; dir_, frontend_ and special_ used below come from that base
// fixture.
class FileLoadSaveTest : public LineStoreTest {
 protected:
  // Whether a buffer keeps a private copy of its file or reads the user's file itself.
  static constexpr bool kWithCopy = true;
  // Named constants so that calls read kWithCopy or kWithoutCopy instead of a bare true or false.
  static constexpr bool kWithoutCopy = false;

  // Options with only privateCopy and the working directory set; tests that need a backup folder
  // or the asking option take this result and change those fields.
  FileOptions Options(bool privateCopy) {
    FileOptions o;
    o.privateCopy = privateCopy;
    o.workingDir = dir_.path();
    return o;
  }
  // Missing files are reported, not offered for creation. A status other than Done records a
  // failure with the path, but the buffer, possibly null, is still returned, so callers assert on
  // it themselves.
  FileBuffer* Open(const std::string& path, bool privateCopy) {
    OpenResult r = OpenFileBuffer(path, Options(privateCopy), MissingFile::Report);
    EXPECT_EQ(r.status, CommandStatus::Done) << path;
    return r.buffer;
  }
};

// Each of the 14 sample files is checked in both storage modes, 28 round trips in all.
TEST_F(FileLoadSaveTest, LoadingAndSavingUnchangedGivesBackTheSameBytes) {
  for (bool privateCopy : {true, false}) {
    for (const auto& f : kFiles) {
      SCOPED_TRACE(std::string(f.name) + (privateCopy ? " private" : " shared"));
      // The same in.txt is reused for every case; WriteFileBytes overwrites the previous contents.
      std::string path = dir_.File("in.txt");
      WriteFileBytes(path, f.bytes);
      FileBuffer* b = Open(path, privateCopy);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ((b->flags & kBufPrivateCopy) != 0, privateCopy);
      // Under a new name, then in place, then in place again from the written file.
      std::string copy = dir_.File("out.txt");
      // After this write, the in-place saves below are checked by reading out.txt, so the test
      // expects the buffer to be saved to the name it was last written under.
      ASSERT_EQ(WriteBufferToFile(*b, copy, SaveFormat::kByStyle, Options(privateCopy)),
                CommandStatus::Done);
      EXPECT_EQ(ReadFileBytes(copy), f.bytes);
      ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(privateCopy), {}),
                CommandStatus::Done);
      EXPECT_EQ(ReadFileBytes(copy), f.bytes);
      ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(privateCopy), {}),
                CommandStatus::Done);
      EXPECT_EQ(ReadFileBytes(copy), f.bytes);
      // Saved gives the buffer's own view of the bytes a save would produce, which must match the
      // disk bytes as well.
      EXPECT_EQ(Saved(*b), f.bytes);
      // Removing out.txt means the next case cannot pass by finding a stale copy.
      EXPECT_TRUE(CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(privateCopy), {}));
      ::unlink(copy.c_str());
    }
  }
  // No case in either mode may raise any alert.
  EXPECT_TRUE(Alerts().empty());
}

// Only kCrLf, kLf and kCr rewrite line ends; kCrLf turns "a\r\nb\nc" into "a\r\nb\r\nc", leaving
// the last line without an end since it had none, while kCr gives every line a lone CR, including
// a final one.
TEST_F(FileLoadSaveTest, TheFourFormats) {
  const struct {
    SaveFormat format;
    std::string in, out;
  } cases[] = {
      {SaveFormat::kAsLoaded, "a\r\nb\nc", "a\r\nb\nc"},
      {SaveFormat::kCrLf, "a\r\nb\nc", "a\r\nb\r\nc"},
      {SaveFormat::kLf, "a\r\nb\nc\n", "a\nb\nc\n"},
      {SaveFormat::kCr, "a\r\nb\nc\n", "a\rb\rc\r"},
      {SaveFormat::kCrLf, std::string(3000, 'q') + "\n", std::string(3000, 'q') + "\r\n"},
      {SaveFormat::kByStyle, "a\nb", "a\nb"},
  };
  for (const auto& c : cases) {
    std::string path = dir_.File("f.txt");
    WriteFileBytes(path, c.in);
    FileBuffer* b = Open(path, kWithCopy);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(WriteBufferToFile(*b, dir_.File("g.txt"), c.format, Options(kWithCopy)),
              CommandStatus::Done);
    // The enum class value is cast to int because it has no printer of its own for the failure
    // message.
    EXPECT_EQ(ReadFileBytes(dir_.File("g.txt")), c.out) << static_cast<int>(c.format);
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithCopy), {});
    ::unlink(dir_.File("g.txt").c_str());
  }
}

// Edits are made in a buffer without a private copy, and the file is then saved in place.
TEST_F(FileLoadSaveTest, SavingAfterEditsKeepsTheFilesOwnLineEnds) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\nb\nc\n", "a\nB!\nnew\nc\n"},                // LF only stays LF
      {"a\r\nb\r\nc\r\n", "a\r\nB!\r\nnew\r\nc\r\n"},  // CR LF: new lines get CR LF
      {"a\nb\r\nc", "a\nB!\r\nnew\r\nc"},              // mixed: unchanged lines as loaded
  };
  for (const auto& c : cases) {
    std::string path = dir_.File("e.txt");
    WriteFileBytes(path, c.in);
    FileBuffer* b = Open(path, kWithoutCopy);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(ReplaceLine(*b, 1, "B!"));
    // The bracket groups the insert as one undoable step; CanUndo must hold before the save so
    // that the check after it shows the save cleared the undo history.
    EditBracket edit(*b);
    // In the mixed case the replaced line keeps its CR LF, and the inserted line is also expected
    // to end with CR LF.
    ASSERT_TRUE(InsertLine(*b, 2, "new"));
    ASSERT_TRUE(edit.End());
    ASSERT_TRUE(CanUndo(*b));
    ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithoutCopy), {}),
              CommandStatus::Done);
    EXPECT_EQ(ReadFileBytes(path), c.out);
    EXPECT_FALSE(b->flags & kBufDirty);
    EXPECT_FALSE(CanUndo(*b));  // a save cannot be undone
    // After a save every line must report itself as unchanged.
    for (int32_t i = 0; i < b->lineCount; ++i) EXPECT_FALSE(LocateLine(*b, i).changed) << i;
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithoutCopy), {});
  }
  // A new file gets LF line ends.
  FileBuffer* n = NewFile(dir_.File("new.txt"));
  ASSERT_TRUE(ReplaceLine(*n, 0, "x"));
  ASSERT_TRUE(InsertLine(*n, 1, "y"));
  ASSERT_EQ(WriteBufferToFile(*n, dir_.File("new.txt"), SaveFormat::kByStyle, Options(kWithCopy)),
            CommandStatus::Done);
  // Both lines end with LF, including the last one.
  EXPECT_EQ(ReadFileBytes(dir_.File("new.txt")), "x\ny\n");
}

// Every failure of a save leaves the file on disk, the backup and the buffer as they were, and
// its message says why.
TEST_F(FileLoadSaveTest, AFailedSaveChangesNothing) {
  using Op = FaultyFileSystem::Op;
  // Each entry arms one fault on a fresh FaultyFileSystem and names the reason expected in the
  // alert.
  const struct {
    const char* what;
    std::function<void(FaultyFileSystem&)> arm;
    const char* reason;  // nullptr: the busy message, which has none
  } faults[] = {
      {"no write permission", [](FaultyFileSystem& f) { f.Fail(Op::Open, EACCES); }, nullptr},
      {"full disk", [](FaultyFileSystem& f) { f.DiskFullAfter(10); }, "No space left on the disk"},
      {"failed write", [](FaultyFileSystem& f) { f.Fail(Op::Write); }, "Input/output error"},
      {"failed rename", [](FaultyFileSystem& f) { f.Fail(Op::Rename, EROFS); },
       "Read-only file system"},
      {"failed fsync", [](FaultyFileSystem& f) { f.Fail(Op::Sync); }, "Input/output error"},
  };
  // CR LF ends and a last line without any, so a partly written or reformatted file would not
  // compare equal.
  const std::string original = "keep\r\nthese\r\n" + std::string(50, 'b') + "\r\nbytes";
  std::string backups = dir_.File("backup");
  // Created once, before the loops; each case rewrites the backup file inside it.
  ASSERT_EQ(::mkdir(backups.c_str(), 0700), 0);
  for (bool privateCopy : {true, false}) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::string(fault.what) + (privateCopy ? " private" : " shared"));
      std::string path = dir_.File("s.txt");
      WriteFileBytes(path, original);
      // An existing backup, so that a failed save which rotated or overwrote it would be noticed.
      WriteFileBytes(backups + "/s.txt", "older backup");
      FileOptions options = Options(privateCopy);
      options.backupDir = backups;
      FileBuffer* b = Open(path, privateCopy);
      ASSERT_NE(b, nullptr);
      ASSERT_TRUE(ReplaceLine(*b, 1, "THESE"));
      const std::vector<std::string> before = Lines(*b);
      // Recorded to show that a failed save does not swap the buffer over to another disk file.
      const int backing = b->backingFile;
      // A listing from before the save, to detect any temporary file that a failure leaves behind.
      const auto folder = FolderNames(dir_.path());
      FaultyFileSystem faulty;
      fault.arm(faulty);
      // File operations go through the faulty system until it is reset to nullptr just after the
      // save, so the checks and the healed save below use the real disk.
      SetFileSystem(&faulty);
      // Clearing the recorded frontend lines lets Alerts see only this save's messages.
      frontend_.lines.clear();
      EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, options, {}), CommandStatus::Failed);
      SetFileSystem(nullptr);
      EXPECT_EQ(ReadFileBytes(path), original);
      EXPECT_EQ(ReadFileBytes(backups + "/s.txt"), "older backup");
      EXPECT_EQ(Lines(*b), before);
      EXPECT_TRUE(b->flags & kBufDirty);
      EXPECT_TRUE(CanUndo(*b));
      EXPECT_EQ(b->backingFile, backing);
      EXPECT_EQ(FolderNames(dir_.path()), folder);  // no temporary file left behind
      // The backup folder must hold only s.txt, meaning no partial or extra backup was written.
      EXPECT_EQ(FolderNames(backups), std::vector<std::string>{"s.txt"});
      // The busy message takes only the path; the save error message also takes the reason.
      const std::string message =
          fault.reason ? Format(kMsgSaveError, path, fault.reason) : Format(kMsgBusy, path);
      EXPECT_EQ(Alerts(), std::vector<std::string>{message});
      // Once healed, the same buffer saves, and the previous version becomes the backup.
      ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, options, {}), CommandStatus::Done);
      std::string expected = original;
      // find gives the first "these", which is the second line; replacing its 5 characters gives
      // the expected text.
      expected.replace(expected.find("these"), 5, "THESE");
      EXPECT_EQ(ReadFileBytes(path), expected);
      // The healed save moves the previous disk contents into the backup, replacing "older
      // backup".
      EXPECT_EQ(ReadFileBytes(backups + "/s.txt"), original);
      CloseFileBuffer(*b, CloseQuestion::DontAsk, options, {});
    }
  }
}

// Free space is asked for before a save. Too little refuses the save before anything is
// written; a file system that cannot tell lets it go on, and a disk that then turns out to be
// full fails it like any other write. A failed save leaves the file and the buffer as they were.
TEST_F(FileLoadSaveTest, TheFreeSpaceCheckBeforeASave) {
  using Op = FaultyFileSystem::Op;
  const std::string path = dir_.File("s.txt");
  const struct {
    const char* what;
    std::function<void(FaultyFileSystem&)> arm;
    const char* message;  // nullptr: the save is done
  } cases[] = {
      {"too little space", [](FaultyFileSystem& f) { f.ReportFreeSpace(3); }, kMsgNoDiskSpace},
      {"unknown, then a full disk",
       [](FaultyFileSystem& f) {
         // The free space question fails, so the save goes ahead, and the disk then fills after 4
         // bytes.
         f.Fail(Op::FreeSpace);
         f.DiskFullAfter(4);
       },
       kMsgSaveError},
      {"unknown", [](FaultyFileSystem& f) { f.Fail(Op::FreeSpace); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, "old\ntext\n");
    FileBuffer* b = Open(path, kWithCopy);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(ReplaceLine(*b, 1, "new text"));
    const std::vector<std::string> before = Lines(*b);
    std::vector<std::string> expected;
    // A pointer comparison against the same constant stored in the table. The message gives the
    // shortfall; if BytesToSave counts the 13 bytes of "old\nnew text\n", the figure shown is 10.
    if (c.message == kMsgNoDiskSpace)
      expected = {Format(c.message, path, static_cast<int64_t>(BytesToSave(*b) - 3))};
    else if (c.message)
      expected = {Format(c.message, path, "No space left on the disk")};
    FaultyFileSystem faulty;
    c.arm(faulty);
    SetFileSystem(&faulty);
    frontend_.lines.clear();
    EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithCopy), {}),
              c.message ? CommandStatus::Failed : CommandStatus::Done);
    SetFileSystem(nullptr);
    EXPECT_EQ(Alerts(), expected);
    // A failed save leaves the old text; the successful one writes the edited second line.
    EXPECT_EQ(ReadFileBytes(path), c.message ? "old\ntext\n" : "old\nnew text\n");
    EXPECT_EQ(Lines(*b), before);
    // The buffer stays dirty exactly when the save failed.
    EXPECT_EQ((b->flags & kBufDirty) != 0, c.message != nullptr);
    CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithCopy), {});
  }
}

// The file is reached through a symbolic link and saved in place.
TEST_F(FileLoadSaveTest, SavingInPlaceKeepsPermissionsAndSymbolicLinks) {
  std::string real = dir_.File("real.txt"), link = dir_.File("link.txt");
  WriteFileBytes(real, "a\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  FileBuffer* b = Open(link, kWithoutCopy);
  ASSERT_TRUE(ReplaceLine(*b, 0, "b"));
  ASSERT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithoutCopy), {}),
            CommandStatus::Done);
  struct stat st;
  // lstat looks at the link itself, so this shows it was not replaced by a regular file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits, which must still
  // equal 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileBytes(real), "b\n");
}

TEST_F(FileLoadSaveTest, APrivateCopySurvivesTheFileBeingRewrittenInPlace) {
  std::string path = dir_.File("p.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FileBuffer* b = Open(path, kWithCopy);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(ChangedOutside(*b));
  WriteFileBytes(path, "XXXXXXXXXXXXXXXXXXXXXX\n");  // truncated and rewritten, same inode
  // The buffer still shows its private copy of the old lines, not the rewritten file.
  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(ChangedOutside(*b));
  // Saving asks before overwriting; No leaves the other program's file alone.
  ASSERT_TRUE(ReplaceLine(*b, 0, "ONE"));
  // The queued answer is consumed by the overwrite question asked during the save.
  frontend_.answers.push_back(AlertButton::No);
  EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithCopy), {}),
            CommandStatus::Failed);
  EXPECT_EQ(ReadFileBytes(path), "XXXXXXXXXXXXXXXXXXXXXX\n");
  EXPECT_EQ(Alerts("question: "),
            std::vector<std::string>{Format(kMsgChangedOutsideOverwrite, path)});
  // With Yes, the same save overwrites the other program's text with the buffer's lines.
  frontend_.answers.push_back(AlertButton::Yes);
  EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithCopy), {}),
            CommandStatus::Done);
  EXPECT_EQ(ReadFileBytes(path), "ONE\ntwo\n");
}

TEST_F(FileLoadSaveTest, WithoutAPrivateCopyARewrittenFileIsNeverSaved) {
  std::string path = dir_.File("q.txt");
  WriteFileBytes(path, "one\ntwo\n");
  FileBuffer* b = Open(path, kWithoutCopy);
  ASSERT_TRUE(ReplaceLine(*b, 0, "ONE"));
  // The file is rewritten in place with longer text while the buffer depends on its old contents.
  WriteFileBytes(path, "foreign bytes, longer than before\n");
  // No answer is queued, because this save fails without asking.
  EXPECT_EQ(SaveFile(*b, SaveKind::Save, std::nullopt, Options(kWithoutCopy), {}),
            CommandStatus::Failed);
  EXPECT_EQ(ReadFileBytes(path), "foreign bytes, longer than before\n");
  EXPECT_EQ(Alerts(), std::vector<std::string>{Format(kMsgRewrittenInPlace, path)});
  // Reloading takes the new text (into a private copy).
  ASSERT_TRUE(ReloadBuffer(*b));
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"foreign bytes, longer than before"});
  EXPECT_FALSE(b->flags & kBufDirty);
  EXPECT_FALSE(ChangedOutside(*b));
}

TEST_F(FileLoadSaveTest, ReloadModifiedFilesAsksOrReloads) {
  std::string path = dir_.File("r.txt");
  WriteFileBytes(path, "old\n");
  FileBuffer* b = Open(path, kWithCopy);
  FileOptions options = Options(kWithCopy);
  // Not dirty, no asking option: reloaded at once.
  WriteFileBytes(path, "new text\n");
  // The buffer is clean and the asking option is off, so the change is reloaded without any
  // question.
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/false, /*remember=*/false, options));
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"new text"});
  EXPECT_TRUE(Alerts("question: ").empty());
  // Dirty: asked in the foreground; No keeps the buffer.
  ASSERT_TRUE(ReplaceLine(*b, 0, "mine"));
  WriteFileBytes(path, "theirs!\n");
  frontend_.answers.push_back(AlertButton::No);
  // A dirty buffer is asked about in the foreground, and the queued No keeps the user's line.
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/false, /*remember=*/false, options));
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"mine"});
  // In the background without the asking option a dirty buffer is left alone.
  frontend_.lines.clear();
  // A background pass without the asking option leaves the dirty buffer alone and asks nothing.
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/true, /*remember=*/true, options));
  EXPECT_TRUE(Alerts("question: ").empty());
  // With it, the same change is asked about once.
  options.askBeforeReload = true;
  // Two background passes with the option on and remember set are expected to ask about the same
  // change only once.
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/true, /*remember=*/true, options));
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/true, /*remember=*/true, options));
  EXPECT_EQ(Alerts("question: "), std::vector<std::string>{Format(kMsgReloadDirtyAsk, path)});
  // Waiting input stops the background pass.
  EXPECT_FALSE(
      ReloadModifiedFiles(/*background=*/true, /*remember=*/true, options, [] { return true; }));
  frontend_.answers.push_back(AlertButton::Yes);
  // A foreground pass with Yes reloads, leaving the buffer clean and with no undo history.
  EXPECT_TRUE(ReloadModifiedFiles(/*background=*/false, /*remember=*/false, options));
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"theirs!"});
  EXPECT_FALSE(b->flags & kBufDirty);
  EXPECT_FALSE(CanUndo(*b));
}

// Lines copied into another buffer must keep their text after the source buffer is reloaded and
// then closed.
TEST_F(FileLoadSaveTest, ReloadingKeepsLinesOtherBuffersCopied) {
  std::string path = dir_.File("c.txt");
  WriteFileBytes(path, "alpha\nbeta\n");
  FileBuffer* b = Open(path, kWithCopy);
  FileBuffer* other = NewFile(dir_.File("other.txt"));
  // The test expects other to end up holding exactly "alpha" and "beta".
  ASSERT_TRUE(CopyLines(*b, 0, 2, *other, 0, 1, /*changed=*/true));
  WriteFileBytes(path, "gamma\n");
  ASSERT_TRUE(ReloadBuffer(*b));
  EXPECT_EQ(Lines(*other), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(Lines(*b), std::vector<std::string>{"gamma"});
  EXPECT_TRUE(CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithCopy), {}));
  EXPECT_EQ(Lines(*other), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(FileLoadSaveTest, WhatCannotBeOpenedIsReportedAndChangesNothing) {
  std::string huge = dir_.File("huge.bin");
  int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate makes a sparse file of 2^32 bytes, so the test uses almost no disk space.
  ASSERT_EQ(::ftruncate(fd, 4294967296LL), 0);  // sparse: 4 GB exactly
  ::close(fd);
  std::string folder = dir_.File("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // A 300-character name component exceeds the usual 255-byte limit, which gives "File name too
  // long".
  std::string longName = dir_.File(std::string(300, 'n'));
  const struct {
    std::string path, message;
  } cases[] = {
      {dir_.File("missing.txt"), Format(kMsgDoesNotExist, dir_.File("missing.txt"))},
      {folder, Format(kMsgErrorsOpeningReason, folder, "Not a regular file")},
      {huge, Format("File is too large to open: %s", huge)},
      {longName, Format(kMsgErrorsOpeningReason, longName, "File name too long")},
  };
  for (bool privateCopy : {true, false}) {
    for (const auto& c : cases) {
      // Counts taken before each open show that a failed open leaves no buffer and holds no disk
      // slot.
      const size_t buffers = AllFileBuffers().size();
      const int slots = OpenSlots();
      frontend_.lines.clear();
      OpenResult r = OpenFileBuffer(c.path, Options(privateCopy), MissingFile::Report);
      EXPECT_EQ(r.status, CommandStatus::Failed);
      EXPECT_EQ(r.buffer, nullptr);
      EXPECT_EQ(Alerts(), std::vector<std::string>{c.message});
      EXPECT_EQ(AllFileBuffers().size(), buffers);
      EXPECT_EQ(OpenSlots(), slots);
    }
  }
  // Unreadable: simulated, since the tests may run as root.
  std::string secret = dir_.File("secret.txt");
  WriteFileBytes(secret, "x\n");
  FaultyFileSystem faulty;
  // The open fault applies only to secret.txt, so other file operations behave normally.
  faulty.Fail(FaultyFileSystem::Op::Open, EACCES);
  faulty.OnlyFor(secret);
  SetFileSystem(&faulty);
  frontend_.lines.clear();
  EXPECT_EQ(OpenFileBuffer(secret, Options(kWithCopy), MissingFile::Report).status,
            CommandStatus::Failed);
  SetFileSystem(nullptr);
  EXPECT_EQ(Alerts(),
            std::vector<std::string>{Format(kMsgErrorsOpeningReason, secret, "Permission denied")});
  // Opened for another purpose.
  int held = DiskFiles().OpenDiskFile(secret, /*create=*/false, /*readOnly=*/true);
  frontend_.lines.clear();
  EXPECT_EQ(OpenFileBuffer(secret, Options(kWithCopy), MissingFile::Report).status,
            CommandStatus::Failed);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Format(kMsgOpenForOtherPurpose, secret)});
  // Releasing the held slot lets the slot count checks in later tests add up.
  DiskFiles().CloseDiskFile(held);
  // A missing folder.
  frontend_.lines.clear();
  // A missing folder gives an empty result, and the alert names the path joined to the working
  // directory.
  EXPECT_EQ(ResolveOpenPath("nowhere/x.c", dir_.path()), "");
  EXPECT_EQ(Alerts(),
            std::vector<std::string>{Format(kMsgDirectoryMissing, dir_.File("nowhere/x.c"))});
}

TEST_F(FileLoadSaveTest, AMissingFileMayBeCreated) {
  std::string path = dir_.File("later.c");
  frontend_.answers.push_back(AlertButton::No);
  // Answering No cancels the open, and no buffer is registered under the path.
  EXPECT_EQ(OpenFileBuffer(path, Options(kWithCopy), MissingFile::OfferToCreate).status,
            CommandStatus::Cancelled);
  EXPECT_EQ(FindFileBuffer(path), nullptr);
  frontend_.answers.push_back(AlertButton::Yes);
  OpenResult r = OpenFileBuffer(path, Options(kWithCopy), MissingFile::OfferToCreate);
  ASSERT_NE(r.buffer, nullptr);
  // Yes gives a buffer with no disk file, and nothing is created on disk until it is saved.
  EXPECT_EQ(r.buffer->backingFile, kNoDiskFile);
  EXPECT_FALSE(::access(path.c_str(), F_OK) == 0);
  // Opening it again finds the same buffer.
  EXPECT_EQ(OpenFileBuffer(path, Options(kWithCopy), MissingFile::OfferToCreate).buffer, r.buffer);
}

// A dirty buffer is closed with asking turned on.
TEST_F(FileLoadSaveTest, ClosingAsksAndReleasesTheFile) {
  std::string path = dir_.File("k.c");
  WriteFileBytes(path, "a\n");
  const int slots = OpenSlots();
  FileBuffer* b = Open(path, kWithoutCopy);
  ASSERT_TRUE(ReplaceLine(*b, 0, "b"));
  // Cancel keeps the buffer open and findable by its path.
  frontend_.answers.push_back(AlertButton::Cancel);
  EXPECT_FALSE(CloseFileBuffer(*b, CloseQuestion::Ask, Options(kWithoutCopy), {}));
  EXPECT_EQ(FindFileBuffer(path), b);
  // Yes saves before closing, so the file holds the edit and the disk slot is given back.
  frontend_.answers.push_back(AlertButton::Yes);
  EXPECT_TRUE(CloseFileBuffer(*b, CloseQuestion::Ask, Options(kWithoutCopy), {}));
  EXPECT_EQ(FindFileBuffer(path), nullptr);
  EXPECT_EQ(ReadFileBytes(path), "b\n");
  EXPECT_EQ(OpenSlots(), slots);
  // The special buffers are only hidden.
  EXPECT_TRUE(CloseFileBuffer(*special_.clipboard, CloseQuestion::Ask, Options(kWithoutCopy), {}));
  EXPECT_EQ(FindFileBuffer("Clipboard"), special_.clipboard);
}

TEST_F(FileLoadSaveTest, NewFilesAreNumberedUntilTheLastBufferCloses) {
  // The number is followed by the extension of the given name, with the folder dropped.
  EXPECT_EQ(NextNewFileName("/x/main.c"), "New0001.c");
  FileBuffer* n = NewFile(dir_.File("New0001.c"));
  // While New0001.c is open the next number is 0002; an empty name gives no extension.
  EXPECT_EQ(NextNewFileName(""), "New0002");
  EXPECT_TRUE(CloseFileBuffer(*n, CloseQuestion::DontAsk, Options(kWithCopy), {}));
  // After the only new buffer is closed, numbering starts again at 0001.
  EXPECT_EQ(NextNewFileName("a.h"), "New0001.h");
}

TEST_F(FileLoadSaveTest, RevertReopensTheSavedVersion) {
  std::string path = dir_.File("v.txt");
  WriteFileBytes(path, "saved\n");
  FileBuffer* n = NewFile(dir_.File("unsaved.txt"));
  // A buffer that was never saved has nothing to revert to, so it fails with the not-saved
  // message.
  EXPECT_EQ(RevertBuffer(*n, Options(kWithCopy), {}).status, CommandStatus::Failed);
  EXPECT_EQ(Alerts(), std::vector<std::string>{Format(kMsgNotSavedYet, dir_.File("unsaved.txt"))});
  FileBuffer* b = Open(path, kWithCopy);
  ASSERT_TRUE(ReplaceLine(*b, 0, "edited"));
  // The Ok answer confirms discarding the edit.
  frontend_.answers.push_back(AlertButton::Ok);
  // The result's buffer is the one checked, since reverting reopens the saved version.
  OpenResult r = RevertBuffer(*b, Options(kWithCopy), {});
  ASSERT_EQ(r.status, CommandStatus::Done);
  EXPECT_EQ(Lines(*r.buffer), std::vector<std::string>{"saved"});
  EXPECT_FALSE(r.buffer->flags & kBufDirty);
}

}  // namespace
}  // namespace codalith

namespace codalith {
namespace {

// An edit bracket that is still open keeps the buffer from being closed.
TEST_F(FileLoadSaveTest, ABufferInsideAnOpenEditBracketIsNotClosed) {
  const std::string path = dir_.File("held.txt");
  WriteFileBytes(path, "one\n");
  FileBuffer* b = Open(path, kWithoutCopy);
  ASSERT_NE(b, nullptr);
  // BeginEdit opens the bracket; the close attempt that follows is refused with the generic
  // not-allowed alert.
  ASSERT_TRUE(BeginEdit(*b));
  EXPECT_FALSE(CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithoutCopy), {}));
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Operation failed: operation not allowed."});
  // Once EndEdit closes the bracket, the same close succeeds.
  EXPECT_TRUE(EndEdit(*b));
  EXPECT_TRUE(CloseFileBuffer(*b, CloseQuestion::DontAsk, Options(kWithoutCopy), {}));
}

}  // namespace
}  // namespace codalith
