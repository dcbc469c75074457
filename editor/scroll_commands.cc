// The scrolling commands: Page Down/Up, Scroll Line Down/Up, Scroll Half Page Down/Up and
// Scroll Left/Right move the window over the text; with "Keep cursor in window" a caret the
// scroll would hide keeps its row.

#include <algorithm>

#include "base/command_numbers.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "view/document_window.h"

namespace codalith {

CommandStatus HandleScrollCommand(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  const int32_t rows = w->Rows();
  const bool keepCaret = app.options.Has(1u << 12);
  const EditRange r = w->selection.range;
  const bool caretShown = !r.fExtended && r.lnFirst >= w->topLine && r.lnFirst < w->topLine + rows;
  int32_t moved = 0;
  switch (command) {
    case kCmdPageDown:
      moved = ScrollLines(*w, rows - 1);
      break;
    case kCmdPageUp:
      if (keepCaret && w->topLine == 0) {
        MoveCaret(*w, 0, 0, MoveInMode(app.typing));
        return CommandStatus::Done;
      }
      moved = ScrollLines(*w, -(rows - 1));
      break;
    case kCmdScrollLineDown:
      moved = ScrollLines(*w, 1);
      break;
    case kCmdScrollLineUp:
      moved = ScrollLines(*w, -1);
      break;
    case kCmdScrollHalfPageDown:
      for (int32_t k = 0; k < rows / 2; ++k) moved += ScrollLines(*w, 1);
      break;
    case kCmdScrollHalfPageUp:
      for (int32_t k = 0; k < rows / 2; ++k) moved += ScrollLines(*w, -1);
      break;
    case kCmdScrollLeft:
    case kCmdScrollRight: {
      const int32_t step = w->Metrics().HorizontalStep(*w, w->Options().tabWidth);
      ScrollPixels(*w, command == kCmdScrollLeft ? -step : step);
      return CommandStatus::Done;
    }
    default:
      return CommandStatus::Failed;
  }
  // With "Keep cursor in window", a caret that the scroll would take out of view keeps its row.
  if (keepCaret && caretShown && moved != 0) {
    const int32_t row = r.lnFirst - (w->topLine - moved);
    if (r.lnFirst < w->topLine || r.lnFirst >= w->topLine + rows) {
      const int32_t line = std::min(w->topLine + row, w->Buffer().lineCount - 1);
      MoveCaret(*w, line, w->XToIndex(line, w->goalX), CaretMove::Place, GoalX::Keep);
    }
  }
  return CommandStatus::Done;
}

}  // namespace codalith
