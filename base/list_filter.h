#pragma once
// Type-to-find over a sorted list: the range of items that begin with what was typed, found by
// halving, and the item to select in it. The items must be sorted by name without regard to
// case and leading underscores.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace codalith {

namespace list_filter {
constexpr unsigned kWholeName = 0x1;  // the range holds only items equal to the text
constexpr unsigned kExactCase = 0x2;  // prefer the item written exactly as typed
}  // namespace list_filter

struct ListRange {
  int32_t first = 0;
  int32_t end = 0;  // one past the last item shown
  int32_t selection = -1;
  bool operator==(const ListRange&) const = default;
};

using ItemTextFn = std::function<std::string(int32_t item)>;

// The items to show for `text`: all of them without a selection for an empty text (or one of
// underscores only); none when no item begins with it.
ListRange FilterListByPrefix(int32_t count, const ItemTextFn& itemText, std::string_view text,
                             unsigned options);

// Compares as the sort order of such lists does: without regard to case and leading underscores.
int CompareListNames(std::string_view a, std::string_view b);

}  // namespace codalith
