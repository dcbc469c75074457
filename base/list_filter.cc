/*
 * Finds, by binary search through an item-text callback, the range of a sorted list whose names
 * begin with the typed text. Names are compared the way the list is sorted: case-folded and
 * without leading underscores. It then chooses the item to select, preferring an exact-case match
 * when the typed text suggests the user means the case.
 */
#include "base/list_filter.h"

#include <cctype>

namespace codalith {

namespace {

std::string_view Stripped(std::string_view s) {
  while (!s.empty() && s.front() == '_') s.remove_prefix(1);
  return s;
}

int Lower(char c) {
  return std::tolower(static_cast<unsigned char>(c));
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// The first item in [lo, hi) that is not below `key`.
int32_t LowerBound(int32_t lo, int32_t hi, const ItemTextFn& itemText, std::string_view key) {
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    // The halving is correct only when the items are ordered by CompareListNames.
    if (CompareListNames(itemText(mid), key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool WantsExactItem(std::string_view text, unsigned options) {
  if (options & list_filter::kExactCase) return true;
  // A leading underscore typed by the user also asks for the exact item.
  if (!text.empty() && text.front() == '_') return true;
  // Mixed case or all upper case: any capital letter says the user means the case.
  for (char c : text) {
    if (std::isupper(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace

int CompareListNames(std::string_view a, std::string_view b) {
  a = Stripped(a);
  b = Stripped(b);
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = Lower(a[i]) - Lower(b[i]);
    if (d != 0) return d < 0 ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

ListRange FilterListByPrefix(int32_t count, const ItemTextFn& itemText, std::string_view text,
                             unsigned options) {
  std::string_view key = Stripped(text);
  if (key.empty()) return {0, count, -1};
  int32_t first = LowerBound(0, count, itemText, key);
  // When the first candidate does not begin with the key, the empty range sits at the insertion
  // point.
  if (first >= count || !StartsWithIgnoringCase(Stripped(itemText(first)), key)) {
    return {first, first, -1};
  }
  int32_t end = first + 1;
  if (options & list_filter::kWholeName) {
    while (end < count && CompareListNames(itemText(end), key) == 0) ++end;
  } else {
    std::string raised(key);
    // The last character is raised after folding it to lower case, so "ab" becomes "ac". The lower
    // bound of "ac" is then the first item past every name beginning with "ab".
    raised.back() = static_cast<char>(Lower(raised.back()) + 1);
    end = LowerBound(first, count, itemText, raised);
  }
  ListRange range{first, end, first};
  // For more than 40 matches, or text that gives no case hint, the selection stays on the first
  // item.
  if (end - first > 40 || !WantsExactItem(text, options)) return range;
  // Tries an exact match first, then a case-sensitive prefix, then, for text typed with an
  // underscore, a case-insensitive prefix that keeps the underscores.
  for (int32_t i = first; i < end; ++i) {
    if (itemText(i) == text) return {first, end, i};
  }
  for (int32_t i = first; i < end; ++i) {
    if (itemText(i).starts_with(text)) return {first, end, i};
  }
  if (text.front() == '_') {
    for (int32_t i = first; i < end; ++i) {
      if (StartsWithIgnoringCase(itemText(i), text)) return {first, end, i};
    }
  }
  return range;
}

}  // namespace codalith
