#pragma once
// The pixel layout of one line: where each character stands, what is drawn for it and, when
// colouring is wanted, its colour style. Drawing, the caret, hit testing and the selection all
// measure through this one layout, so a character is drawn exactly where the caret stops.
//
// Widths come from the font's character widths (WindowMetrics::CharWidth). A character is a
// well-formed UTF-8 sequence or a single invalid byte (drawn as U+FFFD); a control character
// is drawn as its picture. Tabs:
//   - fixed-pitch layout: a grid position g grows by the blank's width per cell (two for a
//     wide character); a tab reaches the next multiple of (blank width x tab width) above g,
//     or is one blank wide when the text already passed that pixel position;
//   - proportional layout: a tab reaches the next multiple of (delimiter width x tab width).
// With the fixed-pitch layout the widths of ! ' - / | become the delimiter-width character's
// and the blank's the space-width character's (the character-spacing options).

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parse/language.h"

namespace codalith {

// At most this many characters of a line are laid out and drawn.
inline constexpr uint32_t kMaxDrawnChars = 2040;
// A line needing more colour changes than this is drawn in the default colour.
inline constexpr std::size_t kMaxColourRuns = 80;
// The character a visible tab is drawn as.
inline constexpr char32_t kVisibleTabGlyph = 0x00AC;

struct LayoutCell {
  uint32_t index = 0;  // byte index of the character in the line
  int32_t x = 0;       // text x of its left edge
  int32_t width = 0;
  char32_t glyph = ' ';  // what is drawn: 0 draws nothing (a blank or an invisible tab)
  ColourStyle style = ColourStyle::DefaultText;
};

// Consecutive cells of one colour: [first, first + count).
struct ColourRun {
  uint32_t first = 0;
  uint32_t count = 0;
  ColourStyle style = ColourStyle::DefaultText;
};

struct LineLayout {
  std::vector<LayoutCell> cells;
  uint32_t length = 0;          // bytes of the line laid out
  int32_t width = 0;            // pixels
  std::vector<ColourRun> runs;  // filled when colouring was asked for
  bool coloured = false;
  int endState = 0;  // lexer state after the line (inside a comment, inside a tag)

  // Text x of byte index i: the left edge of the character at i, the line's width at or past
  // its end (callers add the past-the-end width).
  int32_t XOfIndex(uint32_t i) const;
  // The index of the first character whose middle lies right of text x; the length when none.
  uint32_t IndexAtX(int32_t x) const;
};

// The widths layout needs from a font, with the character-spacing options applied.
struct LayoutFont {
  std::array<int32_t, 128> ascii{};  // widths of the ASCII characters
  int32_t blank = 8;                 // the width a tab stop counts in
  int32_t fixedTabUnit = 8;          // blank width (fixed-pitch)
  int32_t proportionalTabUnit = 8;   // delimiter-character width (proportional)
};

struct LayoutOptions {
  int32_t tabWidth = 8;
  bool fixedPitch = true;
  bool visibleTabs = false;
};

class CharWidthSource {
 public:
  virtual ~CharWidthSource() = default;
  virtual int32_t Width(char32_t c) const = 0;
};

// The font's widths, with the spacing characters' widths put in for blanks and delimiters when
// `fixedPitch` is on.
LayoutFont MakeLayoutFont(const CharWidthSource& widths, bool fixedPitch, char spaceWidthChar,
                          char delimWidthChar);

// Decodes the character at i (U+FFFD for an invalid byte); `bytes` gets its length.
char32_t DecodeCharAt(std::string_view text, uint32_t i, uint32_t& bytes);
// True for characters that take two cells of a fixed-pitch font (East Asian wide and
// full-width forms, most emoji).
bool IsWideChar(char32_t c);

// Lays `text` out (without colours). Non-ASCII widths come from `widths`.
void LayOutText(std::string_view text, const LayoutOptions& options, const LayoutFont& font,
                const CharWidthSource& widths, LineLayout& out);

}  // namespace codalith
