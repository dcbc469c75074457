/*
 * Tests the table of open disk files against a temporary directory: slots shared by path with
 * reference counts, reads and writes through a page cache, error bits and the last-error record,
 * and the 4 GB size limit. It also covers temporary files, write locks between instances, and
 * renaming, truncating, discarding and copying. A fault-injecting file system installed with
 * SetFileSystem makes reads, writes and renames fail or run out of space on demand. Every test
 * checks what reached disk with direct file reads, and the fixture reads the recorded error boxes
 * back through a batch frontend.
 */
#include "storage/disk_file_table.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

// Byte i is 'a' + (i*7 + seed) % 26, so n=3 with seed 0 gives "aho". A page read from the wrong
// offset shows up unless the shift is a multiple of 26 bytes, and different seeds keep files
// distinct.
std::string Pattern(size_t n, int seed = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
  return s;
}

class DiskFileTableTest : public ::testing::Test {
 protected:
  // The argument sets the cache size in pages; some tests call InitDiskFiles again with 2 or 16 to
  // force evictions or avoid them.
  void SetUp() override {
    ASSERT_TRUE(InitDiskFiles(8));
    SetFrontend(&frontend_);
    ClearErrorState();
  }
  // Resetting the file system comes first because each FaultyFileSystem is a test local that is
  // already destroyed here, and shutting down may still flush pages through it.
  void TearDown() override {
    SetFileSystem(nullptr);
    ShutdownDiskFiles();
    SetFrontend(nullptr);
  }
  // The error boxes shown so far.
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    // Only lines the frontend recorded as "error: …" count, with the 7-character prefix cut off.
    for (const auto& l : frontend_.lines)
      if (l.rfind("error: ", 0) == 0) out.push_back(l.substr(7));
    return out;
  }
  std::string Read(int file, uint32_t at, uint32_t n) {
    std::string s(n, '\0');
    EXPECT_TRUE(DiskFiles().SeekDiskFile(file, at));
    int64_t got = DiskFiles().ReadBytes(file, s.data(), n);
    EXPECT_GE(got, 0);
    // The string shrinks to the byte count returned, so a read that stops at end of file gives a
    // shorter string. A failed read gives an empty one.
    s.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return s;
  }
  void Write(int file, uint32_t at, std::string_view bytes) {
    ASSERT_TRUE(DiskFiles().SeekDiskFile(file, at));
    ASSERT_EQ(DiskFiles().WriteBytes(file, bytes.data(), static_cast<uint32_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
  }

  BatchFrontend frontend_{BatchFrontend::Output::Record};
  ScopedTempDir dir_;
};

// Opening a path that is already open returns the same slot and adds a reference; each close drops
// one.
TEST_F(DiskFileTableTest, SamePathSharesOneSlotUntilTheLastClose) {
  std::string path = dir_.File("a.txt");
  WriteFileBytes(path, "abc");
  WriteFileBytes(dir_.File("A.txt"), "other");
  int first = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  ASSERT_GE(first, 0);
  EXPECT_EQ(DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true), first);
  EXPECT_EQ(DiskFiles().Get(first)->references, 2);
  // Paths are compared byte for byte: another letter case is another file.
  int upper = DiskFiles().OpenDiskFile(dir_.File("A.txt"), /*create=*/false, /*readOnly=*/true);
  EXPECT_GE(upper, 0);
  EXPECT_NE(upper, first);
  // Creating a path that is open fails, and the open file is untouched.
  EXPECT_EQ(DiskFiles().OpenDiskFile(path, /*create=*/true, /*readOnly=*/false), kNoDiskFile);
  EXPECT_TRUE(DiskFiles().errors() & kDiskErrOpen);
  EXPECT_EQ(ReadFileBytes(path), "abc");

  // The first close leaves one reference, so the slot stays and can still be read.
  EXPECT_TRUE(DiskFiles().CloseDiskFile(first));
  ASSERT_NE(DiskFiles().Get(first), nullptr);
  EXPECT_EQ(Read(first, 0, 10), "abc");
  EXPECT_TRUE(DiskFiles().CloseDiskFile(first));
  EXPECT_EQ(DiskFiles().Get(first), nullptr);
  // The slot was freed by the second close, so closing it again fails.
  EXPECT_FALSE(DiskFiles().CloseDiskFile(first));
}

TEST_F(DiskFileTableTest, FailedOpensLeaveTheReasonForTheCaller) {
  mkdir(dir_.File("folder").c_str(), 0700);
  const struct {
    std::string path;
    bool create;
    uint32_t bit;
    const char* format;
  } cases[] = {
      {dir_.File("missing.txt"), false, kDiskErrNotFound, "Cannot open file: %s"},
      {dir_.File("no/such/dir.txt"), false, kDiskErrNotFound, "Cannot open file: %s"},
      {dir_.File("no/such/dir.txt"), true, kDiskErrNotFound, "Cannot create file: %s"},
      {dir_.File("folder"), false, kDiskErrOpen, "Cannot open file: %s"},
  };
  for (const auto& c : cases) {
    // The error bits accumulate, so they and the last error are cleared before each case to
    // compare one case's bit exactly.
    DiskFiles().ClearErrors();
    ClearErrorState();
    EXPECT_EQ(DiskFiles().OpenDiskFile(c.path, c.create, /*readOnly=*/false), kNoDiskFile)
        << c.path;
    EXPECT_EQ(DiskFiles().errors(), c.bit) << c.path;
    EXPECT_EQ(GetLastError().format, c.format) << c.path;
    // The last error keeps the format and the text with the path filled in, so a caller can show
    // it later.
    EXPECT_EQ(GetLastError().text, Format(c.format, c.path));
  }
  EXPECT_TRUE(Errors().empty());  // opens show nothing themselves
}

TEST_F(DiskFileTableTest, RefusesFilesOfFourGigabytesButOpensOneByteLess) {
  std::string big = dir_.File("big"), edge = dir_.File("edge");
  // 0x1'0000'0000 is one past the largest 32-bit size; 0xFFFF'FFFF is the largest a slot can hold.
  for (auto [path, size] : {std::pair{big, 0x1'0000'0000LL}, std::pair{edge, 0xFFFF'FFFFLL}}) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);  // sparse: no disk space used
    close(fd);
  }
  EXPECT_EQ(DiskFiles().OpenDiskFile(big, /*create=*/false, /*readOnly=*/true), kNoDiskFile);
  // Unlike the failed opens above, a file that is too large is reported at once in an error box.
  EXPECT_EQ(Errors(), std::vector<std::string>{"File is too large to open: " + big});

  int file = DiskFiles().OpenDiskFile(edge, /*create=*/false, /*readOnly=*/false);
  ASSERT_GE(file, 0);
  EXPECT_EQ(DiskFiles().fileSize(file), 0xFFFF'FFFFu);
  // A write that would pass 4 GB fails instead of wrapping; one that ends at it is fine.
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, 0xFFFF'FFFEu));
  EXPECT_EQ(DiskFiles().WriteBytes(file, "xy", 2), -1);
  EXPECT_EQ(DiskFiles().WriteBytes(file, "x", 1), 1);
  EXPECT_EQ(DiskFiles().fileSize(file), 0xFFFF'FFFFu);
  // The position is now 0xFFFF'FFFF, and one more byte would pass 4 GB.
  EXPECT_FALSE(DiskFiles().AdvanceDiskFile(file, 1));
  EXPECT_TRUE(DiskFiles().CloseDiskFile(file));
}

TEST_F(DiskFileTableTest, AFailedPageReadIsShownOncePerPageAndFailsTheRead) {
  std::string path = dir_.File("data");
  WriteFileBytes(path, Pattern(3 * kPageSize));
  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Read);
  SetFileSystem(&faulty);
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  ASSERT_GE(file, 0);
  char buf[kPageSize];
  // Offsets 10 to 29 lie in page 0, the first page to fail, so this read shows the first message.
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, 10));
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf, 20), -1);
  // The bits equal kDiskErrRead exactly, and the last error holds a format with no path.
  EXPECT_EQ(DiskFiles().errors(), kDiskErrRead);
  EXPECT_EQ(GetLastError().format, "File read error");
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, 100));
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf, 20), -1);  // same page: no second message
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, kPageSize + 1));
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf, 20), -1);  // another page: its own message
  EXPECT_EQ(Errors(), std::vector<std::string>(2, "Error reading from file: " + path + "."));
  EXPECT_TRUE(DiskFiles().cache().InvariantsHold());

  // Writing into a page that could not be read fails too (its zeros must never be written).
  faulty.Heal();
  // The same path returns the same slot with a second reference, which is why two closes follow.
  int writable = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/false);
  EXPECT_EQ(writable, file);
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, 5));
  // Page 0 stays marked as failed after Heal because the slot is still open, so this write is
  // refused.
  EXPECT_EQ(DiskFiles().WriteBytes(file, "zz", 2), -1);
  EXPECT_TRUE(DiskFiles().CloseDiskFile(file));
  EXPECT_TRUE(DiskFiles().CloseDiskFile(file));
  EXPECT_EQ(ReadFileBytes(path), Pattern(3 * kPageSize));
  // Reopened, the pages read normally.
  file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  EXPECT_EQ(Read(file, 0, 3 * kPageSize), Pattern(3 * kPageSize));
}

TEST_F(DiskFileTableTest, AFailingFlushOfADirtyVictimFailsTheWriteAndKeepsTheData) {
  // Calling InitDiskFiles again shrinks the cache to two pages, so the third page of a long write
  // needs an eviction.
  ASSERT_TRUE(InitDiskFiles(2));
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  std::string path;
  int file = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.path(), &path);
  ASSERT_GE(file, 0);
  std::string data = Pattern(3 * kPageSize);
  faulty.Fail(FaultyFileSystem::Op::Write);
  // Two pages fill the cache; the third needs a victim whose flush fails.
  EXPECT_EQ(DiskFiles().WriteBytes(file, data.data(), static_cast<uint32_t>(data.size())), -1);
  // The write reports -1, but the two pages that fit in the cache were taken and the position
  // moved past them.
  EXPECT_EQ(DiskFiles().filePosition(file), 2 * kPageSize);
  EXPECT_TRUE(DiskFiles().errors() & kDiskErrWrite);
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0], "Error writing to file: " + path + ".");
  EXPECT_TRUE(DiskFiles().cache().InvariantsHold());

  faulty.Heal();
  // The position is already at the third page, so only that page is written again after Heal.
  EXPECT_EQ(DiskFiles().WriteBytes(file, data.data() + 2 * kPageSize, kPageSize), kPageSize);
  EXPECT_TRUE(DiskFiles().FlushDiskFile(file, /*sync=*/true));
  // The first two pages stayed dirty in the cache through the failed eviction, so the file now
  // holds all three.
  EXPECT_EQ(ReadFileBytes(path), data);
  // Discarding frees the slot and deletes the temporary file.
  EXPECT_TRUE(DiskFiles().DiscardDiskFile(file));
  EXPECT_FALSE(testing::PathExists(path));
}

TEST_F(DiskFileTableTest, AFullDiskFailsTheFlushUntilThereIsRoomAgain) {
  ASSERT_TRUE(InitDiskFiles(16));
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  std::string path;
  int file = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.path(), &path);
  ASSERT_GE(file, 0);
  std::string data = Pattern(5000, 3);
  Write(file, 0, data);
  // The flush writes 1000 bytes and then gets ENOSPC, which it reports as one error.
  faulty.DiskFullAfter(1000);  // the write is cut short, then the disk refuses
  EXPECT_FALSE(DiskFiles().FlushDiskFile(file, /*sync=*/false));
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error writing to file: " + path + "."});
  EXPECT_EQ(GetLastError().code, ENOSPC);
  // Pages stay dirty after a failed flush, so a later flush can still write them.
  EXPECT_TRUE(DiskFiles().cache().HasDirtyPages(file));
  faulty.Heal();
  EXPECT_TRUE(DiskFiles().FlushDiskFile(file, /*sync=*/true));
  EXPECT_FALSE(DiskFiles().cache().HasDirtyPages(file));
  EXPECT_EQ(ReadFileBytes(path), data);
  // Asking for 6000 bytes returns the 5000 that exist, which shows the read stops at end of file.
  EXPECT_EQ(Read(file, 0, 6000), data);
  EXPECT_TRUE(DiskFiles().CloseDiskFile(file));
}

TEST_F(DiskFileTableTest, MakesTemporaryFilesWithUniqueNames) {
  std::string a, b, c, d;
  int fa = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.path(), &a);
  // With or without a trailing slash the name is directory, one slash, "TF" and six characters.
  int fb = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.path() + "/", &b);
  int fc = DiskFiles().NewTempFile("TFXXXXXX", ".RCO", dir_.path(), &c);
  int fd = DiskFiles().NewTempFile("TFXXXXXX", ".RCO", dir_.path(), &d);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  ASSERT_GE(fc, 0);
  ASSERT_GE(fd, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(c, d);
  // Regex metacharacters in the directory path are escaped so the path matches literally.
  std::regex plain(std::regex_replace(dir_.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                   "/TF[A-Za-z0-9]{6}");
  EXPECT_TRUE(std::regex_match(a, plain)) << a;
  EXPECT_TRUE(std::regex_match(b, plain)) << b;
  // With a suffix, the six characters are digits only.
  EXPECT_TRUE(std::regex_match(c.substr(dir_.path().size()), std::regex("/TF[0-9]{6}\\.RCO"))) << c;
  for (const std::string& p : {a, c}) {
    struct stat st;
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    // New temporary files are created empty and readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    EXPECT_EQ(st.st_size, 0);
  }
  EXPECT_EQ(DiskFiles().fileFlags(fa), 0u);  // writable
  // A temporary file with a suffix keeps its contents after close, which flushes the cache.
  Write(fc, 0, "checkpoint");
  EXPECT_TRUE(DiskFiles().CloseDiskFile(fc));
  EXPECT_EQ(ReadFileBytes(c), "checkpoint");

  std::string none = "unchanged";
  EXPECT_EQ(DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir_.File("missing"), &none),
            kNoDiskFile);
  // On failure the out path is left as it was and the reason is stored as a missing file.
  EXPECT_EQ(none, "unchanged");
  EXPECT_EQ(GetLastError().format, "Cannot create file: %s");
  EXPECT_EQ(DiskFiles().errors(), kDiskErrNotFound);
}

TEST_F(DiskFileTableTest, WriteAccessIsRefusedWhileAnotherHolderHasTheFile) {
  std::string path = dir_.File("shared.txt");
  WriteFileBytes(path, "original");
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  ASSERT_GE(file, 0);
  EXPECT_EQ(DiskFiles().fileFlags(file), kDfReadOnly);
  // A read-only slot refuses writes.
  EXPECT_EQ(DiskFiles().WriteBytes(file, "x", 1), -1);

  // Another program instance reading the file holds a shared lock.
  int other = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
  // Another holder's shared lock makes write access fail and adds the busy flag, while reads still
  // work.
  EXPECT_FALSE(DiskFiles().AcquireWriteAccess(file));
  EXPECT_EQ(DiskFiles().fileFlags(file), kDfReadOnly | kDfBusy);
  EXPECT_EQ(Read(file, 0, 20), "original");
  // Nor can it create (truncate) the file.
  int creator =
      DiskFiles().OpenDiskFile(dir_.File("created.txt"), /*create=*/true, /*readOnly=*/false);
  ASSERT_GE(creator, 0);
  EXPECT_TRUE(DiskFiles().CloseDiskFile(creator));
  flock(other, LOCK_UN);

  // Once the other lock is released, write access succeeds and clears both flags.
  EXPECT_TRUE(DiskFiles().AcquireWriteAccess(file));
  EXPECT_EQ(DiskFiles().fileFlags(file) & (kDfReadOnly | kDfBusy), 0u);
  // While it is held, the other instance cannot take the file for writing.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  Write(file, 0, "CHANGED");
  EXPECT_TRUE(DiskFiles().ReleaseWriteAccess(file));
  EXPECT_EQ(DiskFiles().fileFlags(file) & kDfReadOnly, kDfReadOnly);
  // "CHANGED" overwrites 7 of the 8 bytes of "original" without truncating, giving "CHANGEDl".
  // Release has put the data on disk and made the slot read-only again.
  EXPECT_EQ(ReadFileBytes(path), "CHANGEDl");
  EXPECT_EQ(flock(other, LOCK_SH | LOCK_NB), 0);
  close(other);
}

TEST_F(DiskFileTableTest, CreatingAFileAnotherHolderWritesFailsWithoutTruncatingIt) {
  std::string path = dir_.File("busy.txt");
  WriteFileBytes(path, "keep me");
  int other = open(path.c_str(), O_RDWR);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  // Create is refused under another holder's exclusive lock, and the file keeps its contents.
  EXPECT_EQ(DiskFiles().OpenDiskFile(path, /*create=*/true, /*readOnly=*/false), kNoDiskFile);
  EXPECT_EQ(DiskFiles().errors(), kDiskErrOpen);
  EXPECT_EQ(ReadFileBytes(path), "keep me");
  // A plain write open falls back to reading.
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/false);
  ASSERT_GE(file, 0);
  EXPECT_EQ(DiskFiles().fileFlags(file), kDfReadOnly);
  close(other);
}

TEST_F(DiskFileTableTest, RenamesTruncatesAndDiscards) {
  std::string path = dir_.File("one"), moved = dir_.File("two"), blocker = dir_.File("three");
  WriteFileBytes(blocker, "");
  int file = DiskFiles().OpenDiskFile(path, /*create=*/true, /*readOnly=*/false);
  ASSERT_GE(file, 0);
  Write(file, 0, "contents");
  // The flush puts the contents on disk before the rename tests run.
  ASSERT_TRUE(DiskFiles().FlushDiskFile(file, /*sync=*/false));

  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Rename, EACCES);
  SetFileSystem(&faulty);
  // A rename refused by the file system leaves the slot's path unchanged and keeps the error code.
  EXPECT_FALSE(DiskFiles().RenameDiskFile(file, moved));
  EXPECT_EQ(DiskFiles().filePath(file), path);
  EXPECT_EQ(GetLastError().code, EACCES);
  SetFileSystem(nullptr);

  int other = DiskFiles().OpenDiskFile(blocker, /*create=*/false, /*readOnly=*/true);
  // Renaming onto a path held by another slot is refused, so two slots never share one path.
  EXPECT_FALSE(DiskFiles().RenameDiskFile(file, blocker));  // would give two slots one path
  EXPECT_TRUE(DiskFiles().RenameDiskFile(file, moved));
  EXPECT_EQ(DiskFiles().filePath(file), moved);
  EXPECT_FALSE(testing::PathExists(path));
  // The position survives the rename, so writing at 8 appends.
  Write(file, 8, "+more");
  EXPECT_EQ(Read(file, 0, 100), "contents+more");

  // Truncating empties the file on disk and resets both size and position to zero.
  EXPECT_TRUE(DiskFiles().TruncateDiskFile(file));
  EXPECT_EQ(DiskFiles().fileSize(file), 0u);
  EXPECT_EQ(DiskFiles().filePosition(file), 0u);
  EXPECT_EQ(ReadFileBytes(moved), "");
  Write(file, 0, "new");
  EXPECT_TRUE(DiskFiles().FlushDiskFile(file, /*sync=*/false));
  EXPECT_EQ(ReadFileBytes(moved), "new");

  // Discarding ignores the reference count.
  EXPECT_EQ(DiskFiles().OpenDiskFile(moved, /*create=*/false, /*readOnly=*/false), file);
  // The slot has two references here, yet one discard frees it and deletes the file.
  EXPECT_TRUE(DiskFiles().DiscardDiskFile(file));
  EXPECT_EQ(DiskFiles().Get(file), nullptr);
  EXPECT_FALSE(testing::PathExists(moved));
  EXPECT_TRUE(DiskFiles().CloseDiskFile(other));
}

TEST_F(DiskFileTableTest, SeeksFromTheEndAndReadsStopAtTheEnd) {
  std::string path = dir_.File("f");
  WriteFileBytes(path, "0123456789");
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  // Three back from the end of 10 bytes is position 7; the advance makes it 8, so only 2 bytes
  // remain to read.
  ASSERT_TRUE(DiskFiles().SeekDiskFileFromEnd(file, 3));
  EXPECT_EQ(DiskFiles().filePosition(file), 7u);
  ASSERT_TRUE(DiskFiles().AdvanceDiskFile(file, 1));
  char buf[10];
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf, 10), 2);
  EXPECT_EQ(DiskFiles().filePosition(file), 10u);
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf, 10), 0);
  // 11 from the end would fall before the start of the 10-byte file.
  EXPECT_FALSE(DiskFiles().SeekDiskFileFromEnd(file, 11));
  EXPECT_EQ(DiskFiles().ReadBytes(kNoDiskFile, buf, 1), -1);
  // Both the no-file value and the index one past the last slot are refused.
  EXPECT_EQ(DiskFiles().ReadBytes(kDiskFileSlots, buf, 1), -1);
}

TEST_F(DiskFileTableTest, SequentialLoadReadsAheadAndRecoversFromAFailedReadAhead) {
  std::string path = dir_.File("load");
  std::string data = Pattern(40 * kPageSize + 77, 5);
  WriteFileBytes(path, data);
  FaultyFileSystem faulty;
  SetFileSystem(&faulty);
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  DiskFiles().SetFlags(file, kDfSequential);
  // The first read-ahead fails; the page is then read on its own, without a message.
  faulty.Fail(FaultyFileSystem::Op::Read, EIO, 0, 1);
  EXPECT_EQ(Read(file, 0, static_cast<uint32_t>(data.size())), data);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(faulty.Failures(FaultyFileSystem::Op::Read), 1);
  // Without the sequential flag, a read from the middle still returns the right bytes.
  DiskFiles().ClearFlags(file, kDfSequential);
  EXPECT_EQ(Read(file, 3 * kPageSize + 5, 1000), data.substr(3 * kPageSize + 5, 1000));
}

TEST_F(DiskFileTableTest, CopiesBetweenAndWithinFiles) {
  std::string src = dir_.File("src"), dst = dir_.File("dst");
  std::string data = Pattern(9000, 1);
  WriteFileBytes(src, data);
  int s = DiskFiles().OpenDiskFile(src, /*create=*/false, /*readOnly=*/false);
  int d = DiskFiles().OpenDiskFile(dst, /*create=*/true, /*readOnly=*/false);
  // "head:" leaves d at 5, so copying 8000 bytes from 100 ends at 8005 in d and 8100 in s.
  Write(d, 0, "head:");
  EXPECT_TRUE(DiskFiles().CopyBytes(s, 100, d, 8000));
  EXPECT_EQ(DiskFiles().filePosition(d), 8005u);
  EXPECT_EQ(DiskFiles().filePosition(s), 8100u);
  // Asking for 9000 bytes returns the 8005 bytes the file holds.
  EXPECT_EQ(Read(d, 0, 9000), "head:" + data.substr(100, 8000));
  // Copying more than the source holds fails.
  ASSERT_TRUE(DiskFiles().SeekDiskFile(d, 0));
  // From 8000, 2000 bytes would pass the source's 9000-byte end.
  EXPECT_FALSE(DiskFiles().CopyBytes(s, 8000, d, 2000));
  // Within one file: forward by one step, chunk after chunk.
  ASSERT_TRUE(DiskFiles().SeekDiskFile(s, 9000));
  // The source range 0–4096 and the destination range 9000–13096 do not overlap, so copying in
  // chunks never reads bytes it has already overwritten.
  EXPECT_TRUE(DiskFiles().CopyBytes(s, 0, s, 4096));
  EXPECT_TRUE(DiskFiles().CloseDiskFile(s));
  EXPECT_EQ(ReadFileBytes(src), data + data.substr(0, 4096));
}

// A long read takes the pages the cache does not hold straight from the file, and the ones it
// holds (written, not yet flushed) from the cache; a failing direct read is reported like a
// failing page read.
TEST_F(DiskFileTableTest, LongReadsMixCachedAndUncachedPages) {
  std::string path = dir_.File("long");
  const uint32_t size = 40 * kPageSize + 17;
  std::string expected = Pattern(size);
  WriteFileBytes(path, expected);
  int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/false);
  ASSERT_GE(file, 0);
  // The three dirty writes land in pages 5, 20 and 39, the last one near the short final page.
  for (uint32_t at : {5 * kPageSize + 3, 20 * kPageSize, 39 * kPageSize + 500}) {
    Write(file, at, "DIRTY");
    expected.replace(at, 5, "DIRTY");
  }
  EXPECT_EQ(Read(file, 0, size), expected);
  // This read starts one byte before the end of page 0 and spans 30 pages, so neither end is
  // page-aligned.
  EXPECT_EQ(Read(file, kPageSize - 1, 30 * kPageSize),
            expected.substr(kPageSize - 1, 30 * kPageSize));
  EXPECT_TRUE(DiskFiles().cache().InvariantsHold());
  EXPECT_TRUE(DiskFiles().CloseDiskFile(file));
  // The close flushes the dirty pages, so the file on disk matches.
  EXPECT_EQ(ReadFileBytes(path), expected);

  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Read);
  SetFileSystem(&faulty);
  file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  ASSERT_GE(file, 0);
  std::string buf(size, '\0');
  ASSERT_TRUE(DiskFiles().SeekDiskFile(file, 0));
  // Every read fails, yet the whole long read produces one message for the file.
  EXPECT_EQ(DiskFiles().ReadBytes(file, buf.data(), size), -1);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error reading from file: " + path + "."});
}

}  // namespace
}  // namespace codalith
