// The stored bytes of PROJECTS.DB, N.PR, N.PS and N.PI, field by field, as read back from the
// files the database writes, and the order functions that those files depend on.

#include <cstring>
#include <optional>

#include "parse/symbol_type.h"
#include "project/quick_search_index.h"
#include "project_db_fixture.h"

namespace codalith::testing {
namespace {

// A slot image: zero-filled, the live marker, then the given words and texts.
struct Slot {
  // The whole slot image, which tests compare byte for byte against the bytes the database wrote,
  // so every unset byte must be zero in both.
  std::string bytes;
  // Word 0 of every slot starts as the live marker; images whose word 0 is zero, such as the
  // trailers and the quick-search record, overwrite it with Word(0, 0).
  explicit Slot(size_t size) : bytes(size, '\0') { Word(0, 0xFFFFFFFD); }
  // Stores little-endian: Word(at, 0x0B000000) puts 00 00 00 0B at at..at+3. Returns the slot so
  // calls chain.
  Slot& Word(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    return *this;
  }
  // Copies no terminator; the zero fill supplies it. at + s.size() must stay within the slot.
  Slot& Text(size_t at, const std::string& s) {
    std::memcpy(&bytes[at], s.data(), s.size());
    return *this;
  }
};

TEST(SymbolNames, CompareSkipsUnderscoresFoldsCaseAndBreaksTiesByLength) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"foo", "Foo", 0},  {"foo", "_foo", -1}, {"_foo", "foo", 1},  {"__a", "_b", -1},
      {"abc", "abd", -1}, {"ab", "abc", -1},   {"Bar", "bar2", -1}, {"", "_", -1},
      {"x_y", "xy", -1},  {"Z", "a", 1},
  };
  for (const auto& c : cases) {
    // Only the sign matters: (r > 0) - (r < 0) maps any magnitude to -1, 0 or 1 before comparing
    // with the table.
    int r = CompareSymbolNames(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  // Type codes here run 0 to 20, as the random test's rng_() % 21 uses them; 21 is outside and
  // yields an empty name.
  EXPECT_EQ(SymbolTypeName(12), "Enum Constant");
  EXPECT_EQ(SymbolTypeIcon(5), "Global");
  EXPECT_EQ(SymbolTypeName(14), "#-Directive");
  EXPECT_EQ(SymbolTypeName(21), "");
}

TEST(QuickSearch, WordHashesAndTheWordsThatHaveNone) {
  const struct {
    const char* word;
    std::optional<WordHash> hash;
  } cases[] = {
      {"ab", WordHash{3233, 1650}},
      {"AB", WordHash{3233, 1650}},
      {"_X", WordHash{3967, 2152}},
      {"Identifier_With_Long_Name", WordHash{3922, 2481}},
      {"~Dtor", WordHash{3107, 3959}},
      {"a$b", WordHash{1347, 1500}},
      {"a", std::nullopt},
      {"1ab", std::nullopt},
      {"$ab", std::nullopt},
      {"a-b", std::nullopt},
      {"a b", std::nullopt},
  };
  // A nullopt expectation matches only a word that HashWord rejects; otherwise both hash halves
  // must match.
  for (const auto& c : cases) EXPECT_EQ(HashWord(c.word), c.hash) << c.word;
}

TEST(QuickSearch, RecordBytes) {
  QuickSearchRecord q;
  q.AddLine("  ab, 1x $y c _X;");  // hashed: ab, _X; skipped: 1x (digit), $y, c (short)
  q.fileRecord = 7;
  EXPECT_EQ(q.wordCount, 2u);
  // Zeroed up front so bytes the encoder leaves alone compare equal to the zero-filled Slot.
  std::vector<uint8_t> buf(kQuickSearchRecordSize, 0);
  EncodeQuickSearchRecord(q, buf);
  Slot expect(kQuickSearchRecordSize);
  // Word 0 of this record is zero, word 4 holds the hashed-word count 2 and word 8 the file record
  // 7.
  expect.Word(0, 0).Word(4, 2).Word(8, 7);
  // Sets bit n of a bitmap starting at byte base, lowest bit first: n = 3233 gives byte 20 + 404,
  // mask 1 << 1.
  auto bit = [&](size_t base, uint32_t n) {
    expect.bytes[base + n / 8] |= static_cast<char>(1 << (n % 8));
  };
  // Each hashed word sets its first value in the bitmap at byte 20 and its second in the one at
  // 522; ab and _X give two bits each.
  bit(20, 3233), bit(20, 3967), bit(522, 1650), bit(522, 2152);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), expect.bytes);
  // "AB" folds to the hash of "ab", so its bits are set.
  EXPECT_TRUE(q.MayContain(*HashWord("AB")));
  EXPECT_FALSE(q.MayContain(*HashWord("cd")));
}

class ProjectFormatTest : public ProjectDbTest {};

TEST_F(ProjectFormatTest, NewProjectThenItsTrailerAndTheDirectoryRecord) {
  ProjectHandle h = CreateDatabase(Name());
  ASSERT_NE(h, kNoProject);
  // Until the close writes the trailer each record file is its 512-byte header alone.
  EXPECT_EQ(ReadFileBytes(Name() + ".PR").size(), 512u);
  EXPECT_EQ(ReadFileBytes(Name() + ".PS").size(), 512u);
  ASSERT_TRUE(CloseDatabase(h));

  std::string pr = ReadFileBytes(Name() + ".PR");
  // Header, then one 312-byte trailer record (284 + 28) and no index entries, since the project
  // has no files or symbols.
  ASSERT_EQ(pr.size(), 512u + 284 + 28);
  EXPECT_EQ(U32At(pr, 0), 0x1023u);
  EXPECT_EQ(U32At(pr, 20), 312u);
  // Word 28 of the header is the crash mark.
  EXPECT_EQ(U32At(pr, 28), 0u) << "closed in order";
  Slot trailer(312);
  trailer.Word(0, 0).Word(284, 0).Word(288, 100).Word(292, 4).Word(296, 100);
  EXPECT_EQ(pr.substr(512), trailer.bytes);
  // Word 20 of each header holds that file's record size: 312 here, 108 for symbols, 140 for
  // PROJECTS.DB.
  std::string ps = ReadFileBytes(Name() + ".PS");
  EXPECT_EQ(U32At(ps, 0), 0x715u);
  EXPECT_EQ(U32At(ps, 20), 108u);

  std::string db = ReadFileBytes(dir_.File("PROJECTS.DB"));
  EXPECT_EQ(U32At(db, 0), 0x814u);
  EXPECT_EQ(U32At(db, 20), 140u);
  // Header, one 140-byte project record with its path at byte 4, then two words: 4 at 652 and the
  // current project's record 0 at 656.
  ASSERT_EQ(db.size(), 512u + 140 + 8);
  Slot rec(140);
  rec.Text(4, Name());
  EXPECT_EQ(db.substr(512, 140), rec.bytes);
  EXPECT_EQ(U32At(db, 652), 4u);
  EXPECT_EQ(U32At(db, 656), 0u) << "the new project is recorded as current";
  EXPECT_EQ(FindProjectRecord(Name()), 0);
  EXPECT_EQ(FindProjectRecord("APP"), 0) << "bare name";
  EXPECT_EQ(ReadLastProject(), 0);
}

TEST_F(ProjectFormatTest, FileRecordSymbolRecordAndBothIndexes) {
  ProjectHandle h = CreateDatabase(Name());
  ASSERT_NE(h, kNoProject);
  int32_t file = AddFile(h, dir_.File("src/a.c"));
  ASSERT_EQ(file, 0);
  SymbolInput s = Sym("foo", SymbolType::Method, 10, 3, 2);
  s.lnName = 11;
  s.ichName = 6;
  s.extra = 0x00050003;
  // The 64-bit stamp splits into low word 1 at 260 and high word 2 at 264; size 4567 lands at 280
  // and the line count 120 at 272.
  ASSERT_TRUE(Store(h, file, {s}, 0x0000000200000001ull, 4567, 120));
  ASSERT_TRUE(CloseDatabase(h));

  std::string pr = ReadFileBytes(Name() + ".PR");
  // Header, the file record, the trailer, one file index entry and one symbol index entry.
  ASSERT_EQ(pr.size(), 512u + 312 + 312 + 4 + 4);
  Slot fileRecord(312);
  fileRecord.Text(4, "src/a.c").Word(260, 1).Word(264, 2).Word(268, 0).Word(272, 120);
  fileRecord.Word(276, 0xFFFFFFFF).Word(280, 4567);
  EXPECT_EQ(pr.substr(512, 312), fileRecord.bytes);
  // Trailer plus the two index words; 284 now counts one symbol.
  Slot trailer(312 + 8);
  trailer.Word(0, 0).Word(284, 1).Word(288, 100).Word(292, 4).Word(296, 100);
  trailer.Word(312, 0x0B000000);  // record 0, type Method
  trailer.Word(316, 0x01000000);  // record 0, needs-index still set, needs-symbols cleared
  EXPECT_EQ(pr.substr(824), trailer.bytes);

  std::string ps = ReadFileBytes(Name() + ".PS");
  ASSERT_EQ(ps.size(), 512u + 108);
  Slot sym(108);
  sym.bytes[4] = 3;
  // Byte 4 is the name length, the name starts at 5; 72 and 76 hold lnFirst 10 and lineCount 3.
  sym.Text(5, "foo").Word(68, 0).Word(72, 10).Word(76, 3).Word(80, 0xFFFFFFFE);
  // Word 84 packs 11 in its low half and instance 2 in its high half; 88 is extra, 92 lnName, 96
  // ichName.
  sym.Word(84, 11 | 2 << 16).Word(88, 0x00050003).Word(92, 11).Word(96, 6);
  EXPECT_EQ(ps.substr(512), sym.bytes);
}

TEST_F(ProjectFormatTest, QuickSearchRecordsAreAddedAndTested) {
  SetDefaultProjectOptions(kOptQuickSearchIndex);
  ProjectHandle h = CreateDatabase(Name());
  int32_t a = AddFile(h, dir_.File("a.c"));
  int32_t b = AddFile(h, dir_.File("b.c"));
  std::vector<std::string> textA = {"int alpha;", "beta();"}, textB = {"gamma"};
  // The returned lambda holds lines by reference, so textA and textB must outlive every read.
  auto reader = [](const std::vector<std::string>& lines) {
    return [&lines](int32_t ln, std::string* out) {
      *out = lines[static_cast<size_t>(ln)];
      return true;
    };
  };
  WordHash alpha = *HashWord("alpha");
  EXPECT_TRUE(WordTest(h, 0, alpha, false)) << "needs-index: always searched";
  ASSERT_TRUE(BuildQuickSearchRecord(h, a, 2, reader(textA)));
  // a lacks gamma, so 0; b still needs its record, so 1.
  EXPECT_EQ(WordTestAll(h, *HashWord("gamma")), (std::vector<uint8_t>{0, 1}))
      << "b.c needs its record: searched";
  ASSERT_TRUE(BuildQuickSearchRecord(h, b, 1, reader(textB)));
  EXPECT_TRUE(WordTest(h, 0, alpha, false));
  EXPECT_FALSE(WordTest(h, 1, alpha, false));
  EXPECT_TRUE(WordTest(h, 1, alpha, true)) << "unsaved changes: always searched";
  // All files at once give the answers one at a time does.
  for (const char* word : {"alpha", "beta", "gamma", "int", "delta"})
    EXPECT_EQ(WordTestAll(h, *HashWord(word)),
              (std::vector<uint8_t>{WordTest(h, 0, *HashWord(word), false),
                                    WordTest(h, 1, *HashWord(word), false)}))
        << word;
  // Building quick-search records leaves the needs-symbols flags alone.
  EXPECT_EQ(CountFilesNeedingSync(h).files, 2u) << "both still need their symbols";
  EXPECT_TRUE(CountFilesNeedingSync(h).quickSearchOn);
  ASSERT_TRUE(CloseDatabase(h));
  std::string pi = ReadFileBytes(Name() + ".PI");
  // Header plus one 1024-byte record per file.
  ASSERT_EQ(pi.size(), 512u + 2 * 1024);
  EXPECT_EQ(U32At(pi, 0), 0x1011u);
  // "int alpha;" and "beta();" give three hashed words; word 8 of each record is its file record.
  EXPECT_EQ(U32At(pi, 512 + 4), 3u) << "int alpha beta";
  EXPECT_EQ(U32At(pi, 512 + 8), 0u);
  EXPECT_EQ(U32At(pi, 512 + 1024 + 8), 1u);
}

}  // namespace
}  // namespace codalith::testing
