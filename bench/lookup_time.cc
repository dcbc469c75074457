// Times definition lookups inside one process, with the project already open: what Jump To
// Definition costs once the index is in memory (the --lookup command adds the program's start
// and the reading of the index).
//
//   lookup_time PROJECT NAME...
//
// For each name: the number of definitions found, the first lookup (records read from the
// file) and the median of RUNS (default 101) quiet lookups, in microseconds; then the medians
// over all names.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/alerts.h"
#include "project/find_definitions.h"
#include "project/project_list.h"

using namespace codalith;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lookup_time PROJECT NAME...\n");
    return 2;
  }
  const char* runsText = std::getenv("RUNS");
  const int runs = runsText ? std::max(1, std::atoi(runsText)) : 101;
  const auto name = ProjectRecordName(FindProjectRecord(argv[1]));
  ProjectHandle h = kNoProject;
  if (name) {
    AlertSuppression quiet;
    h = OpenDatabase(*name);
  }
  if (h == kNoProject) {
    std::fprintf(stderr, "lookup_time: cannot open project %s\n", argv[1]);
    return 1;
  }
  LookupScope scope;
  scope.current = h;
  std::vector<double> medians;
  std::vector<double> firsts;
  for (int i = 2; i < argc; ++i) {
    const LookupRequest request = RequestForName(argv[i]);
    std::vector<double> times;
    size_t found = 0;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      found = FindDefinitions(scope, request, kLookupOpenBuffers | kLookupQuiet).size();
      times.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    firsts.push_back(times.front());
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    medians.push_back(times[static_cast<size_t>(runs / 2)]);
    std::printf("%-28s %4zu found  first %9.1f us  median %9.1f us\n", argv[i], found,
                firsts.back(), medians.back());
  }
  std::sort(medians.begin(), medians.end());
  std::sort(firsts.begin(), firsts.end());
  std::printf("over %zu names: first lookup median %.1f us, repeated lookup median %.1f us\n",
              medians.size(), firsts[firsts.size() / 2], medians[medians.size() / 2]);
  CloseDatabase(h);
  return 0;
}
