// Columns in list rows: where each tab-separated cell starts, in the window and as text.

#include "base/list_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codalith {
namespace {

TEST(ListColumnsTest, CellsStartAtTheirStopsOrOneBlankAfterALongerCell) {
  const struct {
    std::vector<int32_t> widths, stops;
    int32_t blank;
    std::vector<int32_t> at;
  } cases[] = {
      {{3}, {15}, 1, {0}},                           // one cell: no stop used
      {{3, 5}, {15}, 1, {0, 15}},                    // short cell: the next at the stop
      {{20, 5}, {15}, 1, {0, 21}},                   // long cell: one blank after it
      {{15, 5}, {15}, 1, {0, 16}},                   // a cell ending at the stop still gets a blank
      {{4, 8, 6}, {30, 44}, 1, {0, 30, 44}},         // two stops
      {{35, 8, 6}, {30, 44}, 1, {0, 36, 45}},        // an overflow pushes the cells after it
      {{4, 8, 6, 2}, {30, 44}, 1, {0, 30, 44, 51}},  // past the last stop: after a blank
      {{40, 25}, {105, 154}, 7, {0, 105}},           // pixels: stops times the character width
      {{2, 3, 4}, {}, 2, {0, 4, 9}},                 // no stops at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListCellPositions(c.widths, c.stops, c.blank), c.at)
        << c.widths.size() << " cells, first " << c.widths[0];
  }
}

TEST(ListColumnsTest, TextFormPadsCellsToTheirColumns) {
  const struct {
    std::string row;
    std::vector<int32_t> stops;
    std::string text;
  } cases[] = {
      {"main.c (/src)", {15}, "main.c (/src)"},  // no tab: as it is
      {"src\t<DIR>", {15}, "src            <DIR>"},
      {"..\t<DIR>", {15}, "..             <DIR>"},
      {"a_rather_long_folder\t<DIR>", {15}, "a_rather_long_folder <DIR>"},
      {"calc\tFunction\tutil.c", {10, 20}, "calc      Function  util.c"},
      {"\xC3\xA9t\xC3\xA9\tx", {5}, "\xC3\xA9t\xC3\xA9  x"},  // characters, not bytes
      {"a\t\tb", {3, 6}, "a     b"},                          // an empty cell keeps its column
      {"a\tb", {}, "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListRowAsText(c.row, c.stops), c.text) << c.row;
  EXPECT_EQ(ListRowCells("a\t\tb"), (std::vector<std::string_view>{"a", "", "b"}));
}

}  // namespace
}  // namespace codalith
