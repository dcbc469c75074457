/*
 * Holds the program's one style table and its coloring flag in a function-local static, built from
 * DefaultSyntaxStyles on first use. The getters and setters read and write that static, and
 * StyleRgb and SetStyleRgb convert between the stored 0x00BBGGRR form and 0xRRGGBB.
 */
#include "parse/syntax_styles.h"

namespace codalith {
namespace {

struct StyleState {
  SyntaxStyleTable table = DefaultSyntaxStyles();
  bool coloring = true;
};

StyleState& State() {
  static StyleState state;
  return state;
}

// The ColourStyle value is used directly as the table index.
size_t Entry(ColourStyle style) {
  return static_cast<size_t>(style);
}

}  // namespace

SyntaxStyleTable DefaultSyntaxStyles() {
  // Entries that no set call names keep colour 0 and zero words.
  SyntaxStyleTable t{};
  auto set = [&t](std::initializer_list<int> entries, uint32_t colour) {
    for (int e : entries) t[static_cast<size_t>(e)].colour = colour;
  };
  set({0}, 0x000000);
  set({1, 7}, 0x0000FF);
  set({2, 6, 12}, 0x008000);
  set({3, 8, 9, 11, 14}, 0x800080);
  set({4}, 0xFF0000);
  set({5, 10}, 0x800000);
  set({13}, 0x008080);
  set({15}, 0x000080);
  return t;
}

const SyntaxStyleTable& CurrentSyntaxStyles() {
  return State().table;
}

void SetSyntaxStyles(const SyntaxStyleTable& table) {
  State().table = table;
}

uint32_t StyleRgb(ColourStyle style) {
  return SwapRedBlue(State().table[Entry(style)].colour);
}

void SetStyleRgb(ColourStyle style, uint32_t rgb) {
  // The colour is masked to 24 bits before the swap, so any high byte is dropped; 0xFF0000 is
  // stored as 0x0000FF.
  State().table[Entry(style)].colour = SwapRedBlue(rgb & 0xFFFFFF);
}

bool SyntaxColoring() {
  return State().coloring;
}

void SetSyntaxColoring(bool on) {
  State().coloring = on;
}

}  // namespace codalith
