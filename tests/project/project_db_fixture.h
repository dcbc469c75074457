#pragma once
// Shared set-up of the project database tests: the record-file fixture (small page cache,
// recording front end, temporary folder) plus a PROJECTS.DB of the test's own and helpers
// that make symbols and stamps.

#include <string>
#include <vector>

#include "project/project_db.h"
#include "project/project_list.h"
#include "record_file_fixture.h"

namespace codalith::testing {

class ProjectDbTest : public RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    SetProjectListPath(dir_.File("PROJECTS.DB"));
    SetDefaultProjectOptions(0);
  }
  void TearDown() override {
    CloseAllDatabases();
    SetProjectListPath("");
    SetProjectLockHooks({});
    RecordFileTest::TearDown();
  }

  std::string Name(const std::string& base = "APP") const { return dir_.File(base); }

  static SymbolInput Sym(std::string name, SymbolType type, int32_t lnFirst, int32_t lineCount = 1,
                         uint8_t instance = 0) {
    SymbolInput s;
    s.name = std::move(name);
    s.type = type;
    s.lnFirst = lnFirst;
    s.lineCount = lineCount;
    s.lnName = lnFirst;
    s.ichName = 4;
    s.instance = instance;
    return s;
  }

  static bool Store(ProjectHandle h, int32_t rec, const std::vector<SymbolInput>& symbols,
                    uint64_t time = 1000, uint32_t size = 10, int32_t lines = 100) {
    StoreSymbolsRequest req;
    req.fileRecord = rec;
    req.stamp = FileStamp{time, size};
    req.lineCount = lines;
    req.fileName = "file";
    req.symbols = symbols;
    return StoreSymbols(h, req);
  }

  static int32_t AddFile(ProjectHandle h, const std::string& path) {
    FileRecord r;
    r.path = path;
    return AddFileRecord(h, r);
  }

  // Names in symbol index order.
  static std::vector<std::string> IndexNames(ProjectHandle h) {
    std::vector<std::string> out;
    for (size_t i = 0; i < SymbolCount(h); ++i) {
      SymbolRecord r;
      out.push_back(SymbolRecordAt(h, i, &r) ? r.name : "<unreadable>");
    }
    return out;
  }

  // The file index as "display key" strings.
  static std::vector<std::string> FilePaths(ProjectHandle h) {
    std::vector<std::string> out;
    for (size_t i = 0; i < FileCount(h); ++i) {
      FileRecord r;
      ReadFileRecord(h, static_cast<int32_t>(FileIndexEntry(h, i) & 0xFFFFFF), &r);
      out.push_back(r.path);
    }
    return out;
  }
};

// A project of two files with three and two symbols, closed in order, and ways to damage
// its bytes. Symbol records: slot s at 512 + 108 s; chains (new symbols at the head):
// a = 2 -> 1 -> 0 (three, two, one), b = 4 -> 3 (five, four).
class ProjectDamageTest : public ProjectDbTest {
 protected:
  // Two files with three and two symbols, closed in order.
  void MakeProject() {
    ProjectHandle h = CreateDatabase(Name());
    ASSERT_NE(h, kNoProject);
    a_ = AddFile(h, dir_.File("a.c"));
    b_ = AddFile(h, dir_.File("b.c"));
    ASSERT_TRUE(Store(h, a_,
                      {Sym("one", SymbolType::Function, 1), Sym("two", SymbolType::Function, 2),
                       Sym("three", SymbolType::Function, 3)}));
    ASSERT_TRUE(
        Store(h, b_, {Sym("four", SymbolType::Macro, 4), Sym("five", SymbolType::Macro, 5)}));
    ASSERT_TRUE(CloseDatabase(h));
    frontend_.lines.clear();
  }
  static void Put(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  }
  void Patch(const std::string& ext, size_t at, uint32_t v, bool markModified) {
    std::string bytes = ReadFileBytes(Name() + ext);
    Put(bytes, at, v);
    if (markModified) Put(bytes, 28, 1);
    WriteFileBytes(Name() + ext, bytes);
  }
  bool Said(const std::string& text) const {
    for (const auto& l : frontend_.lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  int32_t a_ = -1, b_ = -1;
};

}  // namespace codalith::testing
