// Start-up and shut-down in one process, with the program directory and settings in a
// temporary folder and a scripted headless front end.

#include "app/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/app_fixture.h"
#include "platform/fs_util.h"
#include "test_support.h"

namespace codalith {
namespace {

using testing::AppFixture;
using testing::ScopedTempDir;

struct StartupTest : ::testing::Test, AppFixture {
  StartupTest() {
    setenv("CODALITH_HOME", (dir.path() + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  }
  ~StartupTest() override {
    unsetenv("CODALITH_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_RUNTIME_DIR");
  }
  // Runs the whole program with an Exit already queued behind whatever the test queued.
  int RunToExit(const std::vector<std::string>& args = {}) {
    CoreMessage exit{MessageKind::Command};
    exit.command = 24;
    queue.Post(exit);
    return RunProgram(app, args);
  }
  std::string Setting(const char* name) {
    SettingsStore s;
    s.Open(dir.path() + "/config/codalith/settings.conf", "", nullptr);
    return s.Get(name).value_or("<absent>");
  }
  ScopedTempDir dir;
};

TEST_F(StartupTest, FirstStartUsesTheScreenLessThirtyPixelsMaximized) {
  EXPECT_EQ(RunToExit(), 0);
  EXPECT_EQ(frontend.FrameNormalRect(), (FrameRect{30, 30, 1250, 994}));
  EXPECT_EQ(frontend.FrameShowState(), FrameShow::Maximized);
  EXPECT_EQ(frontend.title(), "Codalith");
  EXPECT_EQ(Setting("WindowRect"), "30, 30, 1250, 994");
  EXPECT_EQ(Setting("WindowShow"), "1");
}

TEST_F(StartupTest, AMinimizedFrameKeepsTheSavedNormalRectangle) {
  // The saved placement is used at the next start, and a minimized frame at exit leaves the
  // normal rectangle alone while WindowShow becomes 2.
  ASSERT_EQ(RunToExit(), 0);
  app.state = AppState::Starting;
  SettingsStore s;
  ASSERT_TRUE(s.Open(dir.path() + "/config/codalith/settings.conf", "", nullptr));
  s.Set("WindowRect", "10, 20, 500, 400");
  s.Set("WindowShow", "0");
  codalith::testing::TestHooksOf(app).copySystemClipboard = [this](App&) {
    // The frame exists now: the user minimizes it (and it had been moved meanwhile).
    frontend.SetFrameState({0, 0, 5, 5}, FrameShow::Minimized);
  };
  EXPECT_EQ(frontend.FrameNormalRect(), (FrameRect{30, 30, 1250, 994}));
  ASSERT_EQ(RunToExit(), 0);
  EXPECT_EQ(Setting("WindowRect"), "10, 20, 500, 400");
  EXPECT_EQ(Setting("WindowShow"), "2");
}

TEST_F(StartupTest, FirstRunQuestionsCreateHeaderProjectsAndRestoreSync) {
  std::string home = dir.path() + "/home";
  ASSERT_TRUE(MakeDirectories(home));
  testing::WriteFileBytes(home + "/newsetup.ini", "");
  std::vector<std::string> created;
  codalith::testing::TestHooksOf(app).createProjectNamed = [&](App& a, const std::string& name) {
    EXPECT_FALSE(a.options.Has(opt::kBackgroundSync)) << "sync is off while projects are made";
    created.push_back(name);
    return true;
  };
  int saves = 0;
  codalith::testing::TestHooksOf(app).saveConfigurationAll = [&](App&) {
    ++saves;
    return true;
  };
  // Yes to the headers, "WinSDK" then "Qt" (then cancel), Yes/No to the symbol path, and No
  // to a new source project.
  frontend.answers = {AlertButton::Yes, AlertButton::Yes, AlertButton::Ok, AlertButton::No,
                      AlertButton::No};
  frontend.promptAnswers = {std::string("WinSDK"), std::string("Qt"), std::nullopt};
  ASSERT_EQ(RunToExit(), 0);
  EXPECT_FALSE(PathExists(home + "/newsetup.ini"));
  EXPECT_EQ(created, (std::vector<std::string>{"WinSDK", "Qt"}));
  EXPECT_EQ(app.options.projectSymbolPath, "WinSDK");
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(app.options.Has(opt::kBackgroundSync));
  EXPECT_NE(std::find(frontend.lines.begin(), frontend.lines.end(),
                      "prompt: Create Header File Project: New name for common header project #2:"),
            frontend.lines.end());
}

TEST_F(StartupTest, ScratchFileLivesForTheRunOnly) {
  std::string scratch;
  codalith::testing::TestHooksOf(app).copySystemClipboard = [&](App& a) {
    scratch = a.scratchPath;
  };
  ASSERT_EQ(RunToExit(), 0);
  EXPECT_EQ(DirName(scratch), dir.path() + "/home");
  EXPECT_EQ(BaseName(scratch).substr(0, 2), "TF");
  EXPECT_FALSE(PathExists(scratch));
}

TEST_F(StartupTest, AFailedStartShowsWhyAndReturnsFailure) {
  // The program directory cannot be made: a file stands where it should be.
  testing::WriteFileBytes(dir.path() + "/home", "x");
  EXPECT_EQ(RunProgram(app, {}), 1);
  EXPECT_NE(std::find(frontend.lines.begin(), frontend.lines.end(),
                      "error: Codalith cannot initialize: Incomplete Codalith registry "
                      "installation."),
            frontend.lines.end());
}

}  // namespace
}  // namespace codalith
