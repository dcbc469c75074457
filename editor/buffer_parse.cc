#include "editor/buffer_parse.h"

#include <memory>

#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "view/document_window.h"
#include "view/window_list.h"

namespace codalith {
namespace {

constexpr uint64_t kReparseIdleMs = 500;

struct ParseState final : BufferAttachment {
  BufferSymbols symbols;
  bool stale = true;
};

ParseState& StateOf(FileBuffer& buffer) {
  if (!buffer.parseState) buffer.parseState = std::make_unique<ParseState>();
  return static_cast<ParseState&>(*buffer.parseState);
}

void MarkStale(FileBuffer& buffer) {
  if (buffer.parseState) static_cast<ParseState&>(*buffer.parseState).stale = true;
}

class StaleMarker final : public LineListener {
 public:
  void LinesChanged(FileBuffer& b, int32_t, int32_t) override { MarkStale(b); }
  void LinesRemoved(FileBuffer& b, int32_t, int32_t) override { MarkStale(b); }
  void LinesShifted(FileBuffer& b, int32_t, int32_t) override { MarkStale(b); }
  void BufferRestored(FileBuffer& b) override { MarkStale(b); }
};

StaleMarker& Marker() {
  static StaleMarker marker;
  return marker;
}

}  // namespace

size_t FileBufferLines::LineCount() const {
  return static_cast<size_t>(codalith::LineCount(buffer_));
}

std::string_view FileBufferLines::Line(size_t i) {
  // An unreadable line reads as empty for the parsers: a parse never invents text.
  if (!GetLineBytes(buffer_, static_cast<int32_t>(i), line_)) line_.clear();
  return line_;
}

BufferSymbols& SymbolsOf(FileBuffer& buffer) {
  return StateOf(buffer).symbols;
}

void MarkSymbolsStale(FileBuffer& buffer) {
  MarkStale(buffer);
}

bool SymbolsStale(const FileBuffer& buffer) {
  return !buffer.parseState || static_cast<const ParseState&>(*buffer.parseState).stale;
}

ParseOutcome ReparseBuffer(App& app, FileBuffer& buffer, bool background) {
  ParseState& state = StateOf(buffer);
  if (!state.stale) return ParseOutcome::NotParsed;
  int typeNumber = app.docTypes.TypeForFile(buffer.name);
  // The results buffer's blocks are its symbols, whatever its file name says (SEARCH.OUT would
  // be an output file).
  if (buffer.flags & kBufSearchResults)
    if (const int results = app.docTypes.FindByName("Search Results"); results >= 0)
      typeNumber = results;
  const DocumentType& type = app.docTypes.Type(typeNumber);
  ParseRequest request;
  request.background = background;
  if (background) request.inputPending = [&app] { return app.loop->InputPending(); };
  request.isScratch = buffer.role == BufferRole::Scratch;
  request.compilePattern = ProgramPatternCompiler();
  FileBufferLines lines(buffer);
  // A changed text is parsed whole: the up-to-date check of the driver compares line counts,
  // which an edit inside a line does not change.
  state.symbols.parsedLines.reset();
  ParseOutcome outcome = ParseBuffer(state.symbols, lines, type, request);
  if (outcome != ParseOutcome::Interrupted) state.stale = false;
  return outcome;
}

namespace {

std::optional<ColourStyle> SymbolStyle(const FileBuffer& buffer, std::string_view word) {
  if (!buffer.parseState) return std::nullopt;
  const SymbolList* list = static_cast<const ParseState&>(*buffer.parseState).symbols.list.get();
  if (!list || list->empty()) return std::nullopt;
  const auto [first, last] = list->EqualRange(word);
  for (std::size_t i = first; i < last; ++i) {
    const ParsedSymbol& s = (*list)[i];
    if (s.name != word) continue;
    switch (static_cast<SymbolType>(s.Type())) {
      case SymbolType::Function:
      case SymbolType::Prototype:
      case SymbolType::Method:
        return ColourStyle::Api1;
      case SymbolType::Macro:
      case SymbolType::Constant:
      case SymbolType::EnumConstant:
        return ColourStyle::Api2;
      case SymbolType::Struct:
      case SymbolType::Union:
      case SymbolType::Typedef:
      case SymbolType::Class:
      case SymbolType::Enum:
      case SymbolType::Interface:
        return ColourStyle::Api3;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

void RegisterParsing(App& app) {
  RemoveLineListener(&Marker());  // one marker for the program, however many records
  AddLineListener(&Marker());
  // Syntax colouring gives the words that name the buffer's functions, macros and types (as
  // its last parse found them) their own styles.
  DisplayQuery display = app.windows.displayQuery();
  display.symbolStyle = SymbolStyle;
  app.windows.SetDisplayQuery(std::move(display));
  app.idle.Register(
      idle_step::kReparse, /*pollFirst=*/true, "re-parse changed files",
      [](App& a, const IdlePass& pass) {
        if (pass.idleMs <= kReparseIdleMs) return IdleResult::Continue;
        for (DocumentWindow* w : a.windows.byActivation()) {
          if (!w->buffer || !SymbolsStale(*w->buffer)) continue;
          if (ReparseBuffer(a, *w->buffer, /*background=*/true) == ParseOutcome::Interrupted)
            return IdleResult::Stop;
          // Words that name the buffer's symbols take their colours now.
          for (DocumentWindow* shown : a.windows.OfBuffer(*w->buffer))
            shown->flags |= kWinRedrawAll;
          a.frontend.RefreshWindows();
          if (a.loop->InputPending()) return IdleResult::Stop;
        }
        return IdleResult::Continue;
      });
}

}  // namespace codalith
