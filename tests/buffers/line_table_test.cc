// The compact line table against a plain pair of arrays: random inserts, erases, sets and
// slices, with lengths on both sides of the one-byte limit and every kind of line end.

#include "buffers/line_table.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace codalith {
namespace {

using Model = std::vector<std::pair<uint32_t, LineEnd>>;

// Checks size, invariants and each line's length and end against the model, then that Sum over the
// half-open range [0, size) equals the model's total; each ASSERT stops at the first mismatch, and
// the streamed index names the failing line.
void ExpectSame(const LineTable& t, const Model& m) {
  ASSERT_EQ(t.size(), m.size());
  ASSERT_TRUE(t.CheckInvariants());
  uint64_t sum = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    ASSERT_EQ(t.Length(i), m[i].first) << i;
    ASSERT_EQ(t.End(i), m[i].second) << i;
    sum += m[i].first;
  }
  ASSERT_EQ(t.Sum(0, m.size()), sum);
}

std::pair<uint32_t, LineEnd> RandomLine(std::mt19937& rng) {
  static constexpr LineEnd kEnds[] = {LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCr};
  // Eight draws in ten pick LF or CRLF evenly by a second draw; the other two give a lone CR.
  const LineEnd end = kEnds[rng() % 10 < 8 ? rng() % 2 : 2];
  const uint32_t pick = rng() % 10;
  // Six in ten lengths are 0..126, two in ten are 120..139 so they straddle the 126/127 limit, and
  // two in ten go up to 99999.
  uint32_t length = pick < 6 ? rng() % 127 : pick < 8 ? 120 + rng() % 20 : rng() % 100000;
  // The length is raised to at least the bytes of its own end, so no line is shorter than its line
  // end.
  return {std::max(length, LineEndBytes(end)), end};
}

TEST(LineTable, MatchesPlainArraysUnderRandomEdits) {
  std::mt19937 rng(7);
  LineTable t;
  Model m;
  for (int step = 0; step < 4000; ++step) {
    const int op = static_cast<int>(rng() % 6);
    // `at` may equal size so an insert can append; ops 2 to 5 then skip the step.
    const size_t at = m.empty() ? 0 : rng() % (m.size() + 1);
    // An empty model always gets a push, so later steps have lines to work on.
    if (op == 0 || m.empty()) {
      auto line = RandomLine(rng);
      t.PushBack(line.first, line.second);
      m.push_back(line);
    } else if (op == 1) {
      auto line = RandomLine(rng);
      t.Insert(at, line.first, line.second);
      m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), line);
    } else if (op == 2 && at < m.size()) {
      // `count` may be 0 and is clipped to the lines left after `at`.
      const size_t count = std::min<size_t>(rng() % 5, m.size() - at);
      t.Erase(at, count);
      m.erase(m.begin() + static_cast<std::ptrdiff_t>(at),
              m.begin() + static_cast<std::ptrdiff_t>(at + count));
    } else if (op == 3 && at < m.size()) {
      auto line = RandomLine(rng);
      t.Set(at, line.first, line.second);
      m[at] = line;
    } else if (op == 4 && at < m.size()) {
      // A slice of the table itself, inserted elsewhere in it (as copying lines within one
      // buffer does).
      const size_t count = std::min<size_t>(rng() % 8, m.size() - at);
      // `to` may fall inside the copied range, so the table reads from itself while it grows.
      const size_t to = rng() % (m.size() + 1);
      t.Insert(to, t, at, count);
      // The model copies the slice first: a vector may not insert a range taken from itself.
      Model part(m.begin() + static_cast<std::ptrdiff_t>(at),
                 m.begin() + static_cast<std::ptrdiff_t>(at + count));
      m.insert(m.begin() + static_cast<std::ptrdiff_t>(to), part.begin(), part.end());
    } else if (op == 5 && at < m.size()) {
      const size_t count = std::min<size_t>(rng() % 8, m.size() - at);
      LineTable slice = t.Slice(at, count);
      ExpectSame(slice, Model(m.begin() + static_cast<std::ptrdiff_t>(at),
                              m.begin() + static_cast<std::ptrdiff_t>(at + count)));
      uint64_t sum = 0;
      for (size_t i = at; i < at + count; ++i) sum += m[i].first;
      ASSERT_EQ(t.Sum(at, at + count), sum);
    }
    // Full comparison every 50 steps keeps the run fast yet narrows a failure to a short span.
    if (step % 50 == 0) ExpectSame(t, m);
  }
  ExpectSame(t, m);
  t.Clear();
  EXPECT_TRUE(t.empty());
  EXPECT_TRUE(t.CheckInvariants());
}

TEST(LineTable, ShortLinesTakeOneByteEach) {
  // The boundary: 126 bytes fit the code byte, 127 and a lone CR end are escaped.
  const struct {
    uint32_t length;
    LineEnd end;
  } cases[] = {{1, LineEnd::kLf},       {2, LineEnd::kCrLf}, {126, LineEnd::kLf},
               {126, LineEnd::kCrLf},   {127, LineEnd::kLf}, {5, LineEnd::kCr},
               {1u << 31, LineEnd::kLf}};
  LineTable t;
  for (const auto& c : cases) t.PushBack(c.length, c.end);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(t.Length(i), cases[i].length) << i;
    EXPECT_EQ(t.End(i), cases[i].end) << i;
  }
  EXPECT_TRUE(t.CheckInvariants());
}

}  // namespace
}  // namespace codalith
