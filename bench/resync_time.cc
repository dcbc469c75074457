// Times the re-synchronization of an open project after one file changed, inside one running
// program: what the editor's background pass costs, without the program's start, the opening
// of the project and its closing (which a `-p NAME -ub` process adds).
//
//   resync_time PROJECT FILE [ROUNDS]
//
// The program starts as `codalith --batch -p PROJECT` would (the program directory is
// $CODALITH_HOME). Each round sets FILE's modification time one second later and times the
// steps of a synchronization: the time-stamp check of every project file, the parse and store
// of the flagged file, and the flush of the database. Prints each round and the medians, in
// milliseconds.

#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "base/alerts.h"
#include "bench/bench_program.h"
#include "core/app.h"
#include "project/current_project.h"
#include "project/project_db.h"
#include "project/project_sync.h"

using namespace codalith;

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: resync_time PROJECT FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  BenchProgram bench;
  App& app = bench.app;
  if (!bench.Start({"-p", argv[1]}) || CurrentProject() == kNoProject) {
    std::fprintf(stderr, "resync_time: cannot open project %s\n", argv[1]);
    return 1;
  }
  const ProjectHandle h = CurrentProject();
  std::printf("%zu files, %zu symbols\n", FileCount(h), SymbolCount(h));
  std::vector<double> check, store, flush, total;
  struct stat st;
  if (stat(argv[2], &st) != 0) {
    std::fprintf(stderr, "resync_time: cannot stat %s\n", argv[2]);
    return 1;
  }
  for (int r = 0; r < rounds; ++r) {
    struct timeval times[2] = {{st.st_mtime + r + 1, 0}, {st.st_mtime + r + 1, 0}};
    utimes(argv[2], times);
    const auto t0 = std::chrono::steady_clock::now();
    CheckTimeStamps(app, h, true, false);
    const size_t flagged = CountFilesNeedingSync(h).files;
    const auto t1 = std::chrono::steady_clock::now();
    SynchronizeFlaggedFiles(app, h, true, true, false);
    const auto t2 = std::chrono::steady_clock::now();
    FlushDatabase(h);
    const auto t3 = std::chrono::steady_clock::now();
    check.push_back(Ms(t0, t1));
    store.push_back(Ms(t1, t2));
    flush.push_back(Ms(t2, t3));
    total.push_back(Ms(t0, t3));
    std::printf("round %d: %zu flagged; check %.1f ms, store %.1f ms, flush %.1f ms\n", r, flagged,
                check.back(), store.back(), flush.back());
  }
  std::printf("median: check %.1f ms, store %.1f ms, flush %.1f ms, total %.1f ms\n", Median(check),
              Median(store), Median(flush), Median(total));
  RequestExit(app);
  CleanUp(app);
  SetFrontend(nullptr);
  return 0;
}
