/*
 * Compiles a replacement text into a list of parts once per run, then expands that list for each
 * match. CompileReplacement merges consecutive literal bytes into one Literal part and adds
 * WholeMatch and Group parts for `\m` and `\1`..`\9`. ExpandReplacement appends the parts in order
 * and reads group offsets from the pattern's slots as the last match left them.
 */
#include "search/replacement.h"

#include "search/pattern_match.h"

namespace codalith {

namespace {

bool AddPart(ReplacementList& out, ReplacementPart part) {
  if (out.parts.size() >= kMaxReplacementParts) return false;
  out.parts.push_back(std::move(part));
  return true;
}

// The part [start, end) of the line, clamped to it.
std::string_view Slice(std::string_view line, std::int32_t start, std::int32_t end) {
  // For example, Slice("abc", -2, 5) gives "abc", and an end before the start gives an empty view.
  const auto n = static_cast<std::int64_t>(line.size());
  const std::int64_t s = start < 0 ? 0 : (start > n ? n : start);
  const std::int64_t e = end < s ? s : (end > n ? n : end);
  return line.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
}

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

bool CompileReplacement(const CompiledPattern& pattern, std::string_view replacement,
                        bool useRegularExpressions, ReplacementList& out) {
  out.parts.clear();
  if (!useRegularExpressions) {
    if (!replacement.empty())
      out.parts.push_back({ReplacementPartKind::Literal, 0, std::string(replacement)});
    return true;
  }
  std::string literal;
  // Flushing before each match or group part keeps the order of the bytes: `a\1b` compiles to
  // Literal "a", Group 0, Literal "b".
  auto flush = [&] {
    if (literal.empty()) return true;
    const bool ok = AddPart(out, {ReplacementPartKind::Literal, 0, std::move(literal)});
    literal.clear();
    return ok;
  };
  bool ok = true;
  for (std::size_t i = 0; ok && i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '\\') {
      literal.push_back(c);
      continue;
    }
    if (++i >= replacement.size()) break;  // a trailing backslash is dropped
    const char next = replacement[i];
    if (next == 'm') {
      ok = flush() && AddPart(out, {ReplacementPartKind::WholeMatch, 0, {}});
    } else if (next >= '1' && next <= '9') {
      // `\1` is slot 0, so `\3` needs a groupCount of at least 3. `\0` falls to the literal branch
      // and gives "0".
      const int group = next - '1';
      ok = group < pattern.groupCount && flush() &&
           AddPart(out, {ReplacementPartKind::Group, group, {}});
    } else {
      literal.push_back(next == 't' ? '\t' : next == 's' ? ' ' : next);
    }
  }
  if (ok) ok = flush();
  // A failure part way through must not leave a partial list behind.
  if (!ok) out.parts.clear();
  return ok;
}

void ExpandReplacement(const ReplacementList& list, const CompiledPattern& pattern,
                       std::string_view line, std::int32_t matchStart, std::int32_t matchEnd,
                       bool preserveOldCase, std::string& out) {
  const std::string_view matched = Slice(line, matchStart, matchEnd);
  for (const ReplacementPart& part : list.parts) {
    switch (part.kind) {
      case ReplacementPartKind::Literal: {
        // An empty match has no case to copy, so the literal goes in as written.
        if (!preserveOldCase || matched.empty()) {
          out += part.text;
          break;
        }
        bool upper = false;
        for (std::size_t i = 0; i < part.text.size(); ++i) {
          // Matched "Foo" with literal "bar" gives "Bar". Matched "FOO" with "barbaz" gives
          // "BARBAZ", because the upper case of the third byte carries on past the match.
          if (i < matched.size()) upper = IsUpper(matched[i]);
          const char c = part.text[i];
          out.push_back(upper ? static_cast<char>(FoldByte(static_cast<std::uint8_t>(c))) : c);
        }
        break;
      }
      case ReplacementPartKind::WholeMatch:
        out += matched;
        break;
      case ReplacementPartKind::Group: {
        const auto index = static_cast<std::size_t>(part.group);
        if (index >= pattern.groups.size()) break;
        const GroupSlot& g = pattern.groups[index];
        if (g.start < 0 || g.end < g.start) break;
        out += Slice(line, g.start, g.end);
        break;
      }
    }
  }
}

}  // namespace codalith
