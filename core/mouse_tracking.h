#pragma once
// The mouse in document windows: a plain record in the application record (App::mouse) that
// the editor's mouse functions (editor/mouse_select.h, editor/mouse_actions.h) are given. It
// holds the one mouse selection in progress, the press whose command is running, and what the
// release of a plain click does to the margin flag.

#include <cstdint>
#include <optional>

#include "base/window_id.h"
#include "buffers/selection.h"

namespace codalith {

// How the ends of a mouse selection grow.
enum class SelectionMode : uint8_t {
  Characters = 0,
  Words = 2,       // whole words at both ends
  Lines = 3,       // whole lines
  Paragraphs = 4,  // whole paragraphs (runs of non-blank lines)
  Symbols = 5,     // the symbol extent around each end
  Columns = 8,     // a column selection between two pixel x positions
};

// The one mouse selection in progress. Invariants: at most one window is being selected in
// (windowId, none for none); the anchor is the end that stays fixed.
struct MouseDrag {
  WindowId windowId;
  SelectionMode mode = SelectionMode::Characters;
  int32_t anchorLine = 0;
  uint32_t anchorIndex = 0;
  int32_t anchorX = 0;  // Columns mode: the fixed column bound
  int32_t lastLine = 0;
  uint32_t lastIndex = 0;
  int32_t lastX = 0;
  std::optional<uint64_t> autoScrollSince;  // while the pointer stays in a scrolling zone

  bool active() const { return static_cast<bool>(windowId); }
};

// The press whose command is running: the window and its client point.
struct MousePress {
  WindowId window;
  int32_t x = 0;
  int32_t y = 0;
};

// What the release of a plain click does to the margin flag.
enum class ReleaseRule : uint8_t {
  None,
  SetMarginOnCaret,        // a click between lines: a caret there opens a line when typed at
  ClearMarginIfUnchanged,  // a click in the text that leaves the caret where it was
};
struct PendingRelease {
  ReleaseRule rule = ReleaseRule::None;
  WindowId window;
  EditRange before;
};

// Selected text dragged with the mouse: pressed inside a stream selection, it moves to where
// the button is released (a release where it was pressed places the caret instead).
struct TextDrag {
  WindowId window;
  int32_t pressLine = 0;
  uint32_t pressIndex = 0;
  bool moved = false;  // the pointer left the press position

  bool active() const { return static_cast<bool>(window); }
};

struct MouseTracking {
  MouseDrag drag;
  TextDrag textDrag;
  // Set for the length of one press's handling; empty otherwise (a command run from a key has
  // no pointer to act at).
  std::optional<MousePress> press;
  PendingRelease release;
};

}  // namespace codalith
