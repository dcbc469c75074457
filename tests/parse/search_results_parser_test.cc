// The parser of search results, reached through the Search Results document type.

#include "parse/search_results_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parse/document_type.h"
#include "parse/parse_driver.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

TEST(SearchResultsParser, EachHeadingOpensABlockThatRunsToTheNext) {
  TextLines lines(
      "---- count Matches (2 in 1 files) ----\n"
      "main.c(3): int count;\n"
      "main.c(9):   count++;\n"
      "---- Matches in  Matches (1 in 1 files) ----\n"
      "notes.txt(1): Matches\n"
      "----  Matches \n"
      "--- x Matches (1) ----\n"
      "tail line\n");
  DocumentTypeTable table;
  BufferSymbols symbols;
  ASSERT_EQ(ParseBuffer(symbols, lines, table.Type(table.FindByName("Search Results")), {}),
            ParseOutcome::Parsed);
  ASSERT_TRUE(symbols.list);
  const SymbolList& list = *symbols.list;
  ASSERT_EQ(list.size(), 2u);  // an empty name and a heading of three dashes give nothing

  const std::optional<std::size_t> count = list.Find("count");
  ASSERT_TRUE(count);
  EXPECT_EQ(list[*count].Type(), static_cast<uint8_t>(SymbolType::SearchResult));
  EXPECT_EQ(list[*count].lnFirst, 0u);
  EXPECT_EQ(list[*count].lineCount, 3u);
  EXPECT_EQ(list[*count].ichName, 5u);

  // The name runs to the last " Matches " of the heading; the last block ends at the last line.
  const std::optional<std::size_t> second = list.Find("Matches in ");
  ASSERT_TRUE(second);
  EXPECT_EQ(list[*second].lnFirst, 3u);
  EXPECT_EQ(list[*second].LnLast(), 7u);
}

TEST(SearchResultsParser, PendingInputEndsABackgroundParseAsFailed) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "---- w" + std::to_string(i) + " Matches (1) ----\n";
  TextLines lines(text);
  SymbolList list(Language::SearchResults);
  int polls = 0;
  EXPECT_FALSE(ParseSearchResults(list, lines, [&] { return ++polls == 2; }));
  EXPECT_EQ(list.size(), 19u);  // polled before lines 9 and 19
}

}  // namespace
}  // namespace codalith
