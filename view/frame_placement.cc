/*
 * Fits a frame rectangle into an area by first shrinking it to the area's size, then moving it
 * inside.
 */
#include "view/frame_placement.h"

#include <algorithm>

namespace codalith {

FrameRect ClampFrameRect(const FrameRect& rect, const FrameRect& area) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return rect;
  const int w = std::min(width, areaWidth), h = std::min(height, areaHeight);
  // Example: area 0..1000 and rect left 900, width 300: left becomes 700, so the right edge lands
  // on 1000.
  const int left = std::clamp(rect.left, area.left, area.right - w);
  const int top = std::clamp(rect.top, area.top, area.bottom - h);
  return {left, top, left + w, top + h};
}

}  // namespace codalith
