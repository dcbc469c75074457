// Times recovery checkpoints of a large buffer with a few edits scattered over it, inside one
// running program, and reports what each checkpoint wrote.
//
//   checkpoint_time FILE [ROUNDS] [EDITS]
//
// The program starts as `codalith --batch FILE` would (the program directory is
// $CODALITH_HOME). Each round replaces EDITS lines (default 10) spread evenly over the file,
// then writes a checkpoint. Prints each round (milliseconds, bytes of the recovery file) and
// the medians.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/services.h"
#include "platform/fs_util.h"

using namespace codalith;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The size of the one *.RCO file in `folder`.
uint64_t RecoveryFileSize(const std::string& folder) {
  std::vector<DirEntry> names;
  if (CurrentFileSystem().ListDirectory(folder, &names) != 0) return 0;
  for (const DirEntry& e : names) {
    if (e.name.size() < 4 || e.name.compare(e.name.size() - 4, 4, ".RCO") != 0) continue;
    struct stat st;
    if (stat(JoinPath(folder, e.name).c_str(), &st) == 0) return st.st_size;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: checkpoint_time FILE [ROUNDS] [EDITS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  const int edits = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
  BenchProgram bench;
  App& app = bench.app;
  if (!bench.Start({argv[1]})) {
    std::fprintf(stderr, "checkpoint_time: cannot start\n");
    return 1;
  }
  FileBuffer* buffer = nullptr;
  for (FileBuffer* b : AllFileBuffers())
    if (!b->special()) buffer = b;
  if (!buffer) {
    std::fprintf(stderr, "checkpoint_time: cannot open %s\n", argv[1]);
    return 1;
  }
  const int32_t lines = LineCount(*buffer);
  std::printf("%d lines\n", lines);
  std::vector<double> ms, bytes;
  for (int r = 0; r < rounds; ++r) {
    BeginEdit(*buffer);
    for (int e = 0; e < edits; ++e) {
      const int32_t line = static_cast<int32_t>((int64_t{lines} * e + r * 7919) / edits) % lines;
      ReplaceLine(*buffer, line, "/* edited in round " + std::to_string(r) + " */");
    }
    EndEdit(*buffer);
    const auto t0 = std::chrono::steady_clock::now();
    app.session->WriteCheckpoint(app);
    const double t =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const uint64_t size = RecoveryFileSize(app.dirs.program);
    std::printf("round %d: %.1f ms, recovery file %llu bytes\n", r, t,
                static_cast<unsigned long long>(size));
    ms.push_back(t);
    bytes.push_back(static_cast<double>(size));
  }
  std::printf("median: %.1f ms, %.0f bytes per checkpoint\n", Median(ms), Median(bytes));
  app.session->DiscardRecoveryFile(app);
  return 0;
}
