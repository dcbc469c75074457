/*
 * Tests the document-type table: wildcard matching of names against filter entries, the seventeen
 * built-in types and their stored fields, and choosing a type for a path. It also covers adding,
 * replacing and removing types with clamped options, the same-as-default flag, the byte form of an
 * options record and custom-pattern validation. Each test builds its own DocumentTypeTable, so
 * edits made in one test never reach another.
 */
#include "parse/document_type.h"

#include <gtest/gtest.h>

#include "parse/wildcard.h"

namespace codalith {
namespace {

// ASCII letters compare without regard to case, '*' takes any run including an empty one, and '?'
// cannot match an empty name, so "*?x" needs at least one byte before the x and rejects "x".
TEST(Wildcard, Matches) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.c", "foo.c", true},
      {"*.c", "FOO.C", true},
      {"*.C", "foo.c", true},
      {"*.c", "foo.cc", false},
      {"*.c", "a.c.c", true},
      {"*.c", "lib.core.c", true},
      {"*.c", ".c", true},
      {"*.c", "c", false},
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"?", "a", true},
      {"?", "", false},
      {"??", "a", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*.EM", "util.em", true},
      {"**", "x", true},
      {"*?x", "x", false},
      {"*?x", "ax", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"keylist.txt", "KEYLIST.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
      {"\xC3\xA9*", "\xC3\x89t", false},  // bytes above 127 are not case-folded
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  // The name is a five-byte string_view with an embedded NUL, so matching must use its length
  // rather than stop at the first zero byte.
  EXPECT_TRUE(WildcardMatch("*.c", std::string_view("a\0b.c", 5)));
}

// Under naive backtracking each extra '*' multiplies the work on a 100000-byte name; both calls
// must still finish, and the first fails only because the name holds no 'b'.
TEST(Wildcard, LongNamesAreLinear) {
  const std::string name(100000, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*", name));
}

TEST(DocumentType, DefaultTable) {
  DocumentTypeTable table;
  // The rows below rely on this count and order, since a type's index is its type number.
  ASSERT_EQ(table.Count(), 17u);
  // Expected fields for each built-in type in index order; flags are compared as whole words, and
  // every type also starts with tab width 4 and margin 80.
  const struct {
    const char* name;
    const char* filter;
    Language language;
    int32_t customTagType;
    const char* pattern;
    uint32_t flags;
  } rows[] = {
      {"Default", "", Language::None, 0, "", 0xC0A},
      {"Custom Command Output", "", Language::None, 0, "", 0xC8A},
      {"Search Results", "", Language::SearchResults, 0, "", 0xC8A},
      {"C Source File", "*.c;*.h", Language::C, 0, "", 0x40A},
      {"C++ Source File", "*.cpp;*.hpp;*.cxx;*.hxx", Language::Cpp, 0, "", 0x40A},
      {"Asm Source File", "*.asm;*.inc", Language::Assembly, 0, "", 0x40A},
      {"Java Source File", "*.java;*.jav", Language::Java, 0, "", 0x40A},
      {"Batch File", "*.bat;*.cmd", Language::None, 9, R"(^:\(.*\)$)", 0x40A},
      {"INI File", "*.ini", Language::None, 9, R"(^\[\(.*\)\])", 0x40A},
      {"Link Def File", "*.def", Language::None, 0, "", 0x40A},
      {"Make File", "*.mak", Language::None, 9, R"(^\([a-zA-Z][^ :]*\):)", 0x40A},
      {"Resource File", "*.rc", Language::ResourceFile, 0, "", 0x40A},
      {"SED File", "*.sed", Language::None, 0, "", 0x40A},
      {"Editor Macro File", "*.EM", Language::EditorMacro, 0, "", 0x40A},
      {"Plain Text", "*.txt", Language::None, 0, "", 0x00B},
      {"HTML File", "*.htm;*.html", Language::Html, 0, "", 0x00A},
      {"Output File", "*.out;keylist.txt;symlist.txt", Language::Html, 0, "", 0x48A},
  };
  for (int i = 0; i < 17; ++i) {
    // The trace tags any failure with the type's name, which is easier to read back than a bare
    // index.
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(table.Name(i), rows[i].name);
    EXPECT_EQ(table.Filter(i), rows[i].filter);
    EXPECT_EQ(table.LanguageOf(i), rows[i].language);
    EXPECT_EQ(table.CustomTagType(i), rows[i].customTagType);
    EXPECT_EQ(table.Pattern(i), rows[i].pattern);
    EXPECT_EQ(table.Record(i).flags, rows[i].flags);
    EXPECT_EQ(table.Record(i).tabWidth, 4);
    EXPECT_EQ(table.Record(i).marginWidth, 80);
  }
  // Custom Command Output (1) and Output File (16) are kept out of projects, while C Source File
  // (3) is included.
  EXPECT_FALSE(table.IncludedInProjects(1));
  EXPECT_FALSE(table.IncludedInProjects(16));
  EXPECT_TRUE(table.IncludedInProjects(3));
}

// Only the last path component is matched, so the ".c" directory in "/src/dir.c/foo.cpp" is
// ignored and "foo.c/" falls back to Default. The plain name "symlist.txt" in Output File wins
// over the earlier "*.txt" of Plain Text.
TEST(DocumentType, TypeForFile) {
  DocumentTypeTable table;
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"foo.c", "C Source File"},
      {"foo.H", "C Source File"},
      {"/src/dir.c/foo.cpp", "C++ Source File"},
      {"MAKEFILE", "Default"},
      {"x.mak", "Make File"},
      {"symlist.txt", "Output File"},
      {"KEYLIST.TXT", "Output File"},
      {"/home/u/keylist.txt", "Output File"},
      {"notes.txt", "Plain Text"},
      {"UTIL.em", "Editor Macro File"},
      {"page.HTML", "HTML File"},
      {"lib.core.c", "C Source File"},
      {"foo.c/", "Default"},
      {"", "Default"},
      {"foo.cc", "Default"},
      {"run.out", "Output File"},
      {"t\xFF.c", "C Source File"},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Name(table.TypeForFile(c.path)), c.type) << c.path;
}

TEST(DocumentType, FiltersSplitOnBlanksTabsAndSemicolons) {
  DocumentTypeTable table;
  DocumentType t;
  t.name = "Mine";
  t.filter = " *.c *.cc\t;;readme ";
  const int type = table.AddOrReplaceType(t);
  EXPECT_EQ(table.TypeForFile("x.cc"), type);
  EXPECT_EQ(table.TypeForFile("x.c"), 3);        // C Source File comes first
  EXPECT_EQ(table.TypeForFile("README"), type);  // an exact name
  const auto entries = FilterEntries("a;b c\td;;");
  EXPECT_EQ(entries, (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(FilterEntries(std::string(300, 'x'))[0].size(), 255u);
}

// A new name is appended at index 17. The name is trimmed to kMaxTypeNameLength, tab width 0 is
// raised to 1 and margin 5000 is lowered to 2046.
TEST(DocumentType, AddReplaceRemove) {
  DocumentTypeTable table;
  DocumentType t;
  t.name = std::string(50, 'N');
  t.options.tabWidth = 0;
  t.options.marginWidth = 5000;
  const int added = table.AddOrReplaceType(t);
  EXPECT_EQ(added, 17);
  EXPECT_EQ(table.Name(added).size(), kMaxTypeNameLength);
  EXPECT_EQ(table.Record(added).tabWidth, 1);
  EXPECT_EQ(table.Record(added).marginWidth, 2046);

  // Replacing keeps index 3 and leaves the count at 18. It clamps tab width 99 to 20 and margin 1
  // to 10, and takes the new filter whole, so "a.h" no longer maps to C.
  DocumentType c;
  c.name = "c source file";  // names are unique without regard to case
  c.filter = "*.c";
  c.options.tabWidth = 99;
  c.options.marginWidth = 1;
  EXPECT_EQ(table.AddOrReplaceType(c), 3);
  EXPECT_EQ(table.Count(), 18u);
  EXPECT_EQ(table.Record(3).tabWidth, 20);
  EXPECT_EQ(table.Record(3).marginWidth, 10);
  EXPECT_EQ(table.TypeForFile("a.h"), 0);

  // Type 0 cannot be removed, and 18 is already past the end after one addition.
  EXPECT_FALSE(table.RemoveType(0));
  EXPECT_FALSE(table.RemoveType(18));
  EXPECT_TRUE(table.RemoveType(4));  // C++ Source File; later types shift down
  EXPECT_EQ(table.Name(4), "Asm Source File");
  EXPECT_EQ(table.TypeForFile("a.cpp"), 0);
  EXPECT_EQ(table.Name(table.TypeForFile("a.asm")), "Asm Source File");
  // A type left at its defaults has no name and is refused with -1.
  DocumentType empty;
  EXPECT_EQ(table.AddOrReplaceType(empty), -1);
  EXPECT_EQ(table.Name(-5), "Default");  // out of range reads type 0
}

// With kDocSameAsDefault set, CurrentOptions for type 3 reads the Default type's options while
// LanguageOf still reports C. Type 4 lacks the flag and keeps its own tab width of 4.
TEST(DocumentType, SameAsDefaultTakesDefaultOptionsButKeepsTheParser) {
  DocumentTypeTable table;
  DocumentType def = table.Type(0);
  def.options.tabWidth = 8;
  // Passing type 0 back under its own name replaces Default in place, giving it tab width 8.
  table.AddOrReplaceType(def);
  DocumentType c = table.Type(3);
  c.options.flags |= kDocSameAsDefault;
  table.AddOrReplaceType(c);
  EXPECT_EQ(table.CurrentOptions(3).tabWidth, 8);
  EXPECT_EQ(table.LanguageOf(3), Language::C);
  EXPECT_EQ(table.CurrentOptions(4).tabWidth, 4);
}

// The golden string pins the exact 48-byte record that PutDocumentOptions writes and
// GetDocumentOptions reads back, and a 47-byte prefix is refused.
TEST(DocumentType, OptionsRecordBytes) {
  DocumentOptions o;
  o.flags = 0x0102040A;
  o.tabWidth = 3;
  o.marginWidth = -2;
  o.language = 7;
  o.customTagType = 9;
  std::string bytes;
  PutDocumentOptions(o, bytes);
  const std::string golden(
      "\x0A\x04\x02\x01"
      "\x03\x00\x00\x00"
      "\xFE\xFF\xFF\xFF"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x07\x00\x00\x00"
      "\x09\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
      48);
  EXPECT_EQ(bytes, golden);
  EXPECT_EQ(GetDocumentOptions(bytes), o);
  EXPECT_FALSE(GetDocumentOptions(bytes.substr(0, 47)));
}

// The group counter is passed in, so the test fakes it: "(" reports a parse failure and any other
// pattern counts its '(' as groups. Exactly one group gives nullopt, while zero or two give the
// same message.
TEST(DocumentType, ValidateCustomPattern) {
  auto groups = [](std::string_view p) -> std::optional<int> {
    if (p == "(") return std::nullopt;
    return static_cast<int>(std::count(p.begin(), p.end(), '('));
  };
  EXPECT_EQ(ValidateCustomPattern("(", groups), "Parse pattern is not valid.");
  EXPECT_EQ(ValidateCustomPattern("(a)(b)", groups), "Parse pattern must contain ONE group.");
  EXPECT_EQ(ValidateCustomPattern("ab", groups), "Parse pattern must contain ONE group.");
  EXPECT_EQ(ValidateCustomPattern("(a)", groups), std::nullopt);
}

}  // namespace
}  // namespace codalith
