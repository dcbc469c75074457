#pragma once
// Columns in list rows. A row's text separates its cells with tabs; a list given column stops
// (in average character widths from the left edge, the dialog's column unit) starts cell N + 1
// at stop N, or one blank after the cell before it when that cell reaches past the stop. A
// list without stops expands tabs to its front end's default tab stops.
//
// The same layout serves the window (widths and stops in pixels) and the text form (widths in
// characters, stops in columns), so both show the cells at the same columns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

// The cells of a row: its text cut at every tab.
std::vector<std::string_view> ListRowCells(std::string_view row);

// The left edge of each cell, given the cells' widths, the stops and the width of a blank.
std::vector<int32_t> ListCellPositions(const std::vector<int32_t>& widths,
                                       const std::vector<int32_t>& stops, int32_t blank);

// The row as plain text: each cell padded with blanks to its column (characters counted as
// UTF-8 code points). A row without tabs is returned as it is.
std::string ListRowAsText(std::string_view row, const std::vector<int32_t>& stops);

}  // namespace codalith
