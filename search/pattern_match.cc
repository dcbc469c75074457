#include "search/pattern_match.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace codalith {

namespace {

constexpr std::array<std::uint8_t, 256> MakeTable(bool upper) {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] =
        upper ? FoldByte(static_cast<std::uint8_t>(c)) : static_cast<std::uint8_t>(c);
  return t;
}
constexpr std::array<std::uint8_t, 256> kIdentity = MakeTable(/*upper=*/false);
constexpr std::array<std::uint8_t, 256> kUpper = MakeTable(/*upper=*/true);

constexpr std::array<bool, 256> MakeWordTable() {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    const bool punct = (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
                       (c >= 123 && c <= 126);
    t[static_cast<std::size_t>(c)] = !(space || punct) || c == '_' || c == '$' || c == '~';
  }
  return t;
}
constexpr std::array<bool, 256> kWordBytes = MakeWordTable();

// Finds the next position at or after a given one whose byte folds to a given upper-case letter:
// two memchr scans, each remembered until it is passed, so that a whole line costs one pass.
class FoldedByteFinder {
 public:
  FoldedByteFinder(const std::uint8_t* line, std::int32_t n, std::uint8_t upper)
      : line_(line), n_(n), upper_(upper), lower_(static_cast<std::uint8_t>(upper + 32)) {}
  std::int32_t Next(std::int32_t from) {
    if (nextUpper_ < from) nextUpper_ = Find(upper_, from);
    if (nextLower_ < from) nextLower_ = Find(lower_, from);
    return nextUpper_ < nextLower_ ? nextUpper_ : nextLower_;
  }

 private:
  std::int32_t Find(std::uint8_t b, std::int32_t from) const {
    if (from >= n_) return n_;
    const void* hit = std::memchr(line_ + from, b, static_cast<std::size_t>(n_ - from));
    return hit ? static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - line_) : n_;
  }
  const std::uint8_t* line_;
  std::int32_t n_;
  std::uint8_t upper_, lower_;
  std::int32_t nextUpper_ = -1, nextLower_ = -1;
};

class Matcher {
 public:
  Matcher(CompiledPattern& p, const std::uint8_t* line, std::int32_t n)
      : p_(p),
        el_(p.elements.data()),
        line_(line),
        n_(n),
        map_(p.foldCase ? kUpper.data() : kIdentity.data()) {}

  // Prepares the memo for this line; without it matching is still exact, only slower.
  void PrepareMemo() {
    MatchScratch& s = p_.scratch;
    if (s.rows == 0) return;
    const std::size_t need = static_cast<std::size_t>(s.rows) * (static_cast<std::size_t>(n_) + 1);
    if (s.memo.size() < need) {
      try {
        s.memo.assign(need, 0);
        s.stamp = 0;
      } catch (const std::bad_alloc&) {
        return;
      }
    }
    s.width = n_ + 1;
    if (++s.stamp >= (1u << 30)) {
      std::fill(s.memo.begin(), s.memo.end(), 0);
      s.stamp = 1;
    }
    memo_ = s.memo.data();
  }

  // The inner match with group recording, from element k at candidate c.
  bool Walk(std::int32_t k, std::int32_t c, std::int32_t& start, std::int32_t& end) {
    std::int32_t p = c;
    bool real = false;
    std::int32_t slot = 0;
    for (;;) {
      const PatternElement& e = el_[k];
      switch (e.kind) {
        case ElementKind::End:
          if (!real) return false;
          start = c;
          end = p;
          return true;
        case ElementKind::GroupStart:
          if (slot < p_.groupCount) p_.groups[static_cast<std::size_t>(slot)].start = p;
          ++k;
          break;
        case ElementKind::GroupEnd:
          if (slot < p_.groupCount) p_.groups[static_cast<std::size_t>(slot)].end = p;
          ++slot;
          ++k;
          break;
        case ElementKind::LineStart:
          if (p != 0) return false;
          ++k;
          break;
        case ElementKind::LineEnd:
          real = true;
          if (p != n_) return false;
          ++k;
          break;
        case ElementKind::LiteralString:
          real = true;
          if (!LiteralAt(e, p)) return false;
          p += static_cast<std::int32_t>(e.text.size());
          ++k;
          break;
        case ElementKind::ZeroOrMore:
        case ElementKind::OneOrMore: {
          real = true;
          const PatternElement& x = el_[k + 1];
          if (e.kind == ElementKind::OneOrMore) {
            if (p >= n_ || !One(x, p)) return false;
            ++p;
          }
          // The memo answers at once whether the rest can follow; the walk below then only
          // runs for a candidate that matches.
          if (memo_ && !Star(k, p)) return false;
          if (x.kind == ElementKind::Any) {
            const std::int32_t rest = k + 2;
            const bool restReal = el_[rest].realFollows;
            while (p < n_ && !(restReal && Reach(rest, p))) ++p;
          } else {
            while (p < n_ && One(x, p)) ++p;
          }
          k += 2;
          break;
        }
        default:
          real = true;
          if (p >= n_ || !One(e, p)) return false;
          ++p;
          ++k;
          break;
      }
    }
  }

  const std::uint8_t* Line() const { return line_; }
  std::int32_t Length() const { return n_; }
  const std::uint8_t* Map() const { return map_; }

  // Whether the single-byte element e accepts the byte at pos (pos < n).
  bool One(const PatternElement& e, std::int32_t pos) const {
    const std::uint8_t b = line_[pos];
    switch (e.kind) {
      case ElementKind::LiteralChar:
        return map_[b] == e.value1;
      case ElementKind::Any:
        return true;
      case ElementKind::WhiteSpace:
        return b == ' ' || b == '\t';
      default:
        return e.Accepts(map_[b]);
    }
  }

 private:
  bool LiteralAt(const PatternElement& e, std::int32_t pos) const {
    const auto len = static_cast<std::int32_t>(e.text.size());
    if (len > n_ - pos) return false;
    const auto* lit = reinterpret_cast<const std::uint8_t*>(e.text.data());
    if (!p_.foldCase) return std::memcmp(line_ + pos, lit, static_cast<std::size_t>(len)) == 0;
    for (std::int32_t i = 0; i < len; ++i)
      if (map_[line_[pos + i]] != lit[i]) return false;
    return true;
  }

  // Whether the list from element k reaches its end from pos (no group recording).
  bool Reach(std::int32_t k, std::int32_t p) {
    for (;;) {
      const PatternElement& e = el_[k];
      switch (e.kind) {
        case ElementKind::End:
          return true;
        case ElementKind::GroupStart:
        case ElementKind::GroupEnd:
          ++k;
          break;
        case ElementKind::LineStart:
          if (p != 0) return false;
          ++k;
          break;
        case ElementKind::LineEnd:
          if (p != n_) return false;
          ++k;
          break;
        case ElementKind::LiteralString:
          if (!LiteralAt(e, p)) return false;
          p += static_cast<std::int32_t>(e.text.size());
          ++k;
          break;
        case ElementKind::ZeroOrMore:
          return Star(k, p);
        case ElementKind::OneOrMore:
          if (p >= n_ || !One(el_[k + 1], p)) return false;
          return Star(k, p + 1);
        default:
          if (p >= n_ || !One(e, p)) return false;
          ++p;
          ++k;
          break;
      }
    }
  }

  // Whether the list from repetition k, taken as zero-or-more, reaches its end from pos. Every
  // position the repetition passes over shares the answer of where it stops, so the answer is
  // stored for all of them.
  bool Star(std::int32_t k, std::int32_t pos) {
    const PatternElement& x = el_[k + 1];
    const std::int32_t rest = k + 2;
    const std::int32_t row = el_[k].memoRow;
    std::int32_t q = pos;
    bool v = false;
    if (x.kind == ElementKind::Any) {
      const bool restReal = el_[rest].realFollows;
      for (;;) {
        if (const MemoAnswer m = MemoGet(row, q); m != MemoAnswer::Unknown) {
          v = m == MemoAnswer::Match;
          break;
        }
        if (restReal && Reach(rest, q)) {
          v = true;
          break;
        }
        if (q >= n_) {
          v = !restReal && Reach(rest, q);
          break;
        }
        ++q;
      }
    } else {
      for (;;) {
        if (const MemoAnswer m = MemoGet(row, q); m != MemoAnswer::Unknown) {
          v = m == MemoAnswer::Match;
          break;
        }
        if (q < n_ && One(x, q)) {
          ++q;
          continue;
        }
        v = Reach(rest, q);
        break;
      }
    }
    if (memo_) {
      const std::uint32_t value =
          (p_.scratch.stamp << 2) |
          static_cast<std::uint32_t>(v ? MemoAnswer::Match : MemoAnswer::NoMatch);
      std::uint32_t* cell = memo_ + static_cast<std::size_t>(row) * p_.scratch.width;
      for (std::int32_t i = pos; i <= q; ++i) cell[i] = value;
    }
    return v;
  }

  // A memo cell holds the line's stamp above two bits of answer.
  enum class MemoAnswer : std::uint32_t { Unknown = 0, NoMatch = 1, Match = 2 };

  MemoAnswer MemoGet(std::int32_t row, std::int32_t pos) const {
    if (!memo_) return MemoAnswer::Unknown;
    const std::uint32_t v = memo_[static_cast<std::size_t>(row) * p_.scratch.width + pos];
    return (v >> 2) == p_.scratch.stamp ? static_cast<MemoAnswer>(v & 3) : MemoAnswer::Unknown;
  }

  CompiledPattern& p_;
  const PatternElement* el_;
  const std::uint8_t* line_;
  std::int32_t n_;
  const std::uint8_t* map_;
  std::uint32_t* memo_ = nullptr;
};

bool RejectedAsWord(const std::uint8_t* line, std::int32_t n, std::int32_t start,
                    std::int32_t end) {
  return (start > 0 && kWordBytes[line[start - 1]]) || (end < n && kWordBytes[line[end]]);
}

// The first element that consumes or tests a byte, past leading group marks.
std::int32_t FirstConsuming(const CompiledPattern& p) {
  std::int32_t k = 0;
  while (p.elements[static_cast<std::size_t>(k)].kind == ElementKind::GroupStart ||
         p.elements[static_cast<std::size_t>(k)].kind == ElementKind::GroupEnd)
    ++k;
  return k;
}

bool SearchForward(Matcher& m, const CompiledPattern& p, std::int32_t from, std::int32_t& start,
                   std::int32_t& end) {
  const std::uint8_t* line = m.Line();
  const std::int32_t n = m.Length();
  const std::int32_t fc = FirstConsuming(p);
  // The element that must accept the byte at a candidate: the first one, or the operand of a
  // leading one-or-more.
  const PatternElement& first = p.elements[static_cast<std::size_t>(
      p.elements[static_cast<std::size_t>(fc)].kind == ElementKind::OneOrMore ? fc + 1 : fc)];
  const bool literalString = first.kind == ElementKind::LiteralString;
  const bool literalChar = first.kind == ElementKind::LiteralChar;
  const bool byteClass = first.kind == ElementKind::Range || first.kind == ElementKind::Set ||
                         first.kind == ElementKind::NegatedRange ||
                         first.kind == ElementKind::NegatedSet;
  const std::uint8_t* map = m.Map();
  const PatternElement& leading = p.elements[static_cast<std::size_t>(fc)];
  const bool leadingRun =
      (leading.kind == ElementKind::ZeroOrMore || leading.kind == ElementKind::OneOrMore) &&
      p.elements[static_cast<std::size_t>(fc + 1)].kind != ElementKind::Any;
  const PatternElement& runOperand = p.elements[static_cast<std::size_t>(leadingRun ? fc + 1 : fc)];
  const std::uint8_t lead = literalString ? static_cast<std::uint8_t>(first.text[0])
                                          : static_cast<std::uint8_t>(first.value1);
  const bool foldedLetter = p.foldCase && lead >= 'A' && lead <= 'Z';
  FoldedByteFinder finder(line, n, foldedLetter ? lead : 'A');
  for (std::int32_t c = from; c < n; ++c) {
    // Candidates where the leading literal does not occur cannot match; skip to the next one.
    if (literalString && !p.foldCase) {
      const void* hit =
          memmem(line + c, static_cast<std::size_t>(n - c), first.text.data(), first.text.size());
      if (!hit) return false;
      c = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - line);
    } else if ((literalString || literalChar) && foldedLetter) {
      c = finder.Next(c);
      if (c >= n) return false;
    } else if (literalString || literalChar) {
      const void* hit = std::memchr(line + c, lead, static_cast<std::size_t>(n - c));
      if (!hit) return false;
      c = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - line);
    } else if (byteClass) {
      while (c < n && !first.Accepts(map[line[c]])) ++c;
      if (c >= n) return false;
    }
    if (m.Walk(0, c, start, end)) return true;
    if (leadingRun && m.One(runOperand, c)) {
      // A start anywhere in the rest of this run stops the run at the same place and fails the
      // same way; so does a start right after it.
      while (c + 1 < n && m.One(runOperand, c + 1)) ++c;
      ++c;
    }
  }
  return false;
}

bool SearchBackward(Matcher& m, const CompiledPattern& p, std::int32_t top, std::int32_t& start,
                    std::int32_t& end) {
  const std::uint8_t* line = m.Line();
  const std::uint8_t* map = m.Map();
  const PatternElement& first = p.elements[static_cast<std::size_t>(FirstConsuming(p))];
  const bool literal =
      first.kind == ElementKind::LiteralString || first.kind == ElementKind::LiteralChar;
  const std::uint8_t lead = first.kind == ElementKind::LiteralString
                                ? static_cast<std::uint8_t>(first.text[0])
                                : static_cast<std::uint8_t>(first.value1);
  for (std::int32_t c = top - 1; c >= 0; --c) {
    if (literal) {
      while (c >= 0 && map[line[c]] != lead) --c;
      if (c < 0) return false;
    }
    if (m.Walk(0, c, start, end)) return true;
  }
  return false;
}

}  // namespace

bool IsWordByte(std::uint8_t c) {
  return kWordBytes[c];
}

bool MatchLine(CompiledPattern& pattern, const char* text, std::size_t length) {
  const auto n = static_cast<std::int32_t>(
      length > static_cast<std::size_t>(kMaxMatchLineLength) ? kMaxMatchLineLength : length);
  const auto* line = reinterpret_cast<const std::uint8_t*>(text);
  const std::vector<PatternElement>& el = pattern.elements;
  const std::int32_t s = pattern.matchStart;
  if (el.size() < 2) return false;

  // A pattern that is only `$`: the empty match at the end of the line.
  if (el[0].kind == ElementKind::LineEnd && el[1].kind == ElementKind::End) {
    if (pattern.forward ? s >= n : s != n) return false;
    if (pattern.wholeWords && RejectedAsWord(line, n, n, n)) return false;
    pattern.matchStart = pattern.matchEnd = n;
    return true;
  }

  for (GroupSlot& g : pattern.groups) g = GroupSlot{};
  Matcher m(pattern, line, n);
  m.PrepareMemo();
  std::int32_t start = 0, end = 0;

  if (el[0].kind == ElementKind::LineStart) {
    // Only position 0 can match, and only a forward search from the start tries it.
    if (!pattern.forward || s > 0) return false;
    if (el[1].kind == ElementKind::End) {
      start = end = 0;
    } else if (!m.Walk(1, 0, start, end)) {
      return false;
    }
    if (pattern.wholeWords && RejectedAsWord(line, n, start, end)) return false;
    pattern.matchStart = start;
    pattern.matchEnd = end;
    return true;
  }

  if (pattern.forward) {
    std::int32_t from = s < 0 ? 0 : s;
    for (;;) {
      if (from >= n || !SearchForward(m, pattern, from, start, end)) return false;
      if (!pattern.wholeWords || !RejectedAsWord(line, n, start, end)) break;
      // Go on after the rejected match, and at least one byte on after an empty one.
      from = end > start ? end : start + 1;
    }
  } else {
    std::int32_t top = s > n ? n : s;
    for (;;) {
      if (top <= 0 || !SearchBackward(m, pattern, top, start, end)) return false;
      if (!pattern.wholeWords || !RejectedAsWord(line, n, start, end)) break;
      // The next candidate is the one just before the rejected match.
      top = start;
    }
  }
  pattern.matchStart = start;
  pattern.matchEnd = end;
  return true;
}

}  // namespace codalith
