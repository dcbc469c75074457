#pragma once
// The syntax style table: the colour of each colour style, kept with the configuration. 37
// entries of a colour (0x00BBGGRR, as stored) and nine further words that are stored and
// zero by default; entries 0..16 are the colour styles (ColourStyle), the others are carried.
// One table for the program, like the keyword tables: the Syntax Color and Language Keywords
// dialogs change it, the document windows draw with it.

#include <array>
#include <cstdint>

#include "parse/language.h"

namespace codalith {

inline constexpr int kSyntaxStyleEntries = 37;

struct SyntaxStyle {
  uint32_t colour = 0;  // 0x00BBGGRR
  std::array<uint32_t, 9> words{};
  bool operator==(const SyntaxStyle&) const = default;
};
using SyntaxStyleTable = std::array<SyntaxStyle, kSyntaxStyleEntries>;

// The default colours: Default Text black (the window text), Number and Control red, Operator,
// Keyword and System green, Delimiter, Special, Boolean, Null Value and API 2 purple, Comment
// blue, String and Debug navy, API 1 olive, API 3 maroon.
SyntaxStyleTable DefaultSyntaxStyles();
const SyntaxStyleTable& CurrentSyntaxStyles();
void SetSyntaxStyles(const SyntaxStyleTable& table);

// A style's colour as 0xRRGGBB (the colour choosers' form), and setting it from that form.
uint32_t StyleRgb(ColourStyle style);
void SetStyleRgb(ColourStyle style, uint32_t rgb);

// Whether document windows colour their text by syntax (display option "Syntax Coloring").
bool SyntaxColoring();
void SetSyntaxColoring(bool on);

// 0x00BBGGRR and 0xRRGGBB into each other.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

}  // namespace codalith
