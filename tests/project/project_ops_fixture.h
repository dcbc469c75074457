#pragma once
// The project operations under test: a line store, an application record with every command
// registered (a recording front end whose waits advance a fake clock), a PROJECTS.DB and a
// source tree of the test's own in a temporary folder.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/command_numbers.h"
#include "buffers/line_store_fixture.h"
#include "core/app_fixture.h"
#include "core/command_dispatch.h"
#include "platform/fs_util.h"
#include "project/current_project.h"
#include "project/parse_ahead.h"
#include "project/project_db.h"
#include "project/project_list.h"
#include "project/project_open.h"
#include "test_support.h"
#include "view/document_window.h"

namespace codalith::testing {

class ProjectOpsTest : public LineStoreTest {
 protected:
  void SetUp() override {
    LineStoreTest::SetUp();
    fx_ = std::make_unique<AppFixture>();
    App& a = fx_->app;
    a.dirs.program = dir_.path();
    a.dirs.startup = dir_.path();
    a.state = AppState::Running;
    // Projects leave the working folder alone unless a test asks; no background work either.
    a.options.word &=
        ~(opt::kNewProjectChangeToRoot | opt::kBackgroundSync | opt::kAddNewFilesAutomatically);
    SetProjectListPath(dir_.File("PROJECTS.DB"));
    SetParseWorkers(-1);
  }
  void TearDown() override {
    CloseAllDatabases();
    SetCurrentProject(kNoProject);
    SetProjectListPath("");
    SetParseWorkers(-1);
    fx_.reset();
    SetProjectLockHooks({});
    LineStoreTest::TearDown();
  }

  App& app() { return fx_->app; }
  TestFrontend& ui() { return fx_->frontend; }
  bool Run(CommandNumber command) { return RunCommand(fx_->app, command); }

  // A source file under the test folder, with a last-write time of `mtime` seconds.
  std::string Write(const std::string& relative, const std::string& text, long mtime = 1000) {
    std::string path = dir_.File(relative);
    MakeDirectories(DirName(path));
    WriteFileBytes(path, text);
    SetTime(path, mtime);
    return path;
  }
  static void SetTime(const std::string& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  // Creates project `base` in the test folder as the current project (no files yet).
  // The title of the current project's Add File dialog.
  std::string AddFileTitle() {
    return "Add to Project: \"" + GetProject(CurrentProject())->name + "\"";
  }
  ProjectHandle NewProject(const std::string& base = "APP") {
    ui().promptAnswers = {dir_.File(base)};
    // New Project goes on to Add File..., which is closed.
    ui().ExpectDialog("Add to Project: \"" + dir_.File(base) + "\"", {"escape"});
    EXPECT_TRUE(Run(kCmdNewProject));
    return CurrentProject();
  }

  // Lines the front end recorded that start with `prefix`, without it.
  std::vector<std::string> Recorded(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : fx_->frontend.lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }
  // Message boxes of every kind (not prompts, status lines or beeps).
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& l : fx_->frontend.lines)
      for (const char* kind : {"info: ", "error: ", "question: ", "stop: "})
        if (l.rfind(kind, 0) == 0) out.push_back(l);
    return out;
  }

  // The stored paths in file index order.
  static std::vector<std::string> StoredPaths(ProjectHandle h) {
    std::vector<std::string> out;
    for (size_t i = 0; i < FileCount(h); ++i) {
      FileRecord r;
      ReadFileRecord(h, static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, i))), &r);
      out.push_back(r.path);
    }
    return out;
  }
  static bool HasSymbol(ProjectHandle h, const std::string& name) {
    return FindSymbol(h, name, -1, 0).found;
  }

  std::unique_ptr<AppFixture> fx_;
};

}  // namespace codalith::testing
