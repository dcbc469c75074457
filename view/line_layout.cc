/*
 * Builds and queries one line's pixel layout. LayOutText walks the bytes, decoding non-ASCII
 * characters with DecodeCharAt, and appends one cell per character with its index, x, width and
 * glyph. ASCII widths come from the LayoutFont that MakeLayoutFont prepared, and other widths from
 * the width source. Cells grow in both index and x, so XOfIndex and IndexAtX binary-search them.
 */
#include "view/line_layout.h"

#include <algorithm>

#include "buffers/text_units.h"

namespace codalith {

int32_t LineLayout::XOfIndex(uint32_t i) const {
  // Cells are sorted by index: the first cell at or after i.
  auto it = std::lower_bound(cells.begin(), cells.end(), i,
                             [](const LayoutCell& c, uint32_t index) { return c.index < index; });
  // Any index past the last cell, such as one beyond the laid-out bytes, maps to the line's width.
  return it == cells.end() ? width : it->x;
}

uint32_t LineLayout::IndexAtX(int32_t x) const {
  // The first cell whose middle lies right of x: middles grow with the index.
  auto it = std::upper_bound(cells.begin(), cells.end(), x, [](int32_t px, const LayoutCell& c) {
    // Example: a cell at x 8, width 8 has its middle at 12; x 11 still picks it, and x 12 picks
    // the next cell.
    return px < c.x + c.width / 2;
  });
  return it == cells.end() ? length : it->index;
}

char32_t DecodeCharAt(std::string_view text, uint32_t i, uint32_t& bytes) {
  bytes = CharBytesAt(text, i);
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (bytes == 1) return c < 0x80 ? c : 0xFFFD;
  // The lead byte keeps only its payload bits: for a 3-byte lead, 0x7F >> 3 = 0x0F keeps the low
  // four.
  char32_t cp = c & (0x7F >> bytes);
  for (uint32_t k = 1; k < bytes; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return cp;
}

bool IsWideChar(char32_t c) {
  if (c < 0x1100) return false;
  static constexpr char32_t kWide[][2] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
      {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
      {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
      {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
      {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
      {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
      {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
      {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
      {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
      {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
      {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
      {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
      {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  for (const auto& r : kWide) {
    // Ranges ascend, so a code point below this range's start lies in none of the later ones.
    if (c < r[0]) return false;
    if (c <= r[1]) return true;
  }
  return false;
}

LayoutFont MakeLayoutFont(const CharWidthSource& widths, bool fixedPitch, char spaceWidthChar,
                          char delimWidthChar) {
  LayoutFont f;
  for (char32_t c = 0; c < 128; ++c) f.ascii[c] = widths.Width(c);
  const auto widthOf = [&](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Controls, the space and non-ASCII spacing characters fall back to the width of '1'.
    return u < 128 && u > ' ' ? f.ascii[u] : f.ascii[static_cast<unsigned char>('1')];
  };
  const int32_t delim = std::max(1, widthOf(delimWidthChar));
  if (fixedPitch) {
    for (char c : {'!', '\'', '-', '/', '|'}) f.ascii[static_cast<unsigned char>(c)] = delim;
    // The blank is measured after the delimiters were changed, so a space-width character of '-'
    // gives the blank the delimiter width.
    f.ascii[' '] = std::max(1, widthOf(spaceWidthChar));
  }
  // Both tab units stay at least 1 pixel, so a font made here never gives LayOutText a zero tab
  // stop.
  f.blank = std::max(1, f.ascii[' ']);
  f.fixedTabUnit = f.blank;
  f.proportionalTabUnit = delim;
  return f;
}

void LayOutText(std::string_view text, const LayoutOptions& options, const LayoutFont& font,
                const CharWidthSource& widths, LineLayout& out) {
  out.cells.clear();
  out.runs.clear();
  out.coloured = false;
  out.endState = 0;
  const int32_t tabWidth = std::max(1, options.tabWidth);
  const int64_t fixedStop = static_cast<int64_t>(font.fixedTabUnit) * tabWidth;
  const int64_t propStop = static_cast<int64_t>(font.proportionalTabUnit) * tabWidth;
  int64_t p = 0;  // pixel position
  int64_t g = 0;  // grid position (fixed-pitch layout)
  uint32_t i = 0;
  const uint32_t n = static_cast<uint32_t>(text.size());
  out.cells.reserve(std::min<uint32_t>(n, kMaxDrawnChars));
  while (i < n && out.cells.size() < kMaxDrawnChars) {
    LayoutCell cell;
    cell.index = i;
    cell.x = static_cast<int32_t>(p);
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t bytes = 1;
    int32_t cells = 1;
    if (b == '\t') {
      int64_t w;
      if (options.fixedPitch) {
        // Example: blank 8 and tab width 4 give a stop of 32; at g 40 the next stop is 64.
        const int64_t next = (g / fixedStop + 1) * fixedStop;
        w = next - p;
        // Wide glyphs can carry p past the grid stop; the tab then takes one blank.
        if (w < 0) w = font.blank;
        g = next;
      } else {
        // Example: stop 32 and p 70 make the tab 32 - 70 % 32 = 26 wide, ending at 96.
        w = propStop - p % propStop;
      }
      cell.width = static_cast<int32_t>(w);
      cell.glyph = options.visibleTabs ? kVisibleTabGlyph : 0;
    } else if (b < 0x80) {
      cell.width = font.ascii[b];
      cell.glyph = b == ' ' ? 0 : b < 0x20 ? char32_t{0x2400} + b : b == 0x7F ? 0x2421 : b;
    } else {
      const char32_t c = DecodeCharAt(text, i, bytes);
      cell.glyph = c;
      cell.width = widths.Width(c);
      if (IsWideChar(c)) cells = 2;
    }
    // Tabs set g themselves; every other character advances the grid by the blank's width, two for
    // a wide character, whatever its pixel width.
    if (b != '\t') g += static_cast<int64_t>(font.blank) * cells;
    p += cell.width;
    out.cells.push_back(cell);
    i += bytes;
  }
  out.length = i;
  out.width = static_cast<int32_t>(p);
}

}  // namespace codalith
