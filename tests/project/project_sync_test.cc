// Adding files and keeping the database in step with the disk, driven through the commands.

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/idle_work.h"
#include "core/main_loop.h"
#include "project/project_commands.h"
#include "project/project_membership.h"
#include "project/project_sync.h"
#include "project_ops_fixture.h"

namespace codalith::testing {
namespace {

class ProjectSyncTest : public ProjectOpsTest {};

TEST_F(ProjectSyncTest, AddTreeThenSynchronizeStoresEveryEligibleFile) {
  Write("src/a.c", "int alpha(void) { return 1; }\n");
  Write("src/sub/b.h", "struct beta { int x; };\n");
  Write("src/notes.txt", "plain text\n");
  Write("src/.git/c.c", "int hidden(void) { return 0; }\n");
  Write("src/out.out", "not for projects\n");
  ProjectHandle h = NewProject();
  ASSERT_NE(h, kNoProject);

  // With background synchronization on, adding only records the files.
  app().options.word |= opt::kBackgroundSync;
  // The folder is entered, then "All" with "Subdirs Also" takes its whole tree.
  ui().ExpectDialog(AddFileTitle(), {"set File Name = " + dir_.File("src"), "press Add",
                                     "set Subdirs Also = on", "press All"});
  ASSERT_TRUE(Run(kCmdAddFile));
  // Files sort by name first; hidden folders and types kept out of projects are left out.
  EXPECT_EQ(StoredPaths(h), (std::vector<std::string>{"src/a.c", "src/sub/b.h", "src/notes.txt"}));
  EXPECT_EQ(CountFilesNeedingSync(h).files, 3u);

  ASSERT_TRUE(Run(kCmdSynchronizeFilesQuietly));
  EXPECT_EQ(CountFilesNeedingSync(h).files, 0u);
  EXPECT_TRUE(HasSymbol(h, "alpha"));
  EXPECT_TRUE(HasSymbol(h, "beta"));
  EXPECT_FALSE(HasSymbol(h, "hidden"));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(ProjectSyncTest, SynchronizeFollowsTheDiskAndKeepsFilesOfMissingFolders) {
  std::string a = Write("a.c", "int alpha(void) { return 1; }\n");
  std::string gone = Write("gone.c", "int gamma(void) { return 1; }\n");
  Write("mnt/far.c", "int faraway(void) { return 1; }\n");
  ProjectHandle h = NewProject();
  // "Single" adds and stays; "Add" adds and opens the dialog again, which is closed.
  ui().ExpectDialog(AddFileTitle(),
                    {"set File Name = " + a, "press Single", "set File Name = " + gone,
                     "press Single", "set File Name = " + dir_.File("mnt/far.c"), "press Add"});
  ui().ExpectDialog(AddFileTitle(), {"press Close"});
  ASSERT_TRUE(Run(kCmdAddFile));
  ASSERT_TRUE(Run(kCmdSynchronizeFilesQuietly));
  ASSERT_TRUE(HasSymbol(h, "gamma"));

  // A changed file, a deleted file, and a folder that went away (an unmounted disk).
  Write("a.c", "int alpha2(void) { return 2; }\n", 2000);
  ASSERT_EQ(unlink(gone.c_str()), 0);
  ASSERT_EQ(rename(dir_.File("mnt").c_str(), dir_.File("unmounted").c_str()), 0);
  ui().lines.clear();
  Run(kCmdSynchronizeFilesQuietly);

  EXPECT_EQ(StoredPaths(h), (std::vector<std::string>{"a.c", "mnt/far.c"}));
  EXPECT_TRUE(HasSymbol(h, "alpha2"));
  EXPECT_FALSE(HasSymbol(h, "alpha"));
  EXPECT_FALSE(HasSymbol(h, "gamma"));
  EXPECT_TRUE(HasSymbol(h, "faraway"));
  // The deleted file went without a word.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

// A folder that exists but cannot be listed proves nothing about the files that seem to be gone
// from it: they stay in the project, and the synchronization says it could not finish.
TEST_F(ProjectSyncTest, AFolderThatCannotBeListedKeepsItsFilesAndFailsTheRun) {
  std::string a = Write("src/a.c", "int alpha(void) { return 1; }\n");
  std::string gone = Write("src/gone.c", "int gamma(void) { return 1; }\n");
  ProjectHandle h = NewProject();
  ASSERT_TRUE(AddFile(app(), h, a));
  ASSERT_TRUE(AddFile(app(), h, gone));
  ASSERT_EQ(unlink(gone.c_str()), 0);
  Write("src/new.c", "int delta(void) { return 1; }\n");

  FaultyFileSystem faulty;
  faulty.OnlyFor(dir_.File("src"));
  faulty.Fail(FaultyFileSystem::Op::List, EIO);
  SetFileSystem(&faulty);
  ui().lines.clear();
  EXPECT_FALSE(Synchronize(app(), h, false, false, /*suppressWarnings=*/false, /*addNew=*/true));
  SetFileSystem(nullptr);
  EXPECT_EQ(StoredPaths(h), (std::vector<std::string>{"src/a.c", "src/gone.c"}));
  EXPECT_TRUE(HasSymbol(h, "gamma"));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"error: " + Format(kMsgFolderUnreadable,
                                                                 dir_.File("src"), strerror(EIO))});

  // Once the folder can be listed again, the next run catches up.
  ui().lines.clear();
  EXPECT_TRUE(Synchronize(app(), h, false, false, /*suppressWarnings=*/false, /*addNew=*/true));
  EXPECT_EQ(StoredPaths(h), (std::vector<std::string>{"src/a.c", "src/new.c"}));
  EXPECT_FALSE(HasSymbol(h, "gamma"));
  EXPECT_TRUE(HasSymbol(h, "delta"));
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(ProjectSyncTest, ARenameInLetterCaseOnlyTakesTheNewName) {
  std::string lower = Write("foo.c", "int foo(void) { return 1; }\n");
  ProjectHandle h = NewProject();
  ASSERT_TRUE(AddFile(app(), h, lower));
  ASSERT_TRUE(Synchronize(app(), h, false, false, true, false));
  ASSERT_EQ(rename(lower.c_str(), dir_.File("Foo.c").c_str()), 0);

  ASSERT_TRUE(CheckTimeStamps(app(), h, false, false));
  EXPECT_EQ(StoredPaths(h), std::vector<std::string>{"Foo.c"});
  EXPECT_EQ(FindFile(h, lower), -1);
  EXPECT_GE(FindFile(h, dir_.File("Foo.c")), 0);
}

TEST_F(ProjectSyncTest, BackgroundTickReparsesATouchedFileAfterTheInterval) {
  std::string a = Write("a.c", "int before(void) { return 1; }\n");
  ProjectHandle h = NewProject();
  ASSERT_TRUE(AddFile(app(), h, a));
  ASSERT_TRUE(Synchronize(app(), h, false, false, true, false));
  app().options.word |= opt::kBackgroundSync;
  app().options.word &= ~opt::kAddNewFilesAutomatically;
  app().options.syncIntervalMinutes = 1;
  app().lastSyncMs = fx_->clock.NowMs();
  Write("a.c", "int after(void) { return 2; }\n", 5000);

  auto idleFor = [&](uint64_t ms) {
    fx_->clock.Advance(ms);
    app().loop->RunIdleWork();
  };
  idleFor(3000);  // idle, but the interval has not passed
  EXPECT_TRUE(HasSymbol(h, "before"));
  idleFor(60000);
  EXPECT_TRUE(HasSymbol(h, "after"));
  EXPECT_FALSE(HasSymbol(h, "before"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProjectSyncTest, AsksToSynchronizeOnlyAboveTheThreshold) {
  ProjectHandle h = NewProject();
  std::vector<FileRecord> records(400);
  for (size_t i = 0; i < records.size(); ++i) records[i].path = dir_.File(Format("f%d.c", i));
  std::vector<int32_t> recs = AddFileRecords(h, records);
  // 400 files: more than 8 flagged ones make it ask.
  for (auto [flagged, asks] : {std::pair{5, false}, {8, false}, {9, true}}) {
    for (size_t i = 0; i < recs.size(); ++i)
      SetFileFlags(h, recs[i], static_cast<int>(i) < flagged, false);
    ui().lines.clear();
    ui().answers = {AlertButton::Cancel};
    EXPECT_EQ(ConfirmSynchronization(app()), !asks) << flagged;
    EXPECT_EQ(Recorded("question: ").size(), asks ? 1u : 0u) << flagged;
    ui().answers.clear();
  }
}

TEST_F(ProjectSyncTest, ParsingAheadOnWorkersLeavesTheSameDatabase) {
  for (int i = 0; i < 70; ++i)
    Write(Format("tree/d%d/f%d.c", i % 7, i),
          Format("struct s%d { int a; };\nint f%d(int x) { return x; }\n#define M%d 1\n", i, i, i));
  std::string bytes[2][2];
  for (int workers : {0, 2}) {
    SetParseWorkers(workers);
    std::string name = Format("P%d", workers);
    ProjectHandle h = NewProject(name);
    ASSERT_EQ(AddDirectory(app(), h, dir_.File("tree"), true, false).added, 70u);
    ASSERT_TRUE(Synchronize(app(), h, true, false, true, false));
    ASSERT_EQ(SymbolCount(h), 210u);
    ASSERT_TRUE(Run(kCmdCloseProject));
    bytes[workers / 2][0] = ReadFileBytes(dir_.File(name + ".PR"));
    bytes[workers / 2][1] = ReadFileBytes(dir_.File(name + ".PS"));
  }
  EXPECT_EQ(bytes[0][0], bytes[1][0]);
  EXPECT_EQ(bytes[0][1], bytes[1][1]);
}

TEST_F(ProjectSyncTest, AddingManyFilesAtOnceBuildsTheSameIndexAsOneByOne) {
  // Equal display keys (one name in letter-case variants and folders) must keep their order.
  const std::vector<std::string> paths = {"b.c",   "x/a.c", "A.c", "a.c",     "y/a.c",
                                          "x/A.c", "_a.c",  "c.h", "a.c.bak", "x/b.c"};
  ProjectHandle one = NewProject("ONE");
  for (const std::string& p : paths) {
    FileRecord r;
    r.path = p;
    AddFileRecord(one, r);
  }
  std::vector<std::string> sequential = StoredPaths(one);
  ProjectHandle many = CreateDatabase(dir_.File("MANY"));
  std::vector<FileRecord> records(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) records[i].path = paths[i];
  // In two batches, so that the merge meets entries already in the index.
  AddFileRecords(many, std::span(records).first(4));
  AddFileRecords(many, std::span(records).subspan(4));
  EXPECT_EQ(StoredPaths(many), sequential);
}

// A read that met damage marks the project; at idle its rebuild is offered, once.
TEST_F(ProjectSyncTest, ADamagedProjectIsOfferedItsRebuildOnce) {
  const ProjectHandle h = NewProject();
  const std::string name = GetProject(h)->name;
  GetProject(h)->NoteDamage("a record of nobody's");
  OfferRebuildOfDamagedProject(app());
  std::vector<std::string> boxes = Boxes();
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "error: Project: " + name + " is damaged: a record of nobody's."),
            boxes.end());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(),
                      "question: Project: " + name +
                          " is corrupted and needs rebuilding.  Do you want to rebuild it now?"),
            boxes.end());
  EXPECT_FALSE(GetProject(h)->damaged()) << "rebuilt";
  GetProject(h)->NoteDamage("again");
  fx_->frontend.lines.clear();
  OfferRebuildOfDamagedProject(app());
  OfferRebuildOfDamagedProject(app());
  EXPECT_EQ(Recorded("question: ").size(), 1u) << "offered once more after new damage, not twice";
}

}  // namespace
}  // namespace codalith::testing
