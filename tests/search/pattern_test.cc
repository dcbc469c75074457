// The pattern engine: compiling, matching forwards and backwards, replacement expressions and
// compile errors, each as a table of cases.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "base/alerts.h"
#include "search/pattern.h"
#include "search/pattern_match.h"
#include "search/replacement.h"

namespace codalith {
namespace {

// Test flags. kBack is read only by Describe, which turns it into a backward search; it is never
// passed to the compiler.
enum : unsigned { kRe = 1, kFold = 2, kWords = 4, kBack = 8 };
constexpr int kNoMatch = -1;
// Describe swaps this for the line's length. -1 cannot serve, since kNoMatch and the forward start
// tests already use negative values.
constexpr int kFromEnd = -1000;  // start position: the line's length

// A compile failure fails the test, but the function still returns what `p` holds, which may be
// null. RunCases skips a null pattern.
std::unique_ptr<CompiledPattern> MustCompile(std::string_view text, unsigned flags) {
  std::unique_ptr<CompiledPattern> p;
  EXPECT_EQ(TryCompilePattern(text,
                              {.regularExpression = (flags & kRe) != 0,
                               .foldCase = (flags & kFold) != 0,
                               .wholeWords = (flags & kWords) != 0},
                              p),
            PatternStatus::Ok)
      << text;
  return p;
}

// "start,length" of the match and the texts of the groups ("-" for an unset one), or "none".
std::string Describe(CompiledPattern& p, std::string_view line, unsigned flags, int start) {
  // A group counts as unset when its start is negative or its end lies before its start. For
  // example, `a\)\)\(b` on "ab" describes as "0,2 -".
  p.forward = !(flags & kBack);
  p.matchStart = start == kFromEnd ? static_cast<std::int32_t>(line.size()) : start;
  if (!MatchLine(p, line)) return "none";
  std::string out = std::to_string(p.matchStart) + "," + std::to_string(p.matchEnd - p.matchStart);
  for (const GroupSlot& g : p.groups) {
    if (g.start < 0 || g.end < g.start)
      out += " -";
    else
      out += " " + std::string(line.substr(static_cast<std::size_t>(g.start),
                                           static_cast<std::size_t>(g.end - g.start)));
  }
  return out;
}

// One table row. `start` defaults to 0, the first forward candidate.
struct MatchCase {
  const char* pattern;
  unsigned flags;
  std::string line;
  std::string expected;  // as Describe gives it
  int start = 0;
};

void RunCases(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    std::unique_ptr<CompiledPattern> p = MustCompile(c.pattern, c.flags);
    if (!p) continue;
    EXPECT_EQ(Describe(*p, c.line, c.flags, c.start), c.expected)
        << "pattern '" << c.pattern << "' flags " << c.flags << " line '" << c.line << "' from "
        << c.start;
  }
}

// Without regular expressions every byte is literal. The "aab" in "aaab" case shows that the
// search resumes right after a partial overlap instead of past it.
TEST(PatternMatch, PlainStringsAndLiterals) {
  RunCases({
      {"abc", 0, "xxabcxx", "2,3"},
      {"a.c", 0, "xa.cx", "1,3"},  // no operators without regular expressions
      {"a.c", 0, "xabcx", "none"},
      {"ab\\", 0, "xab\\y", "1,3"},  // the backslash is an ordinary byte here
      {"a", 0, "", "none"},
      {"a", 0, "bba", "2,1"},
      {"aab", 0, "aaab", "1,3"},  // the substring search does not skip a partial overlap
      {"Foo", kFold, "xfOo", "1,3"},
      {"abc", kRe, "xxabcxx", "2,3"},
      {"abc", kRe, "ab", "none"},
  });
}

// `a.+b` on "abb" gives 0,3 because `.+` must take one byte before it checks whether the rest
// matches. A trailing lone backslash is dropped, and an escaped ordinary byte such as `\q` stands
// for itself.
TEST(PatternMatch, OperatorsAndEscapes) {
  RunCases({
      {"a.c", kRe, "xabcx", "1,3"},
      {"ab*", kRe, "xabbbc", "1,4"},
      {"ab*", kRe, "xac", "1,1"},
      {"abc+", kRe, "abxabcc", "3,4"},
      {"abc+", kRe, "ab", "none"},
      {"abc*", kRe, "abd", "0,2"},
      {"a.*b", kRe, "axbxb", "0,3"},
      {"a.*", kRe, "xaxyz", "1,4"},
      {".*", kRe, "abc", "0,3"},
      {".+", kRe, "", "none"},
      {".*b", kRe, "aabab", "0,3"},
      {"x.*y.*z", kRe, "xaybzcz", "0,5"},
      {".+b", kRe, "abb", "0,2"},
      {"a.+b", kRe, "abb", "0,3"},  // `.+` takes one byte before it may stop
      {"a.+b", kRe, "ab", "none"},
      {"[a-z_]*", kRe, "foo_bar(", "0,7"},
      {"[^0-9]", kRe, "123a", "3,1"},
      {"[^0-9]", kRe, "123", "none"},
      {"[0-9]+", kRe, "ab123c", "2,3"},
      {"a[bc]*d", kRe, "abcbd", "0,5"},
      {"^ab", kRe, "abab", "0,2"},
      {"^ab", kRe, "xab", "none"},
      {"^ab", kRe, "abab", "none", 1},
      {"^", kRe, "xyz", "0,0"},
      {"^", kRe, "", "0,0"},
      {"^$", kRe, "", "0,0"},
      {"^$", kRe, "a", "none"},
      {"$", kRe, "hello", "5,0"},
      {"$", kRe, "hello", "5,0", 4},
      {"$", kRe, "hello", "none", 5},
      {"$", kRe, "", "none"},
      {"o$", kRe, "foo", "2,1"},
      {"o$", kRe, "fox", "none"},
      {"\\ta", kRe, "x\ta", "1,2"},
      {"\\sa", kRe, "x a", "1,2"},
      {"\\w", kRe, "ab\tc", "2,1"},
      {"a\\w*b", kRe, "a \t b", "0,5"},
      {"\\.", kRe, "a.b", "1,1"},
      {"a\\*", kRe, "aa*", "1,2"},
      {"\\[x\\]", kRe, "a[x]", "1,3"},
      {"\\$", kRe, "a$b", "1,1"},
      {"\\\\", kRe, "a\\b", "1,1"},
      {"\\^", kRe, "a^b", "1,1"},
      {"\\q", kRe, "aqb", "1,1"},
      {"ab\\", kRe, "xab", "1,2"},  // a trailing backslash is dropped
      {"b+", kRe, "abbbc", "1,3"},
  });
}

// Inside brackets, `.`, `*`, `+` and `$` are ordinary, and escapes still work. `[]` matches
// nothing, while `[^]` matches any byte but needs one.
TEST(PatternMatch, Classes) {
  RunCases({
      {"[.*+$]", kRe, "abc+", "3,1"},
      {"[\\(\\)]", kRe, "f(x)", "1,1"},
      {"[\\t]", kRe, "a\tb", "1,1"},
      {"[\\s]", kRe, "a b", "1,1"},
      {"[\\w]", kRe, "ab\t", "2,1"},  // both blanks
      {"[\\]]", kRe, "a]", "1,1"},
      {"[\\\\]", kRe, "a\\", "1,1"},
      {"[a^]", kRe, "x^", "1,1"},
      {"[a-cx]", kRe, "zzx", "2,1"},
      {"[^a-c]", kRe, "abcd", "3,1"},
      {"[a-c-e]", kRe, "x-", "1,1"},  // a `-` after a range is a member
      {"[]", kRe, "abc", "none"},
      {"[^]", kRe, "abc", "0,1"},
      {"[^]", kRe, "", "none"},
      {"x[]*y", kRe, "xy", "0,2"},
  });
}

// Repetitions are greedy and decide once. Only `.*` stops early, and only when the rest holds a
// real element that matches at that point.
TEST(PatternMatch, RepetitionsDecideOnceWithoutBacktracking) {
  RunCases({
      {"a*a", kRe, "aaa", "none"},  // a* took every a; nothing is given back
      {"[a-z]*z", kRe, "abz", "none"},
      {"\\w*x", kRe, "  x", "0,3"},
      {"x*", kRe, "abc", "0,0"},  // an empty match at the first candidate
      {"a*b", kRe, "aaaac", "none"},
      {"a*b", kRe, "aaaab", "0,5"},
      {".*\\(b\\)", kRe, "abab", "0,2 b"},  // the rest holds a real element, so `.*` stops early
      {"a.*\\)", kRe, "xabc", "1,3"},       // a rest of only group marks never stops it
  });
}

// The ten-group case fills ten slots. The nesting and unmatched-end cases show the slot counting
// that the model reproduces.
TEST(PatternMatch, GroupsAreRecordedInSlots) {
  RunCases({
      {"\\(a*\\)b", kRe, "aab", "0,3 aa"},
      {"\\(a\\)\\(b\\)", kRe, "xab", "1,2 a b"},
      {"\\(\\)", kRe, "abc", "none"},  // group marks alone are never a match
      // Groups do not nest: the inner start overwrites the outer one.
      {"\\(x\\(y\\)z\\)", kRe, "xyz", "0,3 y -"},
      {"\\(a\\)\\(b\\)\\(c\\)\\(d\\)\\(e\\)\\(f\\)\\(g\\)\\(h\\)\\(i\\)\\(j\\)", kRe, "abcdefghij",
       "0,10 a b c d e f g h i j"},
      {"\\([a-z]*\\)=\\(.*\\)", kRe, "  key=value", "2,9 key value"},
      {"a\\)\\)\\(b", kRe, "ab", "0,2 -"},  // more ends than starts: the extra ends are ignored
  });
}

// Folding covers ASCII letters only. `[Z-a]` takes the bytes from Z to a first and folds the set
// afterwards, so it matches `_` as well as A.
TEST(PatternMatch, CaseFoldingIsAscii) {
  RunCases({
      {"foo", kRe | kFold, "FOO", "0,3"},
      {"foo", kRe | kFold, "Foo", "0,3"},
      {"FOO", kRe | kFold, "xfoo", "1,3"},
      {"[a-c]", kRe | kFold, "xB", "1,1"},
      {"[^a-c]", kRe | kFold, "Bd", "1,1"},
      {"[Z-a]", kRe | kFold, "_", "0,1"},  // the range is expanded before it is folded
      {"[Z-a]", kRe | kFold, "xA", "1,1"},
      {"o+", kRe | kFold, "fOoO!", "1,3"},
      {"\xc3\xa9", kFold, "\xc3\x89", "none"},  // bytes above 127 are not folded
      {"\xc3\xa9", kRe, "caf\xc3\xa9", "3,2"},
      {"caf.", kRe, "caf\xc3\xa9", "0,4"},  // `.` is one byte
  });
}

// Per these cases, a blank or a parenthesis next to the match allows it. A letter, `_`, `$`, `~`
// or a byte above 127 next to it rejects it.
TEST(PatternMatch, WholeWords) {
  RunCases({
      {"ab", kWords, "xab", "none"},
      {"ab", kWords, "abx", "none"},
      {"ab", kWords, "(ab)", "1,2"},
      {"ab", kWords, "x ab", "2,2"},
      {"ab", kWords, "_ab", "none"},
      {"ab", kWords, "$ab", "none"},
      {"ab", kWords, "ab~", "none"},
      {"ab", kWords,
       "\xc3\xa9"
       "ab",
       "none"},
      {"ab", kWords, "xab ab", "4,2"},     // the search goes on after a rejected match
      {"x*", kRe | kWords, "ab", "none"},  // an empty rejected match moves on and ends
      {"x*", kRe | kWords, "a  b", "2,0"},
      {"$", kRe | kWords, "ab", "none"},
      {"$", kRe | kWords, "ab ", "3,0"},
      {"^a", kRe | kWords, "ab", "none"},
  });
}

// A negative start searches from 0. A start equal to the length leaves no candidate, and a match
// must fit inside the line.
TEST(PatternMatch, StartPositionsForwards) {
  RunCases({
      {"a", 0, "aaa", "2,1", 2},
      {"a", 0, "aaa", "none", 3},
      {"a", 0, "aaa", "0,1", -5},
      {"b.", kRe, "abab", "1,2", 1},
      {"b.", kRe, "abab", "none", 2},  // `b.` at 3 would need a byte after the line
  });
}

// Backward candidates lie strictly before the start position, while the match may extend past it.
// A start beyond the length counts from the end, and a negative start finds nothing.
TEST(PatternMatch, Backwards) {
  RunCases({
      {"ab", kBack, "ab ab", "3,2", kFromEnd},
      {"ab", kBack, "ab ab", "3,2", 4},  // a match may run past the start position
      {"ab", kBack, "ab ab", "0,2", 3},
      {"ab", kBack, "ab ab", "none", 0},
      {"ab", kBack, "ab", "none", -3},
      {"ab", kBack, "ab", "0,2", 99},  // a start past the end counts from the end
      {"^a", kRe | kBack, "abc", "none", kFromEnd},
      {"$", kRe | kBack, "abc", "3,0", kFromEnd},
      {"$", kRe | kBack, "abc", "none", 2},
      {"$", kRe | kBack, "", "0,0", kFromEnd},
      {"[0-9]+", kRe | kBack, "12 345", "5,1", kFromEnd},
      {"[0-9]+", kRe | kBack, "12 345", "1,1", 3},
      {"FOO", kFold | kBack, "foo Foo", "4,3", kFromEnd},
      {"a.*b", kRe | kBack, "axbxb", "0,3", kFromEnd},
      {"ab", kWords | kBack, "ab xab", "0,2", kFromEnd},
      // The candidate right before a rejected match is still tried.
      {"x*y", kRe | kWords | kBack, " xy", "1,2", kFromEnd},
      {"\\(a\\)b", kRe | kBack, "abab", "2,2 a", kFromEnd},
  });
}

// Offsets past 100000 are checked in the match, in the groups and in a backward literal search.
// They are beyond any 16-bit position.
TEST(PatternMatch, LongLinesUseFullWidthOffsets) {
  std::string line(100000, 'x');
  line += " key=value";
  std::unique_ptr<CompiledPattern> p = MustCompile("\\([a-z]*\\)=\\([a-z]*\\)", kRe);
  EXPECT_EQ(Describe(*p, line, kRe, 0), "100001,9 key value");
  p = MustCompile("value", 0);
  EXPECT_EQ(Describe(*p, line, kBack, kFromEnd), "100005,5");
  // Lines that the memo has not seen yet, longer and shorter again, reuse the same pattern.
  p = MustCompile("x*=", kRe);
  EXPECT_EQ(Describe(*p, line, kRe, 0), "100004,1");
  EXPECT_EQ(Describe(*p, "xx=", kRe, 0), "0,3");
}

// Each pattern stacks repetitions over 20000 bytes. These are checked only for finishing with the
// right answer, in both directions.
TEST(PatternMatch, PathologicalPatternsFinishOnLongLines) {
  const std::string as(20000, 'a');
  const struct {
    const char* pattern;
    std::string line;
    const char* forward;
    const char* backward;
  } cases[] = {
      {"a*b", as, "none", "none"},
      {".*.*.*.*.*.*b", as, "none", "none"},
      {".*a*.*a*.*b", as, "none", "none"},
      {".*.*c", as + "c", "0,20001", "20000,1"},
      {"[a-z]*.*[a-z]*a+.*b", as, "none", "none"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CompiledPattern> p = MustCompile(c.pattern, kRe);
    EXPECT_EQ(Describe(*p, c.line, kRe, 0), c.forward) << c.pattern;
    EXPECT_EQ(Describe(*p, c.line, kRe | kBack, kFromEnd), c.backward) << c.pattern;
  }
}

// The short form looks at only the first 254 bytes, so the `y` at 260 is missed there. MatchLine
// finds it.
TEST(PatternMatch, ShortLineFormCutsAt254) {
  std::string line(300, 'x');
  line[260] = 'y';
  std::unique_ptr<CompiledPattern> p = MustCompile("y", 0);
  p->matchStart = 0;
  EXPECT_FALSE(MatchShortLine(*p, line));
  EXPECT_TRUE(MatchLine(*p, line));
  EXPECT_EQ(p->matchStart, 260);
}

// In "abc*" the star binds only to `c`, so `ab` stays a literal string and `c` becomes the
// repeated element. A range is stored as its expanded members, "abcx". A one-byte pattern is not a
// plain literal, and under folding the literal text is upper case.
TEST(PatternCompile, ElementLists) {
  std::unique_ptr<CompiledPattern> p = MustCompile("abc*[x-z]\\(.\\)", kRe);
  std::vector<ElementKind> kinds;
  for (const PatternElement& e : p->elements) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<ElementKind>{ElementKind::LiteralString, ElementKind::ZeroOrMore,
                                             ElementKind::LiteralChar, ElementKind::Range,
                                             ElementKind::GroupStart, ElementKind::Any,
                                             ElementKind::GroupEnd, ElementKind::End}));
  EXPECT_EQ(p->elements[0].text, "ab");
  EXPECT_EQ(p->groupCount, 1);
  EXPECT_TRUE(p->forward);

  EXPECT_TRUE(IsPlainLiteral(*MustCompile("abc", 0)));
  EXPECT_TRUE(IsPlainLiteral(*MustCompile("abc", kRe)));
  EXPECT_FALSE(IsPlainLiteral(*MustCompile("a", 0)));
  EXPECT_FALSE(IsPlainLiteral(*MustCompile("ab*", kRe)));
  EXPECT_EQ(PlainLiteralText(*MustCompile("a.c", kFold)), "A.C");
  EXPECT_EQ(MustCompile("[^a-c]", kRe)->elements[0].kind, ElementKind::NegatedRange);
  EXPECT_EQ(MustCompile("[^ab]", kRe)->elements[0].kind, ElementKind::NegatedSet);
  EXPECT_EQ(MustCompile("[a-cx]", kRe)->elements[0].text, "abcx");
}

// Every malformed pattern must fail with a null result and produce exactly one beep and one error
// line in the recorded frontend. A run of 255 `a` bytes compiles but 256 do not. The full range
// \x01-\xff compiles alone but not with a further member added.
TEST(PatternCompile, SyntaxErrorsAreReportedOnce) {
  std::string tooManyMembers = "[\x01-\xff";
  tooManyMembers += "0]";
  const std::string longest(255, 'a');
  const char* bad[] = {"",   "\\",   "a^",    "]",   "a]",  "[abc", "[a\\]", "*a",    "+",    "^*",
                       "$*", "\\(*", "a\\)*", "a**", "a*+", "[-a]", "[a-]",  "[^-a]", "[z-a]"};
  // Recording captures the beep and the message as text. The frontend is reset to null at the end,
  // because it lives on this test's stack.
  BatchFrontend frontend(BatchFrontend::Output::Record);
  SetFrontend(&frontend);
  std::vector<std::string> patterns(std::begin(bad), std::end(bad));
  patterns.push_back(tooManyMembers);
  patterns.push_back(longest + "a");
  for (const std::string& text : patterns) {
    frontend.lines.clear();
    std::unique_ptr<CompiledPattern> p;
    EXPECT_EQ(CompilePattern(text, {.regularExpression = true}, p), PatternStatus::SyntaxError)
        << text;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(frontend.lines,
              (std::vector<std::string>{"beep: 5", "error: Error in regular expression."}))
        << text;
  }
  frontend.lines.clear();
  std::unique_ptr<CompiledPattern> p;
  EXPECT_EQ(CompilePattern(longest, {.regularExpression = true}, p), PatternStatus::Ok);
  EXPECT_EQ(CompilePattern("[\x01-\xff]", {.regularExpression = true}, p), PatternStatus::Ok);
  EXPECT_EQ(CompilePattern("[]", {.regularExpression = true}, p), PatternStatus::Ok);
  // The same text that is an error as a regular expression is accepted as plain text, with no
  // message.
  EXPECT_EQ(CompilePattern("a^", {}, p), PatternStatus::Ok);  // plain text: no syntax
  EXPECT_TRUE(frontend.lines.empty());
  SetFrontend(nullptr);
}

// --- replacement expressions ------------------------------------------------------------------

struct ReplaceCase {
  const char* pattern;
  unsigned flags;
  const char* replacement;
  std::string line;
  const char* expected;  // the line with the first match replaced
  // When set, the letter case of the matched text carries over to the inserted text.
  bool preserveCase = false;
};

// `\m` inserts the whole match and `\1`..`\9` insert groups. `\t`, `\s` and `\\` are escapes, any
// other escaped byte is itself and a trailing backslash is dropped. With case kept, the case
// follows the match byte by byte, and past the match's end the last decision stands.
TEST(Replacement, ExpandsAgainstTheMatch) {
  const ReplaceCase cases[] = {
      {"\\(a*\\)b", kRe, "[\\1]", "aab", "[aa]"},
      {"ab", kRe, "\\m-\\m", "xaby", "xab-aby"},
      {"b", kRe, "\\t\\s\\\\\\q\\", "abc", "a\t \\qc"},
      {"b", 0, "\\1\\m", "abc", "a\\1\\mc"},  // plain: backslashes are literal
      {"b", kRe, "", "abc", "ac"},
      {"\\(x\\(y\\)z\\)", kRe, "<\\1|\\2>", "xyz", "<y|>"},
      {"\\([a-z]*\\)=\\([a-z]*\\)", kRe, "\\2=\\1", "  key=value", "  value=key"},
      {"foo", kFold, "bar", "Foo", "Bar", true},
      {"foo", kFold, "bar", "FOO", "BAR", true},
      {"FOO", kFold, "Bar", "foo", "Bar", true},
      {"ab", kFold, "xyz", "AB", "XYZ", true},  // past the match the last decision stands
      {"ab", kFold, "xyz", "Ab", "Xyz", true},
      {"x*", kRe, "Q", "ab", "Qab", true},              // an empty match changes nothing
      {"\\(A\\)b", kRe, "-\\1xy", "Ab", "-AXy", true},  // each literal part restarts at the match
  };
  for (const ReplaceCase& c : cases) {
    std::unique_ptr<CompiledPattern> p = MustCompile(c.pattern, c.flags);
    ReplacementList list;
    ASSERT_TRUE(CompileReplacement(*p, c.replacement, c.flags & kRe, list)) << c.replacement;
    p->matchStart = 0;
    ASSERT_TRUE(MatchLine(*p, c.line)) << c.pattern;
    // Rebuilds the whole line from the text before the match, the expansion and the text after it,
    // so `expected` is the full line.
    std::string out = c.line.substr(0, static_cast<std::size_t>(p->matchStart));
    ExpandReplacement(list, *p, c.line, p->matchStart, p->matchEnd, c.preserveCase, out);
    out += c.line.substr(static_cast<std::size_t>(p->matchEnd));
    EXPECT_EQ(out, c.expected) << c.pattern << " -> " << c.replacement;
  }
}

// A group number beyond the pattern's group count is refused only in regular-expression mode. A
// list holds at most 49 parts: 49 `\m` pass, while one more literal or group fails.
TEST(Replacement, RefusesMissingGroupsAndTooManyParts) {
  std::unique_ptr<CompiledPattern> one = MustCompile("\\(a\\)", kRe);
  ReplacementList list;
  EXPECT_FALSE(CompileReplacement(*one, "\\2", /*useRegularExpressions=*/true, list));
  EXPECT_TRUE(list.parts.empty());
  EXPECT_TRUE(
      CompileReplacement(*one, "\\2", /*useRegularExpressions=*/false, list));  // plain: just text
  EXPECT_FALSE(
      CompileReplacement(*MustCompile("a", kRe), "x\\1", /*useRegularExpressions=*/true, list));

  std::string parts49, parts50;
  for (int i = 0; i < 49; ++i) parts49 += "\\m";
  parts50 = parts49 + "x";
  EXPECT_TRUE(CompileReplacement(*one, parts49, /*useRegularExpressions=*/true, list));
  EXPECT_EQ(list.parts.size(), 49u);
  EXPECT_FALSE(CompileReplacement(*one, parts50, /*useRegularExpressions=*/true, list));
  EXPECT_FALSE(CompileReplacement(*one, parts49 + "\\1", /*useRegularExpressions=*/true, list));
}

TEST(Replacement, NeverCopiesFromOutsideTheLine) {
  std::unique_ptr<CompiledPattern> p = MustCompile("\\(a\\)", kRe);
  ReplacementList list;
  ASSERT_TRUE(CompileReplacement(*p, "<\\1\\m>", /*useRegularExpressions=*/true, list));
  const struct {
    GroupSlot group;
    std::int32_t start, end;
    const char* expected;
  } cases[] = {
      {{-1, -1}, 0, 1, "<a>"},
      {{2, 1}, 0, 1, "<a>"},
      {{1, 50}, 0, 50, "<bcabc>"},
      {{-7, 2}, -3, 2, "<ab>"},
  };
  for (const auto& c : cases) {
    p->groups[0] = c.group;
    std::string out;
    ExpandReplacement(list, *p, "abc", c.start, c.end, /*preserveOldCase=*/false, out);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace codalith
