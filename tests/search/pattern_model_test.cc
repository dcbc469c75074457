// The matcher against a plain model: a direct walk of the element list that tries every
// candidate and re-checks the rest of the pattern at every step of a repetition, with no memo,
// no literal skipping and an upper-case copy of the line. Random short patterns and lines must
// give the same matches and groups both ways.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "search/pattern.h"
#include "search/pattern_match.h"

namespace codalith {
namespace {

// A reference matcher for the randomized comparison below. It searches a copy of the line, folded
// byte by byte when the pattern folds case, and keeps the unfolded bytes only for the whole-word
// check. It places each start and end in the same conventions that MatchLine is expected to use.
class Model {
 public:
  // The constructor sizes `groups` to the pattern's slot count so that index g can be compared
  // directly with `p->groups[g]`. The slots start default-constructed, the same state the test
  // resets the real pattern to before each call.
  Model(const CompiledPattern& p, std::string_view line) : groups(p.groups.size()), p_(p) {
    for (char c : line)
      line_.push_back(p.foldCase ? static_cast<char>(FoldByte(static_cast<std::uint8_t>(c))) : c);
    original_ = line;
    n_ = static_cast<int>(line.size());
  }

  // `s` is the start position. Forward, the candidates run from max(s,0) up to n_-1. Backward,
  // they run from min(s,n_)-1 down to 0, so a match never starts at `s` itself but may run past
  // it. Because the forward loop stops below n_, an empty match at the line's end is found only
  // through the lone-`$` case.
  bool Search(bool forward, int s, int& start, int& end) {
    const auto& el = p_.elements;
    // The pattern is `$` alone, giving an empty match at n_. On "hello" (n_=5), forward from 4
    // gives 5,0 and forward from 5 gives nothing. Backward, the search succeeds only when s equals
    // n_ exactly.
    if (el[0].kind == ElementKind::LineEnd && el[1].kind == ElementKind::End) {
      if (forward ? s >= n_ : s != n_) return false;
      start = end = n_;
      return !(p_.wholeWords && Rejected(start, end));
    }
    // An anchored pattern has only one candidate, 0, and only a forward search from s<=0 can reach
    // it. A lone `^` matches empty at 0, even on an empty line.
    if (el[0].kind == ElementKind::LineStart) {
      if (!forward || s > 0) return false;
      if (el[1].kind == ElementKind::End) {
        start = end = 0;
      } else if (!Inner(1, 0, /*record=*/true, end)) {
        return false;
      }
      start = 0;
      return !(p_.wholeWords && Rejected(start, end));
    }
    // The loop repeats only when a whole-word check rejects the match found. Each rejection moves
    // `s` strictly past the rejected candidate in the search direction, so the loop ends.
    for (;;) {
      bool found = false;
      if (forward) {
        for (int c = s < 0 ? 0 : s; c < n_ && !found; ++c)
          if (Inner(0, c, /*record=*/true, end)) found = true, start = c;
      } else {
        for (int c = (s > n_ ? n_ : s) - 1; c >= 0 && !found; --c)
          if (Inner(0, c, /*record=*/true, end)) found = true, start = c;
      }
      if (!found) return false;
      if (!p_.wholeWords || !Rejected(start, end)) return true;
      // A forward search resumes at the rejected match's end, or at start+1 when the match was
      // empty, so it cannot find the same candidate again. A backward search resumes at `start`,
      // so the candidate just before it is still tried. For "ab" on "xab ab", 1..3 is rejected,
      // then s=3 and 4,2 is found.
      s = forward ? (end > start ? end : start + 1) : start;
    }
  }

  std::vector<GroupSlot> groups;

 private:
  // A match is rejected when the byte before it or the byte at its end is a word byte. The test
  // reads the original bytes, not the folded copy.
  bool Rejected(int start, int end) const {
    auto word = [&](int i) { return IsWordByte(static_cast<std::uint8_t>(original_[i])); };
    return (start > 0 && word(start - 1)) || (end < n_ && word(end));
  }

  // Tests one element against the single byte at `pos`. It is false at or past the line's end,
  // which is what stops every repetition there.
  bool One(const PatternElement& e, int pos) const {
    if (pos >= n_) return false;
    const auto b = static_cast<std::uint8_t>(line_[pos]);
    switch (e.kind) {
      case ElementKind::LiteralChar:
        return b == e.value1;
      case ElementKind::Any:
        return true;
      case ElementKind::WhiteSpace:
        return b == ' ' || b == '\t';
      default:
        return e.Accepts(b);
    }
  }

  // Walks the elements from k up to End, starting at `pos`. It returns true only if some element
  // other than group marks or `^` took part, which is why a pattern of group marks alone never
  // matches. With `record` false, as in the look-ahead from a repetition, the group slots stay
  // untouched.
  bool Inner(std::size_t k, int pos, bool record, int& end) {
    const auto& el = p_.elements;
    bool real = false;
    std::size_t slot = 0;
    for (; el[k].kind != ElementKind::End; ++k) {
      const PatternElement& e = el[k];
      switch (e.kind) {
        case ElementKind::GroupStart:
          // `slot` counts the group ends seen so far, so a start writes the slot of the next
          // unclosed end. In `\(x\(y\)z\)`, both starts write slot 0, so slot 0 ends as y and slot
          // 1 is never started. Ends beyond the slot count are skipped.
          if (record && slot < groups.size()) groups[slot].start = pos;
          break;
        case ElementKind::GroupEnd:
          if (record && slot < groups.size()) groups[slot].end = pos;
          ++slot;
          break;
        case ElementKind::LineStart:
          if (pos != 0) return false;
          break;
        case ElementKind::LineEnd:
          real = true;
          if (pos != n_) return false;
          break;
        case ElementKind::LiteralString:
          real = true;
          // The size check guards the case where fewer than text.size() bytes remain, since
          // `compare` then compares against a shorter tail.
          if (line_.compare(static_cast<std::size_t>(pos), e.text.size(), e.text) != 0 ||
              pos + static_cast<int>(e.text.size()) > n_)
            return false;
          pos += static_cast<int>(e.text.size());
          break;
        // el[k+1] is the repeated element. A one-or-more repetition first requires one byte. After
        // that, the repetition is greedy and never gives back what it took.
        case ElementKind::ZeroOrMore:
        case ElementKind::OneOrMore: {
          real = true;
          const PatternElement& x = el[k + 1];
          if (e.kind == ElementKind::OneOrMore) {
            if (!One(x, pos)) return false;
            ++pos;
          }
          for (;;) {
            int ignored = 0;
            const bool restMatches = Inner(k + 2, pos, /*record=*/false, ignored);
            // Only a repeated `.` may stop early, and only where the rest of the pattern matches.
            // Any other repeated element takes every byte it accepts, so `a*a` fails on "aaa". A
            // rest made of group marks alone returns false from Inner, so it never stops `.*`.
            if (restMatches && x.kind == ElementKind::Any) break;
            if (!One(x, pos)) break;
            ++pos;
          }
          // Skips the repeated element, which the repetition has already consumed.
          ++k;
          break;
        }
        default:
          real = true;
          if (!One(e, pos)) return false;
          ++pos;
      }
    }
    end = pos;
    return real;
  }

  const CompiledPattern& p_;
  std::string line_, original_;
  int n_ = 0;
};

// Builds 1 to 9 pieces, so many results are malformed. Those fail to compile and the test skips
// them.
std::string RandomPattern(std::mt19937& rng) {
  static const char* const kPieces[] = {"a",    "b",     "A",   ".",   "*",   "+",  "$",
                                        "^",    " ",     "\\w", "\\(", "\\)", "ab", "[ab]",
                                        "[^a]", "[a-b]", "\\s", "[]",  "[^]", "x"};
  std::string out;
  const int count = 1 + static_cast<int>(rng() % 9);
  for (int i = 0; i < count; ++i) out += kPieces[rng() % std::size(kPieces)];
  return out;
}

// Lines of 0 to 14 bytes, drawn from letters of both cases, blanks, `x` and `_`, so that folding,
// `\s`, `\w` and the word boundaries all matter.
std::string RandomLine(std::mt19937& rng) {
  static const char kBytes[] = {'a', 'b', 'A', 'B', ' ', '\t', 'x', '_'};
  std::string out;
  const int length = static_cast<int>(rng() % 15);
  for (int i = 0; i < length; ++i) out += kBytes[rng() % std::size(kBytes)];
  return out;
}

TEST(PatternModel, MatcherAgreesWithTheDirectWalk) {
  std::mt19937 rng(12345);
  int compiled = 0, matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomPattern(rng);
    // About 7 patterns in 8 are regular expressions, 1 in 3 fold case and 1 in 4 match whole
    // words.
    const bool regex = rng() % 8 != 0, fold = rng() % 3 == 0, words = rng() % 4 == 0;
    std::unique_ptr<CompiledPattern> p;
    if (TryCompilePattern(text, {regex, fold, words}, p) != PatternStatus::Ok) continue;
    ++compiled;
    for (int l = 0; l < 4; ++l) {
      const std::string line = RandomLine(rng);
      const bool forward = rng() % 2 == 0;
      const int n = static_cast<int>(line.size());
      // Forward starts range over -1..n and backward starts over 0..n+1, so both sides also try
      // out-of-range starts.
      const int s =
          forward ? static_cast<int>(rng() % (n + 2)) - 1 : static_cast<int>(rng() % (n + 2));
      Model model(*p, line);
      int start = -1, end = -1;
      const bool expected = model.Search(forward, s, start, end);
      // Clears the slots left by the previous line, so a group this match does not set compares as
      // default on both sides.
      for (GroupSlot& g : p->groups) g = GroupSlot{};
      p->forward = forward;
      p->matchStart = s;
      const bool got = MatchLine(*p, line);
      ASSERT_EQ(got, expected) << "'" << text << "' on '" << line << "' from " << s
                               << (forward ? " fwd" : " back") << " fold " << fold << " words "
                               << words << " regex " << regex;
      if (!got) continue;
      ++matched;
      ASSERT_EQ(p->matchStart, start) << "'" << text << "' on '" << line << "'";
      ASSERT_EQ(p->matchEnd, end) << "'" << text << "' on '" << line << "'";
      for (std::size_t g = 0; g < p->groups.size(); ++g) {
        ASSERT_EQ(p->groups[g].start, model.groups[g].start) << text << " on " << line;
        ASSERT_EQ(p->groups[g].end, model.groups[g].end) << text << " on " << line;
      }
    }
  }
  // Guards against inputs so skewed that few patterns compile or few lines match, which would
  // leave the comparison nearly empty.
  EXPECT_GT(compiled, 5000);  // the random inputs exercise the matcher at all
  EXPECT_GT(matched, 2000);
}

}  // namespace
}  // namespace codalith
