/*
 * Tests StringList, which keeps strings with 32-bit tags, and optionally a fixed number of extra
 * bytes per entry, in one byte block: a 16-byte header, an index of 8-byte slots and the string
 * bytes. Helpers turn a list into (string, tag) pairs or into its file form, which is a 4-byte
 * byte count followed by the block. The tests cover the block layout, index growth, insert,
 * replace and delete, the searches, sorting, the size limits, and reading the file form back. A
 * read must refuse truncated or inconsistent blocks and leave the target list as it was. A
 * randomized test compares the list with a vector of pairs after every edit.
 */
#include "base/stringlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace codalith {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Model = std::vector<std::pair<std::string, std::int32_t>>;

// Creates a list with the given capacity, extra size and zero-byte choice; if Create refuses, the
// test is marked failed but goes on with an empty list.
StringList Make(std::size_t capacity, std::size_t extra = 0, bool zero = false) {
  auto list = StringList::Create(0, capacity, extra, zero);
  EXPECT_TRUE(list.has_value());
  return list ? std::move(*list) : StringList();
}

// Flattens the list into (string, tag) pairs so that a whole list can be compared with one
// EXPECT_EQ.
Model Entries(const StringList& list) {
  Model out;
  for (std::size_t i = 0; i < list.Count(); ++i) out.emplace_back(list.String(i), list.Tag(i));
  return out;
}

// Returns the serialized form; a failed append is reported, but whatever bytes were written are
// still returned.
Bytes FileForm(const StringList& list) {
  Bytes out;
  EXPECT_TRUE(list.AppendFileForm(out));
  return out;
}

// Compares byte by byte after lowercasing, up to the shorter length, and then the shorter string
// sorts first: "Banana" against "banana" gives 0, and "app" against "apple" gives -1.
int CompareFolded(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

TEST(StringList, StoresTheDocumentedBlockLayout) {
  auto list = StringList::Create(100, 2, 0, /*zeroByte=*/true);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Block(), (Bytes{0, 0, 0, 0, 0x02, 0x40, 0, 0, 32, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0, 0, 0, 0, 0,    0,    0, 0, 0,  0, 0, 0, 0,    0,    0,    0}));
  ASSERT_TRUE(list->Append("ab", -2));
  // The file form is the byte count 36 and then the block: 16 header bytes, two 8-byte slots, and
  // a length byte, two letters and a zero byte. The only live slot holds offset 32 and tag -2.
  EXPECT_EQ(FileForm(*list), (Bytes{36, 0,   0,   0,  // byte count
                                    1,  0,   0,   0, 0x02, 0x40, 0,    0,
                                    36, 0,   0,   0, 0xFF, 0xFF, 0xFF, 0xFF,  // header
                                    32, 0,   0,   0, 0xFE, 0xFF, 0xFF, 0xFF,
                                    0,  0,   0,   0, 0,    0,    0,    0,  // index
                                    2,  'a', 'b', 0}));                    // strings

  auto extra = StringList::Create(0, 1, 3, /*zeroByte=*/false);
  ASSERT_TRUE(extra && extra->Append("x", 5));
  // With 3 extra bytes per entry and no zero byte, 29 bytes are in use: 16 for the header, 8 for
  // one slot, and 1 length byte, 'x' and 3 extra bytes.
  EXPECT_EQ(extra->Block(), (Bytes{1,  0,   0, 0, 0x01, 0x80, 0, 0, 29, 0, 0, 0, 3, 0, 0, 0,  //
                                   24, 0,   0, 0, 5,    0,    0, 0,                           //
                                   1,  'x', 0, 0, 0}));
  // A default list has no index slots, so its block is the bare 16-byte header.
  EXPECT_EQ(StringList().Block(),
            (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(StringList, IndexGrowsByTenAndDeleteShrinksItByOne) {
  StringList list;
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(list.Append("s" + std::to_string(i), i));
  // The eleventh append fills the ten-slot index and grows it by ten, to 20; Delete then drops one
  // slot, leaving 19.
  EXPECT_EQ(list.Capacity(), 20u);
  EXPECT_EQ(list.String(0), "s0");
  EXPECT_EQ(list.String(10), "s10");
  ASSERT_TRUE(list.Delete(0));
  EXPECT_EQ(list.Capacity(), 19u);
  EXPECT_EQ(list.String(0), "s1");
  EXPECT_EQ(list.Tag(9), 10);
  EXPECT_TRUE(list.CheckInvariants());

  // A one-slot list emptied by Delete shrinks to capacity 0 and a bare 16-byte header; a second
  // Delete at 0 is refused because it is out of range.
  StringList one = Make(1);
  ASSERT_TRUE(one.Append("only", 1));
  ASSERT_TRUE(one.Delete(0));
  EXPECT_EQ(one.Count(), 0u);
  EXPECT_EQ(one.Capacity(), 0u);
  EXPECT_EQ(one.BytesInUse(), 16u);
  EXPECT_FALSE(one.Delete(0));
}

TEST(StringList, InsertsAtPositionsAndCutsLongText) {
  StringList list = Make(0);
  // Insert accepts positions 0 through Count(): 2 is valid on a list of two, but 5 on a list of
  // four is refused.
  ASSERT_TRUE(list.Insert(0, "b", 2));
  ASSERT_TRUE(list.Insert(0, "a", 1));
  ASSERT_TRUE(list.Insert(2, "d", 4));
  ASSERT_TRUE(list.Insert(2, "c", 3));
  EXPECT_FALSE(list.Insert(5, "x", 0));
  EXPECT_EQ(Entries(list), (Model{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));

  ASSERT_TRUE(list.Append(std::string(300, 'z'), 0));
  // Strings carry a one-byte length, so 300 characters keep only their first 255.
  EXPECT_EQ(list.String(4), std::string(255, 'z'));
  // Text taken from the list itself survives the growth of the block.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(list.Append(list.String(4), i));
  EXPECT_EQ(list.String(16), std::string(255, 'z'));
  ASSERT_TRUE(list.Replace(0, list.String(4)));
  EXPECT_EQ(list.String(0), std::string(255, 'z'));
}

TEST(StringList, ReplaceWritesInPlaceOrAppendsAndKeepsTagsAndExtraData) {
  StringList list = Make(2, 2, /*zero=*/true);
  ASSERT_TRUE(list.Append("hello", 7));
  ASSERT_TRUE(list.Append("x", 8));
  list.Extra(0)[0] = 0xAB;
  list.Extra(0)[1] = 0xCD;
  const std::size_t before = list.BytesInUse();

  // A shorter text is written over the old bytes, so the bytes in use stay the same. The longer
  // text below is appended instead, leaving the old bytes dead, while the tag and the extra bytes
  // stay with the entry.
  ASSERT_TRUE(list.Replace(0, "hi"));
  EXPECT_EQ(list.BytesInUse(), before);
  EXPECT_EQ(list.String(0), "hi");
  EXPECT_EQ(Bytes(list.Extra(0).begin(), list.Extra(0).end()), (Bytes{0xAB, 0xCD}));

  ASSERT_TRUE(list.Replace(0, "a much longer text"));
  EXPECT_GT(list.BytesInUse(), before);
  EXPECT_EQ(Entries(list), (Model{{"a much longer text", 7}, {"x", 8}}));
  EXPECT_EQ(Bytes(list.Extra(0).begin(), list.Extra(0).end()), (Bytes{0xAB, 0xCD}));
  EXPECT_FALSE(list.Replace(2, "none"));

  // The dead bytes survive a round trip and a delete still finds everything in place.
  StringList back;
  // The dead bytes travel through the file form, and Delete on the copy must still locate each
  // entry's bytes; CheckInvariants confirms the copy afterwards.
  ASSERT_EQ(back.ReadFileForm(FileForm(list)), StringListReadStatus::Ok);
  EXPECT_TRUE(back.SameEntries(list));
  ASSERT_TRUE(back.Delete(0));
  EXPECT_EQ(Entries(back), (Model{{"x", 8}}));
  EXPECT_TRUE(back.CheckInvariants());
}

TEST(StringList, SearchesSortedListsAndFindsByStringAndTag) {
  StringList list = Make(4);
  for (const char* s : {"apple", "Banana", "cherry", "date"}) ASSERT_TRUE(list.Append(s, 0));
  const struct {
    const char* key;
    std::size_t position;
    bool found;
  } cases[] = {{"apple", 0, true}, {"banana", 1, true}, {"aaa", 0, false},
               {"blue", 2, false}, {"zzz", 4, false},   {"date", 3, true}};
  for (const auto& c : cases) {
    // With CompareFolded, "banana" matches "Banana" at 1; "blue" would go between "Banana" and
    // "cherry", at 2; and "zzz" would go past the end, at 4, which equals Count().
    const auto r = list.BinarySearch(c.key, CompareFolded);
    EXPECT_EQ(r.position, c.position) << c.key;
    EXPECT_EQ(r.found, c.found) << c.key;
  }
  EXPECT_FALSE(StringList().BinarySearch("a").found);

  StringList tags = Make(0);
  for (int t : {-3, -1, 4, 4, 9}) ASSERT_TRUE(tags.Append("t", t));
  // On ascending tags, the two 4s report the first of them, at 2; the missing 0 reports where it
  // would go, also 2; and 10 reports 5, the end.
  EXPECT_EQ(tags.BinarySearchTag(4).position, 2u);
  EXPECT_TRUE(tags.BinarySearchTag(-3).found);
  EXPECT_EQ(tags.BinarySearchTag(0).position, 2u);
  EXPECT_FALSE(tags.BinarySearchTag(0).found);
  EXPECT_EQ(tags.BinarySearchTag(10).position, 5u);

  EXPECT_EQ(list.FindString("cherry"), 2u);
  // Without a comparator the match is exact, so "banana" misses "Banana"; passing CompareFolded
  // finds it at 1.
  EXPECT_EQ(list.FindString("banana"), std::nullopt);
  EXPECT_EQ(list.FindString("banana", CompareFolded), 1u);
  EXPECT_EQ(tags.FindTag(4), 2u);
  EXPECT_EQ(tags.FindTag(5), std::nullopt);
}

TEST(StringList, SortsStablyRemovesNeighbouringDuplicatesAndShiftsTags) {
  StringList list = Make(0);
  for (auto [s, t] : Model{{"b", 1}, {"a", 2}, {"B", 3}, {"a", 4}, {"c", 5}, {"a", 6}}) {
    ASSERT_TRUE(list.Append(s, t));
  }
  ASSERT_TRUE(list.Sort(CompareFolded));
  // Equal keys keep their order: the three "a" entries stay in tag order 2, 4, 6, and "b" stays
  // ahead of "B".
  EXPECT_EQ(Entries(list), (Model{{"a", 2}, {"a", 4}, {"a", 6}, {"b", 1}, {"B", 3}, {"c", 5}}));
  const std::size_t capacity = list.Capacity();
  // Duplicates are judged by exact text: "b" and "B" both stay, and only the first "a" (tag 2) is
  // kept, which frees two slots.
  ASSERT_TRUE(list.RemoveNeighbouringDuplicates());
  EXPECT_EQ(Entries(list), (Model{{"a", 2}, {"b", 1}, {"B", 3}, {"c", 5}}));
  EXPECT_EQ(list.Capacity(), capacity - 2);
  EXPECT_TRUE(list.CheckInvariants());

  // The delta goes to tags at or above the first argument: tags 3 and 5 become 13 and 15, while 2
  // and 1 stay. The next call takes 1 from every tag at or above -5, so 2 becomes 1.
  list.AddToTags(3, 10);
  EXPECT_EQ(Entries(list), (Model{{"a", 2}, {"b", 1}, {"B", 13}, {"c", 15}}));
  list.AddToTags(-5, -1);
  EXPECT_EQ(list.Tag(0), 1);

  // Compact trims the index to the 4 live entries. Clear then keeps those slots, leaving 16 + 4 ×
  // 8 = 48 bytes in use.
  list.Compact();
  EXPECT_EQ(list.Capacity(), 4u);
  EXPECT_EQ(list.String(3), "c");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Capacity(), 4u);
  EXPECT_EQ(list.BytesInUse(), 16u + 4 * 8);
}

TEST(StringList, RefusesLayoutsBeyondItsLimits) {
  EXPECT_FALSE(StringList::Create(0, kStringListMaxCapacity + 1));
  EXPECT_FALSE(StringList::Create(0, 1, kStringListMaxExtraSize + 1));
  // Starting 3 below the maximum capacity, the index growth stops exactly at the maximum; the next
  // append fails and the count is unchanged.
  StringList full = Make(kStringListMaxCapacity - 3);
  for (std::size_t i = 0; i < kStringListMaxCapacity; ++i) ASSERT_TRUE(full.Append("", 0));
  EXPECT_EQ(full.Capacity(), kStringListMaxCapacity);
  EXPECT_FALSE(full.Append("one too many", 0));
  EXPECT_EQ(full.Count(), kStringListMaxCapacity);
}

TEST(StringListFileForm, RoundTripsEntryByEntryThroughMemoryAndFiles) {
  StringList list = Make(0, 4, /*zero=*/true);
  ASSERT_TRUE(list.Append("alpha", -3));
  // An empty string and the largest positive tag both have to survive the round trip.
  ASSERT_TRUE(list.Append("", 0x7FFFFFFF));
  ASSERT_TRUE(list.Append("gamma delta", 42));
  ASSERT_TRUE(list.Replace(0, "alpha beta gamma"));
  list.Extra(2)[3] = 9;

  Bytes bytes = FileForm(list);
  bytes.push_back(0xEE);  // what follows a list in a larger file is not consumed
  StringList back;
  std::size_t consumed = 0;
  ASSERT_EQ(back.ReadFileForm(bytes, &consumed), StringListReadStatus::Ok);
  // Only the list's own bytes are consumed, and the trailing byte is left for whatever follows.
  EXPECT_EQ(consumed, bytes.size() - 1);
  EXPECT_TRUE(back.SameEntries(list));
  EXPECT_EQ(Entries(back), Entries(list));
  // The copy's block is identical to the original's, including the dead bytes left by the Replace
  // above.
  EXPECT_EQ(back.Block(), list.Block());

  testing::ScopedTempDir dir;
  const std::string path = dir.File("list.bin");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  EXPECT_TRUE(list.WriteFileForm(out));
  // Two lists are written back to back. The second read replaces the 3-slot list with the empty
  // one, and a third read at end of file reports Truncated.
  EXPECT_TRUE(StringList().WriteFileForm(out));
  std::fclose(out);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(in);
  StringList first;
  StringList second = Make(3);
  EXPECT_EQ(first.ReadFileForm(in), StringListReadStatus::Ok);
  EXPECT_EQ(second.ReadFileForm(in), StringListReadStatus::Ok);
  EXPECT_EQ(first.ReadFileForm(in), StringListReadStatus::Truncated);
  std::fclose(in);
  EXPECT_TRUE(first.SameEntries(list));
  EXPECT_EQ(second.Count(), 0u);
  EXPECT_EQ(second.Capacity(), 0u);
}

// Writes v least significant byte first, which matches the byte order of the words in the expected
// blocks above.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

TEST(StringListFileForm, RefusesTruncatedAndLyingBlocks) {
  // Block: header 16, index 2 x 8 (one live entry at 32), "abc" + zero byte at 32..36.
  StringList good = Make(2, 0, /*zero=*/true);
  ASSERT_TRUE(good.Append("abc", 1));
  const Bytes valid = FileForm(good);
  // The 41 bytes are the 4-byte count plus a 37-byte block: 16 header bytes, two 8-byte slots, and
  // the length byte, "abc" and the zero byte.
  ASSERT_EQ(valid.size(), 4u + 37);

  using S = StringListReadStatus;
  const struct {
    const char* what;
    std::size_t at;       // offset in the file form (byte count at 0, block from 4)
    std::uint32_t value;  // stored as a 32-bit word there, or as one byte when byte is set
    bool byte;
    std::size_t cut;  // length to keep, 0 for all
    S status;
  } cases[] = {
      {"only part of the count", 0, 0, false, 3, S::Truncated},
      {"block shorter than its count", 0, 0, false, 40, S::Truncated},
      {"count larger than the data", 0, 38, false, 0, S::Truncated},
      {"count smaller than bytes in use", 0, 36, false, 0, S::Invalid},
      {"count below a header", 0, 8, false, 0, S::Invalid},
      {"bytes in use disagrees", 12, 40, false, 0, S::Invalid},
      {"more entries than capacity", 4, 3, false, 0, S::Invalid},
      {"index larger than the block", 8, 0x4005, false, 0, S::Invalid},
      {"unknown flag bits", 8, 0x14002, false, 0, S::Invalid},
      {"extra flag without size", 8, 0xC002, false, 0, S::Invalid},
      {"extra size without flag", 16, 4, false, 0, S::Invalid},
      {"offset inside the index", 20, 24, false, 0, S::Invalid},
      {"offset past the block", 20, 41, false, 0, S::Invalid},
      {"offset near 4 GiB", 20, 0xFFFFFFFC, false, 0, S::Invalid},
      {"length past the block", 36, 9, true, 0, S::Invalid},
      {"missing zero byte", 40, 'x', true, 0, S::Invalid},
  };
  // Each case damages a copy of the valid form, either by writing one byte or a 32-bit word, or,
  // for a cut at offset 0 with value 0, only by shortening it, so the count stays intact.
  for (const auto& c : cases) {
    Bytes b = valid;
    if (c.byte) {
      b[c.at] = static_cast<std::uint8_t>(c.value);
    } else if (c.cut == 0 || c.at != 0 || c.value != 0) {
      Put32(b, c.at, c.value);
    }
    if (c.cut) b.resize(c.cut);
    // A refused read must leave both the list and consumed untouched, so the list starts out
    // holding "kept" and consumed starts at 99.
    StringList list = Make(1);
    ASSERT_TRUE(list.Append("kept", 5));
    std::size_t consumed = 99;
    EXPECT_EQ(list.ReadFileForm(b, &consumed), c.status) << c.what;
    EXPECT_EQ(consumed, 99u) << c.what;
    EXPECT_EQ(Entries(list), (Model{{"kept", 5}})) << c.what;
  }

  // Two live entries that share bytes would let a delete cut into the other one.
  StringList two = Make(2);
  ASSERT_TRUE(two.Append("abc", 1));
  ASSERT_TRUE(two.Append("d", 2));
  Bytes overlap = FileForm(two);
  // The 4-byte count, the 16-byte header and the first 8-byte slot put the second slot's offset
  // word at 4 + 24.
  Put32(overlap, 4 + 24, 32);  // the second entry points at "abc" too
  EXPECT_EQ(StringList().ReadFileForm(overlap), S::Invalid);
  Put32(overlap, 4 + 24, 36);  // back at "d"
  EXPECT_EQ(StringList().ReadFileForm(overlap), S::Ok);
}

TEST(StringList, BehavesLikeAVectorOfPairsUnderRandomEdits) {
  // The fixed seed keeps every run the same. Each of the 3000 steps inserts (three draws in
  // eight), deletes, replaces, or now and then sorts and removes duplicates, compacts, or
  // round-trips the list through its file form.
  std::mt19937 rng(1234);
  StringList list = Make(0, 0, /*zero=*/true);
  Model model;
  auto randomText = [&] {
    std::string s(rng() % 8, 'a');
    for (char& ch : s) ch = static_cast<char>('a' + rng() % 3);
    return s;
  };
  for (int step = 0; step < 3000; ++step) {
    const std::size_t n = model.size();
    switch (rng() % 8) {
      case 0:
      case 1:
      case 2: {
        const std::size_t pos = rng() % (n + 1);
        const std::string s = randomText();
        const auto tag = static_cast<std::int32_t>(rng() % 10) - 5;
        ASSERT_TRUE(list.Insert(pos, s, tag));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(pos), {s, tag});
        break;
      }
      case 3:
        if (n) {
          const std::size_t i = rng() % n;
          ASSERT_TRUE(list.Delete(i));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        }
        break;
      case 4:
        if (n) {
          const std::size_t i = rng() % n;
          const std::string s = randomText();
          ASSERT_TRUE(list.Replace(i, s));
          model[i].first = s;
        }
        break;
      case 5:
        if (rng() % 10 == 0) {
          // The unsorted list must follow std::stable_sort by byte order, and duplicate removal
          // must follow std::unique on exact text, keeping the first entry and its tag.
          ASSERT_TRUE(list.Sort());
          std::stable_sort(model.begin(), model.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
          ASSERT_TRUE(list.RemoveNeighbouringDuplicates());
          model.erase(std::unique(model.begin(), model.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      model.end());
        }
        break;
      case 6:
        if (rng() % 5 == 0) list.Compact();
        break;
      case 7: {
        StringList back;
        ASSERT_EQ(back.ReadFileForm(FileForm(list)), StringListReadStatus::Ok);
        // Carrying on with the round-tripped copy puts every intermediate shape, dead bytes
        // included, through both the write and the read.
        list = std::move(back);
        break;
      }
    }
    ASSERT_EQ(Entries(list), model) << "step " << step;
    ASSERT_TRUE(list.CheckInvariants()) << "step " << step;
  }
}

}  // namespace
}  // namespace codalith
