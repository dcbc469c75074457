#pragma once
// Replacement expressions: the text that takes the place of each match in a replace run.
//
// With regular expressions on, `\1`..`\9` stand for the text of that group, `\m` for the whole
// match, `\t` for a tab, `\s` for a space, `\\` for a backslash, and `\` before any other byte
// for that byte; a trailing `\` is dropped. With them off the text is one literal part,
// backslashes included.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/pattern.h"

namespace codalith {

// A list needs fewer parts than this.
inline constexpr std::size_t kMaxReplacementParts = 49;

enum class ReplacementPartKind : std::int32_t { Literal = 0, WholeMatch = 1, Group = 2 };

struct ReplacementPart {
  ReplacementPartKind kind = ReplacementPartKind::Literal;
  std::int32_t group = 0;  // Group: the slot index, 0 for `\1`
  std::string text;        // Literal
};

struct ReplacementList {
  std::vector<ReplacementPart> parts;  // at most kMaxReplacementParts
};

inline constexpr char kReplacementErrorMessage[] =
    "The replacement expression contains invalid groups or is too complex.";

// False when a group reference names a group the pattern does not have, or when a 50th part
// would be needed; `out` is then empty. The caller shows kReplacementErrorMessage.
bool CompileReplacement(const CompiledPattern& pattern, std::string_view replacement,
                        bool useRegularExpressions, ReplacementList& out);

// Appends the replacement for the match [matchStart, matchEnd) of `line` to `out`, taking the
// group texts from the pattern's slots. Offsets are clamped to the line, and a group that is
// unset or ends before it starts gives nothing, so nothing outside the line is ever copied.
// With preserveOldCase, byte i of each literal part becomes upper case when byte i of the
// matched text is upper case (past the end of the match the last decision stands; nothing
// changes for an empty match); nothing is ever turned to lower case. ASCII only.
void ExpandReplacement(const ReplacementList& list, const CompiledPattern& pattern,
                       std::string_view line, std::int32_t matchStart, std::int32_t matchEnd,
                       bool preserveOldCase, std::string& out);

}  // namespace codalith
