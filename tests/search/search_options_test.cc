// The stored search options and the current pattern.

#include "search/search_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace codalith {
namespace {

TEST(SearchOptions, StoredFormIsTwentyBytesLittleEndianAndRoundTrips) {
  SearchOptions o;
  EXPECT_EQ(o.flags, 0x87298u);  // the defaults a new configuration starts with
  o.flags = 0x00100C03u;
  o.reserved = {1, 0x01020304u, 0, 0xFFFFFFFFu};
  const auto bytes = SerializeSearchOptions(o);
  const std::vector<uint8_t> golden = {0x03, 0x0C, 0x10, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03,
                                       0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), golden);
  SearchOptions back;
  ASSERT_TRUE(ParseSearchOptions(bytes, back));
  EXPECT_EQ(back, o);
  const std::vector<uint8_t> shortRecord(19, 0);
  EXPECT_FALSE(ParseSearchOptions(shortRecord, back));
  EXPECT_EQ(back, o);
}

TEST(SearchOptions, PatternAndReplacementAreCutAtACharacterBoundary) {
  ResetSearchState();
  SetSearchPattern("abc");
  EXPECT_TRUE(CurrentSearch().hasReplacement);
  EXPECT_EQ(CurrentSearch().replacement, "");
  SetSearchPattern("x", "new");
  SetSearchPattern("y");  // no replacement given: the current one stays
  EXPECT_EQ(CurrentSearch().replacement, "new");
  // 254 ASCII bytes and then a two-byte character: the cut falls before the character.
  const std::string longText = std::string(254, 'a') + "\xC3\xA9" + "tail";
  SetSearchPattern(longText);
  EXPECT_EQ(CurrentSearch().pattern, std::string(254, 'a'));
  ResetSearchState();
}

TEST(SearchOptions, OpeningADialogSwitchesOnListingWhenNoneIsSet) {
  ResetSearchState();
  SetSearchOptionWord(0);
  EnsureSearchListingOptions();
  EXPECT_EQ(CurrentSearch().options.flags, kSearchListFileNames | kSearchListLineText);
  SetSearchOptionWord(kSearchListLineNumbers);
  EnsureSearchListingOptions();
  EXPECT_EQ(CurrentSearch().options.flags, kSearchListLineNumbers);
  ResetSearchState();
}

}  // namespace
}  // namespace codalith
