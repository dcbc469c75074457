// Laying a line out in pixels: tabs, visible tabs, the fixed-pitch layout with the spacing
// characters, wide characters and bytes that are no UTF-8, and the conversions between pixel
// x and character index that drawing, the caret and hit testing share.

#include "view/line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codalith {
namespace {

// A proportional font: 'i' 3 px, 'm' 11 px, '1' 6 px, '.' 4 px, ' ' 5 px, everything else
// ASCII 7 px; a character of two fixed-pitch cells 14 px, other non-ASCII 7 px.
class FakeWidths final : public CharWidthSource {
 public:
  int32_t Width(char32_t c) const override {
    switch (c) {
      case 'i':
        return 3;
      case 'm':
        return 11;
      case '1':
        return 6;
      case '.':
        return 4;
      case ' ':
        return 5;
      default:
        return IsWideChar(c) ? 14 : 7;
    }
  }
};

std::vector<int32_t> Xs(const LineLayout& l) {
  std::vector<int32_t> xs;
  for (const LayoutCell& c : l.cells) xs.push_back(c.x);
  xs.push_back(l.width);
  return xs;
}

LineLayout Lay(std::string_view text, LayoutOptions o, char space = '1', char delim = '1') {
  const FakeWidths widths;
  LineLayout l;
  LayOutText(text, o, MakeLayoutFont(widths, o.fixedPitch, space, delim), widths, l);
  return l;
}

TEST(LineLayout, PlacesEveryCharacter) {
  const struct {
    const char* what;
    std::string text;
    LayoutOptions options;
    std::vector<int32_t> xs;  // each character's left edge, then the line's width
  } cases[] = {
      // Fixed-pitch: the blank counts as the space-width character '1' (6 px); a tab reaches
      // the next multiple of 6 x tab width above the grid position of the cells before it.
      {"tab after narrow letters", "iiii\tX", {8, true, false}, {0, 3, 6, 9, 12, 48, 55}},
      {"tab after wide letters", "mmmm\tX", {8, true, false}, {0, 11, 22, 33, 44, 48, 55}},
      {"text past the stop gets one blank",
       "mmmmm\tX",
       {4, true, false},
       {0, 11, 22, 33, 44, 55, 61, 68}},
      {"tab width 8 for kernel code", "\tif", {8, true, false}, {0, 48, 51, 58}},
      {"tab width 4", "\tif", {4, true, false}, {0, 24, 27, 34}},
      // Proportional: the stop is the delimiter character's width ('1', 6 px) x tab width.
      {"proportional tab", "ii\tX", {4, false, false}, {0, 3, 6, 24, 31}},
      {"proportional, text past a stop", "mmm\tX", {2, false, false}, {0, 11, 22, 33, 36, 43}},
      // A wide character takes two cells of the grid, so a tab after it lands where a tab
      // after two narrow characters does.
      {"wide character", "\xe4\xb8\xad\tX", {4, true, false}, {0, 14, 24, 31}},
      {"wide character then text",
       "\xe4\xb8\xad"
       "ab",
       {4, true, false},
       {0, 14, 21, 28}},
      // An invalid byte is one character; a sequence cut short is one character per byte.
      {"invalid bytes",
       "a\xff\xe4\xb8"
       "b",
       {4, true, false},
       {0, 7, 14, 21, 28, 35}},
  };
  for (const auto& c : cases) EXPECT_EQ(Xs(Lay(c.text, c.options)), c.xs) << c.what;
}

TEST(LineLayout, FixedPitchUsesTheSpacingCharacters) {
  // Blanks take the space character's width and ! ' - / | the delimiter character's; without
  // the fixed-pitch layout both keep the font's own widths.
  const LayoutOptions fixed{4, true, false}, proportional{4, false, false};
  EXPECT_EQ(Xs(Lay("a b/c", fixed, 'm', 'i')), (std::vector<int32_t>{0, 7, 18, 25, 28, 35}));
  EXPECT_EQ(Xs(Lay("a b/c", proportional, 'm', 'i')), (std::vector<int32_t>{0, 7, 12, 19, 26, 33}));
  // Tab stops follow the space character in fixed-pitch layout (11 x 2 = 22).
  EXPECT_EQ(Xs(Lay("\tX", {2, true, false}, 'm', 'i')), (std::vector<int32_t>{0, 22, 29}));
}

TEST(LineLayout, GlyphsShowTabsInvalidBytesAndControls) {
  const LineLayout hidden = Lay("\ta\x01\xff", {4, true, false});
  const LineLayout shown = Lay("\ta", {4, true, true});
  ASSERT_EQ(hidden.cells.size(), 4u);
  EXPECT_EQ(hidden.cells[0].glyph, 0u) << "an invisible tab draws nothing";
  EXPECT_EQ(hidden.cells[1].glyph, U'a');
  EXPECT_EQ(hidden.cells[2].glyph, 0x2401u) << "a control character shows its picture";
  EXPECT_EQ(hidden.cells[3].glyph, 0xFFFDu);
  EXPECT_EQ(shown.cells[0].glyph, kVisibleTabGlyph);
  EXPECT_EQ(shown.cells[0].width, hidden.cells[0].width) << "a visible tab takes the same room";
}

TEST(LineLayout, IndexAndXAgree) {
  // "a\xe4\xb8\xad" "b": a at 0..7, the wide character at 7..21 (bytes 1..3), b at 21..28.
  const LineLayout l =
      Lay("a\xe4\xb8\xad"
          "b",
          {4, true, false});
  const struct {
    int32_t x;
    uint32_t index;
  } hits[] = {
      {-5, 0}, {0, 0},  {2, 0},  {3, 1},  // the middle of a character counts as after it
      {13, 1}, {14, 4}, {20, 4}, {23, 4}, {24, 5}, {100, 5},
  };
  for (const auto& h : hits) EXPECT_EQ(l.IndexAtX(h.x), h.index) << "x " << h.x;
  EXPECT_EQ(l.XOfIndex(0), 0);
  EXPECT_EQ(l.XOfIndex(1), 7);
  EXPECT_EQ(l.XOfIndex(4), 21) << "the character after the wide one starts two cells on";
  EXPECT_EQ(l.XOfIndex(5), 28);
  EXPECT_EQ(l.XOfIndex(9), 28) << "past the end: the line's width";
}

TEST(LineLayout, LongLinesStopAtTheDrawingLimit) {
  const LineLayout l = Lay(std::string(3000, 'x'), {4, true, false});
  EXPECT_EQ(l.cells.size(), kMaxDrawnChars);
  EXPECT_EQ(l.length, kMaxDrawnChars);
}

}  // namespace
}  // namespace codalith
