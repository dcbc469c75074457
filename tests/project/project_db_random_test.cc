// Random file and symbol operations checked against a plain model: the files of the project and
// the symbols stored for each. Flushes, close and reopen, bulk batches and crashes (the record
// files copied as they stand on disk before the trailer was written, then reopened: damage
// detected, rebuilt) are mixed in. Also: the bulk path writes exactly the bytes of the
// one-at-a-time path.

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "project/symbol_store.h"
#include "project_db_fixture.h"
#include "storage/disk_file_table.h"

namespace codalith::testing {
namespace {

// Names differing only in case, underscores or a digit, so the index order from CompareSymbolNames
// is exercised on near collisions.
const char* const kNames[] = {"a",   "B", "_a",   "__a", "foo",   "Foo2", "x_y",   "xy",
                              "Zed", "m", "main", "_m_", "alpha", "Beta", "gamma", "q1"};

class ProjectRandomTest : public ProjectDbTest {
 protected:
  // Builds 0 to 13 symbols: a third get a suffix 0 to 39, instance 0 or 1, type 0 to 20, lnFirst 0
  // to 499, 1 to 30 lines, one in eight nested.
  std::vector<SymbolInput> RandomSymbols() {
    std::vector<SymbolInput> out;
    std::set<std::pair<std::string, int>> keys;
    int n = static_cast<int>(rng_() % 14);
    for (int i = 0; i < n; ++i) {
      std::string name = kNames[rng_() % std::size(kNames)];
      if (rng_() % 3 == 0) name += std::to_string(rng_() % 40);
      auto instance = static_cast<uint8_t>(rng_() % 2);
      // Skips a second symbol with the same folded name and instance, so no store holds a
      // duplicate key.
      if (!keys.insert({FoldSymbolName(name), instance}).second) continue;
      SymbolInput s =
          Sym(name, static_cast<SymbolType>(rng_() % 21), static_cast<int32_t>(rng_() % 500),
              1 + static_cast<int32_t>(rng_() % 30), instance);
      if (rng_() % 8 == 0) s.nesting = 1;
      s.extra = static_cast<uint32_t>(rng_() % 3);
      out.push_back(s);
    }
    return out;
  }
  // Mirrors what StoreSymbols keeps: nested symbols and #-directives are dropped, as the store
  // test shows.
  static std::vector<SymbolInput> Stored(const std::vector<SymbolInput>& list) {
    std::vector<SymbolInput> out;
    for (const auto& s : list)
      if (s.nesting == 0 && s.type != SymbolType::Directive) out.push_back(s);
    return out;
  }

  // The index holds exactly the model's symbols, in key order, each found by lookup.
  void Check(ProjectHandle h, const std::map<int32_t, std::vector<SymbolInput>>& model) {
    using Row = std::tuple<std::string, int32_t, int, int32_t, int>;
    std::vector<Row> expected, actual;
    for (const auto& [file, syms] : model)
      for (const auto& s : syms)
        expected.emplace_back(s.name, file, s.instance, s.lnFirst, static_cast<int>(s.type));
    // Sorting with CompareSymbolKeys on name, file and instance gives the order the symbol index
    // must hold.
    std::sort(expected.begin(), expected.end(), [](const Row& x, const Row& y) {
      return CompareSymbolKeys(
                 {std::get<0>(x), std::get<1>(x), static_cast<uint8_t>(std::get<2>(x))},
                 {std::get<0>(y), std::get<1>(y), static_cast<uint8_t>(std::get<2>(y))}) < 0;
    });
    for (size_t i = 0; i < SymbolCount(h); ++i) {
      SymbolRecord r;
      ASSERT_TRUE(SymbolRecordAt(h, i, &r));
      // The top eight bits of an index entry carry the type and must agree with the record.
      ASSERT_EQ(SymbolIndexEntry(h, i) >> 24, r.type);
      actual.emplace_back(r.name, r.fileRecord, r.instance, r.lnFirst, r.type);
    }
    // Tuples compare name, file, instance, lnFirst and type for every position at once.
    ASSERT_EQ(actual, expected);
    for (const auto& [file, syms] : model)
      for (const auto& s : syms) {
        SymbolFindResult f = FindSymbol(h, s.name, file, s.instance);
        ASSERT_TRUE(f.found) << s.name;
      }
    // Every added file has a model entry, even with no symbols, so the counts must match.
    EXPECT_EQ(FileCount(h), model.size());
  }

  // Kill before the flush: the record files as they stand once the page cache handed its
  // dirty pages to the system (as an eviction does), without the trailer and without the
  // record layer having closed anything.
  ProjectHandle CrashAndReopen(ProjectHandle h, const std::string& name) {
    OpenProject* p = GetProject(h);
    // false keeps the trailer unwritten; the bytes read next are what a kill at this moment would
    // leave on disk.
    EXPECT_TRUE(DiskFiles().FlushDiskFile(p->files.file()->diskFile(), false));
    EXPECT_TRUE(DiskFiles().FlushDiskFile(p->symbols.file()->diskFile(), false));
    std::string pr = ReadFileBytes(name + ".PR"), ps = ReadFileBytes(name + ".PS");
    // Read before the close, which writes everything out: damage is expected only if some page was
    // still modified.
    bool changed = p->files.file()->Modified() || p->symbols.file()->Modified();
    CloseAllDatabases();
    // Writing the snapshot back undoes what the orderly close wrote, leaving the files as the
    // crash found them.
    WriteFileBytes(name + ".PR", pr);
    WriteFileBytes(name + ".PS", ps);
    frontend_.lines.clear();
    ProjectHandle again = OpenDatabase(name);
    EXPECT_EQ(!frontend_.lines.empty(), changed) << "damage detected exactly when unflushed";
    return again;
  }

  // Default-seeded; each test reseeds it so runs repeat exactly.
  std::mt19937 rng_;
};

TEST_F(ProjectRandomTest, MatchesModelThroughReopensBulkBatchesAndCrashes) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    rng_.seed(seed);
    ProjectHandle h = CreateDatabase(Name("P" + std::to_string(seed)));
    std::string name = Name("P" + std::to_string(seed));
    ASSERT_NE(h, kNoProject);
    std::map<int32_t, std::vector<SymbolInput>> model;
    int nextPath = 0;
    auto store = [&](int32_t file) {
      std::vector<SymbolInput> list = RandomSymbols();
      ASSERT_TRUE(Store(h, file, list));
      model[file] = Stored(list);
    };
    for (int step = 0; step < 160; ++step) {
      // Out of 100: 18 add a file, 8 remove one, 48 store, 8 run a bulk batch of five, 5 flush, 6
      // close and reopen, 7 crash.
      uint32_t op = rng_() % 100;
      // An empty model forces an add, so later ops always have a file to pick.
      if (op < 18 || model.empty()) {
        // Numbered names never repeat, spread over three directories d0 to d2.
        int32_t rec = AddFile(h, dir_.File("d" + std::to_string(nextPath % 3) + "/f" +
                                           std::to_string(nextPath) + ".c"));
        ++nextPath;
        ASSERT_GE(rec, 0);
        model[rec] = {};
      } else if (op < 26) {
        auto it = std::next(model.begin(), static_cast<long>(rng_() % model.size()));
        ASSERT_TRUE(RemoveFile(h, it->first));
        model.erase(it);
      } else if (op < 74) {
        // A store replaces the file's model entry wholesale, as StoreSymbols replaces its chain.
        store(std::next(model.begin(), static_cast<long>(rng_() % model.size()))->first);
      } else if (op < 82) {
        BeginBulkStore(h);
        // The same file may be picked twice in a batch; the later store wins in the model and in
        // the database.
        for (int i = 0; i < 5; ++i)
          store(std::next(model.begin(), static_cast<long>(rng_() % model.size()))->first);
        ASSERT_TRUE(EndBulkStore(h));
      } else if (op < 87) {
        ASSERT_TRUE(FlushDatabase(h));
      } else if (op < 93) {
        ASSERT_TRUE(CloseDatabase(h));
        h = OpenDatabase(name);
        ASSERT_NE(h, kNoProject);
      } else {
        h = CrashAndReopen(h, name);
        ASSERT_NE(h, kNoProject);
      }
      // Check uses ASSERT, so its failures need wrapping to stop this test.
      ASSERT_NO_FATAL_FAILURE(Check(h, model)) << "step " << step << " op " << op;
    }
    ASSERT_TRUE(CloseDatabase(h));
  }
}

TEST_F(ProjectRandomTest, KilledAfterAnEditIsRebuiltWithEverySymbol) {
  rng_.seed(99);
  ProjectHandle h = CreateDatabase(Name());
  std::map<int32_t, std::vector<SymbolInput>> model;
  for (int i = 0; i < 8; ++i) {
    int32_t rec = AddFile(h, dir_.File("f" + std::to_string(i) + ".c"));
    std::vector<SymbolInput> list = RandomSymbols();
    ASSERT_TRUE(Store(h, rec, list));
    model[rec] = Stored(list);
  }
  ASSERT_TRUE(CloseDatabase(h));
  // The edit starts from a project closed in order, so only the crash can cause damage.
  h = OpenDatabase(Name());
  std::vector<SymbolInput> list = RandomSymbols();
  ASSERT_TRUE(Store(h, model.begin()->first, list));
  model.begin()->second = Stored(list);
  // The store left modified pages, so CrashAndReopen expects the rebuild report.
  h = CrashAndReopen(h, Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_NE(std::find(frontend_.lines.begin(), frontend_.lines.end(),
                      "info: Project: " + Name() + " has been rebuilt."),
            frontend_.lines.end());
  Check(h, model);
}

// A full synchronization's bulk path against the one-at-a-time path: the same operations on two
// projects leave byte-identical files.
TEST_F(ProjectRandomTest, BulkStoreWritesTheSameBytesAsSingleInsertions) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    rng_.seed(seed);
    std::vector<std::pair<int, std::vector<SymbolInput>>> script;
    for (int i = 0; i < 60; ++i) {
      std::vector<SymbolInput> list = RandomSymbols();
      for (int k = 0; k < 25; ++k)  // enough symbols to pass the growth step several times
        list.push_back(
            Sym("s" + std::to_string(rng_() % 100000) + "_" + std::to_string(i * 100 + k),
                SymbolType::Function, k));
      // A name past 255 instances repeats its saturated key within one store.
      if (i % 7 == 0)
        for (int k = 0; k < 3; ++k) list.push_back(Sym("Sat", SymbolType::Macro, 600 + k, 1, 255));
      script.emplace_back(static_cast<int>(rng_() % 20), list);
    }
    // The same script runs into two projects, one without and one with the bulk path, each created
    // afresh.
    for (bool bulk : {false, true}) {
      std::string name = Name(bulk ? "BULK" : "ONE");
      ProjectHandle h = CreateDatabase(name);
      ASSERT_NE(h, kNoProject);
      std::vector<int32_t> files;
      for (int i = 0; i < 20; ++i)
        files.push_back(AddFile(h, dir_.File("f" + std::to_string(i) + ".c")));
      // Both projects hold this one symbol before the script starts.
      ASSERT_TRUE(Store(h, files[0], {Sym("first", SymbolType::Macro, 1)}));
      if (bulk) BeginBulkStore(h);
      for (const auto& [file, list] : script)
        ASSERT_TRUE(Store(h, files[static_cast<size_t>(file)], list));
      if (bulk) {
        ASSERT_TRUE(EndBulkStore(h));
      }
      ASSERT_TRUE(CloseDatabase(h));
    }
    // The whole symbol file, header included, must match.
    EXPECT_TRUE(ReadFileBytes(Name("BULK") + ".PS") == ReadFileBytes(Name("ONE") + ".PS"));
    std::string bulkPr = ReadFileBytes(Name("BULK") + ".PR"),
                onePr = ReadFileBytes(Name("ONE") + ".PR");
    // The minimum counts the header, 20 file records, the trailer and room for 100 index words.
    EXPECT_GT(onePr.size(), 512u + 20 * 312 + 312 + 4 * 100)
        << "the index grew past its first capacity";
    EXPECT_TRUE(bulkPr == onePr);
    std::filesystem::remove(Name("BULK") + ".PR");
  }
}

}  // namespace
}  // namespace codalith::testing
