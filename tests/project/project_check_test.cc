// Damage the crash mark does not announce: --check finds it, and the reads that meet it say so
// and keep the project's crash marks for the next open's rebuild.

#include <algorithm>

#include "project/project_check.h"
#include "project_db_fixture.h"

namespace codalith::testing {
namespace {

// The trailer of the fixture's project file: behind two FileRecords.
constexpr size_t kTrailer = 512 + 2 * 312;
// The index header starts 284 bytes into the trailer, at byte 1136 + 284 = 1420.
constexpr size_t kIndexHeader = kTrailer + 284;
// Symbol index entries follow 28 bytes of index header, from byte 1448.
constexpr size_t kSymbolEntries = kIndexHeader + 28;
// Five 4-byte symbol entries (the fixture's five symbols) push the file index entries to byte
// 1468, so zeroing 8 bytes there clears both file entries.
constexpr size_t kFileEntries = kSymbolEntries + 5 * 4;
// Byte offset of a symbol record in the .PS file: a 512-byte header, then 108-byte records, so
// slot 1 starts at 620 and slot 4 at 944. The damage cases' in-record offsets (+4, +5, +68, +80,
// +84) hit fields named by the case descriptions.
constexpr size_t Symbol(size_t slot) {
  return 512 + 108 * slot;
}

class ProjectCheckTest : public ProjectDamageTest {
 public:  // the damage table's functions use them
  // Joins every problem CheckProject reports, one per line, so a case can search for its text in
  // one string and print them all when it fails.
  std::string Problems() const {
    std::string out;
    for (const std::string& p : CheckProject(Name()).problems) out += p + "\n";
    return out;
  }
  // Rewrites the whole file with bytes from..from+count set to zero; that range must lie within
  // the file.
  void Zero(const std::string& ext, size_t from, size_t count) {
    std::string bytes = ReadFileBytes(Name() + ext);
    for (size_t i = from; i < from + count; ++i) bytes[i] = 0;
    WriteFileBytes(Name() + ext, bytes);
  }
  // XORs the bits into one byte, so flipping the same bits twice restores the file.
  void Flip(const std::string& ext, size_t at, uint8_t bits) {
    std::string bytes = ReadFileBytes(Name() + ext);
    bytes[at] = static_cast<char>(bytes[at] ^ bits);
    WriteFileBytes(Name() + ext, bytes);
  }
  // Keeps only the first size bytes; a size at or beyond the file's length leaves it whole.
  void Cut(const std::string& ext, size_t size) {
    WriteFileBytes(Name() + ext, ReadFileBytes(Name() + ext).substr(0, size));
  }
};

TEST_F(ProjectCheckTest, ASoundProjectHasNoProblems) {
  MakeProject();
  // The fixture project has two files and five symbols, which the counts below expect.
  ProjectCheck check = CheckProject(Name());
  EXPECT_TRUE(check.opened);
  EXPECT_TRUE(check.problems.empty()) << Problems();
  EXPECT_EQ(check.files, 2u);
  EXPECT_EQ(check.symbols, 5u);
  // It only reads.
  const std::string pr = ReadFileBytes(Name() + ".PR");
  const std::string ps = ReadFileBytes(Name() + ".PS");
  // A second check runs between the snapshots; identical bytes afterwards show checking writes
  // nothing.
  CheckProject(Name());
  EXPECT_EQ(ReadFileBytes(Name() + ".PR"), pr);
  EXPECT_EQ(ReadFileBytes(Name() + ".PS"), ps);
  // A name with no project files is reported as not opened rather than as damaged.
  EXPECT_FALSE(CheckProject(Name() + "NONE").opened);
}

TEST_F(ProjectCheckTest, FindsEveryKindOfDamage) {
  const struct {
    const char* what;
    std::function<void(ProjectCheckTest&)> damage;
    const char* found;
  } cases[] = {
      {"a zeroed symbol record", [](auto& t) { t.Zero(".PS", Symbol(1), 108); },
       "leads to record 1, which is not in use"},
      {"zeroed symbol index entries", [](auto& t) { t.Zero(".PR", kSymbolEntries, 8); },
       "names record 0 again"},
      {"zeroed file index entries", [](auto& t) { t.Zero(".PR", kFileEntries, 8); },
       "file index entry 1 names record 0 again"},
      {"a zeroed header range", [](auto& t) { t.Zero(".PS", 8, 8); }, "bytes beyond its last slot"},
      {"a flipped used count", [](auto& t) { t.Flip(".PS", 8, 0x01); },
       "5 records in use, the header counts 4"},
      {"a flipped trailing offset", [](auto& t) { t.Flip(".PR", 24, 0x10); },
       "the trailer is at byte"},
      {"a flipped chain", [](auto& t) { t.Flip(".PS", Symbol(2) + 80, 0x05); },
       "leads to record 4, which belongs to FileRecord 1"},
      {"a chain into a free slot's number", [](auto& t) { t.Flip(".PS", Symbol(1) + 80, 0x40); },
       "leads beyond the symbol file"},
      {"a flipped name byte", [](auto& t) { t.Flip(".PS", Symbol(0) + 5, 0x80); }, "out of order"},
      {"a flipped name length", [](auto& t) { t.Flip(".PS", Symbol(0) + 4, 0x40); },
       "a name length outside 1..63"},
      {"a byte after a name", [](auto& t) { t.Flip(".PS", Symbol(3) + 5 + 4, 0x01); },
       "bytes after the name that are not zero"},
      {"a flipped type", [](auto& t) { t.Flip(".PS", Symbol(3) + 84, 0x10); },
       "has type 1, its record 3 type 17"},
      {"a flipped owner", [](auto& t) { t.Flip(".PS", Symbol(4) + 68, 0x01); },
       "belongs to FileRecord 0"},
      {"a flipped file flag", [](auto& t) { t.Flip(".PR", kFileEntries + 3, 0x10); },
       "unknown flag bits"},
      {"a flipped reserved byte", [](auto& t) { t.Flip(".PR", 512 + 300, 0x01); },
       "reserved bytes"},
      {"a symbol count one too high", [](auto& t) { t.Flip(".PR", kIndexHeader, 0x03); },
       "the trailer claims 6 symbols"},
      {"a project file cut to its header", [](auto& t) { t.Cut(".PR", 512); },
       ".PR: the header does not fit"},
      {"a symbol file cut in a record", [](auto& t) { t.Cut(".PS", Symbol(4) + 50); },
       ".PS: the header does not fit"},
      {"a crash mark", [](auto& t) { t.Flip(".PS", 28, 0x01); }, "the crash mark is set"},
  };
  // Each case rebuilds the project first, so damage from one case never reaches the next;
  // SCOPED_TRACE names the case in any failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeProject();
    c.damage(*this);
    ProjectCheck check = CheckProject(Name());
    EXPECT_FALSE(check.problems.empty());
    // The expected text only has to appear somewhere in the joined problem list.
    EXPECT_NE(Problems().find(c.found), std::string::npos) << Problems();
  }
}

// A damaged symbol record behind a clear crash mark: the lookup that reads it says so instead
// of answering without it, and the crash marks go on so that the next open rebuilds.
TEST_F(ProjectCheckTest, AReadThatMeetsDamageSaysSoAndTheNextOpenRebuilds) {
  MakeProject();
  Zero(".PS", Symbol(1), 108);  // "two"
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  // The crash mark is clear, so opening reads no symbol records and says nothing yet.
  EXPECT_TRUE(frontend_.lines.empty());
  std::vector<std::string> names = IndexNames(h);
  EXPECT_TRUE(
      Said("Project: " + Name() + " is damaged: symbol record 1 has a record that is not in use."));
  EXPECT_TRUE(GetProject(h)->damaged());
  // A damaged project refuses to flush, so nothing written over the damage can hide it.
  EXPECT_FALSE(FlushDatabase(h));
  CloseDatabase(h);
  // Bit 0 of the 32-bit word at byte 28 of the .PS file is the crash mark, the byte the crash-mark
  // case flips; it stays set after close.
  EXPECT_EQ(U32At(ReadFileBytes(Name() + ".PS"), 28) & 1, 1u);
  frontend_.lines.clear();
  h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  // The next open sees that mark and rebuilds instead of reading the damaged record.
  EXPECT_TRUE(Said("is corrupted and needs rebuilding"));
  names = IndexNames(h);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"five", "four", "three"})) << "a's chain ends at 2";
}

TEST_F(ProjectCheckTest, AQueryThatMeetsDamageMarksTheProjectAndWritesNothing) {
  MakeProject();
  Flip(".PS", Symbol(3) + 84, 0x10);  // "four" is no longer of its index entry's type
  const std::string ps = ReadFileBytes(Name() + ".PS");
  // A Query open still records the damage in memory, but the byte comparison after close shows the
  // .PS file is left as it was.
  ProjectHandle h = OpenDatabase(Name(), DatabaseUse::Query);
  ASSERT_NE(h, kNoProject);
  IndexNames(h);
  ASSERT_TRUE(GetProject(h)->damaged());
  EXPECT_EQ(GetProject(h)->damage, "symbol record 3 has a type other than its index entry's");
  CloseDatabase(h);
  EXPECT_EQ(ReadFileBytes(Name() + ".PS"), ps);
}

TEST_F(ProjectCheckTest, AStoreWhoseChainLeadsElsewhereSaysSo) {
  MakeProject();
  // XOR 0x05 turns the chain link so it names record 4, which belongs to the other file.
  Flip(".PS", Symbol(2) + 80, 0x05);  // a's chain runs into b's record 4
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  // Storing walks a's chain to replace its symbols, and that walk is what finds the foreign
  // record.
  Store(h, a_, {Sym("one", SymbolType::Function, 1)});
  EXPECT_TRUE(Said("does not lead back to its file"));
  EXPECT_TRUE(GetProject(h)->damaged());
}

TEST_F(ProjectCheckTest, RepeatedIndexEntriesAreDamageAtOpen) {
  MakeProject();
  // With both file index entries naming record 0, the open treats the project as corrupted at
  // once.
  Zero(".PR", kFileEntries, 8);  // both files become record 0
  ProjectHandle h = OpenDatabase(Name());
  ASSERT_NE(h, kNoProject);
  EXPECT_TRUE(Said("is corrupted and needs rebuilding"));
  // The rebuild still finds both files.
  EXPECT_EQ(FileCount(h), 2u);
}

}  // namespace
}  // namespace codalith::testing
