// The project commands as a user runs them: opening and closing, the lock against other
// instances, Remove Project..., the report, and saving a project file.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/dialog_answers.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/state_file.h"
#include "editor/file_commands.h"
#include "editor/workspace_file.h"
#include "project/project_lock.h"
#include "project/project_membership.h"
#include "project/project_sync.h"
#include "project_ops_fixture.h"

namespace codalith::testing {
namespace {

class ProjectCommandsTest : public ProjectOpsTest {};

TEST_F(ProjectCommandsTest, AnotherInstanceHoldingTheLockKeepsTheProjectOut) {
  const std::string name = dir_.File("APP");
  NewProject();
  ASSERT_TRUE(Run(kCmdCloseProject));

  // The other instance: another open file description of the lock file.
  int other = open(ProjectLockPath(name).c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  ui().ExpectDialog("Open Project", {"set Project Name = " + name});
  EXPECT_FALSE(Run(kCmdOpenProject));
  EXPECT_EQ(Recorded("error: "),
            std::vector<std::string>{"Project " + name +
                                     " is already open by another Codalith instance. It cannot "
                                     "be opened."});
  EXPECT_EQ(CurrentProject(), kNoProject);

  // Once it lets go, this instance opens the project and holds the lock until it closes it.
  ASSERT_EQ(flock(other, LOCK_UN), 0);
  // A bare name is looked up in the project directory file.
  ui().ExpectDialog("Open Project", {"set Project Name = APP"});
  ASSERT_TRUE(Run(kCmdOpenProject));
  EXPECT_EQ(GetProject(CurrentProject())->name, name);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  ASSERT_TRUE(Run(kCmdCloseProject));
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

// A project's folder becomes the program's working folder, where names typed without a folder
// are found; the process's own current folder never moves.
TEST_F(ProjectCommandsTest, OpeningAProjectMakesItsFolderTheWorkingFolder) {
  const std::string processFolder = CurrentDirectory();
  app().options.word |= opt::kNewProjectChangeToRoot;
  Write("one/doc.txt", "in one\n");
  Write("one/a.c", "int alpha(void) { return 1; }\n");
  Write("two/b.c", "int beta(void) { return 2; }\n");
  NewProject("one/P");
  ASSERT_TRUE(Run(kCmdCloseProject));
  NewProject("two/Q");
  ASSERT_TRUE(Run(kCmdCloseProject));
  EXPECT_EQ(app().dirs.workingFolder(), dir_.File("two"));

  // Picked from the known projects, as a double click does.
  ui().ExpectDialog("Open Project", {"set Known Projects = " + dir_.File("one/P")});
  ASSERT_TRUE(Run(kCmdOpenProject));
  EXPECT_EQ(app().dirs.workingFolder(), dir_.File("one"));
  EXPECT_EQ(CurrentDirectory(), processFolder);
  ui().ExpectDialog(AddFileTitle(), {"set File Name = a.c", "press Add"});
  ui().ExpectDialog(AddFileTitle(), {"escape"});
  ASSERT_TRUE(Run(kCmdAddFile));
  EXPECT_EQ(StoredPaths(CurrentProject()), std::vector<std::string>{"a.c"});
  ui().promptAnswers = {"doc.txt"};
  ASSERT_TRUE(Run(kCmdBrowseFiles));
  ASSERT_NE(app().windows.currentBuffer(), nullptr);
  EXPECT_EQ(app().windows.currentBuffer()->name, dir_.File("one/doc.txt"));
  EXPECT_EQ(CurrentDirectory(), processFolder);
}

// A workspace file keeps the project that was open with its files; opening it makes that
// project current first, and its files then belong to it. A name that is not a whole path of
// an existing project file changes nothing.
TEST_F(ProjectCommandsTest, AWorkspaceBringsItsProjectBackBeforeItsFiles) {
  const std::string file = Write("lib/util.c", "int util(void) { return 0; }\n");
  const std::string workspace = dir_.File("saved.WK");
  app().options.word |= opt::kNewProjectOwnWorkspace;
  NewProject("lib/LIB");
  ui().ExpectDialog(AddFileTitle(), {"set File Name = util.c", "press Add"});
  ui().ExpectDialog(AddFileTitle(), {"escape"});
  ASSERT_TRUE(Run(kCmdAddFile));
  ASSERT_TRUE(app().documents->OpenFile(app(), file, 0));
  ASSERT_TRUE(WriteWorkspaceFile(app(), workspace));
  StateFile state;
  ASSERT_EQ(DecodeStateFile(ReadFileBytes(workspace), StateKind::Workspace, state),
            StateReadStatus::kOk);
  EXPECT_EQ(state.projectPath, dir_.File("lib/LIB.PR"));
  ASSERT_TRUE(Run(kCmdCloseProject));
  EXPECT_EQ(FindFileBuffer(file), nullptr) << "closed with its project";

  NewProject("APP");
  ASSERT_TRUE(app().session->LoadWorkspace(app(), workspace));
  ASSERT_NE(GetProject(CurrentProject()), nullptr);
  EXPECT_EQ(GetProject(CurrentProject())->name, dir_.File("lib/LIB"));
  FileBuffer* b = FindFileBuffer(file);
  ASSERT_NE(b, nullptr) << "opened after the project, not closed by it";
  EXPECT_EQ(b->project, CurrentProject());

  for (const std::string& bad : {std::string("lib/LIB.PR"), dir_.File("lib/NONE.PR"),
                                 dir_.File("lib/util.c"), std::string()})
    EXPECT_FALSE(OpenRecordedProject(app(), bad, /*closeQuietly=*/true)) << bad;
  EXPECT_EQ(GetProject(CurrentProject())->name, dir_.File("lib/LIB"));
}

TEST_F(ProjectCommandsTest, RemoveProjectRefusesAProjectOpenButNotCurrent) {
  std::string src = Write("src.c", "int f(void) { return 0; }\n");
  NewProject("A");
  ProjectHandle other = CreateDatabase(dir_.File("B"));
  ASSERT_NE(other, kNoProject);
  ui().ExpectDialog("Remove Project", {"set Project Name = " + dir_.File("B")});
  EXPECT_FALSE(Run(kCmdRemoveProject));
  EXPECT_EQ(Recorded("info: "), std::vector<std::string>{"Cannot remove \"" + dir_.File("B") +
                                                         "\".  Some project files are open."});
  EXPECT_TRUE(PathExists(dir_.File("B.PR")));
  ASSERT_TRUE(CloseDatabase(other));

  // The current project is closed first; two confirmations delete its files as well.
  ASSERT_TRUE(AddFile(app(), CurrentProject(), src));
  ui().ExpectDialog("Remove Project", {"set Project Name = " + dir_.File("A")});
  ui().answers = {AlertButton::Yes, AlertButton::Yes, AlertButton::Yes};
  ASSERT_TRUE(Run(kCmdRemoveProject));
  EXPECT_EQ(CurrentProject(), kNoProject);
  for (const char* gone : {"A.PR", "A.PS", "A.lock", "src.c"})
    EXPECT_FALSE(PathExists(dir_.File(gone))) << gone;
  EXPECT_EQ(FindProjectRecord(dir_.File("A")), -1);
  EXPECT_GE(FindProjectRecord(dir_.File("B")), 0);
}

TEST_F(ProjectCommandsTest, ReportHasTheChosenColumnsAndTotals) {
  Write("src/a.c", "int alpha(void)\n{\n  return 1;\n}\n#define ZED 1\n");
  Write("src/sub/b.c", "int beta;\n");
  ProjectHandle h = NewProject();
  ASSERT_EQ(AddDirectory(app(), h, dir_.File("src"), true, false).added, 2u);
  ASSERT_TRUE(Synchronize(app(), h, false, false, true, false));
  const std::string pad31(31, ' ');
  const std::string dashes(78, '-');
  // The boxes each case turns on; every other box of the dialog is turned off.
  const std::vector<std::string> boxes = {"Size",
                                          "OBJ Size",
                                          "Line Count",
                                          "Modification Date",
                                          "Normalize File Names",
                                          "Include Symbols",
                                          "Line Numbers",
                                          "Parameters",
                                          "All",
                                          "Function",
                                          "Macro",
                                          "Variable",
                                          "Constant",
                                          "Struct"};
  const struct {
    std::vector<std::string> on;
    std::vector<std::string> lines;
  } cases[] = {
      {{"Line Count", "Normalize File Names"},
       {"Project Report for " + dir_.File("APP"), "", "File" + pad31 + "  Lines", dashes,
        "a.c (src)" + std::string(26, ' ') + "      5",
        "b.c (src/sub)" + std::string(22, ' ') + "      1", "",
        "Total Files: " + std::string(11, ' ') + "2",
        "Total Lines: " + std::string(11, ' ') + "6"}},
      // Without Normalize File Names the full paths; only the symbols of the chosen kinds.
      {{"Include Symbols", "Constant", "Variable"},
       {"Project Report for " + dir_.File("APP"), "", "File" + pad31, dashes,
        Format("%-35s", dir_.File("src/a.c")), "    ZED" + std::string(30, ' '),
        Format("%-35s", dir_.File("src/sub/b.c")), "    beta" + std::string(29, ' '), "",
        "Total Files: " + std::string(11, ' ') + "2",
        "Total Symbols:   " + std::string(7, ' ') + "2"}},
  };
  for (const auto& c : cases) {
    DialogAnswer answer{"Project Report", {}};
    for (const std::string& box : boxes) {
      bool on = std::find(c.on.begin(), c.on.end(), box) != c.on.end();
      ASSERT_TRUE(ParseDialogAction("set " + box + " = " + (on ? "on" : "off"), answer));
    }
    ASSERT_TRUE(ParseDialogAction("set Name = on", answer));
    ui().templateAnswers = {answer};
    ASSERT_TRUE(Run(kCmdProjectReport)) << c.on[0];
    FileBuffer* report = FindFileBuffer(dir_.File("APP.RPT"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Lines(*report), c.lines) << c.on[0];
  }
}

TEST_F(ProjectCommandsTest, OptionDialogsStoreTheirBoxesOnlyOnOk) {
  // Synchronize Files keeps its two general options; Cancel changes nothing.
  NewProject();
  app().options.word &= ~(opt::kAddNewFilesAutomatically | opt::kSuppressWarnings);
  ui().ExpectDialog("Synchronize Files", {"set Suppress warning messages = on", "press Cancel"});
  EXPECT_FALSE(Run(kCmdSynchronizeFiles));
  EXPECT_FALSE(app().options.Has(opt::kSuppressWarnings));
  ui().ExpectDialog("Synchronize Files",
                    {"set Suppress warning messages = on", "set Add new files automatically = on"});
  EXPECT_TRUE(Run(kCmdSynchronizeFiles));
  EXPECT_TRUE(app().options.Has(opt::kSuppressWarnings));
  EXPECT_TRUE(app().options.Has(opt::kAddNewFilesAutomatically));

  // Project Options edits the open project's word...
  OpenProject* p = GetProject(CurrentProject());
  const uint32_t before = p->options;
  ui().ExpectDialog("Project Options", {"set Change to root directory when opened = on",
                                        "set Maintain Quick Search Index = on", "press OK"});
  EXPECT_TRUE(Run(kCmdProjectOptions));
  EXPECT_EQ(p->options, before | kOptChangeToRoot | kOptQuickSearchIndex);

  // ...and without a project the defaults of new ones, which have no index box.
  ASSERT_TRUE(Run(kCmdCloseProject));
  app().options.word |= opt::kNewProjectOwnConfiguration | opt::kNewProjectOwnWorkspace;
  ui().ExpectDialog("Project Options", {"set Use Workspace from/Global File = on"});
  EXPECT_TRUE(Run(kCmdProjectOptions));
  EXPECT_TRUE(app().options.Has(opt::kNewProjectOwnConfiguration));
  EXPECT_FALSE(app().options.Has(opt::kNewProjectOwnWorkspace));
  ui().ExpectDialog("Project Options", {"set Maintain Quick Search Index = on"});
  EXPECT_FALSE(Run(kCmdProjectOptions));
  EXPECT_EQ(
      Recorded("dialog cancelled: "),
      std::vector<std::string>{"Project Options: no control \"Maintain Quick Search Index\""});
}

TEST_F(ProjectCommandsTest, SavingAProjectFileStoresItsSymbols) {
  std::string a = Write("a.c", "int one(void) { return 1; }\n");
  ProjectHandle h = NewProject();
  ASSERT_TRUE(AddFile(app(), h, a));
  ASSERT_TRUE(Run(kCmdCloseProject));

  // Opened before the project: the project takes it when it opens.
  OpenResult opened = OpenFileBuffer(a, CurrentFileOptions(app()), MissingFile::Report);
  ASSERT_NE(opened.buffer, nullptr);
  FileBuffer& b = *opened.buffer;
  EXPECT_EQ(b.project, -1);
  ui().ExpectDialog("Open Project", {"set Project Name = " + dir_.File("APP")});
  ASSERT_TRUE(Run(kCmdOpenProject));
  h = CurrentProject();
  EXPECT_EQ(b.project, h);
  EXPECT_EQ(b.projectFile, FindFile(h, a));

  ASSERT_TRUE(BeginEdit(b));
  ASSERT_TRUE(ReplaceLine(b, 0, "int two(void) { return 2; }"));
  ASSERT_TRUE(EndEdit(b));
  ASSERT_EQ(SaveFile(b, SaveKind::Save, std::nullopt, CurrentFileOptions(app()), nullptr),
            CommandStatus::Done);
  EXPECT_TRUE(HasSymbol(h, "two"));
  EXPECT_FALSE(HasSymbol(h, "one"));
  auto status = Recorded("status: ");
  EXPECT_NE(std::find(status.begin(), status.end(), "Updating Symbol Database..."), status.end());
}

TEST_F(ProjectCommandsTest, RemoveFileTakesListedFilesAndSaysWhichCouldNotBeDeleted) {
  const std::string a = Write("a.c", "int a;\n");
  const std::string b = Write("b.c", "int b;\n");
  const std::string c = Write("c.c", "int c;\n");
  ProjectHandle h = NewProject();
  for (const std::string& p : {a, b, c}) ASSERT_TRUE(AddFile(app(), h, p));
  const std::string title = "Remove from Project: \"" + GetProject(h)->name + "\"";

  // One file by name; it stays on disk.
  ui().ExpectDialog(title, {"set File Name = c.c", "press Remove"});
  ASSERT_TRUE(Run(kCmdRemoveFile));
  EXPECT_EQ(StoredPaths(h), (std::vector<std::string>{"a.c", "b.c"}));
  EXPECT_TRUE(PathExists(c));

  // "All", deleting from disk: a delete the file system refuses is said, and the command fails.
  FaultyFileSystem faulty;
  faulty.Fail(FaultyFileSystem::Op::Unlink, EACCES, /*skip=*/0, /*times=*/1);
  SetFileSystem(&faulty);
  ui().ExpectDialog(title, {"press All"});
  ui().answers = {AlertButton::Yes, AlertButton::Yes};
  EXPECT_FALSE(Run(kCmdRemoveFile));
  SetFileSystem(nullptr);
  EXPECT_TRUE(StoredPaths(h).empty());
  EXPECT_EQ(PathExists(a) + PathExists(b), 1);
  const std::string kept = PathExists(a) ? a : b;
  EXPECT_EQ(Recorded("error: "),
            std::vector<std::string>{"Unable to delete " + kept + ": Permission denied"});
}

}  // namespace
}  // namespace codalith::testing
