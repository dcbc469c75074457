// Searches a whole file for a word, from the first line to the last, the way the editor does:
// the file is loaded into a buffer (reading the file itself, no private copy) and FindNext
// steps the compiled pattern over its lines. Prints the number of lines that match, like
// `grep -c`, so that both can be timed side by side (search_file.sh).
//
//   search_file [--fold] [--regex] [--by-lines] [--phases] WORD FILE
//
// --by-lines steps with FindNextByLines, the line-at-a-time reference, instead of FindNext;
// --phases prints the seconds spent loading and searching to standard error.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "search/find.h"
#include "search/pattern.h"
#include "storage/disk_file_table.h"

using namespace codalith;

int main(int argc, char** argv) {
  bool fold = false, regex = false, byLines = false, phases = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (!std::strcmp(argv[i], "--fold"))
      fold = true;
    else if (!std::strcmp(argv[i], "--regex"))
      regex = true;
    else if (!std::strcmp(argv[i], "--by-lines"))
      byLines = true;
    else if (!std::strcmp(argv[i], "--phases"))
      phases = true;
  }
  if (argc - i != 2) {
    std::fprintf(stderr,
                 "usage: search_file [--fold] [--regex] [--by-lines] [--phases] WORD FILE\n");
    return 2;
  }
  std::string word = argv[i], path = argv[i + 1];
  using Clock = std::chrono::steady_clock;
  const Clock::time_point started = Clock::now();
  if (!InitDiskFiles(128)) return 1;
  std::string scratchPath;
  int scratch = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, "/tmp", &scratchPath);
  if (scratch < 0 || !InitLineStore(scratch)) return 1;
  FileOptions options;
  options.privateCopy = false;
  LoadFailure failure{};
  FileBuffer* buffer = LoadFileBuffer(path, options, /*readOnly=*/true, &failure);
  if (!buffer) {
    std::fprintf(stderr, "cannot load %s\n", path.c_str());
    return 1;
  }
  const Clock::time_point loaded = Clock::now();
  std::unique_ptr<CompiledPattern> pattern;
  if (TryCompilePattern(word, {.regularExpression = regex, .foldCase = fold}, pattern) !=
      PatternStatus::Ok)
    return 1;
  pattern->forward = true;
  const int32_t lines = LineCount(*buffer);
  int32_t line = 0, start = 0, end = 0;
  long matching = 0;
  while (line < lines) {
    const FindResult r = byLines ? FindNextByLines(*buffer, 0, lines, line, start, end, *pattern)
                                 : FindNext(*buffer, 0, lines, line, start, end, *pattern);
    if (r != FindResult::Found) break;
    ++matching;  // one per line, as grep -c counts
    ++line;
    start = 0;
  }
  std::printf("%ld\n", matching);
  if (phases) {
    const std::chrono::duration<double> load = loaded - started, search = Clock::now() - loaded;
    std::fprintf(stderr, "load %.3f s, search %.3f s\n", load.count(), search.count());
  }
  ShutdownLineStore();
  DiskFiles().DiscardDiskFile(scratch);
  ShutdownDiskFiles();
  return 0;
}
