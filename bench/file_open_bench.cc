// Opens one file into a buffer the way the editor does, with or without a private copy, and
// prints the line count so that nothing is optimized away. Timed from outside by
// bench/file_open.sh.
//
//   file_open_bench [--private | --shared] FILE

#include <cstdio>
#include <string>

#include "base/alerts.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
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
  OpenResult r = OpenFileBuffer(path, options, MissingFile::Report);
  int status = r.buffer ? 0 : 1;
  if (r.buffer) std::printf("%d lines\n", LineCount(*r.buffer));
  ShutdownLineStore();
  DiskFiles().DiscardDiskFile(scratch);
  ShutdownDiskFiles();
  return status;
}
