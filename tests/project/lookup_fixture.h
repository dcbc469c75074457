#pragma once
// Lookups over real files: a line store and an application record (editing_fixture.h), a
// PROJECTS.DB of the test's own, projects built from source files by the parser, and windows
// opened on files the way the Open command opens them.

#include <string>
#include <vector>

#include "editor/editing_fixture.h"
#include "editor/file_commands.h"
#include "parse/line_source.h"
#include "platform/file_stamp.h"
#include "project/current_project.h"
#include "project/file_symbols.h"
#include "project/project_list.h"

namespace codalith {

class LookupTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    SetProjectListPath(dir_.File("PROJECTS.DB"));
    SetDefaultProjectOptions(0);
    app().dirs.program = dir_.path();
    app().dirs.startup = dir_.path();
    app().dirs.temp = dir_.path();
  }
  void TearDown() override {
    SetCurrentProject(kNoProject);
    CloseAllDatabases();
    SetProjectListPath("");
    EditingTest::TearDown();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    testing::WriteFileBytes(path, text);
    return path;
  }

  // Stores the file's symbols as the parser finds them now.
  void StoreFile(ProjectHandle h, int32_t rec, const std::string& path) {
    TextLines lines(testing::ReadFileBytes(path));
    const DocumentType& type = app().docTypes.Type(app().docTypes.TypeForFile(path));
    ASSERT_TRUE(ParseAndStoreSymbols(h, rec, lines, type, ParseRequest{},
                                     GetFileStamp(path).value_or(FileStamp{}), path));
  }

  // A project named `base` in the test folder holding the files, their symbols stored; left
  // open (the caller makes it current or closes it).
  ProjectHandle MakeProject(const std::string& base, const std::vector<std::string>& paths) {
    const ProjectHandle h = CreateDatabase(dir_.File(base));
    EXPECT_NE(h, kNoProject);
    for (const std::string& path : paths) {
      FileRecord r;
      r.path = path;
      const int32_t rec = AddFileRecord(h, r);
      EXPECT_GE(rec, 0) << path;
      StoreFile(h, rec, path);
    }
    EXPECT_TRUE(FlushDatabase(h));
    return h;
  }

  DocumentWindow* OpenFile(const std::string& path) {
    EXPECT_TRUE(OpenFileInWindow(app(), path, 0)) << path;
    return app().windows.current();
  }

  // Closes every window and every file, as at the start of a run.
  void CloseAllFiles() {
    app().windows.DestroyAll();
    for (FileBuffer* b : std::vector<FileBuffer*>(AllFileBuffers()))
      if (!b->special()) FreeFileBuffer(b, false);
  }

  // What the recording front end was told, from the line starting with `prefix`.
  std::vector<std::string> Said(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : frontend().lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  const testing::TestFrontend& frontend() const { return fx_->frontend; }
  using EditingTest::frontend;
};

}  // namespace codalith
