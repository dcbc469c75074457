/*
 * Turns template positions into dialog-unit rectangles and rewrites column-order templates into
 * row order.
 */
#include "base/dialog_template.h"

#include <algorithm>
#include <utility>

namespace codalith {

int32_t PositionHundredths(int32_t value) {
  // Whole units become hundredths: 3 gives 300, while 325 stays 325.
  return value < 100 ? value * 100 : value;
}

DialogUnitRect ControlUnitRect(const ControlRecord& c) {
  int32_t rowH = PositionHundredths(c.row), colH = PositionHundredths(c.column);
  int32_t heightH = PositionHundredths(c.height), widthH = PositionHundredths(c.width);
  // Example: an edit field at row 2, column 5, height 1, width 20 gives x = 24, y = 32, width 80
  // and height 11·125/100 = 13, the fraction truncated.
  if (c.type == ControlType::Edit && heightH == 100) heightH = 125;
  if (c.type == ControlType::PushButton) heightH = heightH * 3 / 2;
  DialogUnitRect r;
  r.x = 4 * colH / 100 + 4;
  r.y = 11 * rowH / 100 + 10;
  r.width = std::max(1, 4 * widthH / 100);
  r.height = std::max(1, 11 * heightH / 100);
  if (c.type == ControlType::GroupBox) r.height = std::max(1, r.height - 5);
  if (c.type == ControlType::HorizontalRule) r.height = 0;
  if (c.type == ControlType::VerticalRule) r.width = 0;
  return r;
}

DialogUnitRect DialogClientUnits(int32_t height, int32_t width) {
  return {0, 0, 4 * PositionHundredths(width) / 100 + 4,
          11 * PositionHundredths(height) / 100 + 11};
}

void NormalizePositions(DialogTemplate& dialog) {
  if (dialog.flags & dialog_flag::kRowColumn) return;
  // A header with neither position flag is taken to be in row order and only gets kRowColumn set.
  if (!(dialog.flags & dialog_flag::kColumnRow)) {
    dialog.flags |= dialog_flag::kRowColumn;
    return;
  }
  auto swap = [](int32_t& row, int32_t& column, int32_t& height, int32_t& width) {
    std::swap(row, column);
    std::swap(height, width);
  };
  swap(dialog.row, dialog.column, dialog.height, dialog.width);
  for (ControlRecord& c : dialog.controls) swap(c.row, c.column, c.height, c.width);
  dialog.flags = (dialog.flags & ~dialog_flag::kColumnRow) | dialog_flag::kRowColumn;
}

}  // namespace codalith
