/*
 * Checks that Format expands printf-style conversions, with width, precision, zero padding, long
 * integers and %%, and that it still produces text when arguments are missing or do not match
 * their conversions.
 */
#include "base/format.h"

#include <gtest/gtest.h>

namespace codalith {
namespace {

TEST(Format, ConvertsTheMessageConversions) {
  EXPECT_EQ(Format("Could not open project %s.", "Alpha"), "Could not open project Alpha.");
  EXPECT_EQ(Format("%d lines; %ld bytes", 3, 1234567890123LL), "3 lines; 1234567890123 bytes");
  EXPECT_EQ(Format("%-28.28s  :  ", "Commands"), "Commands                      :  ");
  EXPECT_EQ(Format("%s%06u%s", "TF", 42u, ".RCO"), "TF000042.RCO");
  EXPECT_EQ(Format("%d, %d, %d, %d", 30, 30, -1, 994), "30, 30, -1, 994");
  EXPECT_EQ(Format("100%% done"), "100% done");
}

// A missing argument prints nothing, a string under %d gives 0, a number under %s prints as
// digits, and a lone trailing % stays literal.
TEST(Format, SurvivesMissingAndMismatchedArguments) {
  EXPECT_EQ(Format("a %s b"), "a  b");
  EXPECT_EQ(Format("%d", "text"), "0");
  EXPECT_EQ(Format("%s", 12), "12");
  EXPECT_EQ(Format("trailing %"), "trailing %");
  EXPECT_EQ(Format("%s", std::string(300, 'x')).size(), 300u);
}

}  // namespace
}  // namespace codalith
