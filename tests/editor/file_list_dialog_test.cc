// The file lists and the file list dialog, answered as a user would: what a list holds, how
// the field's text moves between folders, patterns and files, and what the dialog hands back.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/list_columns.h"
#include "core/app_fixture.h"
#include "editor/file_list.h"
#include "editor/file_list_dialog.h"
#include "parse/document_type.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace codalith {
namespace {

std::vector<std::string> Rows(const std::vector<FileListEntry>& list) {
  std::vector<std::string> rows;
  // Rows as their text form shows them: a folder's "<DIR>" at its column.
  for (const FileListEntry& e : list) rows.push_back(ListRowAsText(e.row, {kFileListDirColumn}));
  return rows;
}

class FileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"src", "src/sub", ".git"}) mkdir(dir_.File(folder).c_str(), 0755);
    for (const char* file : {"main.c", "util.h", "README", ".hidden.c", "src/alpha.c", "src/beta.h",
                             "src/sub/gamma.c"})
      testing::WriteFileBytes(dir_.File(file), "x\n");
    fx_.app.dirs.startup = dir_.path();
  }

  FileListSource Source(const std::vector<std::string>* project = nullptr) {
    FileListSource s;
    s.fs = &CurrentFileSystem();
    s.types = &fx_.app.docTypes;
    s.folder = dir_.path();
    s.projectFiles = project;
    s.projectFolder = dir_.path();
    return s;
  }
  FileListDialogResult Run(const FileListDialogOptions& o,
                           std::initializer_list<std::string> answers) {
    fx_.frontend.ExpectDialog(o.title, answers);
    return RunFileListDialog(fx_.app, o);
  }
  bool Said(const std::string& line) const {
    for (const std::string& l : fx_.frontend.lines)
      if (l == line) return true;
    return false;
  }

  testing::ScopedTempDir dir_;
  testing::AppFixture fx_;
};

TEST_F(FileListTest, ListsHoldTypedFilesFoldersAndPatternMatchesSorted) {
  // Without patterns: the files some document type takes, no hidden names, then the folders.
  EXPECT_EQ(Rows(BuildFileList(Source(), "", /*fromProject=*/false)),
            (std::vector<std::string>{"..             <DIR>", "main.c (" + dir_.path() + ")",
                                      "src            <DIR>", "util.h (" + dir_.path() + ")"}));
  // Patterns name files here and in other folders; each file once.
  std::vector<FileListEntry> list =
      BuildFileList(Source(), "*.c src/*.c;main.c", /*fromProject=*/false);
  std::vector<std::string> files;
  for (const FileListEntry& e : list)
    if (e.tag == kOutsideFile) files.push_back(e.path);
  EXPECT_EQ(files, (std::vector<std::string>{dir_.File("src/alpha.c"), dir_.File("main.c")}));

  // From a project: index order kept, patterns with a folder part match the path's end, the
  // filter refuses files, rows show the stored (relative) form.
  std::vector<std::string> project = {dir_.File("src/alpha.c"), dir_.File("src/beta.h"),
                                      dir_.File("main.c"), dir_.File("src/sub/gamma.c")};
  FileListSource s = Source(&project);
  EXPECT_EQ(Rows(BuildFileList(s, "sub/*.c main.c", /*fromProject=*/true)),
            (std::vector<std::string>{"main.c", "gamma.c (src/sub)"}));
  EXPECT_EQ(BuildFileList(s, "sub/*.c main.c", /*fromProject=*/true)[1].tag, 3);
  s.filter = [](const std::string& p) { return p.find("beta") == std::string::npos; };
  EXPECT_EQ(BuildFileList(s, "", /*fromProject=*/true).size(), 3u);

  EXPECT_EQ(Rows(FolderList(CurrentFileSystem(), dir_.File("src"))),
            (std::vector<std::string>{"..             <DIR>", "sub            <DIR>"}));
}

TEST_F(FileListTest, FieldEntersFoldersListsPatternsAndTakesFiles) {
  FileListDialogOptions o;
  o.title = "Insert File";
  o.firstButton = "&Insert";
  o.mustExist = true;
  // A folder is entered and a pattern listed, the dialog staying open; then a file is taken.
  FileListDialogResult r = Run(o, {"set File Name = src", "press Insert", "set File Name = *.h",
                                   "press Insert", "set File Name = beta.h", "press Insert"});
  EXPECT_EQ(r.button, kOkId);
  EXPECT_EQ(r.path, dir_.File("src/beta.h"));
  EXPECT_EQ(fx_.app.dirs.workingFolder(), dir_.File("src"));
  EXPECT_EQ(Rows(r.list),
            (std::vector<std::string>{"..             <DIR>", "beta.h (" + dir_.File("src") + ")",
                                      "sub            <DIR>"}));

  // ".." goes back up; a missing file and a missing folder keep the dialog open with their
  // messages; a typed path takes the file in its folder.
  r = Run(o, {"set File Name = ..", "press Insert", "set File Name = nothing.c", "press Insert",
              "set File Name = nowhere/x.c", "press Insert", "set File Name = src/sub/gamma.c",
              "press Insert"});
  EXPECT_EQ(r.button, kOkId);
  EXPECT_EQ(r.path, dir_.File("src/sub/gamma.c"));
  EXPECT_TRUE(Said("error: File not found: \"" + dir_.File("nothing.c") + "\"."));
  EXPECT_TRUE(Said("error: Not a valid directory: " + dir_.File("nowhere")));
}

TEST_F(FileListTest, AllSingleAndWholeProject) {
  std::vector<std::string> taken;
  FileListDialogOptions o;
  o.title = "Add";
  o.firstButton = "&Add";
  o.showAll = true;
  o.singleAction = [&](const std::string& path) { taken.push_back(path); };
  // "Single" runs its action and stays; "All" with an empty field ends with the whole list.
  FileListDialogResult r =
      Run(o, {"set File Name = util.h", "press Single", "set File Name = ", "press All"});
  EXPECT_EQ(r.button, kFileListAllId);
  EXPECT_EQ(taken, std::vector<std::string>{dir_.File("util.h")});
  EXPECT_EQ(r.list.size(), 4u);

  // "Whole Project" without a project cannot be checked; Escape cancels.
  o.allowWholeProject = true;
  r = Run(o, {"escape"});
  EXPECT_EQ(r.button, kCancelId);
  fx_.frontend.ExpectDialog("Add", {"set Whole Project = on"});
  EXPECT_EQ(RunFileListDialog(fx_.app, o).button, kCancelId);
  EXPECT_TRUE(Said("dialog cancelled: Add: \"Whole Project\" is disabled"));
}

}  // namespace
}  // namespace codalith
