// Select Match and the first step of Select Block: the text between a bracket and its match,
// between two quotes or sentence ends, or the lines of a preprocessor conditional.

#include <string>
#include <string_view>
#include <utility>

#include "base/alerts.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/bracket_scan.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "view/document_window.h"

namespace codalith {
namespace {

CommandStatus Beep() {
  PlaySound(kSoundWarning);
  return CommandStatus::Failed;
}

// Select Match on "#if" (any directive that begins with "if"), "#else", "#elif" or "#endif":
// whole lines from the caret line down to the matching #endif, or from the matching #if down
// to the caret line, counting nested conditionals. Other directives: nothing.
CommandStatus SelectConditional(DocumentWindow& w, const TypingState& typing, int32_t line,
                                std::string_view directive) {
  const bool isIf = directive.starts_with("if");
  const bool isEndif = directive.starts_with("endif");
  const bool isElse = directive.starts_with("else") || directive.starts_with("elif");
  if (!isIf && !isEndif && !isElse) return CommandStatus::Done;
  FileBuffer& b = w.Buffer();
  const int32_t step = isEndif ? -1 : 1;
  int depth = 0;
  std::string text;
  for (int32_t l = line + step; l >= 0 && l < b.lineCount; l += step) {
    GetLineBytes(b, l, text);
    const std::string_view d = DirectiveOf(text);
    // Going down, an #if opens a level and an #endif closes one; going up, the other way.
    const bool opens = isEndif ? d.starts_with("endif") : d.starts_with("if");
    const bool closes = isEndif ? d.starts_with("if") : d.starts_with("endif");
    if (opens) {
      ++depth;
    } else if (closes) {
      if (depth == 0) {
        SelectText(w, typing, {std::min(line, l), 0}, {std::max(line, l), kLineEndIndex});
        return CommandStatus::Done;
      }
      --depth;
    }
  }
  return Beep();
}

}  // namespace

bool SelectEnclosingBlock(DocumentWindow& w, const TypingState& typing) {
  FileBuffer& b = w.Buffer();
  const EditRange& r = w.selection.range;
  for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'{', '}'}}) {
    const std::optional<TextPoint> a = ScanBackward(b, {r.lnFirst, r.ichFirst}, open, close);
    if (!a) continue;
    const std::optional<TextPoint> z = ScanForward(b, *a, open, close, ScanFrom::After);
    if (!z) continue;
    SelectText(w, typing, *a, {z->line, z->index + 1});
    return true;
  }
  return false;
}

CommandStatus HandleSelectMatch(App& app, CommandNumber /*command*/) {
  DocumentWindow* wp = app.windows.current();
  if (!wp) return CommandStatus::Failed;
  DocumentWindow& w = *wp;
  FileBuffer& b = w.Buffer();
  const TextPoint caret{w.selection.range.lnFirst, w.selection.range.ichFirst};
  std::string text;
  GetLineBytes(b, caret.line, text);
  if (caret.index >= text.size()) return Beep();
  const char c = text[caret.index];
  if (const std::optional<char> close = ClosingOf(c)) {
    const std::optional<TextPoint> z = ScanForward(b, caret, c, *close, ScanFrom::After);
    if (!z) return Beep();
    SelectText(w, app.typing, caret, {z->line, z->index + 1});
    return CommandStatus::Done;
  }
  if (const std::optional<char> open = OpeningOf(c)) {
    const std::optional<TextPoint> a = ScanBackward(b, caret, *open, c);
    if (!a) return Beep();
    SelectText(w, app.typing, *a, {caret.line, caret.index + 1});
    return CommandStatus::Done;
  }
  if (c == '#')
    return SelectConditional(w, app.typing, caret.line, DirectiveAfterHash(text, caret.index));
  if (c == '"' || (c == '.' && caret.index + 1 < text.size() &&
                   (text[caret.index + 1] == ' ' || text[caret.index + 1] == '\t'))) {
    const size_t e = text.find(c, caret.index + 1);
    if (e == std::string::npos) return Beep();
    SelectText(w, app.typing, caret, {caret.line, static_cast<uint32_t>(e + 1)});
    return CommandStatus::Done;
  }
  return CommandStatus::Done;
}

}  // namespace codalith
