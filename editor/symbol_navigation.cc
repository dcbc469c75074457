/*
 * Finds symbols in the current buffer's parse for three commands: stepping the caret to the
 * previous or next function, selecting the symbol around the caret line, and Select Block, which
 * tries the enclosing bracket block first. SymbolExtent widens a symbol upward over the gap after
 * the previous symbol's end, so lines above it come along, and SymbolExtentAtLine picks which
 * extent holds a line. The commands reparse the buffer first, while BufferSymbolExtentAtLine uses
 * the last parse as it stands.
 */
#include "editor/symbol_navigation.h"

#include <algorithm>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "editor/typing.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "view/document_window.h"

namespace codalith {
namespace {

CommandStatus Beep() {
  PlaySound(kSoundWarning);
  return CommandStatus::Failed;
}

// The line after a symbol's last line (an open extent counts as one line).
std::size_t EndOf(const ParsedSymbol& s) {
  return s.lnFirst + std::max<std::size_t>(s.lineCount, 1);
}

// The current buffer's symbols, parsed first when its text changed; nullptr without any.
const SymbolList* CurrentSymbols(App& app, DocumentWindow& w) {
  // Reparsed in the foreground, so the commands work on the buffer's current text.
  ReparseBuffer(app, w.Buffer(), /*background=*/false);
  const BufferSymbols& symbols = SymbolsOf(w.Buffer());
  // An empty list counts as none, so the commands beep.
  return symbols.list && !symbols.list->empty() ? symbols.list.get() : nullptr;
}

bool IsFunction(const ParsedSymbol& s) {
  return s.Type() == static_cast<uint8_t>(SymbolType::Function) ||
         s.Type() == static_cast<uint8_t>(SymbolType::Method);
}

}  // namespace

std::pair<std::size_t, std::size_t> SymbolExtent(const SymbolList& list, std::size_t index) {
  const ParsedSymbol& symbol = list[index];
  const std::size_t last = EndOf(symbol) - 1;
  std::optional<std::size_t> previousEnd;
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (j == index) continue;
    const std::size_t end = EndOf(list[j]);
    if (end <= symbol.lnFirst && (!previousEnd || end > *previousEnd)) previousEnd = end;
  }
  if (!previousEnd) return {symbol.lnFirst, last};
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (j == index) continue;
    const std::size_t start = list[j].lnFirst;
    if (start >= *previousEnd && start < symbol.lnFirst) return {symbol.lnFirst, last};
  }
  return {*previousEnd, last};
}

std::optional<std::pair<std::size_t, std::size_t>> SymbolExtentAtLine(const SymbolList& list,
                                                                      std::size_t line) {
  // The innermost symbol whose own lines hold the line: the latest start, then the shortest.
  std::optional<std::size_t> best;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const ParsedSymbol& s = list[j];
    if (s.lnFirst > line || EndOf(s) <= line) continue;
    if (!best || s.lnFirst > list[*best].lnFirst ||
        (s.lnFirst == list[*best].lnFirst && EndOf(s) < EndOf(list[*best])))
      best = j;
  }
  if (best) return SymbolExtent(list, *best);
  // Otherwise the line may be a comment line that travels with the symbol below it.
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t j = 0; j < list.size(); ++j) {
    const auto extent = SymbolExtent(list, j);
    if (extent.first > line || extent.second < line) continue;
    // When several widened extents hold the line, the smallest one wins.
    if (!found || extent.second - extent.first < found->second - found->first) found = extent;
  }
  return found;
}

std::optional<std::pair<int32_t, int32_t>> BufferSymbolExtentAtLine(FileBuffer& buffer,
                                                                    int32_t line) {
  const BufferSymbols& symbols = SymbolsOf(buffer);
  // Negative lines and a buffer that was never parsed give no extent.
  if (!symbols.list || line < 0) return std::nullopt;
  const auto extent = SymbolExtentAtLine(*symbols.list, static_cast<std::size_t>(line));
  if (!extent) return std::nullopt;
  return std::pair{static_cast<int32_t>(extent->first), static_cast<int32_t>(extent->second)};
}

CommandStatus HandleFunctionStep(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  const SymbolList* list = CurrentSymbols(app, *w);
  if (!list) return Beep();
  const std::size_t line = static_cast<std::size_t>(std::max(0, w->selection.range.lnFirst));
  const bool up = command == kCmdFunctionUp;
  std::optional<std::size_t> target;
  for (const ParsedSymbol& s : list->elements()) {
    if (!IsFunction(s)) continue;
    // Up finds the nearest function start strictly above the caret line, down the nearest strictly
    // below, so a function starting on the caret line is skipped.
    if (up ? s.lnFirst < line && (!target || s.lnFirst > *target)
           : s.lnFirst > line && (!target || s.lnFirst < *target))
      target = s.lnFirst;
  }
  // A start at or past the buffer's line count beeps instead of moving the caret.
  if (!target || *target >= static_cast<std::size_t>(w->Buffer().lineCount)) return Beep();
  MoveCaret(*w, static_cast<int32_t>(*target), 0, MoveInMode(app.typing));
  return CommandStatus::Done;
}

CommandStatus HandleSelectFunctionOrSymbol(App& app, CommandNumber /*command*/) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  const SymbolList* list = CurrentSymbols(app, *w);
  if (!list) return Beep();
  const auto extent =
      SymbolExtentAtLine(*list, static_cast<std::size_t>(std::max(0, w->selection.range.lnFirst)));
  if (!extent) return Beep();
  Selection& s = w->selection;
  // Column and margin modes are cleared so that the range selects whole lines, from the first
  // line's start to the last line's end.
  s.flags &= ~(kSelColumn | kSelMargin);
  s.range.Set(static_cast<int32_t>(extent->first), 0, static_cast<int32_t>(extent->second),
              kLineEndIndex);
  // Clamped in case the extent runs past the buffer.
  ClampRange(w->Buffer(), s.range);
  // The goal column and anchor are put at the selection's start, so extending or moving vertically
  // begins there.
  w->goalX = w->IndexToX(s.range.lnFirst, 0);
  w->anchor = {s.range.lnFirst, 0};
  MakeCaretVisible(*w, app.typing);
  return CommandStatus::Done;
}

CommandStatus HandleSelectBlock(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  // A bracket block around the caret takes precedence over the symbol.
  if (SelectEnclosingBlock(*w, app.typing)) return CommandStatus::Done;
  return HandleSelectFunctionOrSymbol(app, command);
}

}  // namespace codalith
