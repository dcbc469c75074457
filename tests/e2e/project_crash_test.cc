// A project build or synchronization killed at a write recovers to the symbols of a clean
// build: the short form of bench/crash_points.sh (a handful of kill points on a small tree;
// the script's header tells how to run the full form).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/program_runner.h"
#include "test_support.h"

namespace codalith::testing {
namespace {

// A few files of a few functions each, and a header; enough for the kill points to fall
// into the adds, the stores and the flush.
void MakeTree(const std::string& dir) {
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
  for (int f = 0; f < 14; ++f) {
    std::string text = "#include \"common.h\"\n";
    for (int s = 0; s < 12; ++s)
      text += "static int f" + std::to_string(f) + "_" + std::to_string(s) +
              "(int x)\n{\n  return x + " + std::to_string(s) + ";\n}\n\n";
    text += "struct s" + std::to_string(f) + " { int a; };\n";
    WriteFileBytes(dir + (f % 2 ? "/sub/" : "/") + "file" + std::to_string(f) + ".c", text);
  }
  WriteFileBytes(dir + "/common.h", "#define COMMON 1\ntypedef int common_t;\n");
}

TEST(ProjectCrash, KilledBuildsAndSynchronizationsRecoverEverySymbol) {
  ScopedTempDir dir;
  const std::string tree = dir.File("tree");
  MakeTree(tree);
  const std::string script = std::string(CODALITH_TEST_DATA) + "/../../bench/crash_points.sh";
  // A small page cache: pages reach the disk all through the run, in eviction order.
  const std::string command = "ORLBUFS=16 bash '" + script + "' '" + CODALITH_BINARY + "' '" +
                              tree + "' 4 '" + dir.File("work") + "' > '" + dir.File("out.txt") +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFileBytes(dir.File("out.txt"));
  EXPECT_NE(ReadFileBytes(dir.File("out.txt")).find("8 passed, 0 failed"), std::string::npos)
      << ReadFileBytes(dir.File("out.txt"));
}

// A build killed before it stored its first file leaves a project that opens cleanly with no
// files; its record of the trees it was given makes the next -ub finish it.
TEST(ProjectCrash, AnUnfinishedBuildIsFinishedByTheNextOpen) {
  ProgramRunner p;
  ASSERT_EQ(mkdir((p.home() + "/../work").c_str(), 0755), 0);
  // The name the project list keeps: without "..".
  const std::string work = std::filesystem::canonical(p.home() + "/../work").string();
  ASSERT_EQ(mkdir((work + "/empty").c_str(), 0755), 0);
  MakeTree(work + "/tree");
  const std::string project = work + "/P";
  ASSERT_EQ(p.Run({"--batch", "--new-project", project, "--add-tree", work + "/empty"}), 0)
      << p.lastStderr;
  EXPECT_FALSE(PathExists(project + ".NEW")) << "finished: no record left";
  // What the killed build had left: the empty project and its record.
  WriteFileBytes(project + ".NEW", "base " + work + "\ntree " + work + "/tree\n");

  ASSERT_EQ(p.Run({"--batch", "-p", project, "-ub"}), 0) << p.lastStderr;
  EXPECT_NE(p.lastStderr.find("was not finished when it was built"), std::string::npos)
      << p.lastStderr;
  EXPECT_FALSE(PathExists(project + ".NEW"));
  ASSERT_EQ(p.Run({"--batch", "-p", project, "--symbol-list"}), 0) << p.lastStderr;
  EXPECT_NE(p.lastStdout.find("f13_11"), std::string::npos) << p.lastStdout;
  EXPECT_NE(p.lastStdout.find("common_t"), std::string::npos) << p.lastStdout;
}

}  // namespace
}  // namespace codalith::testing
