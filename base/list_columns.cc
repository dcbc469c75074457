/*
 * Lays out tab-separated list rows. ListRowCells cuts a row into cells, ListCellPositions places
 * each cell from the widths, the stops and a blank's width, and ListRowAsText runs both in
 * character units to pad a row with spaces.
 */
#include "base/list_columns.h"

#include <algorithm>

namespace codalith {

namespace {

// Skips UTF-8 continuation bytes (10xxxxxx), so the two bytes of "é" count as one.
int32_t CodePoints(std::string_view text) {
  int32_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

std::vector<std::string_view> ListRowCells(std::string_view row) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = row.find('\t', start);
    // The final substr with npos takes the rest of the row. A trailing tab therefore yields an
    // empty last cell, and an empty row yields one empty cell.
    cells.push_back(row.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

std::vector<int32_t> ListCellPositions(const std::vector<int32_t>& widths,
                                       const std::vector<int32_t>& stops, int32_t blank) {
  std::vector<int32_t> at;
  at.reserve(widths.size());
  int32_t end = 0;  // where the cell before ends
  for (size_t i = 0; i < widths.size(); ++i) {
    int32_t x = 0;
    if (i > 0) {
      const int32_t after = end + blank;
      // With widths {5,3}, stops {4} and blank 1, cell 1 starts at max(4, 5+1) = 6. Cells beyond
      // the stops simply follow one blank after the cell before.
      x = i - 1 < stops.size() ? std::max(stops[i - 1], after) : after;
    }
    at.push_back(x);
    end = x + widths[i];
  }
  return at;
}

std::string ListRowAsText(std::string_view row, const std::vector<int32_t>& stops) {
  if (row.find('\t') == std::string_view::npos) return std::string(row);
  const std::vector<std::string_view> cells = ListRowCells(row);
  std::vector<int32_t> widths;
  widths.reserve(cells.size());
  for (std::string_view cell : cells) widths.push_back(CodePoints(cell));
  const std::vector<int32_t> at = ListCellPositions(widths, stops, 1);
  std::string text;
  int32_t column = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    // Each position lies at least one blank past the previous cell's end, so the pad count is
    // never negative.
    text.append(static_cast<size_t>(at[i] - column), ' ');
    text.append(cells[i]);
    column = at[i] + widths[i];
  }
  return text;
}

}  // namespace codalith
