#pragma once
// Placing the caret in a document window and keeping it in view: a caret, or a selection
// extended from the window's anchor; the goal x that vertical movement keeps; the scrolling
// that shows the caret. The cursor, search and lookup commands all place the caret here.

#include <cstdint>

#include "buffers/selection.h"

namespace codalith {

struct DocumentWindow;
struct TypingState;

// How the caret goes to its new place.
enum class CaretMove : uint8_t {
  Place,   // a caret there, which becomes the window's anchor
  Extend,  // the selection runs from the window's anchor to there
};
// Whether the goal x follows the caret or stays where it was (vertical movement keeps it).
enum class GoalX : uint8_t { Follow, Keep };

// Extend while extend mode is on, else Place.
CaretMove MoveInMode(const TypingState& typing);

// The end of the selection that moves: its end when extending and the anchor is its start (an
// end past its line's text stands for the next line's start); otherwise its start.
TextPoint MovingEnd(const DocumentWindow& window, CaretMove move);

// Puts the caret of `window` at (line, index) as `move` says and makes it visible.
void MoveCaret(DocumentWindow& window, int32_t line, uint32_t index, CaretMove move,
               GoalX goal = GoalX::Follow);
// Scrolls so that the caret of `window` is shown (vertically and sideways): the moving end of
// the selection when extending (`move`, or the extend mode of `typing`), else its start.
void MakeCaretVisible(DocumentWindow& window, const TypingState& typing);
void MakeCaretVisible(DocumentWindow& window, CaretMove move);
void MakeLineVisible(DocumentWindow& window, int32_t line);
// Scrolls by lines, and the windows linked to it with it; returns the lines actually scrolled.
int32_t ScrollLines(DocumentWindow& window, int32_t lines);
// Scrolls sideways by pixels (the offset stays 0 or more), linked windows with it; returns the
// pixels actually scrolled.
int32_t ScrollPixels(DocumentWindow& window, int32_t pixels);

// Selects `first`..`last` as a stream selection (clamped to the text), makes its start the
// anchor and the goal, and shows the caret as extend mode says.
void SelectText(DocumentWindow& window, const TypingState& typing, TextPoint first, TextPoint last);

}  // namespace codalith
