// Storing symbols, the file index, reopening, and damaged project files.

#include <algorithm>
#include <filesystem>

#include "project_db_fixture.h"

namespace codalith::testing {
namespace {

class ProjectStoreTest : public ProjectDbTest {};

TEST_F(ProjectStoreTest, IndexOrderAndReplacingAFilesSymbols) {
  ProjectHandle h = CreateDatabase(Name());
  int32_t f = AddFile(h, dir_.File("a.c"));
  std::string longName(64, 'q');
  ASSERT_TRUE(Store(h, f,
                    {Sym("foo", SymbolType::Function, 10), Sym("_foo", SymbolType::Function, 20),
                     Sym("bar2", SymbolType::Variable, 1), Sym("Bar", SymbolType::Struct, 2),
                     Sym("inner", SymbolType::Variable, 11), Sym("DEF", SymbolType::Directive, 0),
                     Sym(longName, SymbolType::Macro, 30)}));
  // nested and #-directive symbols are not stored
  std::vector<SymbolInput> stored;
  EXPECT_EQ(IndexNames(h), (std::vector<std::string>{"Bar", "bar2", "foo", "_foo", "inner",
                                                     std::string(63, 'q')}));
  SymbolFindResult found = FindSymbol(h, longName, f, 0);
  EXPECT_TRUE(found.found) << "a 64-character name is stored and found as its first 63";

  // Re-parse: foo moved down ten lines, bar2 gone, baz new, Bar became a Class.
  uint32_t fooEntry = SymbolIndexEntry(h, FindSymbol(h, "foo", f, 0).position);
  ASSERT_TRUE(FlushDatabase(h));
  ASSERT_TRUE(
      Store(h, f,
            {Sym("foo", SymbolType::Function, 20), Sym("_foo", SymbolType::Function, 20),
             Sym("Bar", SymbolType::Class, 2), Sym("baz", SymbolType::Function, 40),
             Sym("inner", SymbolType::Variable, 11), Sym(longName, SymbolType::Macro, 30)}));
  EXPECT_EQ(IndexNames(h),
            (std::vector<std::string>{"Bar", "baz", "foo", "_foo", "inner", std::string(63, 'q')}));
  SymbolFindResult foo = FindSymbol(h, "FOO", -1, 0);
  ASSERT_TRUE(foo.found);
  EXPECT_EQ(SymbolIndexEntry(h, foo.position), fooEntry) << "moved in place: same record";
  SymbolRecord r;
  ASSERT_TRUE(SymbolRecordAt(h, foo.position, &r));
  EXPECT_EQ(r.lnFirst, 20);
  EXPECT_EQ(SymbolIndexEntry(h, 0) >> 24, static_cast<uint32_t>(SymbolType::Class));
  FileRecord fr;
  ASSERT_TRUE(ReadFileRecord(h, f, &fr));
  ASSERT_TRUE(SymbolRecordAt(h, FindSymbol(h, "baz", f, 0).position, &r));
  EXPECT_EQ(fr.symbolHead, static_cast<int32_t>(SymbolIndexEntry(h, 1) & 0xFFFFFF))
      << "new symbols enter at the head of the chain";
  EXPECT_FALSE(FindSymbol(h, "bar2", -1, 0).found);

  // The same parse again changes nothing that the trailer holds.
  ASSERT_TRUE(FlushDatabase(h));
  std::string before = ReadFileBytes(Name() + ".PS");
  ASSERT_TRUE(
      Store(h, f,
            {Sym("foo", SymbolType::Function, 20), Sym("_foo", SymbolType::Function, 20),
             Sym("Bar", SymbolType::Class, 2), Sym("baz", SymbolType::Function, 40),
             Sym("inner", SymbolType::Variable, 11), Sym(longName, SymbolType::Macro, 30)}));
  EXPECT_EQ(GetProject(h)->state & kProjTrailerModified, 0u);
  EXPECT_EQ(ReadFileBytes(Name() + ".PS").substr(512), before.substr(512));

  ASSERT_TRUE(RemoveSymbols(h, f));
  EXPECT_EQ(SymbolCount(h), 0u);
}

TEST_F(ProjectStoreTest, FileIndexSortsByBaseNameThenDirectory) {
  ProjectHandle h = CreateDatabase(Name());
  for (const char* p : {"b/x.c", "a/x.c", "y.c", "/abs/w.c"})
    ASSERT_GE(AddFile(h, p[0] == '/' ? std::string(p) : dir_.File(p)), 0) << p;
  EXPECT_EQ(FilePaths(h), (std::vector<std::string>{"/abs/w.c", "a/x.c", "b/x.c", "y.c"}));
  int32_t ax = FindFile(h, dir_.File("a/x.c"));
  ASSERT_GE(ax, 0);
  EXPECT_EQ(FilePath(h, ax), dir_.File("a/x.c"));
  EXPECT_EQ(FindFile(h, dir_.File("A/x.c")), -1) << "paths are byte-exact";
  EXPECT_EQ(FileIndexEntry(h, 1) >> 24, 3u) << "added files need symbols and index";
  EXPECT_EQ(AddFile(h, dir_.File(std::string(256, 'n'))), -1) << "path too long";

  ASSERT_TRUE(Store(h, ax, {Sym("f", SymbolType::Function, 1)}));
  ASSERT_TRUE(RenameFile(h, ax, dir_.File("c/z.c")));
  EXPECT_EQ(FilePaths(h), (std::vector<std::string>{"/abs/w.c", "b/x.c", "y.c", "c/z.c"}));
  ASSERT_TRUE(RemoveFile(h, FindFile(h, dir_.File("c/z.c"))));
  EXPECT_EQ(SymbolCount(h), 0u) << "a removed file takes its symbols";
  EXPECT_EQ(FileCount(h), 3u);

  ASSERT_TRUE(CloseDatabase(h));
  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_EQ(FilePaths(h), (std::vector<std::string>{"/abs/w.c", "b/x.c", "y.c"}));
  EXPECT_EQ(GetProject(h)->state & kProjOlderVersion, 0u);
  EXPECT_EQ(OpenDatabase(Name()), h) << "an open project is shared";
  EXPECT_EQ(GetProject(h)->openCount, 2);
}

TEST_F(ProjectStoreTest, OlderWriterIsOpenedAndMarked) {
  ASSERT_TRUE(CloseDatabase(CreateDatabase(Name())));
  std::string pr = ReadFileBytes(Name() + ".PR");
  pr[4] = 0x19, pr[5] = 0, pr[6] = 0, pr[7] = 2;  // 0x02000019
  WriteFileBytes(Name() + ".PR", pr);
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_NE(GetProject(h)->state & kProjOlderVersion, 0u);
  EXPECT_TRUE(frontend_.lines.empty());
}

// --- damage ----------------------------------------------------------------------------------

// The trailer (tens of megabytes on a large tree) is written only when what it holds changed:
// not for new time stamps, not for a flag raised and cleared again; a flag that stays is.
TEST_F(ProjectStoreTest, FlushWritesTheTrailerOnlyWhenItChanged) {
  ProjectHandle h = CreateDatabase(Name());
  int32_t a = AddFile(h, dir_.File("a.c"));
  int32_t b = AddFile(h, dir_.File("b.c"));
  ASSERT_TRUE(Store(h, a, {Sym("alpha", SymbolType::Function, 1)}));
  ASSERT_TRUE(Store(h, b, {Sym("beta", SymbolType::Function, 2)}));
  ASSERT_TRUE(CloseDatabase(h));
  auto trailer = [this] {
    const std::string pr = ReadFileBytes(Name() + ".PR");
    return pr.substr(512 + 2 * 312);
  };
  const std::string before = trailer();

  h = OpenDatabase(Name());
  ASSERT_TRUE(SetFileFlags(h, a, true, std::nullopt));
  ASSERT_TRUE(Store(h, a, {Sym("alpha", SymbolType::Function, 1)}, /*time=*/2000));
  ASSERT_TRUE(FlushDatabase(h));
  EXPECT_EQ(trailer(), before);
  FileRecord r;
  ASSERT_TRUE(ReadFileRecord(h, a, &r));
  EXPECT_EQ(r.lastWrite, 2000u) << "the record itself was written";

  ASSERT_TRUE(SetFileFlags(h, b, true, std::nullopt));
  ASSERT_TRUE(FlushDatabase(h));
  EXPECT_NE(trailer(), before);
  ASSERT_TRUE(CloseDatabase(h));
  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(frontend_.lines.empty()) << "closed in order: no rebuild";
  for (size_t i = 0; i < FileCount(h); ++i) {
    const uint32_t e = FileIndexEntry(h, i);
    EXPECT_EQ((e & kFileNeedsSymbols) != 0, FileEntryRecord(e) == static_cast<uint32_t>(b));
  }
  EXPECT_TRUE(FindSymbol(h, "alpha", -1, 0).found);
}

// A project opened for queries reads its index from disk on demand and writes nothing: every
// name is found at the position an ordinary open finds it, and no file changes by a byte.
TEST_F(ProjectStoreTest, QueryOpenFindsWhatAnOpenFindsAndWritesNothing) {
  ProjectHandle h = CreateDatabase(Name());
  std::vector<std::string> names;
  // Enough symbols that the on-demand index spans several blocks read apart.
  for (int file = 0; file < 3; ++file) {
    int32_t f = AddFile(h, dir_.File("f" + std::to_string(file) + ".c"));
    std::vector<SymbolInput> symbols;
    for (int i = 0; i < 1500; ++i) {
      std::string name = "s" + std::to_string((i * 7919 + file * 31) % 3000);
      symbols.push_back(Sym(name, SymbolType::Function, i));
      names.push_back(name);
    }
    ASSERT_TRUE(Store(h, f, symbols));
  }
  ASSERT_TRUE(CloseDatabase(h));

  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  std::vector<std::string> order = IndexNames(h);
  std::vector<std::pair<size_t, bool>> positions;
  for (const std::string& n : names) {
    SymbolFindResult r = FindSymbol(h, n, -1, 0);
    positions.emplace_back(r.position, r.found);
  }
  ASSERT_TRUE(CloseDatabase(h));

  const std::vector<std::string> paths = {Name() + ".PR", Name() + ".PS", dir_.File("PROJECTS.DB")};
  std::vector<std::string> before;
  for (const std::string& p : paths) before.push_back(ReadFileBytes(p));

  h = OpenDatabase(Name(), DatabaseUse::Query);
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(GetProject(h)->symbols.deferred());
  EXPECT_EQ(OpenDatabase(Name()), kNoProject) << "a query project cannot serve changes";
  for (size_t i = 0; i < names.size(); ++i) {
    SymbolFindResult r = FindSymbol(h, names[i], -1, 0);
    EXPECT_EQ(std::make_pair(r.position, r.found), positions[i]) << names[i];
  }
  EXPECT_FALSE(FindSymbol(h, "absent", -1, 0).found);
  EXPECT_EQ(IndexNames(h), order);
  ASSERT_TRUE(CloseDatabase(h));
  for (size_t i = 0; i < paths.size(); ++i)
    EXPECT_EQ(ReadFileBytes(paths[i]), before[i]) << paths[i];

  // An index entry pointing outside the symbol file reads as an unreadable record, no more.
  std::string pr = ReadFileBytes(Name() + ".PR");
  const size_t firstEntry = pr.size() - 4 * 3 - 4 * names.size();  // the file index ends it
  for (int i = 0; i < 4; ++i) pr[firstEntry + i] = static_cast<char>(0xFF);
  WriteFileBytes(Name() + ".PR", pr);
  h = OpenDatabase(Name(), DatabaseUse::Query);
  ASSERT_NE(h, kNoProject);
  EXPECT_EQ(IndexNames(h).front(), "<unreadable>");
  EXPECT_TRUE(FindSymbol(h, names.back(), -1, 0).found);
  ASSERT_TRUE(CloseDatabase(h));

  // Not closed in order: a query cannot rebuild, so it fails and leaves the crash mark alone.
  std::string ps = ReadFileBytes(Name() + ".PS");
  ps[28] = 1;
  WriteFileBytes(Name() + ".PS", ps);
  EXPECT_EQ(OpenDatabase(Name(), DatabaseUse::Query), kNoProject);
  EXPECT_EQ(ReadFileBytes(Name() + ".PS"), ps);
  EXPECT_EQ(ReadFileBytes(Name() + ".PR"), pr);
}

// Symbol records: slot s at 512 + 108 s; "next" at +80, "owner" at +68. Chains (new symbols
// at the head): a = 2 -> 1 -> 0, b = 4 -> 3.
TEST_F(ProjectDamageTest, DamagedFilesAreRebuiltAndWalksEndOnBadChains) {
  const struct {
    const char* what;
    const char* ext;
    size_t at;
    uint32_t value;
    bool markModified;
    std::vector<std::string> survivors;
  } cases[] = {
      {"crash mark", ".PS", 28, 1, false, {"five", "four", "one", "three", "two"}},
      {"cycle", ".PS", 512 + 108 * 0 + 80, 2, true, {"five", "four", "one", "three", "two"}},
      {"self loop", ".PS", 512 + 108 * 2 + 80, 2, true, {"five", "four", "three"}},
      {"chain into the other file",
       ".PS",
       512 + 108 * 1 + 80,
       4,
       true,
       {"five", "four", "three", "two"}},
      {"next beyond the file",
       ".PS",
       512 + 108 * 2 + 80,
       0x00FFFFF0,
       true,
       {"five", "four", "three"}},
      {"name length above 63", ".PS", 512 + 108 * 1 + 4, 64, true, {"five", "four", "three"}},
      {"lying symbol index count",
       ".PR",
       512 + 2 * 312 + 284,
       0x40000000,
       false,
       {"five", "four", "one", "three", "two"}},
      {"index entry beyond the file",
       ".PR",
       512 + 2 * 312 + 312,
       0x00000777,
       false,
       {"five", "four", "one", "three", "two"}},
      {"lying used count", ".PS", 8, 0x00100000, false, {"five", "four", "one", "three", "two"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProject();
    Patch(c.ext, c.at, c.value, c.markModified);
    ProjectHandle h = OpenDatabase(Name());
    ASSERT_NE(h, kNoProject);
    EXPECT_TRUE(Said("Project: " + Name() +
                     " is corrupted and needs rebuilding.  Do you want to "
                     "rebuild it now?"));
    EXPECT_TRUE(Said("Project: " + Name() + " has been rebuilt."));
    std::vector<std::string> names = IndexNames(h);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.survivors);
    EXPECT_EQ(FileCount(h), 2u);
    ASSERT_TRUE(CloseDatabase(h));
    frontend_.lines.clear();
    h = OpenDatabase(Name());
    ASSERT_NE(h, kNoProject);
    EXPECT_TRUE(frontend_.lines.empty()) << "rebuilt and closed in order: no question";
    ASSERT_TRUE(CloseDatabase(h));
    std::filesystem::remove(Name() + ".PR");
    std::filesystem::remove(Name() + ".PS");
  }
}

TEST_F(ProjectDamageTest, CutChainZeroesTheFileTimeSoItIsParsedAgain) {
  MakeProject();
  Patch(".PS", 512 + 108 * 1 + 80, 4, true);  // a's chain runs into b's record 4
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  FileRecord fa, fb;
  ASSERT_TRUE(ReadFileRecord(h, a_, &fa));
  ASSERT_TRUE(ReadFileRecord(h, b_, &fb));
  EXPECT_EQ(fa.lastWrite, 0u);
  EXPECT_EQ(fb.lastWrite, 0u) << "the file whose record was reached is flagged too";
}

TEST_F(ProjectDamageTest, RefusedOrDeclinedProjectsStayClosed) {
  MakeProject();
  Patch(".PR", 0, 0x9999, false);  // wrong magic
  EXPECT_EQ(OpenDatabase(Name()), kNoProject);
  EXPECT_TRUE(Said("There was an error opening project: \"" + Name() + "\"."));

  MakeProject();
  std::string ps = ReadFileBytes(Name() + ".PS");
  WriteFileBytes(Name() + ".PS", ps.substr(0, 512 + 108 * 4 + 50));  // record 4 cut off
  frontend_.answers.push_back(AlertButton::No);
  EXPECT_EQ(OpenDatabase(Name()), kNoProject);
  EXPECT_EQ(U32At(ReadFileBytes(Name() + ".PS"), 28) & 1, 1u) << "declined: still marked";
  ProjectHandle h = OpenDatabase(Name());  // asked again; rebuilt this time
  ASSERT_NE(h, kNoProject);
  std::vector<std::string> names = IndexNames(h);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "two"})) << "b's chain began at 4";

  WriteFileBytes(Name() + "X.PR", std::string(100, 'x'));  // shorter than a header
  EXPECT_EQ(OpenDatabase(Name() + "X"), kNoProject);
}

TEST_F(ProjectDamageTest, FailedRebuildCommandAbandonsTheProject) {
  MakeProject();
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  frontend_.cancelProgress = true;
  EXPECT_FALSE(RebuildProjectCommand(h));
  EXPECT_TRUE(Said("Project: " + Name() + " has NOT been rebuilt."));
  frontend_.cancelProgress = false;
  ASSERT_TRUE(CloseDatabase(h));
  frontend_.lines.clear();
  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(Said("is corrupted and needs rebuilding"));
  EXPECT_EQ(SymbolCount(h), 5u);
}

// After a crash the stamps vouch for nothing: a FileRecord may have reached the disk with its
// new stamp and without the chain it describes. The rebuild clears them all.
TEST_F(ProjectDamageTest, RebuildClearsEveryStampSoEveryFileIsParsedAgain) {
  MakeProject();
  Patch(".PS", 28, 1, false);  // the crash mark alone: every chain looks sound
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  for (int32_t f : {a_, b_}) {
    FileRecord r;
    ASSERT_TRUE(ReadFileRecord(h, f, &r));
    EXPECT_EQ(r.lastWrite, 0u) << r.path;
  }
  EXPECT_EQ(SymbolCount(h), 5u);
}

TEST_F(ProjectDamageTest, ARebuildThatLosesFilesSaysHowMany) {
  MakeProject();
  std::string pr = ReadFileBytes(Name() + ".PR");
  WriteFileBytes(Name() + ".PR", pr.substr(0, 512));  // cut to its header, crash mark clear
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(Said("is corrupted and needs rebuilding"));
  EXPECT_TRUE(Said("Project: " + Name() + " lost 2 of its files in the rebuild; add them again."));
  EXPECT_EQ(FileCount(h), 0u);
}

// A store that fails part way may already have changed the symbol index in memory; the next
// flush must still write it, or the trailer keeps an entry of a deleted record behind a
// cleared crash mark.
TEST_F(ProjectDamageTest, AFailedStoreStillWritesTheIndexItChanged) {
  MakeProject();
  FaultyFileSystem faulty;
  faulty.OnlyFor(Name() + ".PR");
  SetFileSystem(&faulty);
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  faulty.Fail(FaultyFileSystem::Op::Sync);
  // "two" leaves a's chain and the index; then the FileRecord cannot be written.
  EXPECT_FALSE(
      Store(h, a_, {Sym("one", SymbolType::Function, 1), Sym("three", SymbolType::Function, 3)}));
  faulty.Heal();
  SetFileSystem(nullptr);
  ASSERT_TRUE(CloseDatabase(h));
  frontend_.lines.clear();
  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(frontend_.lines.empty());
  std::vector<std::string> names = IndexNames(h);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"five", "four", "one", "three"}));
}

}  // namespace
}  // namespace codalith::testing
