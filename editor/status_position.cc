/*
 * Builds the status bar's position text for the current window and keeps one cached record of what
 * it was built from. This lets the idle step and the registered position source call
 * UpdateStatusPosition often but rebuild only when the position, scroll offset, write access,
 * parse freshness or page changed. Write access is read from the file system at most every 15
 * seconds per buffer and copied into the buffer's read-only flag. ResetStatusPosition clears the
 * record, so the next update rebuilds.
 */
#include "editor/status_position.h"

#include <algorithm>
#include <cerrno>

#include "base/alerts.h"
#include "base/format.h"
#include "base/idle_work.h"
#include "base/status_bar.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "platform/file_io.h"
#include "view/display_options.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// Rebuilds for the same buffer are spaced at least this many milliseconds apart.
constexpr uint64_t kRebuildMs = 250;
// Write access is checked again after this many milliseconds, or at once for a different buffer.
constexpr uint64_t kWriteCheckMs = 15000;
constexpr int32_t kLinesPerPage = 60;  // until page set-up knows better

// What the position text was last built from.
struct Shown {
  // False forces the next update to rebuild.
  bool valid = false;
  const FileBuffer* buffer = nullptr;
  int32_t line = -1;
  uint32_t index = 0;
  // The horizontal scroll offset is compared too, so scrolling alone counts as a change.
  int32_t offset = 0;
  bool readOnly = false;
  bool symbols = false;
  int32_t page = 0;
  uint64_t builtMs = 0;
  // The last check of the file's write access.
  const FileBuffer* checked = nullptr;
  uint64_t checkedMs = 0;
  bool checkedReadOnly = false;
};

// A single record shared by every window, held in a function-local static.
Shown& Last() {
  static Shown shown;
  return shown;
}

// A buffer with no name, or one whose file CheckWritable reports as missing, is a new file.
bool FileExists(const FileBuffer& b) {
  return !b.name.empty() && CurrentFileSystem().CheckWritable(b.name) != -ENOENT;
}

bool ReadOnlyNow(App& app, FileBuffer& b, uint64_t now) {
  Shown& s = Last();
  // The subtraction is unsigned, so a clock that went backward gives a huge difference and also
  // forces a check.
  if (s.checked != &b || now - s.checkedMs >= kWriteCheckMs) {
    s.checked = &b;
    s.checkedMs = now;
    const int r = b.name.empty() ? -ENOENT : CurrentFileSystem().CheckWritable(b.name);
    // A missing file is not read-only; any other nonzero result is, and the buffer's read-only
    // flag is set or cleared to match.
    s.checkedReadOnly = r != 0 && r != -ENOENT;
    if (s.checkedReadOnly)
      b.flags |= kBufReadOnly;
    else
      b.flags &= ~kBufReadOnly;
  }
  (void)app;
  return s.checkedReadOnly;
}

uint64_t TotalBytes(const FileBuffer& b) {
  // A negative line count sums no lines.
  return b.lines.Sum(0, static_cast<std::size_t>(std::max(b.lineCount, 0)));
}

// The innermost symbol of the buffer's last parse whose extent holds the line.
std::string SymbolAt(FileBuffer& b, int32_t line) {
  const SymbolList* list = SymbolsOf(b).list.get();
  if (!list) return {};
  const ParsedSymbol* best = nullptr;
  for (const ParsedSymbol& s : list->elements()) {
    // Parameters, blocks and directives are never shown as the holding symbol.
    if (s.IsParameter() || s.Type() == kBlockSymbolType ||
        s.Type() == static_cast<uint8_t>(SymbolType::Directive))
      continue;
    const auto l = static_cast<std::size_t>(line);
    if (l < s.lnFirst || l > s.LnLast()) continue;
    // The shortest span wins, so a nested symbol beats the one around it; on equal spans the first
    // one listed is kept.
    if (!best || s.LnLast() - s.lnFirst < best->LnLast() - best->lnFirst) best = &s;
  }
  return best ? best->name : std::string();
}

}  // namespace

void ResetStatusPosition() {
  Last() = Shown{};
}

std::string FileStatusText(FileBuffer& b) {
  std::string text = Format("%d lines; %ld bytes", b.lineCount, static_cast<long>(TotalBytes(b)));
  // Any nonzero CheckWritable result other than "missing" marks the file [Read Only].
  if (!FileExists(b))
    text += " [New File]";
  else if (CurrentFileSystem().CheckWritable(b.name) != 0)
    text += " [Read Only]";
  if (b.flags & kBufDirty) text += " [Modified]";
  return text;
}

void UpdateStatusPosition(App& app) {
  StatusBarState& bar = StatusBar();
  // Nothing changes while the bar is hidden, locked by a message or held.
  if (!CurrentDisplayOptions().Has(display::kStatusBar)) return;
  if (bar.messageLock > 0 || bar.mode == StatusMode::Held) return;
  DocumentWindow* w = app.windows.current();
  Shown& s = Last();
  if (!w || !w->buffer) {
    bar.message.clear();
    bar.progress.clear();
    s.valid = false;
    return;
  }
  FileBuffer& b = *w->buffer;
  const uint64_t now = app.clock.NowMs();
  int32_t line = w->selection.range.lnFirst;
  uint32_t index = w->selection.range.ichFirst;
  // While dragging, the drag point is shown instead of the caret.
  if (bar.mode == StatusMode::Drag) {
    line = bar.dragLine;
    index = bar.dragIndex;
  }
  const bool readOnly = ReadOnlyNow(app, b, now);
  const bool symbols = !SymbolsStale(b);
  const bool pages = CurrentDisplayOptions().Has(display::kPageNumber);
  const int32_t page = line / kLinesPerPage + 1;
  const bool forget = bar.forgetShown || !s.valid;
  bar.forgetShown = false;
  // The page counts only while page numbers are shown.
  const bool same = !forget && s.buffer == &b && s.line == line && s.index == index &&
                    s.offset == w->horizontalOffset && s.readOnly == readOnly &&
                    s.symbols == symbols && (!pages || s.page == page);
  if (same) {
    bar.messageStands = false;
    return;
  }
  const bool bufferChanged = forget || s.buffer != &b;
  // Within 250 ms of the last build on the same buffer the record is not updated, so the next call
  // compares against the old record and tries again.
  if (!bufferChanged && now - s.builtMs < kRebuildMs) return;
  // The write-check fields are carried over unchanged.
  s = Shown{true,    &b,   line, index,     w->horizontalOffset, readOnly,
            symbols, page, now,  s.checked, s.checkedMs,         s.checkedReadOnly};
  // A message a command just showed stands until the position moves on.
  if (bar.messageStands && bar.mode == StatusMode::Position) {
    bar.messageStands = false;
    return;
  }
  std::string text;
  // Special buffers with a source show their size and source detail instead of a position.
  if (b.flags & kBufHasSource && b.special()) {
    text = Format("%d lines; %ld bytes  %s", b.lineCount, static_cast<long>(TotalBytes(b)),
                  b.sourceDetail);
  } else {
    const DocumentOptions o = w->Options();
    std::string lineText;
    if (line >= 0 && line < b.lineCount) GetLineBytes(b, line, lineText);
    // The column is 0 at the line start or in an empty buffer; otherwise tabs advance to their
    // stops at the document's tab width, and the text shows it 1-based.
    const uint32_t column =
        b.lineCount == 0 || index == 0 ? 0 : ColumnOfIndex(lineText, index, o.tabWidth);
    text = Format("Line %d", line + 1);
    if (pages) text += Format("(p%d)", page);
    text += Format("  Col %d  ", static_cast<int>(column) + 1);
    if ((o.flags & kDocStatusBarMask) != 0) {
      const uint64_t offset =
          index + b.lines.Sum(0, static_cast<std::size_t>(std::clamp(line, 0, b.lineCount)));
      text += Format("Char %d  Byte %ld  ", static_cast<int>(index) + 1, static_cast<long>(offset));
    }
    if (readOnly) text += "[R/O]  ";
    // The symbol is shown only when Char and Byte are not, and only while the parse is fresh.
    if ((o.flags & kDocStatusBarMask) == 0 && symbols) {
      const std::string symbol = SymbolAt(b, line);
      if (!symbol.empty()) text += " " + symbol;
    }
  }
  bar.message = std::move(text);
  bar.messageStands = false;
}

CommandStatus HandleShowFileStatus(App& app, CommandNumber) {
  FileBuffer* b = app.windows.currentBuffer();
  if (!b) return CommandStatus::Failed;
  ShowStatus(FileStatusText(*b));
  return CommandStatus::Done;
}

CommandStatus HandleHorizontalScrollBar(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  w->horizontalBar = !w->horizontalBar;
  // Asks for the window's rows and the whole window to be redrawn with the bar's new state.
  w->flags |= kWinUpdateRows | kWinRedrawAll;
  return CommandStatus::Done;
}

void RegisterStatusPosition(App& app) {
  ResetStatusPosition();
  // The source captures app by reference, so UnregisterStatusPosition has to run while app still
  // exists.
  SetStatusPositionSource([&app] { UpdateStatusPosition(app); });
  app.idle.Register(idle_step::kStatusBarAndWindows, /*pollFirst=*/false, "status bar position",
                    [](App& a, const IdlePass&) {
                      UpdateStatusPosition(a);
                      return IdleResult::Continue;
                    });
}

void UnregisterStatusPosition() {
  SetStatusPositionSource(nullptr);
  ResetStatusPosition();
}

}  // namespace codalith
