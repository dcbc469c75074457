// Long random sequences of reads, writes (past the end too), flushes, copies, truncations and
// close/reopen through the disk-file table, checked after every step against a plain string
// per file. The cache is tiny, so pages are evicted and flushed all the time.

#include <gtest/gtest.h>

#include <random>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "storage/disk_file_table.h"
#include "test_support.h"

namespace codalith {
namespace {

struct ModelFile {
  std::string path;
  int slot = kNoDiskFile;
  std::string bytes;
  int extraRefs = 0;
};

void ModelWrite(std::string& bytes, size_t at, std::string_view data) {
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), '\0');
  bytes.replace(at, data.size(), data);
}

void RunRandomSequence(uint32_t seed, int cachePages, int steps) {
  SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << cachePages << " pages");
  ASSERT_TRUE(InitDiskFiles(cachePages));
  testing::ScopedTempDir dir;
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  std::vector<ModelFile> files(3);
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].path = dir.File("f" + std::to_string(i));
    files[i].slot = DiskFiles().OpenDiskFile(files[i].path, /*create=*/true, /*readOnly=*/false);
    ASSERT_GE(files[i].slot, 0);
  }
  const uint32_t kLimit = 12000;  // keeps every file a few dozen pages long

  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step);
    ModelFile& f = files[pick(0, 2)];
    uint32_t size = static_cast<uint32_t>(f.bytes.size());
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2: {  // write, possibly leaving a gap past the end
        uint32_t at = pick(0, std::min(size + 700, kLimit));
        std::string data(pick(0, 1500), '\0');
        for (char& c : data) c = static_cast<char>(pick(0, 255));
        ASSERT_TRUE(DiskFiles().SeekDiskFile(f.slot, at));
        ASSERT_EQ(DiskFiles().WriteBytes(f.slot, data.data(), static_cast<uint32_t>(data.size())),
                  static_cast<int64_t>(data.size()));
        ModelWrite(f.bytes, at, data);
        break;
      }
      case 3:
      case 4: {  // read, possibly past the end
        uint32_t at = pick(0, size + 100);
        uint32_t n = pick(0, 1500);
        std::string got(n, '\0');
        ASSERT_TRUE(DiskFiles().SeekDiskFile(f.slot, at));
        int64_t r = DiskFiles().ReadBytes(f.slot, got.data(), n);
        std::string want = at < size ? f.bytes.substr(at, n) : std::string();
        ASSERT_EQ(r, static_cast<int64_t>(want.size()));
        got.resize(static_cast<size_t>(r));
        ASSERT_EQ(got, want);
        ASSERT_EQ(DiskFiles().filePosition(f.slot), at + want.size());
        break;
      }
      case 5: {  // copy from any file (the same one too) to a place in this one
        ModelFile& src = files[pick(0, 2)];
        uint32_t srcSize = static_cast<uint32_t>(src.bytes.size());
        uint32_t from = pick(0, srcSize);
        uint32_t count = pick(0, std::min<uint32_t>(srcSize - from, 5000));
        uint32_t to = pick(0, std::min(size + 300, kLimit));
        ASSERT_TRUE(DiskFiles().SeekDiskFile(f.slot, to));
        ASSERT_TRUE(DiskFiles().CopyBytes(src.slot, from, f.slot, count));
        // The model copies step by step as well, which matters when the ranges overlap.
        for (uint32_t done = 0; done < count; done += kCopyStepBytes) {
          uint32_t n = std::min(kCopyStepBytes, count - done);
          std::string chunk = src.bytes.substr(from + done, n);
          ModelWrite(f.bytes, to + done, chunk);
        }
        break;
      }
      case 6:  // flush, sometimes with a commit to the disk
        ASSERT_TRUE(DiskFiles().FlushDiskFile(f.slot, pick(0, 1) == 1));
        break;
      case 7: {  // close and reopen; the disk must then hold exactly the model
        if (f.extraRefs > 0 && pick(0, 1)) {
          ASSERT_TRUE(DiskFiles().CloseDiskFile(f.slot));
          --f.extraRefs;
          break;
        }
        while (f.extraRefs > 0) {
          ASSERT_TRUE(DiskFiles().CloseDiskFile(f.slot));
          --f.extraRefs;
        }
        ASSERT_TRUE(DiskFiles().CloseDiskFile(f.slot));
        ASSERT_EQ(DiskFiles().Get(f.slot), nullptr);
        ASSERT_EQ(testing::ReadFileBytes(f.path), f.bytes);
        f.slot = DiskFiles().OpenDiskFile(f.path, /*create=*/false, /*readOnly=*/false);
        ASSERT_GE(f.slot, 0);
        if (pick(0, 2) == 0) DiskFiles().SetFlags(f.slot, kDfSequential);
        break;
      }
      case 8:  // another opener of the same file
        ASSERT_EQ(DiskFiles().OpenDiskFile(f.path, /*create=*/false, /*readOnly=*/false), f.slot);
        ++f.extraRefs;
        break;
      case 9:
        if (pick(0, 3) == 0) {
          ASSERT_TRUE(DiskFiles().TruncateDiskFile(f.slot));
          f.bytes.clear();
        } else if (DiskFiles().fileFlags(f.slot) & kDfSequential) {
          DiskFiles().ClearFlags(f.slot, kDfSequential);
        } else {
          DiskFiles().SetFlags(f.slot, kDfSequential);
        }
        break;
    }
    // After every step: sizes agree, the cache is consistent, and the file reads back whole.
    ASSERT_EQ(DiskFiles().fileSize(f.slot), f.bytes.size());
    ASSERT_TRUE(DiskFiles().cache().InvariantsHold());
    std::string all(f.bytes.size(), '\0');
    ASSERT_TRUE(DiskFiles().SeekDiskFile(f.slot, 0));
    ASSERT_EQ(DiskFiles().ReadBytes(f.slot, all.data(), static_cast<uint32_t>(all.size())),
              static_cast<int64_t>(all.size()));
    ASSERT_EQ(all, f.bytes);
  }
  for (ModelFile& f : files) {
    while (f.extraRefs-- > 0) ASSERT_TRUE(DiskFiles().CloseDiskFile(f.slot));
    ASSERT_TRUE(DiskFiles().CloseDiskFile(f.slot));
    ASSERT_EQ(testing::ReadFileBytes(f.path), f.bytes);
  }
  ShutdownDiskFiles();
}

class PageCacheRandom : public ::testing::Test {
 protected:
  void SetUp() override { SetFrontend(&frontend); }
  void TearDown() override {
    ShutdownDiskFiles();
    SetFrontend(nullptr);
  }
  BatchFrontend frontend{BatchFrontend::Output::Record};
};

TEST_F(PageCacheRandom, MatchesAStringModelUnderConstantEviction) {
  const struct {
    uint32_t seed;
    int pages;
  } runs[] = {{1, 2}, {2, 3}, {3, 8}, {4, 8}, {5, 40}};
  for (const auto& r : runs) RunRandomSequence(r.seed, r.pages, 1500);
  EXPECT_TRUE(frontend.lines.empty()) << frontend.lines.front();
}

}  // namespace
}  // namespace codalith
