#pragma once
// The display option record: the display option word with the window background colour, the
// colours older configuration files kept here and the two characters that set the widths of
// spaces and delimiters in proportional fonts. One program-wide record, stored whole as the
// configuration's display section (44 bytes); its bit 0 is the syntax colouring switch, which
// the style table keeps (SyntaxColoring) and this record mirrors when it is stored.

#include <array>
#include <cstdint>

namespace codalith {

namespace display {
constexpr uint32_t kSyntaxColoring = 1u << 0;    // "Syntax Coloring"
constexpr uint32_t kLooks3d = 1u << 1;           // "3D Looks"
constexpr uint32_t kStatusBar = 1u << 2;         // "Status Bar"
constexpr uint32_t kPageNumber = 1u << 3;        // "Page Number in Status Bar"
constexpr uint32_t kToolBar = 1u << 4;           // "Tool Bar"
constexpr uint32_t kProjectWindow = 1u << 5;     // "Project Window"
constexpr uint32_t kHorizontalScroll = 1u << 6;  // "Horizontal scroll bars for each new window"
constexpr uint32_t kClipWindow = 1u << 7;        // "Clip Window"
constexpr uint32_t kContextWindow = 1u << 8;     // "Context Window"
constexpr uint32_t kSmoothScrolling = 1u << 9;   // "Smooth scrolling windows"
constexpr uint32_t kRevisionMarks = 1u << 10;    // "Show line revision marks in left margin"
constexpr uint32_t kBookMarks = 1u << 11;        // "Show book marks in left margin"
constexpr uint32_t kExactCase = 1u << 12;        // "Show exact case of file names"
constexpr uint32_t kTileSourceLinks = 1u << 13;  // "Tile source and destination windows ..."
// The bits a default configuration sets and clears; the others keep their values.
constexpr uint32_t kDefaultOn = kSyntaxColoring | kLooks3d | kStatusBar | kToolBar |
                                kProjectWindow | kHorizontalScroll | kContextWindow |
                                kSmoothScrolling | kRevisionMarks | kBookMarks | kTileSourceLinks;
constexpr uint32_t kDefaultOff = kExactCase;
}  // namespace display

inline constexpr uint32_t kDefaultWindowBackground = 0xFFFFFF;  // 0x00BBGGRR

struct DisplayOptions {
  uint32_t word = display::kDefaultOn;
  uint32_t background = kDefaultWindowBackground;
  std::array<uint32_t, 3> oldColours{};  // words 2..4: style colours of older files
  char spaceWidthChar = '1';
  char delimWidthChar = '1';
  std::array<uint8_t, 22> spare{};  // bytes 22..43, carried from load to save

  bool Has(uint32_t bit) const { return (word & bit) != 0; }
  bool operator==(const DisplayOptions&) const = default;
};

// The program's record; ResetDisplayOptions puts the defaults back (tests, start-up).
DisplayOptions& CurrentDisplayOptions();
void ResetDisplayOptions();

}  // namespace codalith
