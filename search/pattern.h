#pragma once
// The pattern engine's compiled form. A pattern is a plain string or a regular expression of at
// most 255 bytes, compiled once per operation into a list of elements that the matcher walks
// over one line at a time (search/pattern_match.h).
//
// Syntax with regular expressions on:
//   c      itself                 .      any one byte          *  zero or more of the element
//   before
//   +      one or more of it      ^      line start (first only)  $  line end
//   [...]  class                  [^...] negated class          \( \)  group start and end
//   \t     tab                    \s     space                  \w  one blank (space or tab)
//   \c     c literally            \      (last) ignored
// Inside a class: `.`, `*`, `+`, `$` are ordinary; `\(`, `\)`, `\]` give `(`, `)`, `]`; `\t`,
// `\s`, `\\` keep their meaning and `\w` adds both blanks; `x-y` is an inclusive range.
//
// Lines are bytes: nothing here decodes UTF-8. Case folding is ASCII only: `a`..`z` compare
// equal to `A`..`Z`, every other byte (including bytes above 127) only to itself.
//
// Invariants of a compiled pattern:
//   1. `elements` is not empty and ends with exactly one End element;
//   2. a repetition element stands right before its operand, and that operand is one
//      single-byte element (a literal character, a class, any, or white space);
//   3. LineStart can only be element 0;
//   4. with fold case on, literal texts are upper case and class tables hold folded bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

inline constexpr std::size_t kMaxPatternLength = 255;
// At most this many member bytes in one class, after its ranges are expanded.
inline constexpr std::size_t kMaxClassMembers = 255;

enum class ElementKind : std::int32_t {
  LiteralString = 0,  // text: two or more bytes, compared whole
  LiteralChar = 1,    // value1: the byte
  Range = 2,          // value1..value2 inclusive (as written, before folding)
  NegatedRange = 3,   // outside value1..value2
  Set = 4,            // text: the members (folded when folding)
  NegatedSet = 5,     // not a member of text
  LineStart = 6,      // position 0
  LineEnd = 7,        // the end of the line, consumes nothing
  ZeroOrMore = 8,     // applies to the element after it
  OneOrMore = 9,      // applies to the element after it
  Any = 10,           // any one byte
  GroupStart = 11,    // consumes nothing, records the position
  GroupEnd = 12,      // consumes nothing, records the position
  WhiteSpace = 13,    // a space or a tab
  End = -1,           // ends the list
};

struct PatternElement {
  ElementKind kind = ElementKind::End;
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::string text;
  // Classes (kinds 2..5): bit b is set when the byte b, after folding, is accepted. Negation is
  // already applied.
  std::array<std::uint64_t, 4> accepts{};
  // Repetitions: the row of the match memo that belongs to this element (-1 otherwise).
  std::int32_t memoRow = -1;
  // True when this element or one after it consumes or tests something (is not a group mark
  // or the End). A continuation without such an element never counts as a match.
  bool realFollows = false;

  bool Accepts(std::uint8_t folded) const { return (accepts[folded >> 6] >> (folded & 63)) & 1; }
};

// Group offsets are byte offsets within the line, end exclusive; -1 while unset.
struct GroupSlot {
  std::int32_t start = -1;
  std::int32_t end = -1;
};

// Scratch state of the matcher, sized at compile time and grown only for longer lines, so that
// matching does not allocate in the steady state. Not part of the pattern's meaning.
struct MatchScratch {
  // rows × width entries: (stamp << 2) | state, state 1 = false, 2 = true; other stamps unknown.
  std::vector<std::uint32_t> memo;
  std::int32_t rows = 0;
  std::int32_t width = 0;   // line length + 1 of the current call
  std::uint32_t stamp = 0;  // changes at every MatchLine call
  bool enabled = false;     // false when the memo could not be sized (matching still works)
};

struct CompiledPattern {
  // --- set by the caller before each MatchLine ------------------------------------------------
  bool forward = true;  // false: search backwards
  // Before a search: the position the search begins from. After a match: the matched range,
  // end exclusive.
  std::int32_t matchStart = 0;
  std::int32_t matchEnd = 0;

  // --- fixed at compile time -------------------------------------------------------------------
  bool foldCase = false;
  bool wholeWords = false;
  std::string text;                      // the pattern as given
  std::int32_t groupCount = 0;           // the number of `\(`
  std::vector<GroupSlot> groups;         // groupCount slots, filled by a match
  std::vector<PatternElement> elements;  // ends with an End element
  MatchScratch scratch;
};

enum class PatternStatus { Ok, SyntaxError, OutOfMemory };

// How a pattern's text is read. Callers name what they set: {.regularExpression = true}.
struct PatternOptions {
  bool regularExpression = false;  // false: the text is matched literally
  bool foldCase = false;
  bool wholeWords = false;
};

// Compiles without showing anything. On success `out` holds the new pattern (direction forward).
PatternStatus TryCompilePattern(std::string_view patternText, PatternOptions options,
                                std::unique_ptr<CompiledPattern>& out);

// The command form: on a syntax error it first shows "Error in regular expression."; when
// memory runs out it raises the low-memory state. Nothing is kept on failure.
PatternStatus CompilePattern(std::string_view patternText, PatternOptions options,
                             std::unique_ptr<CompiledPattern>& out);

inline constexpr char kPatternErrorMessage[] = "Error in regular expression.";

// True when the element list is exactly one literal string (two or more bytes); its text, upper
// case when the pattern folds case, is then PlainLiteralText.
bool IsPlainLiteral(const CompiledPattern& pattern);
std::string_view PlainLiteralText(const CompiledPattern& pattern);

}  // namespace codalith
