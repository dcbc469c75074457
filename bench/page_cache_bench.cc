// Micro-benchmarks of the page cache over a 64 MB file made in $TMPDIR: a sequential pass
// with the sequential-load hint, and random 512-byte reads, for several cache sizes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "storage/disk_file_table.h"

using namespace codalith;

namespace {

// 64 MB, written below in 1 MB blocks, so the loop makes 64 writes; the random benchmark divides
// it by kPageSize to count its pages.
constexpr size_t kFileBytes = 64u << 20;

const std::string& TestFile() {
  // Built once, on the first call, as a static local: the file is filled with pseudo-random bytes
  // from the fixed seed 1, so every run reads the same contents, and an atexit handler unlinks it
  // by calling TestFile() again, which returns the path already built.
  static std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/codalith-bench-XXXXXX";
    int fd = mkstemp(p.data());
    std::vector<char> block(1 << 20);
    std::mt19937 rng(1);
    for (char& c : block) c = static_cast<char>(rng());
    for (size_t done = 0; done < kFileBytes; done += block.size())
      if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    close(fd);
    std::atexit([] { unlink(TestFile().c_str()); });
    return p;
  }();
  return path;
}

// range(0) is the cache size handed to InitDiskFiles; each iteration opens the file, sets the
// sequential hint and reads 64 KB chunks until ReadBytes returns zero or less, so one iteration is
// one full pass of kFileBytes.
void BM_SequentialRead(benchmark::State& state) {
  InitDiskFiles(static_cast<int>(state.range(0)));
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    int file = DiskFiles().OpenDiskFile(TestFile(), false, true);
    DiskFiles().SetFlags(file, kDfSequential);
    while (DiskFiles().ReadBytes(file, buffer.data(), static_cast<uint32_t>(buffer.size())) > 0) {
    }
    benchmark::DoNotOptimize(buffer.data());
    DiskFiles().CloseDiskFile(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  ShutdownDiskFiles();
}
BENCHMARK(BM_SequentialRead)
    ->Arg(128)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond);

// One open file serves every iteration: each picks a page index from 0 to pages-1 with rng() %
// pages and seeks to that index times kPageSize, so every read is page-aligned and one page long.
void BM_RandomRead(benchmark::State& state) {
  InitDiskFiles(static_cast<int>(state.range(0)));
  int file = DiskFiles().OpenDiskFile(TestFile(), false, true);
  std::mt19937_64 rng(7);
  uint8_t buffer[kPageSize];
  const uint64_t pages = kFileBytes / kPageSize;
  for (auto _ : state) {
    DiskFiles().SeekDiskFile(file, static_cast<uint32_t>((rng() % pages) * kPageSize));
    benchmark::DoNotOptimize(DiskFiles().ReadBytes(file, buffer, kPageSize));
  }
  DiskFiles().CloseDiskFile(file);
  ShutdownDiskFiles();
}
// The same cache sizes as the sequential pass.
BENCHMARK(BM_RandomRead)->Arg(128)->Arg(512)->Arg(1024)->Arg(4096);

}  // namespace
