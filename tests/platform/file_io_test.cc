/*
 * Tests for the platform file layer: turning stat times into file stamps, the real POSIX file
 * system wrapper, and a fault-injecting file system that can fail chosen calls or fill the disk.
 * The same tests cover the helpers built on that layer: whole-file reading, atomic writes, lock
 * files, the instance lock and owning descriptors. For helpers that go through the global file
 * system, a FaultyFileSystem is armed first and installed with SetFileSystem. The swap is undone
 * with SetFileSystem(nullptr) before results are checked on the real disk. Every call reports
 * failure as a negative errno value.
 */
#include "platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "platform/instance_lock.h"
#include "platform/lock_file.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::ScopedTempDir;

// Each expected time is seconds plus the offset 11'644'473'600, times 10^7. For the zero case that
// gives 11'644'473'600 × 10'000'000 = 116'444'736'000'000'000. Times at or before the offset come
// out as 0 rather than wrapping.
TEST(FileStamp, ConvertsStatTimesToHundredNanosecondsSince1601) {
  const struct {
    int64_t sec, nsec;
    uint64_t size;
    uint64_t time;
    uint32_t stampSize;
  } cases[] = {
      {0, 0, 0, 116'444'736'000'000'000ULL, 0},                             // 1970-01-01
      {946'684'800, 0, 12, 125'911'584'000'000'000ULL, 12},                 // 2000-01-01
      {946'684'800, 123'456'789, 1, 125'911'584'001'234'567ULL, 1},         // sub-second
      {-11'644'473'600, 0, 5, 0, 5},                                        // 1601-01-01
      {-11'644'473'601, 0, 5, 0, 5},                                        // before 1601
      {1'700'000'000, 0, 0x1'0000'0005ULL, 133'444'736'000'000'000ULL, 5},  // size: low 32 bits
  };
  // For the sub-second case, 123'456'789 ns / 100 = 1'234'567; the trailing 89 ns are dropped.
  for (const auto& c : cases) {
    FileStat st;
    st.mtimeSec = c.sec;
    st.mtimeNsec = c.nsec;
    st.size = c.size;
    FileStamp stamp = FileStampFromStat(st);
    EXPECT_EQ(stamp.time, c.time) << c.sec;
    // The stamp keeps only the low 32 bits of the size, so 0x1'0000'0005 becomes 5.
    EXPECT_EQ(stamp.size, c.stampSize) << c.sec;
  }
}

TEST(FileStamp, ReadsAFilesTimeAndSizeAndComparesBoth) {
  ScopedTempDir dir;
  std::string path = dir.File("a.txt");
  testing::WriteFileBytes(path, "hello");
  // utimensat takes the access time first and the modification time second, so only the 500 ns in
  // the second entry reaches the stamp.
  timespec times[2] = {{946'684'800, 0}, {946'684'800, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto stamp = GetFileStamp(path);
  ASSERT_TRUE(stamp);
  // The 500 ns become 5 hundred-nanosecond units added to the whole-second value.
  EXPECT_EQ(stamp->time, 125'911'584'000'000'005ULL);
  EXPECT_EQ(stamp->size, 5u);
  // Changing either the size or the time alone makes two stamps unequal.
  FileStamp other = *stamp;
  other.size = 6;
  EXPECT_NE(other, *stamp);
  other = *stamp;
  other.time += 1;
  EXPECT_NE(other, *stamp);
  EXPECT_FALSE(GetFileStamp(dir.File("missing")));
}

TEST(PosixFileSystem, CreatesNewFilesExclusivelyWithPrivateMode) {
  ScopedTempDir dir;
  PosixFileSystem& fs = RealFileSystem();
  std::string path = dir.File("new");
  int fd = fs.Open(path, OpenHow::CreateNew);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  // CreateNew gives the file mode 0600, and a second CreateNew on the same path reports -EEXIST
  // instead of opening it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs.Open(path, OpenHow::CreateNew), -EEXIST);
  // A second open file cannot take an exclusive lock while the first holds a shared one.
  int other = fs.Open(path, OpenHow::Read);
  ASSERT_GE(other, 0);
  EXPECT_EQ(fs.Lock(fd, LockHow::Shared), 0);
  // The two descriptors come from separate opens of one path, so their locks conflict even within
  // one process; the non-blocking attempt returns -EWOULDBLOCK.
  EXPECT_EQ(fs.Lock(other, LockHow::Exclusive), -EWOULDBLOCK);
  EXPECT_EQ(fs.Lock(other, LockHow::Shared), 0);
  fs.Close(other);
  fs.Close(fd);
}

TEST(FaultyFileSystem, FailsChosenCallsAndFillsTheDisk) {
  ScopedTempDir dir;
  FaultyFileSystem fs;
  std::string a = dir.File("a"), b = dir.File("b");
  int fa = fs.Open(a, OpenHow::Create);
  int fb = fs.Open(b, OpenHow::Create);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);

  // Skip one write, fail the next two, then pass again.
  fs.Fail(FaultyFileSystem::Op::Write, EIO, 1, 2);
  EXPECT_EQ(fs.WriteAt(fa, "x", 1, 0), 1);
  EXPECT_EQ(fs.WriteAt(fa, "x", 1, 1), -EIO);
  EXPECT_EQ(fs.WriteAt(fa, "x", 1, 1), -EIO);
  EXPECT_EQ(fs.WriteAt(fa, "x", 1, 1), 1);
  // Failures counts only injected failures, here 2, not the passing calls.
  EXPECT_EQ(fs.Failures(FaultyFileSystem::Op::Write), 2);

  // A full disk cuts the write that crosses the limit short, then refuses.
  fs.Heal();
  fs.DiskFullAfter(5);
  char data[8] = "abcdefg";
  IoSlice slices[2] = {{data, 3}, {data + 3, 4}};
  // The gather write offers 3 + 4 = 7 bytes at offset 0; with the limit at 5 it writes "abcde" and
  // returns 5.
  EXPECT_EQ(fs.WriteAt(fb, slices, 2, 0), 5);
  EXPECT_EQ(fs.WriteAt(fb, data, 1, 5), -ENOSPC);
  EXPECT_EQ(testing::ReadFileBytes(b), "abcde");

  // Faults limited to one path leave other files alone.
  fs.Heal();
  // Faults now apply only to b. A descriptor opened through fs from that path is tracked too, so
  // fb2 fails while fa still reads.
  fs.OnlyFor(b);
  fs.Fail(FaultyFileSystem::Op::Read);
  fs.Fail(FaultyFileSystem::Op::Rename, EACCES);
  int fb2 = fs.Open(b, OpenHow::Read);  // descriptors opened from the path are followed
  ASSERT_GE(fb2, 0);
  char buf[2];
  EXPECT_EQ(fs.ReadAt(fa, buf, 2, 0), 2);
  EXPECT_EQ(fs.ReadAt(fb2, buf, 2, 0), -EIO);
  fs.Close(fb2);
  // The rename fault reports the chosen EACCES for b, while renaming a to c goes through.
  EXPECT_EQ(fs.Rename(b, dir.File("c")), -EACCES);
  EXPECT_EQ(fs.Rename(a, dir.File("c")), 0);
  fs.Close(fa);
  fs.Close(fb);

  // Listing, free space and the other path calls fail the same way; free space can be set.
  fs.Heal();
  fs.OnlyFor("");
  std::vector<DirEntry> entries;
  uint64_t free = 0;
  // Skip none and fail one, so only the first listing is refused.
  fs.Fail(FaultyFileSystem::Op::List, EACCES, 0, 1);
  EXPECT_EQ(fs.ListDirectory(dir.path(), &entries), -EACCES);
  EXPECT_EQ(fs.ListDirectory(dir.path(), &entries), 0);
  // After a was renamed to c, the folder holds b and c.
  EXPECT_EQ(entries.size(), 2u);
  fs.ReportFreeSpace(42);
  EXPECT_EQ(fs.FreeSpace(dir.path(), &free), 0);
  EXPECT_EQ(free, 42u);
  fs.Fail(FaultyFileSystem::Op::FreeSpace);
  // Without an explicit error, an armed fault reports -EIO.
  EXPECT_EQ(fs.FreeSpace(dir.path(), &free), -EIO);
}

// Directory order is not defined, so entries are sorted by name to line them up with the
// alphabetical table.
std::vector<DirEntry> Sorted(std::vector<DirEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

TEST(PosixFileSystem, ListsAFolderWithWhatEachNameLeadsTo) {
  ScopedTempDir dir;
  PosixFileSystem& fs = RealFileSystem();
  testing::WriteFileBytes(dir.File("file"), "x");
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("file", dir.File("to-file").c_str()), 0);
  ASSERT_EQ(symlink("folder", dir.File("to-folder").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.File("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    EntryKind kind;
    bool link;
  } expected[] = {
      {"dangling", EntryKind::Other, true},    {"file", EntryKind::File, false},
      {"folder", EntryKind::Directory, false}, {"pipe", EntryKind::Other, false},
      {"to-file", EntryKind::File, true},      {"to-folder", EntryKind::Directory, true},
  };
  std::vector<DirEntry> entries;
  ASSERT_EQ(fs.ListDirectory(dir.path(), &entries), 0);  // "." and ".." are never listed
  entries = Sorted(entries);
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].kind, expected[i].kind) << expected[i].name;
    EXPECT_EQ(entries[i].link, expected[i].link) << expected[i].name;
  }
  EXPECT_EQ(fs.ListDirectory(dir.File("missing"), &entries), -ENOENT);
  // A failed listing leaves the vector empty, even though it held six entries beforehand.
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(fs.ListDirectory(dir.File("file"), &entries), -ENOTDIR);
}

TEST(PosixFileSystem, ResolvesRealPathsAndTellsExistenceWithoutFollowingLinks) {
  ScopedTempDir dir;
  PosixFileSystem& fs = RealFileSystem();
  ASSERT_EQ(mkdir(dir.File("d").c_str(), 0700), 0);
  testing::WriteFileBytes(dir.File("d/real"), "x");
  ASSERT_EQ(symlink("d/real", dir.File("link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.File("dangling").c_str()), 0);
  std::string real, expected;
  ASSERT_EQ(fs.RealPath(dir.path(), &expected), 0);  // the temporary folder may be a link
  // The path resolves through "..", then through the link, to d/real.
  ASSERT_EQ(fs.RealPath(dir.File("d/../link"), &real), 0);
  EXPECT_EQ(real, expected + "/d/real");
  EXPECT_EQ(fs.RealPath(dir.File("dangling"), &real), -ENOENT);
  // PathExists and IsDirectory treat the dangling link as existing but not as a folder. The real
  // path of the same link fails with -ENOENT.
  EXPECT_TRUE(PathExists(dir.File("dangling")));
  EXPECT_FALSE(IsDirectory(dir.File("dangling")));
  EXPECT_TRUE(IsDirectory(dir.File("d")));
  EXPECT_FALSE(PathExists(dir.File("missing")));
}

TEST(ReadFileContents, ReadsRegularFilesOnly) {
  ScopedTempDir dir;
  const std::string big(100'000, 'b');
  testing::WriteFileBytes(dir.File("big"), big);
  testing::WriteFileBytes(dir.File("empty"), "");
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // bytes starts as "old" to show that a successful read replaces the contents instead of
  // appending to them.
  std::string bytes = "old";
  FileStat st;
  ASSERT_EQ(ReadFileContents(dir.File("big"), &bytes, &st), 0);
  EXPECT_EQ(bytes, big);
  EXPECT_EQ(st.size, big.size());
  ASSERT_EQ(ReadFileContents(dir.File("empty"), &bytes), 0);
  EXPECT_EQ(bytes, "");
  // Never opened: a pipe without a writer would wait for ever.
  EXPECT_EQ(ReadFileContents(dir.File("pipe"), &bytes), -EINVAL);
  EXPECT_EQ(ReadFileContents(dir.path(), &bytes), -EISDIR);
  EXPECT_EQ(ReadFileContents(dir.File("missing"), &bytes), -ENOENT);

  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Read, EIO, 1);  // the second read of the file fails
  SetFileSystem(&faulty);
  EXPECT_EQ(ReadFileContents(dir.File("big"), &bytes), -EIO);
  SetFileSystem(nullptr);
  // After a failed read the output is emptied, not left with the part read before the failure.
  EXPECT_EQ(bytes, "");
}

// A failure at any step of an atomic write leaves the old file and no temporary file.
TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFile) {
  using Op = FaultyFileSystem::Op;
  ScopedTempDir dir;
  const std::string path = dir.File("settings.conf");
  const struct {
    const char* what;
    std::function<void(FaultyFileSystem&)> arm;
    int error;
  } faults[] = {
      {"create", [](FaultyFileSystem& f) { f.Fail(Op::Open, EACCES); }, -EACCES},
      {"mode", [](FaultyFileSystem& f) { f.Fail(Op::SetMode); }, -EIO},
      {"write", [](FaultyFileSystem& f) { f.Fail(Op::Write); }, -EIO},
      {"full disk", [](FaultyFileSystem& f) { f.DiskFullAfter(3); }, -ENOSPC},
      {"sync", [](FaultyFileSystem& f) { f.Fail(Op::Sync); }, -EIO},
      {"rename", [](FaultyFileSystem& f) { f.Fail(Op::Rename); }, -EIO},
  };
  testing::WriteFileBytes(path, "old=1\n");
  // A fresh FaultyFileSystem is used for each fault, so faults from earlier cases cannot carry
  // over.
  for (const auto& fault : faults) {
    FaultyFileSystem faulty;
    fault.arm(faulty);
    SetFileSystem(&faulty);
    // With the disk full after 3 bytes, the 6-byte content cannot be written in full.
    EXPECT_EQ(WriteFileAtomically(path, "new=2\n", 0600), fault.error) << fault.what;
    SetFileSystem(nullptr);
    EXPECT_EQ(testing::ReadFileBytes(path), "old=1\n") << fault.what;
    std::vector<DirEntry> entries;
    ASSERT_EQ(RealFileSystem().ListDirectory(dir.path(), &entries), 0);
    // One entry means no temporary file was left beside settings.conf.
    EXPECT_EQ(entries.size(), 1u) << fault.what;
  }
  // The mode passed to the write is applied even though the file already had 0600.
  ASSERT_EQ(WriteFileAtomically(path, "new=2\n", 0640), 0);
  EXPECT_EQ(testing::ReadFileBytes(path), "new=2\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(LockFile, OneHolderAtATimeUntilItCloses) {
  ScopedTempDir dir;
  const std::string path = dir.File("p.lock");
  LockFile first, second;
  ASSERT_EQ(first.Open(path, LockFile::Access::Shared), 0);
  ASSERT_EQ(second.Open(path, LockFile::Access::Shared), 0);
  // Both LockFile objects open the same path, so only one of them can hold the exclusive lock.
  EXPECT_EQ(first.Lock(LockHow::Exclusive, LockWait::Never), 0);
  EXPECT_EQ(second.Lock(LockHow::Exclusive, LockWait::Never), -EWOULDBLOCK);
  first.Close();
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(second.Lock(LockHow::Exclusive, LockWait::Never), 0);
  EXPECT_TRUE(testing::PathExists(path));  // the file stays: only the lock goes
  // Once closed, the object has no descriptor left, so Lock reports -EBADF.
  EXPECT_EQ(first.Lock(LockHow::Shared, LockWait::Never), -EBADF);

  // A private lock file is never opened through a symbolic link.
  ASSERT_EQ(symlink(path.c_str(), dir.File("link.lock").c_str()), 0);
  // Private access refuses to follow a link and reports -ELOOP.
  EXPECT_EQ(first.Open(dir.File("link.lock"), LockFile::Access::Private), -ELOOP);
}

TEST(InstanceLock, TheFirstInstanceKnowsItIsAlone) {
  ScopedTempDir dir;
  const std::string path = dir.File("instance.lock");
  InstanceLock one, two;
  bool first = false;
  // first reports whether this acquirer is the only holder. Both objects can hold the lock at
  // once, and after both release it the next acquirer is first again.
  ASSERT_TRUE(one.Acquire(path, &first));
  EXPECT_TRUE(first);
  ASSERT_TRUE(two.Acquire(path, &first));
  EXPECT_FALSE(first);
  EXPECT_TRUE(one.held() && two.held());
  one.Release();
  two.Release();
  ASSERT_TRUE(one.Acquire(path, &first));
  EXPECT_TRUE(first);
}

TEST(UniqueFd, OwnsItsDescriptorAcrossMoves) {
  ScopedTempDir dir;
  testing::WriteFileBytes(dir.File("f"), "x");
  int raw = -1;
  {
    UniqueFd a = RealFileSystem().OpenOwned(dir.File("f"), OpenHow::Read);
    ASSERT_TRUE(a.valid());
    raw = a.get();
    UniqueFd b = std::move(a);
    // Moving the descriptor leaves the source invalid, so only b closes it.
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), raw);
    // OpenOwned opens with close-on-exec set.
    EXPECT_EQ(fcntl(raw, F_GETFD), FD_CLOEXEC);
  }
  // fcntl failing on the old number shows the descriptor was closed when b went out of scope.
  EXPECT_EQ(fcntl(raw, F_GETFD), -1);  // closed once, when its last owner went
  int error = 0;
  EXPECT_FALSE(RealFileSystem().OpenOwned(dir.File("missing"), OpenHow::Read, &error).valid());
  // On failure the optional error output receives the negative errno, and the returned UniqueFd is
  // invalid.
  EXPECT_EQ(error, -ENOENT);
}

}  // namespace
}  // namespace codalith
