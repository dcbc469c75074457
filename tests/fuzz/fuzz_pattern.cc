// Compiles random patterns with random options and searches random lines with them forwards
// and backwards from several start positions, walking every match of the line as a replace run
// would, and expands a random replacement expression against each match. Checks that the
// engine terminates, that every match lies within the line and where the search may put it,
// that whole-word matches are whole words, and that expansions copy only from the line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "search/pattern.h"
#include "search/pattern_match.h"
#include "search/replacement.h"

namespace {

using namespace codalith;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Takes a piece of at most `limit` bytes whose length is given by the next byte.
std::string_view TakePiece(std::string_view& in, std::size_t limit) {
  if (in.empty()) return {};
  std::size_t length = static_cast<std::uint8_t>(in[0]) % (limit + 1);
  in.remove_prefix(1);
  if (length > in.size()) length = in.size();
  const std::string_view piece = in.substr(0, length);
  in.remove_prefix(length);
  return piece;
}

void CheckMatch(const CompiledPattern& p, std::string_view line, bool forward, std::int32_t from) {
  const auto n = static_cast<std::int32_t>(line.size());
  Check(0 <= p.matchStart && p.matchStart <= p.matchEnd && p.matchEnd <= n);
  if (forward) {
    Check(p.matchStart >= from || p.matchStart == n);
  } else {
    Check(p.matchStart < from || p.matchStart == n);
  }
  for (const GroupSlot& g : p.groups) {
    Check(g.start >= -1 && g.start <= n);
    Check(g.end >= -1 && g.end <= n);
  }
  if (p.wholeWords) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(line.data());
    Check(p.matchStart == 0 || !IsWordByte(b[p.matchStart - 1]));
    Check(p.matchEnd == n || !IsWordByte(b[p.matchEnd]));
  }
}

void Expand(const CompiledPattern& p, const ReplacementList& list, std::string_view line,
            bool preserveCase) {
  std::string out;
  ExpandReplacement(list, p, line, p.matchStart, p.matchEnd, preserveCase, out);
  std::size_t bound = 0;
  for (const ReplacementPart& part : list.parts)
    bound += part.kind == ReplacementPartKind::Literal ? part.text.size() : line.size();
  Check(out.size() <= bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.empty()) return 0;
  const auto flags = static_cast<std::uint8_t>(in[0]);
  in.remove_prefix(1);
  const bool regex = !(flags & 1), fold = flags & 2, words = flags & 4, preserve = flags & 8;
  const std::string_view patternText = TakePiece(in, 260);
  const std::string_view replacement = TakePiece(in, 255);
  std::string line(in);
  if (flags & 16) {  // a long line: the rest repeated
    while (!line.empty() && line.size() < 20000) line += line;
  }

  std::unique_ptr<CompiledPattern> p;
  const PatternStatus status = TryCompilePattern(patternText, {regex, fold, words}, p);
  if (status != PatternStatus::Ok) {
    Check(p == nullptr);
    Check(status == PatternStatus::SyntaxError);
    return 0;
  }
  Check(p->elements.back().kind == ElementKind::End);
  Check(p->groups.size() == static_cast<std::size_t>(p->groupCount));
  ReplacementList list;
  const bool haveReplacement = CompileReplacement(*p, replacement, regex, list);
  Check(list.parts.size() <= kMaxReplacementParts);
  Check(haveReplacement || list.parts.empty());

  const auto n = static_cast<std::int32_t>(line.size());
  // Every forward match of the line in turn, as a replace run walks them.
  std::int32_t from = -1;
  for (int step = 0; step <= n + 1; ++step) {
    p->forward = true;
    p->matchStart = from;
    if (!MatchLine(*p, line)) break;
    CheckMatch(*p, line, true, from < 0 ? 0 : from);
    if (haveReplacement) Expand(*p, list, line, preserve);
    const std::int32_t next = p->matchEnd > p->matchStart ? p->matchEnd : p->matchStart + 1;
    Check(next > from);
    from = next;
  }
  // Backwards from the end, and from a few other places.
  const std::int32_t starts[] = {n, n / 2, 1, 0, n + 3};
  for (const std::int32_t s : starts) {
    p->forward = false;
    p->matchStart = s;
    if (MatchLine(*p, line)) {
      CheckMatch(*p, line, false, s > n ? n : s);
      if (haveReplacement) Expand(*p, list, line, preserve);
    }
  }
  p->forward = true;
  p->matchStart = 0;
  (void)MatchShortLine(*p, line);
  return 0;
}
