/*
 * Checks SymbolList, the name-sorted store of a buffer's symbols, and the name order it sorts by.
 * The tests cover refusal of empty, reserved and digit-led names, and instance numbers for equal
 * names packed beside the type and nesting level. They also cover the closing of open-ended
 * extents and queued appends checked against a model that inserts in place. A pairwise check over
 * generated names ties the sort prefix and hashing key to that order.
 */
#include "parse/symbol_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "parse/symbol_type.h"

namespace codalith {
namespace {

SymbolSpec MakeEntry(std::string_view name, std::size_t line,
                     SymbolType type = SymbolType::Function) {
  SymbolSpec s;
  s.name = name;
  s.type = static_cast<uint8_t>(type);
  s.lnFirst = s.lnName = line;
  s.lnLast = line;
  return s;
}

TEST(SymbolNames, OneOrderingForAllNames) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"foo", "Foo", 0},  {"foo", "_foo", -1}, {"_foo", "foo", 1},
      {"abc", "abd", -1}, {"__x", "y", -1},    {"a", "ab", -1},
      {"B", "a", 1},      {"", "", 0},         {"___", "_", 1},
  };
  // The cases fit an order that folds letter case, sets leading underscores aside and then puts
  // the shorter name first on a tie: "_foo" follows "foo" and "___" follows "_", yet "__x"
  // precedes "y".
  for (const auto& c : cases) {
    const int r = CompareSymbolNames(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(SymbolNames, DisplayNamesAndIcons) {
  // Type numbers index the display names, and the block type has an empty name but the Custom
  // icon. Names are looked up ignoring case, and an unknown name gives nothing.
  EXPECT_EQ(SymbolTypeName(0), "Function");
  EXPECT_EQ(SymbolTypeName(13), "Prototype");
  EXPECT_EQ(SymbolTypeName(14), "#-Directive");
  EXPECT_EQ(SymbolTypeName(20), "File");
  EXPECT_EQ(SymbolTypeName(kBlockSymbolType), "");
  EXPECT_EQ(SymbolTypeIcon(5), "Global");
  EXPECT_EQ(SymbolTypeIcon(kBlockSymbolType), "Custom");
  EXPECT_EQ(SymbolTypeFromName("enum constant"), SymbolType::EnumConstant);
  EXPECT_FALSE(SymbolTypeFromName("Namespace"));
}

TEST(SymbolList, SortedWithInstancesAndRefusals) {
  SymbolList list(Language::C);
  EXPECT_TRUE(list.Add(MakeEntry("beta", 0)));
  EXPECT_TRUE(list.Add(MakeEntry("Alpha", 1)));
  EXPECT_TRUE(list.Add(MakeEntry("alpha", 2)));
  EXPECT_TRUE(list.Add(MakeEntry("_alpha", 3)));
  // Add returns the new index, or nothing on refusal; "while x" is kept although "while" alone is
  // refused in C.
  EXPECT_FALSE(list.Add(MakeEntry("", 4)));
  EXPECT_FALSE(list.Add(MakeEntry("while", 4)));  // reserved in C
  EXPECT_FALSE(list.Add(MakeEntry("9lives", 4)));
  EXPECT_TRUE(list.Add(MakeEntry("while x", 4, SymbolType::Directive)));
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].name, "Alpha");
  EXPECT_EQ(list[0].Instance(), 0u);
  EXPECT_EQ(list[1].name, "alpha");
  EXPECT_EQ(list[1].Instance(), 1u);
  EXPECT_EQ(list[2].name, "_alpha");  // longer: after the equal shorter names
  EXPECT_EQ(list[2].Instance(), 0u);
  EXPECT_EQ(list[3].name, "beta");
  // "Alpha" and "alpha" compare equal, so the later one is instance 1 and Find with instance 1
  // returns it; "_alpha" compares differently and starts again at 0.
  EXPECT_EQ(list.Find("ALPHA", 1), std::optional<std::size_t>(1));
  const std::string longName(80, 'n');
  const auto at = list.Add(MakeEntry(longName, 5));
  ASSERT_TRUE(at);
  EXPECT_EQ(list[*at].name, longName.substr(0, 63));
}

TEST(SymbolList, InstanceSaturatesBelowTheNestingBits) {
  SymbolList list(Language::C);
  for (std::size_t i = 0; i < 300; ++i) {
    SymbolSpec s = MakeEntry("dup", i);
    s.level = 3;
    ASSERT_TRUE(list.Add(s));
  }
  // Instances stop at 255 however many duplicates follow, and level and type read back unchanged,
  // so the count never spills into their bits.
  EXPECT_EQ(list[0].Instance(), 0u);
  EXPECT_EQ(list[255].Instance(), 255u);
  EXPECT_EQ(list[299].Instance(), 255u);
  EXPECT_EQ(list[299].Level(), 3u);
  EXPECT_EQ(list[299].Type(), 0u);
}

TEST(SymbolList, OpenExtentsCloseAtTheNextOpenSymbol) {
  SymbolList list(Language::None);
  SymbolSpec a = MakeEntry("start", 0, SymbolType::CustomTag);
  a.lnLast.reset();
  SymbolSpec b = MakeEntry("end", 10, SymbolType::CustomTag);
  b.lnLast.reset();
  list.Add(a);
  list.Add(b);
  list.CloseOpen(14);
  EXPECT_EQ(list[*list.Find("start")].lineCount, 10u);
  EXPECT_EQ(list[*list.Find("end")].lineCount, 5u);

  // With a stock parser as well, an open extent reaches the nearest later symbol.
  SymbolList mixed(Language::C);
  mixed.SetCloseToNextSymbol(true);
  mixed.Add(MakeEntry("f", 4));
  SymbolSpec t = MakeEntry("tag", 1, SymbolType::CustomTag);
  t.lnLast.reset();
  mixed.Add(t);
  SymbolSpec u = MakeEntry("tag2", 8, SymbolType::CustomTag);
  u.lnLast.reset();
  mixed.Add(u);
  EXPECT_EQ(mixed[*mixed.Find("tag")].lineCount, 3u);
}

// Appended symbols wait in a queue that is merged before any read; the list must be exactly the
// one that inserting each symbol in place gives (order, instances, extents), whatever mix of
// appends, positioned adds, removals and reads happens. The model below inserts in place.
TEST(SymbolList, QueuedAppendsGiveTheListOfInsertingInPlace) {
  struct Model {
    struct E {
      std::string name;
      uint32_t instance;
      std::size_t lnFirst, lineCount;
    };
    std::vector<E> e;
    std::optional<std::size_t> open;
    // A new open symbol first closes the open one starting at or before it, giving at least one
    // line. It then goes after every name comparing equal or lower and takes the next instance
    // after an equal neighbour, capped at kMaxInstance. It stays at zero lines until closed.
    std::size_t Add(const std::string& name, std::size_t line, bool opens) {
      if (opens && open && e[*open].lnFirst <= line)
        e[*open].lineCount = line > e[*open].lnFirst ? line - e[*open].lnFirst : 1;
      std::size_t at = 0;
      while (at < e.size() && CompareSymbolNames(name, e[at].name) >= 0) ++at;
      uint32_t inst = 0;
      if (at > 0 && CompareSymbolNames(e[at - 1].name, name) == 0)
        inst = std::min<uint32_t>(e[at - 1].instance + 1, kMaxInstance);
      e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), E{name, inst, line, opens ? 0u : 1u});
      if (open && *open >= at) ++*open;
      if (opens) open = at;
      return at;
    }
    void Remove(std::size_t i) {
      e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
      if (open && *open == i)
        open.reset();
      else if (open && *open > i)
        --*open;
    }
  };
  const char* names[] = {"a", "A", "_a", "b", "__b", "B_", "ab", "aB", "c"};
  // Forty seeds of three hundred steps: one step in eight adds in place and compares the returned
  // index, one removes at a random index, and the rest append.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    SymbolList list;
    Model model;
    std::size_t line = 0;
    for (int step = 0; step < 300; ++step) {
      const std::string name = names[rng() % std::size(names)];
      const bool opens = rng() % 3 == 0;
      SymbolSpec s = MakeEntry(name, line);
      if (opens) s.lnLast.reset();
      // Lines advance by zero to two, so symbols often share a line, where closing an extent still
      // gives one line.
      line += rng() % 3;
      switch (rng() % 8) {
        case 0:
          ASSERT_EQ(list.Add(s), model.Add(name, s.lnFirst, opens));
          break;
        case 1:
          if (!model.e.empty()) {
            const std::size_t i = rng() % model.e.size();
            list.Remove(i);
            model.Remove(i);
          }
          break;
        default:
          ASSERT_TRUE(list.Append(s));
          model.Add(name, s.lnFirst, opens);
      }
      ASSERT_EQ(list.size(), model.e.size());
      if (rng() % 10 != 0) continue;  // let the queue grow between reads
      for (std::size_t i = 0; i < model.e.size(); ++i) {
        ASSERT_EQ(list[i].name, model.e[i].name) << i;
        ASSERT_EQ(list[i].Instance(), model.e[i].instance) << i;
        ASSERT_EQ(list[i].lineCount, model.e[i].lineCount) << i;
        ASSERT_EQ(list[i].lnFirst, model.e[i].lnFirst) << i;
      }
    }
  }
}

// Sorts compare the folded name prefix first: a prefix order must never contradict the name
// order, and the hashing key must be shared exactly by names that compare equal.
TEST(SymbolNames, PrefixAndKeyAgreeWithTheOrdering) {
  std::mt19937 rng(7);
  const std::string alphabet = "_aAbBzZ09~";
  std::vector<std::string> names = {"",          "_",       "a",        "A",         "_a",
                                    "__a",       "a_",      "abcdefgh", "ABCDEFGHI", "abcdefghij",
                                    "_abcdefgh", "abcdefg", "\xe9t\xe9"};
  for (int i = 0; i < 400; ++i) {
    std::string n;
    for (int k = static_cast<int>(rng() % 12); k > 0; --k) n += alphabet[rng() % alphabet.size()];
    names.push_back(n);
  }
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const int order = CompareSymbolNames(a, b);
      // A strictly smaller prefix must mean an earlier name, and keys must match exactly when
      // names compare equal, over every pair of about four hundred names.
      if (SymbolNameOrderPrefix(a) < SymbolNameOrderPrefix(b)) {
        EXPECT_LT(order, 0) << a << " " << b;
      }
      EXPECT_EQ(SymbolNameKey(a) == SymbolNameKey(b), order == 0) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace codalith
