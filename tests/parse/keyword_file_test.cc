/*
 * Tests the plain-text keyword file. Export writes one "word, Style" line per entry, and import
 * reads that form back, skipping lines it cannot parse. Each language's built-in table must
 * survive export then import with every style intact, and merging keeps an imported style over the
 * current one.
 */
#include "parse/keyword_file.h"

#include <gtest/gtest.h>

namespace codalith {
namespace {

// Words holding a comma or quote are wrapped in quotes, with inner quotes backslash-escaped;
// styles print by display name, so Api2 becomes "API 2".
TEST(KeywordFile, ExportsOneEntryPerLine) {
  KeywordTable table(/*ignoreCase=*/false);
  table.Add("while", ColourStyle::Control);
  table.Add(",", ColourStyle::Delimiter);
  table.Add("a\"b,c", ColourStyle::Api2);
  table.Add("NULL", ColourStyle::NullValue);
  EXPECT_EQ(ExportKeywordTable(table),
            "while, Control\n\",\", Delimiter\n\"a\\\"b,c\", API 2\nNULL, Null Value\n");
}

// Import uses the language's own case rule, so sizes and lookups after the round trip compare
// under the same rule as the original.
TEST(KeywordFile, EveryBuiltInTableSurvivesARoundTrip) {
  for (int i = 0; i < kLanguageCount; ++i) {
    const auto language = static_cast<Language>(i);
    const KeywordTable table = BuiltInKeywordTable(language);
    const KeywordTable back =
        ImportKeywordTable(ExportKeywordTable(table), KeywordsIgnoreCase(language));
    ASSERT_EQ(back.Size(), table.Size()) << LanguageName(language);
    for (const KeywordEntry& e : table.Entries())
      EXPECT_EQ(back.Find(e.word), e.style) << LanguageName(language) << " " << e.word;
  }
}

// Blanks and CR around fields are trimmed and style names are read without regard to case. Lines
// with an unknown style, no comma, an empty word, an unclosed quote or a word containing a space
// are skipped, leaving four entries.
TEST(KeywordFile, ImportSkipsWhatItCannotRead) {
  const KeywordTable table = ImportKeywordTable(
      "\n"
      "  foo ,  keyword  \r\n"
      "bar, \"api 1\"\n"
      "\"x,y\" , Special\n"
      "two words, Keyword\n"
      "baz, Nothing\n"
      "nocomma Keyword\n"
      ", Keyword\n"
      "\"open, Keyword\n"
      "foo, Control\n"
      "\"q\\\"\", Debug",
      false);
  EXPECT_EQ(table.Size(), 4u);
  EXPECT_EQ(table.Find("foo"), ColourStyle::Keyword);  // the first one wins
  EXPECT_EQ(table.Find("bar"), ColourStyle::Api1);
  EXPECT_EQ(table.Find("x,y"), ColourStyle::Special);
  EXPECT_EQ(table.Find("q\""), ColourStyle::Debug);
}

// Both tables ignore case, so "IF" and "if" are one word: the merged table has two entries and
// "if" keeps Api1 from the imported table.
TEST(KeywordFile, MergeKeepsImportedStyles) {
  KeywordTable imported(/*ignoreCase=*/true);
  imported.Add("if", ColourStyle::Api1);
  KeywordTable current(/*ignoreCase=*/true);
  current.Add("IF", ColourStyle::Control);
  current.Add("else", ColourStyle::Control);
  const KeywordTable merged = MergeKeywordTables(imported, current);
  EXPECT_EQ(merged.Size(), 2u);
  EXPECT_EQ(merged.Find("if"), ColourStyle::Api1);
  EXPECT_EQ(merged.Find("ELSE"), ColourStyle::Control);
}

}  // namespace
}  // namespace codalith
