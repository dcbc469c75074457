/*
 * Converts colours between 0xRRGGBB and six hexadecimal digits, with an optional leading '#'.
 */
#include "base/color_text.h"

#include <cstdio>

namespace codalith {

std::string ColorText(uint32_t rgb) {
  char text[8];
  // Bits above the low 24 are masked off, so 0x1ABCDEF prints as "#ABCDEF" and the eight bytes
  // always hold '#', six digits and the terminator.
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return text;
}

std::optional<uint32_t> ParseColorText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Only one '#' is removed and only spaces are trimmed, so "##123456" or a tab fails the length
  // check.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint32_t rgb = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    // Each digit shifts four bits in: "1A2B3C" builds 0x1, 0x1A, 0x1A2, and so on up to 0x1A2B3C.
    rgb = rgb << 4 | static_cast<uint32_t>(digit);
  }
  return rgb;
}

}  // namespace codalith
