/*
 * Runs ProcessCommandLine and its option-scanning helpers against a fixture whose hooks only log
 * what would happen. Opened files are logged as "path:line", symbol jumps by name, and only the
 * project "Known" opens. Each test passes an argument list, then compares those logs with the
 * messages the batch front end recorded.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "core/app_fixture.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::AppFixture;

struct CommandLineTest : ::testing::Test, AppFixture {
  // A fixed start-up folder makes every relative name resolve to a predictable absolute path.
  CommandLineTest() {
    app.dirs.startup = "/home/u/src";
    app.dirs.program = "/home/u/.local/share/codalith";
    codalith::testing::TestHooksOf(app).openFile = [this](App&, const std::string& path, int line) {
      opened.push_back(path + ":" + std::to_string(line));
      return true;
    };
    codalith::testing::TestHooksOf(app).jumpToSymbol = [this](App&, const std::string& s) {
      jumped.push_back(s);
    };
    // Any other name fails to open, which gives the "Could not open project" error one test
    // expects.
    codalith::testing::TestHooksOf(app).openProjectByName = [](App&, const std::string& name) {
      return name == "Known";
    };
  }
  // Messages keeps the recorded lines that do not start with "beep".
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (auto& l : frontend.lines)
      if (l.rfind("beep", 0) != 0) out.push_back(l);
    return out;
  }
  std::vector<std::string> opened, jumped;
};

TEST_F(CommandLineTest, LineNumbersApplyToTheNextFileOnly) {
  ProcessCommandLine(app, {"+12", "file.c", "other.c", "+0", "a.c", "+1", "/abs/b.c", "+sub/c.c"});
  EXPECT_EQ(opened,
            (std::vector<std::string>{"/home/u/src/file.c:11", "/home/u/src/other.c:0",
                                      "/home/u/src/a.c:0", "/abs/b.c:0", "/home/u/src/sub/c.c:0"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CommandLineTest, BadArgumentsReportAndProcessingGoesOn) {
  // A lone "+", the unknown "-z", the failing "-p Unknown" and a trailing "-f" with no name each
  // give one error, in argument order. x.c still opens.
  ProcessCommandLine(app, {"+", "x.c", "-z", "-p", "Unknown", "-f"});
  EXPECT_EQ(opened, (std::vector<std::string>{"/home/u/src/x.c:0"}));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "error: Line number or file name should follow `+'.",
                            "error: Invalid Option: -z",
                            "error: Could not open project Unknown.",
                            "error: You must specify a symbol name with the /f option.",
                        }));
  EXPECT_TRUE(jumped.empty());
}

TEST_F(CommandLineTest, AProjectOptionReturnsToTheStartupFolder) {
  // The working folder is moved away, so the test can show that "-p" brings it back and that x.c
  // resolves against the start-up folder.
  app.dirs.working = "/home/u/other";
  ProcessCommandLine(app, {"-p", "Known", "x.c"});
  EXPECT_EQ(app.dirs.workingFolder(), "/home/u/src");
  EXPECT_EQ(opened, std::vector<std::string>{"/home/u/src/x.c:0"});
}

TEST_F(CommandLineTest, SymbolJumpHappensAfterTheLastArgument) {
  bool workspaceWindows = true;
  codalith::testing::TestHooksOf(app).restoreWorkspace = [&](App&, bool windows) {
    workspaceWindows = windows;
  };
  // "-f main" comes before "-p Known" here, so the recorded jump shows it is not lost when the
  // project option follows.
  auto r = ProcessCommandLine(app, {"-f", "main", "-p", "Known"});
  EXPECT_EQ(jumped, (std::vector<std::string>{"main"}));
  EXPECT_TRUE(r.projectOption);
  EXPECT_FALSE(workspaceWindows) << "a named symbol keeps the workspace's windows shut";
  EXPECT_TRUE(Messages().empty());
}

// With a project open, a bare name that is no file of the start-up folder names a symbol or a
// project file; a file that is there, or a name with a folder, opens as a file.
TEST_F(CommandLineTest, BareNamesWithAProjectOpenAreLookedUp) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes(dir.File("here.c"), "");
  app.dirs.startup = dir.path();
  bool projectOpen = true;
  codalith::testing::TestHooksOf(app).isProjectOpen = [&](App&) { return projectOpen; };
  std::vector<std::string> looked;
  codalith::testing::TestHooksOf(app).openSymbolOrProjectFile = [&](App&, const std::string& name,
                                                                    int line) {
    looked.push_back(name + ":" + std::to_string(line));
  };
  auto r = ProcessCommandLine(app, {"+5", "helper", "here.c", "sub/x.c"});
  EXPECT_EQ(looked, (std::vector<std::string>{"helper:4"}));
  EXPECT_EQ(opened,
            (std::vector<std::string>{dir.File("here.c") + ":0", dir.File("sub/x.c") + ":0"}));
  EXPECT_TRUE(r.namedFileOrSymbol);

  projectOpen = false;
  looked.clear();
  opened.clear();
  // With no project open, the same bare name is opened as a file in the start-up folder.
  ProcessCommandLine(app, {"helper"});
  EXPECT_TRUE(looked.empty());
  EXPECT_EQ(opened, (std::vector<std::string>{dir.File("helper") + ":0"}));
}

TEST_F(CommandLineTest, SynchronizeAndExitRunsCommand135ThenClosesTheFrame) {
  auto r = ProcessCommandLine(app, {"-ub"});
  EXPECT_TRUE(r.synchronize);
  EXPECT_TRUE(r.exitAfterSync);
  auto m = queue.Take();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->kind, MessageKind::Close);
}

TEST_F(CommandLineTest, ConfigurationAndWorkspaceFilesAreRecognisedByExtension) {
  std::string loadedConfig, loadedWorkspace;
  codalith::testing::TestHooksOf(app).loadConfigurationFrom = [&](App&, const std::string& p) {
    loadedConfig = p;
    return true;
  };
  codalith::testing::TestHooksOf(app).loadWorkspace = [&](App&, const std::string& p) {
    loadedWorkspace = p;
    return true;
  };
  // The upper-case ".WK" is still recognised. "../w" is resolved against /home/u/src, and neither
  // file opens as a document.
  ProcessCommandLine(app, {"my.cf", "../w/Work.WK"});
  EXPECT_EQ(loadedConfig, "/home/u/src/my.cf");
  EXPECT_EQ(app.dirs.configFile, "/home/u/src/my.cf");
  EXPECT_EQ(loadedWorkspace, "/home/u/w/Work.WK");
  EXPECT_TRUE(opened.empty());
}

TEST_F(CommandLineTest, ProjectOptionsAreRecognised) {
  EXPECT_TRUE(HasProjectOption({"a.c", "-p", "X"}));
  EXPECT_TRUE(HasProjectOption({"-pt", "X"}));
  EXPECT_FALSE(HasProjectOption({"-pc"}));
  EXPECT_FALSE(HasProjectOption({"/p", "X"})) << "a leading slash is a path";
  EXPECT_TRUE(WantsUsage({"a.c", "-?"}));
}

}  // namespace
}  // namespace codalith
