// Reads a file once through the page cache, the way loading does (sequential-load hint,
// large reads), or makes random 512-byte reads; --direct makes the same random reads with
// pread and no cache, as the baseline. Prints a checksum so that nothing is optimized away.
//
//   page_cache_read [--pages N] [--chunk BYTES] [--random COUNT [--direct]] FILE

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/disk_file_table.h"

using namespace codalith;

int main(int argc, char** argv) {
  int pages = CachePagesForFileBufs(nullptr);
  uint32_t chunk = 64 * 1024;
  long randomReads = 0;
  bool direct = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pages" && i + 1 < argc) {
      pages = std::atoi(argv[++i]);
    } else if (a == "--chunk" && i + 1 < argc) {
      chunk = static_cast<uint32_t>(std::atol(argv[++i]));
    } else if (a == "--random" && i + 1 < argc) {
      randomReads = std::atol(argv[++i]);
    } else if (a == "--direct") {
      direct = true;
    } else {
      path = a;
    }
  }
  if (path.empty() || chunk == 0) {
    std::fprintf(stderr,
                 "usage: page_cache_read [--pages N] [--chunk BYTES] "
                 "[--random COUNT [--direct]] FILE\n");
    return 2;
  }
  uint64_t sum = 0;
  std::vector<uint8_t> buffer(std::max<uint32_t>(chunk, kPageSize));
  std::mt19937_64 rng(42);

  if (direct) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return 1;
    uint64_t pageCount = static_cast<uint64_t>(lseek(fd, 0, SEEK_END)) / kPageSize;
    for (long i = 0; i < randomReads; ++i) {
      off_t at = static_cast<off_t>((rng() % pageCount) * kPageSize);
      if (pread(fd, buffer.data(), kPageSize, at) != kPageSize) return 1;
      sum += buffer[i % kPageSize];
    }
    close(fd);
    std::printf("%llu\n", static_cast<unsigned long long>(sum));
    return 0;
  }

  if (!InitDiskFiles(pages)) return 1;
  int file = DiskFiles().OpenDiskFile(path, false, true);
  if (file < 0) return 1;
  if (randomReads > 0) {
    uint64_t pageCount = DiskFiles().fileSize(file) / kPageSize;
    for (long i = 0; i < randomReads; ++i) {
      DiskFiles().SeekDiskFile(file, static_cast<uint32_t>((rng() % pageCount) * kPageSize));
      if (DiskFiles().ReadBytes(file, buffer.data(), kPageSize) != kPageSize) return 1;
      sum += buffer[i % kPageSize];
    }
  } else {
    DiskFiles().SetFlags(file, kDfSequential);
    for (;;) {
      int64_t got = DiskFiles().ReadBytes(file, buffer.data(), chunk);
      if (got < 0) return 1;
      if (got == 0) break;
      for (int64_t k = 0; k < got; k += 4096) sum += buffer[static_cast<size_t>(k)];
    }
  }
  DiskFiles().CloseDiskFile(file);
  ShutdownDiskFiles();
  std::printf("%llu\n", static_cast<unsigned long long>(sum));
  return 0;
}
