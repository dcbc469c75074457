#include "parse/wildcard.h"

#include <cstddef>

namespace codalith {
namespace {

unsigned char Upper(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Greedy matching with one backtrack point: when a later part fails, the most recent `*` takes
// one more byte and matching resumes after it. That is enough because an earlier `*` never needs
// to grow once a later one is reached, so the walk is linear in practice and never recursive.
// (A plain first-occurrence search without backtracking would refuse lib.core.c for *.c.)
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;  // position after the last `*` seen
  std::size_t starN = 0;                       // name position that `*` currently stops at
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Upper(pattern[p]) == Upper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace codalith
