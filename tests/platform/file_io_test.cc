#include "platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/file_stamp.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::ScopedTempDir;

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
  for (const auto& c : cases) {
    FileStat st;
    st.mtimeSec = c.sec;
    st.mtimeNsec = c.nsec;
    st.size = c.size;
    FileStamp stamp = FileStampFromStat(st);
    EXPECT_EQ(stamp.time, c.time) << c.sec;
    EXPECT_EQ(stamp.size, c.stampSize) << c.sec;
  }
}

TEST(FileStamp, ReadsAFilesTimeAndSizeAndComparesBoth) {
  ScopedTempDir dir;
  std::string path = dir.File("a.txt");
  testing::WriteFileBytes(path, "hello");
  timespec times[2] = {{946'684'800, 0}, {946'684'800, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto stamp = GetFileStamp(path);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->time, 125'911'584'000'000'005ULL);
  EXPECT_EQ(stamp->size, 5u);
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
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs.Open(path, OpenHow::CreateNew), -EEXIST);
  // A second open file cannot take an exclusive lock while the first holds a shared one.
  int other = fs.Open(path, OpenHow::Read);
  ASSERT_GE(other, 0);
  EXPECT_EQ(fs.Lock(fd, LockHow::Shared), 0);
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
  EXPECT_EQ(fs.Failures(FaultyFileSystem::Op::Write), 2);

  // A full disk cuts the write that crosses the limit short, then refuses.
  fs.Heal();
  fs.DiskFullAfter(5);
  char data[8] = "abcdefg";
  IoSlice slices[2] = {{data, 3}, {data + 3, 4}};
  EXPECT_EQ(fs.WriteAt(fb, slices, 2, 0), 5);
  EXPECT_EQ(fs.WriteAt(fb, data, 1, 5), -ENOSPC);
  EXPECT_EQ(testing::ReadFileBytes(b), "abcde");

  // Faults limited to one path leave other files alone.
  fs.Heal();
  fs.OnlyFor(b);
  fs.Fail(FaultyFileSystem::Op::Read);
  fs.Fail(FaultyFileSystem::Op::Rename, EACCES);
  int fb2 = fs.Open(b, OpenHow::Read);  // descriptors opened from the path are followed
  ASSERT_GE(fb2, 0);
  char buf[2];
  EXPECT_EQ(fs.ReadAt(fa, buf, 2, 0), 2);
  EXPECT_EQ(fs.ReadAt(fb2, buf, 2, 0), -EIO);
  fs.Close(fb2);
  EXPECT_EQ(fs.Rename(b, dir.File("c")), -EACCES);
  EXPECT_EQ(fs.Rename(a, dir.File("c")), 0);
  fs.Close(fa);
  fs.Close(fb);
}

}  // namespace
}  // namespace codalith
