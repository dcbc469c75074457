// Times the file list dialog over a project's files inside one running program: reading the
// project's file paths, building the list, and each key typed into the field (the list follows
// the field's text by type-to-find), as a user typing TEXT would.
//
//   file_list_time PROJECT TEXT [ROUNDS]
//
// The program starts as `codalith --batch -p PROJECT` would (the program directory is
// $CODALITH_HOME). Prints the medians in milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "base/alerts.h"
#include "base/dialog.h"
#include "base/options.h"
#include "bench/bench_program.h"
#include "core/app.h"
#include "editor/file_list_dialog.h"
#include "project/current_project.h"
#include "project/project_db.h"
#include "project/project_file_paths.h"

using namespace codalith;

namespace {

using Timer = std::chrono::steady_clock;

double Ms(Timer::time_point a, Timer::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: file_list_time PROJECT TEXT [ROUNDS]\n");
    return 2;
  }
  const std::string text = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  BenchProgram bench;
  App& app = bench.app;
  if (!bench.Start({"-p", argv[1]}) || CurrentProject() == kNoProject) {
    std::fprintf(stderr, "file_list_time: cannot open project %s\n", argv[1]);
    return 1;
  }
  app.options.word |= opt::kFileListsShowProject;
  std::vector<double> paths, open, key, keyMax;
  size_t files = 0, shown = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = Timer::now();
    files = ProjectFilePaths(CurrentProject()).size();
    paths.push_back(Ms(t0, Timer::now()));
    double worst = 0;
    Timer::time_point opened;
    bench.frontend.dialogScripts.push_back([&](Dialog& d) {
      open.push_back(Ms(opened, Timer::now()));
      const int field = d.IndexOf(86), list = d.IndexOf(87);
      for (size_t n = 1; n <= text.size(); ++n) {
        const auto k0 = Timer::now();
        d.UserSetText(field, text.substr(0, n));
        const double ms = Ms(k0, Timer::now());
        key.push_back(ms);
        worst = std::max(worst, ms);
      }
      shown = static_cast<size_t>(d.shownEnd(list) < 0 ? d.ItemCount(list)
                                                       : d.shownEnd(list) - d.shownFirst(list));
      d.Escape();
    });
    FileListDialogOptions o;
    o.title = "Open";
    o.firstButton = "&Open";
    o.allowWholeProject = true;
    o.start = FileListStart::ProjectFiles;
    opened = Timer::now();
    RunFileListDialog(app, o);
    keyMax.push_back(worst);
  }
  std::printf("%zu files; \"%s\" leaves %zu rows\n", files, text.c_str(), shown);
  std::printf(
      "median: file paths %.1f ms, dialog open %.1f ms, per key %.3f ms (worst key %.3f ms)\n",
      Median(paths), Median(open), Median(key), Median(keyMax));
  RequestExit(app);
  CleanUp(app);
  SetFrontend(nullptr);
  return 0;
}
