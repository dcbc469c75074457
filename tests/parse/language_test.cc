/*
 * Checks the per-language tables of the parser layer: language and colour-style names, whose order
 * follows the enum values, the sorted reserved-word lists behind IsReservedName, and the keyword
 * tables that give a word its colour style. Each language's current keyword table is shared state
 * that SetKeywordTable replaces and ResetKeywordTables restores. For that reason, tests that look
 * up styles reset first and start from the built-in tables whatever ran before them.
 */
#include "parse/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace codalith {
namespace {

TEST(Language, NamesAndStylesAreExact) {
  const char* languages[] = {"None",          "C Language",        "Assembly Language",
                             "C++ Language",  "Editor Macro File", "Search Results",
                             "Resource File", "Java Language",     "HTML Language"};
  // Indexing the expected names by enumerator value pins the enum order as well as the text; 9 and
  // -1, one past each end of the nine listed values, must be refused.
  for (int i = 0; i < kLanguageCount; ++i)
    EXPECT_EQ(LanguageName(static_cast<Language>(i)), languages[i]);
  EXPECT_FALSE(LanguageFromInt(9));
  EXPECT_FALSE(LanguageFromInt(-1));

  const char* styles[] = {"Default Text", "Number",     "Operator", "Delimiter", "Comment",
                          "String",       "Keyword",    "Control",  "Special",   "Boolean",
                          "Debug",        "Null Value", "System",   "API 1",     "API 2",
                          "API 3",        "API 4"};
  for (int i = 0; i < kColourStyleCount; ++i) {
    EXPECT_EQ(ColourStyleName(static_cast<ColourStyle>(i)), styles[i]);
    // Each name maps back to its own style; the name lookup ignores letter case, and "API 5", past
    // the last style, finds nothing.
    EXPECT_EQ(ColourStyleFromName(styles[i]), static_cast<ColourStyle>(i));
  }
  EXPECT_EQ(ColourStyleFromName("null VALUE"), ColourStyle::NullValue);
  EXPECT_FALSE(ColourStyleFromName("API 5"));
}

TEST(Language, ReservedListsHaveTheirSizesAndAreSorted) {
  const struct {
    Language language;
    std::size_t size;
  } cases[] = {{Language::C, 72},        {Language::Cpp, 72},  {Language::EditorMacro, 9},
               {Language::Assembly, 94}, {Language::Java, 60}, {Language::ResourceFile, 71},
               {Language::Html, 8},      {Language::None, 0},  {Language::SearchResults, 0}};
  // std::is_sorted compares plain chars, so each list must be in byte order; None and Search
  // Results pass with empty lists.
  for (const auto& c : cases) {
    const auto words = ReservedWords(c.language);
    EXPECT_EQ(words.size(), c.size) << LanguageName(c.language);
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end())) << LanguageName(c.language);
  }
}

TEST(Language, IsReservedNameNeedsALowerCaseStart) {
  const struct {
    Language language;
    const char* name;
    bool reserved;
  } cases[] = {
      {Language::C, "while", true},
      {Language::C, "WORD", false},
      {Language::C, "FALSE", false},
      {Language::C, "VOID", false},
      {Language::C, "__try", false},
      {Language::Cpp, "virtual", true},
      {Language::C, "While", false},
      {Language::C, "whilex", false},
      {Language::Java, "synchronized", true},
      {Language::Java, "true", true},
      {Language::ResourceFile, "begin", true},
      {Language::ResourceFile, "BEGIN", false},
      {Language::ResourceFile, "include", true},
      {Language::ResourceFile, "langauge", true},
      {Language::Assembly, "cBegin", true},
      {Language::Assembly, "jecxz", true},
      {Language::EditorMacro, "stop", true},
      {Language::SearchResults, "while", false},
      {Language::None, "while", false},
      {Language::Html, ",", false},
      {Language::C, "", false},
  };
  // Matching is exact and case-sensitive: "While", "WORD" and "BEGIN" miss where "while" and
  // "begin" hit, and "whilex" misses. A word listed with inner capitals such as "cBegin" hits as
  // written, and the empty name gives false.
  for (const auto& c : cases)
    EXPECT_EQ(IsReservedName(c.language, c.name), c.reserved)
        << LanguageName(c.language) << " " << c.name;
}

TEST(Language, BuiltInKeywordTablesHaveTheirEntries) {
  const struct {
    Language language;
    std::size_t entries;  // as listed, duplicates included
    std::size_t unique;
  } cases[] = {{Language::C, 86, 86},           {Language::Cpp, 86, 86},
               {Language::EditorMacro, 17, 17}, {Language::Assembly, 95, 95},
               {Language::Java, 60, 60},        {Language::ResourceFile, 71, 70},
               {Language::Html, 102, 101},      {Language::None, 0, 0}};
  // The table stores one entry per distinct word, so the resource-file and HTML listings, each
  // with one duplicate, give 71 listed against 70 stored and 102 against 101.
  for (const auto& c : cases) {
    EXPECT_EQ(BuiltInKeywordEntries(c.language).size(), c.entries) << LanguageName(c.language);
    EXPECT_EQ(BuiltInKeywordTable(c.language).Size(), c.unique) << LanguageName(c.language);
  }
}

TEST(Language, KeywordStylesAndLetterCase) {
  ResetKeywordTables();
  const struct {
    Language language;
    const char* word;
    std::optional<ColourStyle> style;
  } cases[] = {
      {Language::C, "while", ColourStyle::Control},
      {Language::C, "WHILE", std::nullopt},
      {Language::C, "NULL", ColourStyle::NullValue},
      {Language::C, "Assert", ColourStyle::Debug},
      {Language::C, "pragma", ColourStyle::Keyword},
      {Language::C, "{", ColourStyle::Delimiter},
      {Language::C, "TRUE", ColourStyle::Boolean},
      {Language::Cpp, "__except", ColourStyle::Control},
      {Language::Java, "synchronized", ColourStyle::Special},
      {Language::Java, "Null", std::nullopt},
      {Language::Assembly, "JMP", ColourStyle::Control},
      {Language::Assembly, "Eax", ColourStyle::Keyword},
      {Language::ResourceFile, "dialog", ColourStyle::Control},
      {Language::ResourceFile, "Preload", ColourStyle::Special},
      {Language::Html, "link", ColourStyle::Control},
      {Language::Html, "<", ColourStyle::Delimiter},
      {Language::Html, "href", ColourStyle::Special},
      {Language::EditorMacro, "STOP", ColourStyle::Control},
      {Language::None, "while", std::nullopt},
  };
  // Letter case follows the language: C and Java miss "WHILE" and "Null", while Assembly and the
  // editor macro language find "JMP", "Eax" and "STOP". Punctuation such as "{" and "<" is stored
  // as ordinary entries with the Delimiter style.
  for (const auto& c : cases)
    EXPECT_EQ(KeywordStyle(c.language, c.word), c.style)
        << LanguageName(c.language) << " " << c.word;
}

TEST(Language, KeywordTableEditsAndReset) {
  ResetKeywordTables();
  KeywordTable mine(/*ignoreCase=*/false);  // the language's own case rule is imposed
  // Add refuses a word already present and keeps its first style; Set inserts or overwrites, so
  // "Frob" ends as Api3.
  EXPECT_TRUE(mine.Add("Frob", ColourStyle::Api1));
  EXPECT_FALSE(mine.Add("Frob", ColourStyle::Api2));
  mine.Set("widget", ColourStyle::System);
  mine.Set("Frob", ColourStyle::Api3);
  EXPECT_EQ(mine.Find("Frob"), ColourStyle::Api3);
  // Installing replaces the whole Assembly table, so stock words such as "jmp" are gone. It also
  // imposes Assembly's case rule, so "FROB" finds "Frob", while the local table stays
  // case-sensitive for the removals below.
  SetKeywordTable(Language::Assembly, mine);
  EXPECT_TRUE(CurrentKeywordTable(Language::Assembly).IgnoresCase());
  EXPECT_EQ(KeywordStyle(Language::Assembly, "FROB"), ColourStyle::Api3);
  EXPECT_EQ(KeywordStyle(Language::Assembly, "jmp"), std::nullopt);
  EXPECT_EQ(KeywordStyle(Language::C, "while"), ColourStyle::Control);  // others untouched

  EXPECT_TRUE(mine.Remove("frob") == false);  // case-sensitive table
  EXPECT_TRUE(mine.Remove("Frob"));
  EXPECT_EQ(mine.Find("Frob"), std::nullopt);
  EXPECT_EQ(mine.Find("widget"), ColourStyle::System);

  ResetKeywordTables();
  EXPECT_EQ(KeywordStyle(Language::Assembly, "jmp"), ColourStyle::Control);
}

TEST(Language, KeywordTableHoldsManyWordsPerBucket) {
  KeywordTable table(/*ignoreCase=*/true);
  // Every 37th of a thousand words is looked up with an upper-case first letter; "w1000", one past
  // the last word added, misses.
  for (int i = 0; i < 1000; ++i) table.Add("w" + std::to_string(i), ColourStyle::Api4);
  EXPECT_EQ(table.Size(), 1000u);
  for (int i = 0; i < 1000; i += 37)
    EXPECT_EQ(table.Find("W" + std::to_string(i)), ColourStyle::Api4);
  EXPECT_EQ(table.Find("w1000"), std::nullopt);
}

}  // namespace
}  // namespace codalith
