// Opens one file into a buffer the way the editor does, with or without a private copy, and
// prints the line count so that nothing is optimized away. Timed from outside by
// bench/file_open.sh. With a private copy, which is made behind the window, it also waits for
// the copy to take its place, and prints to standard error the seconds until the open returned
// (what the user waits for) and until the copy was in place.
//
//   file_open_bench [--private | --shared] FILE

#include <chrono>
#include <cstdio>
#include <string>

#include "base/alerts.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "buffers/private_copy.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

using namespace codalith;

int main(int argc, char** argv) {
  bool privateCopy = true;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--private")
      privateCopy = true;
    else if (a == "--shared")
      privateCopy = false;
    else
      path = a;
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: file_open_bench [--private | --shared] FILE\n");
    return 2;
  }
  if (!InitDiskFiles(CachePagesForFileBufs(nullptr))) return 1;
  std::string temp = DirName(path);
  int scratch = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, temp, nullptr);
  SpecialBuffers special;
  if (scratch < 0 || !InitLineStore(scratch, temp) || !CreateSpecialBuffers(special)) return 1;
  FileOptions options;
  options.privateCopy = privateCopy;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  OpenResult r = OpenFileBuffer(path, options, MissingFile::Report);
  const Clock::time_point opened = Clock::now();
  FinishPrivateCopies(/*wait=*/true, options);
  const std::chrono::duration<double> open = opened - started, copied = Clock::now() - started;
  if (privateCopy && r.buffer)
    std::fprintf(stderr, "open %.3f s, copy in place %.3f s%s\n", open.count(), copied.count(),
                 (r.buffer->flags & kBufPrivateCopy) ? "" : " (no copy)");
  int status = r.buffer ? 0 : 1;
  if (r.buffer) std::printf("%d lines\n", LineCount(*r.buffer));
  ShutdownLineStore();
  DiskFiles().DiscardDiskFile(scratch);
  ShutdownDiskFiles();
  return status;
}
