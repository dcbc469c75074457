// The edit history the search fields share.

#include "base/edit_history.h"

#include <gtest/gtest.h>

namespace codalith {
namespace {

using Strings = std::vector<std::string>;

TEST(EditHistory, KeepsNineteenDistinctStringsNewestFirst) {
  EditHistory h;
  h.Enter("alpha");
  h.Enter("");  // never entered
  h.Enter("beta");
  h.Enter("__ALPHA");  // the same as "alpha": moves to the front with the new spelling
  EXPECT_EQ(h.Entries(), (Strings{"__ALPHA", "beta"}));
  for (int i = 0; i < 30; ++i) h.Enter("s" + std::to_string(i));
  ASSERT_EQ(h.Entries().size(), kEditHistoryLimit);
  EXPECT_EQ(h.Entries().front(), "s29");
  EXPECT_EQ(h.Entries().back(), "s11");
}

TEST(EditHistory, UpAndDownStepThroughTheEntries) {
  EditHistory h;
  h.Assign({"c", "b", "a"});  // newest first
  const struct {
    std::string current;
    bool up;
    std::string shown;
    Strings after;
  } steps[] = {
      {"c", true, "b", {"b", "a", "c"}},  // the front entry goes to the end
      {"b", true, "a", {"a", "c", "b"}},
      {"a", false, "b", {"b", "a", "c"}},  // the last entry comes to the front
      // A new text is entered first, so it is the front entry and Up moves it to the end.
      {"typed", true, "b", {"b", "a", "c", "typed"}},
      // A held text that is not the front entry: the front entry is shown, nothing moves.
      {"A", true, "b", {"b", "a", "c", "typed"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.current);
    EXPECT_EQ(h.Recall(s.current, s.up), s.shown);
    EXPECT_EQ(h.Entries(), s.after);
  }
}

}  // namespace
}  // namespace codalith
