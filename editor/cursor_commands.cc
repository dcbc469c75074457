// Cursor movement, selection, extension and scrolling commands.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/app.h"
#include "editor/edit_ops.h"
#include "editor/editing_commands.h"
#include "editor/typing.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {
namespace {

constexpr CommandStatus kDone = CommandStatus::Done;
constexpr CommandStatus kFailed = CommandStatus::Failed;
constexpr int32_t kMatchScanLines = 5000;  // how far bracket matching looks

std::string LineOf(FileBuffer& b, int32_t line) {
  std::string s;
  GetLineBytes(b, line, s);
  return s;
}

CommandStatus Beep() {
  PlaySound(kSoundWarning);
  return kFailed;
}

// The end of the selection that moves: its end when extending (extend mode, or a Select
// command) and the anchor is its start; otherwise its start.
void MovingEnd(const DocumentWindow& w, bool extend, int32_t& line, uint32_t& index) {
  const EditRange& r = w.selection.range;
  const Anchor& a = w.anchor;
  if (extend && r.fExtended && a.line == r.lnFirst && a.index == r.ichFirst) {
    line = r.lnLast;
    index = r.ichLim;
    if (index > LineLength(w.Buffer(), line) && line + 1 < w.Buffer().lineCount) {
      ++line;
      index = 0;
    }
  } else {
    line = r.lnFirst;
    index = r.ichFirst;
  }
}

bool IsOpen(char c, char& close) {
  switch (c) {
    case '(':
      close = ')';
      return true;
    case '[':
      close = ']';
      return true;
    case '{':
      close = '}';
      return true;
    case '<':
      close = '>';
      return true;
    default:
      return false;
  }
}
bool IsClose(char c, char& open) {
  switch (c) {
    case ')':
      open = '(';
      return true;
    case ']':
      open = '[';
      return true;
    case '}':
      open = '{';
      return true;
    case '>':
      open = '<';
      return true;
    default:
      return false;
  }
}

struct Pos {
  int32_t line = -1;
  uint32_t index = 0;
  bool found() const { return line >= 0; }
};

// Bracket matching reads the text as C does: brackets inside block and line comments, string
// literals and character literals ('x' or '\x'; any other apostrophe is an ordinary character)
// are passed over. A bracket that itself lies inside a comment or a literal is matched with
// the brackets of that same comment or literal only.
struct Bracket {
  uint32_t index;
  uint32_t region;  // 0: code; otherwise the number of the comment or literal that holds it
  bool open;
};

// Numbers the comments and literals of consecutive lines and finds the brackets in them.
class BracketLexer {
 public:
  // Lexes the next line, appending its `open` and `close` brackets to `out`.
  void Line(const std::string& s, char open, char close, std::vector<Bracket>& out) {
    entryComment_ = inComment_ ? comment_ : 0;
    region_.assign(s.size(), 0);
    const size_t n = s.size();
    size_t i = 0;
    auto mark = [&](size_t from, size_t to, uint32_t region) {
      std::fill(region_.begin() + static_cast<std::ptrdiff_t>(from),
                region_.begin() + static_cast<std::ptrdiff_t>(std::min(to, n)), region);
    };
    while (i < n) {
      if (inComment_) {
        const size_t end = s.find("*/", i);
        const size_t to = end == std::string::npos ? n : end + 2;
        mark(i, to, comment_);
        if (end != std::string::npos) inComment_ = false;
        i = to;
        continue;
      }
      const char c = s[i];
      const char next = i + 1 < n ? s[i + 1] : '\0';
      if (c == '/' && next == '*') {
        inComment_ = true;
        comment_ = next_++;
        mark(i, i + 2, comment_);
        i += 2;
      } else if (c == '/' && next == '/') {
        mark(i, n, next_++);
        i = n;
      } else if (c == '"') {
        size_t k = i + 1;  // an unterminated string runs to the end of the line
        while (k < n && s[k] != '"') k += s[k] == '\\' ? 2 : 1;
        const size_t to = std::min(k + 1, n);
        mark(i, to, next_++);
        i = to;
      } else if (c == '\'' && next == '\\' && i + 3 < n && s[i + 3] == '\'') {
        mark(i, i + 4, next_++);
        i += 4;
      } else if (c == '\'' && i + 2 < n && s[i + 2] == '\'') {
        mark(i, i + 3, next_++);
        i += 3;
      } else {
        ++i;
      }
    }
    for (uint32_t k = 0; k < n; ++k)
      if (s[k] == open || s[k] == close) out.push_back({k, region_[k], s[k] == open});
  }
  // The region of the caret at `index` of the line lexed last: that of the character under it
  // when the character's comment or literal began before it; code otherwise (a caret before
  // an opening quote is in the code). Past the end, an open block comment goes on.
  uint32_t RegionAt(uint32_t index) const {
    if (index >= region_.size()) return inComment_ ? comment_ : 0;
    const uint32_t r = region_[index];
    const bool continued = index > 0 ? region_[index - 1] == r : entryComment_ == r;
    return continued ? r : 0;
  }
  // The block comment that the next line starts in, or 0.
  uint32_t OpenComment() const { return inComment_ ? comment_ : 0; }

 private:
  std::vector<uint32_t> region_;  // of each byte of the line lexed last
  uint32_t entryComment_ = 0;     // the block comment that line started in, or 0
  bool inComment_ = false;
  uint32_t comment_ = 0;
  uint32_t next_ = 1;
};

// A lexer that has read the lines above `line` (at most kMatchScanLines of them), so that it
// knows whether `line` starts inside a block comment.
BracketLexer LexerBefore(FileBuffer& b, int32_t line, char open, char close) {
  BracketLexer lx;
  std::vector<Bracket> ignored;
  for (int32_t l = std::max(0, line - kMatchScanLines); l < line; ++l) {
    ignored.clear();
    lx.Line(LineOf(b, l), open, close, ignored);
  }
  return lx;
}

// The first unmatched `close` after (line, index) (exclusive), counting nesting of `open`.
Pos ScanForward(FileBuffer& b, int32_t line, uint32_t index, char open, char close,
                bool skipFirst) {
  BracketLexer lx = LexerBefore(b, line, open, close);
  std::vector<Bracket> hits;
  uint32_t region = 0;
  int depth = 0;
  for (int32_t l = line; l < b.lineCount && l < line + kMatchScanLines; ++l) {
    // A comment that the scan started in and that has ended holds no more brackets.
    if (l > line && region != 0 && lx.OpenComment() != region) return {};
    hits.clear();
    lx.Line(LineOf(b, l), open, close, hits);
    if (l == line) region = lx.RegionAt(index);
    for (const Bracket& h : hits) {
      if ((l == line && h.index < index + (skipFirst ? 1 : 0)) || h.region != region) continue;
      if (h.open) {
        ++depth;
      } else {
        if (depth == 0) return {l, h.index};
        --depth;
      }
    }
  }
  return {};
}

// The last unmatched `open` before (line, index) (exclusive).
Pos ScanBackward(FileBuffer& b, int32_t line, uint32_t index, char open, char close) {
  const int32_t first = std::max(0, line - kMatchScanLines + 1);
  BracketLexer lx = LexerBefore(b, first, open, close);
  std::vector<std::vector<Bracket>> hits(static_cast<size_t>(line - first + 1));
  for (int32_t l = first; l <= line; ++l)
    lx.Line(LineOf(b, l), open, close, hits[static_cast<size_t>(l - first)]);
  const uint32_t region = lx.RegionAt(index);
  int depth = 0;
  for (int32_t l = line; l >= first; --l) {
    const std::vector<Bracket>& lineHits = hits[static_cast<size_t>(l - first)];
    for (auto h = lineHits.rbegin(); h != lineHits.rend(); ++h) {
      if ((l == line && h->index >= index) || h->region != region) continue;
      if (!h->open) {
        ++depth;
      } else {
        if (depth == 0) return {l, h->index};
        --depth;
      }
    }
  }
  return {};
}

// What follows the '#' at `hash` of `s`, blanks skipped: the directive ("ifdef X").
std::string_view DirectiveAfterHash(std::string_view s, size_t hash) {
  size_t k = hash + 1;
  while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
  return s.substr(k);
}
// The directive of a line whose first non-blank character is '#'; empty for any other line.
std::string_view DirectiveOf(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos || s[first] != '#') return {};
  return DirectiveAfterHash(s, first);
}

void SelectRange(DocumentWindow& w, const TypingState& typing, int32_t l1, uint32_t i1, int32_t l2,
                 uint32_t i2) {
  w.selection.flags &= ~(kSelColumn | kSelMargin);
  w.selection.range.Set(l1, i1, l2, i2);
  ClampRange(w.Buffer(), w.selection.range);
  w.goalX = w.IndexToX(l1, i1);
  w.AnchorAtSelectionStart();
  MakeCaretVisible(w, typing);
}

// Select Match on "#if" (any directive that begins with "if"), "#else", "#elif" or "#endif":
// whole lines from the caret line down to the matching #endif, or from the matching #if down
// to the caret line, counting nested conditionals. Other directives: nothing.
CommandStatus SelectConditional(DocumentWindow& w, const TypingState& typing, int32_t line,
                                std::string_view directive) {
  const bool isIf = directive.starts_with("if");
  const bool isEndif = directive.starts_with("endif");
  const bool isElse = directive.starts_with("else") || directive.starts_with("elif");
  if (!isIf && !isEndif && !isElse) return kDone;
  FileBuffer& b = w.Buffer();
  const int32_t step = isEndif ? -1 : 1;
  int depth = 0;
  for (int32_t l = line + step; l >= 0 && l < b.lineCount; l += step) {
    const std::string text = LineOf(b, l);
    const std::string_view d = DirectiveOf(text);
    // Going down, an #if opens a level and an #endif closes one; going up, the other way.
    const bool opens = isEndif ? d.starts_with("endif") : d.starts_with("if");
    const bool closes = isEndif ? d.starts_with("if") : d.starts_with("endif");
    if (opens) {
      ++depth;
    } else if (closes) {
      if (depth == 0) {
        SelectRange(w, typing, std::min(line, l), 0, std::max(line, l), kLineEndIndex);
        return kDone;
      }
      --depth;
    }
  }
  return Beep();
}

}  // namespace

void MakeLineVisible(DocumentWindow& w, int32_t line) {
  const int32_t rows = w.Rows();
  const int32_t count = w.Buffer().lineCount;
  if (count == 0) {
    w.topLine = 0;
    return;
  }
  line = std::clamp(line, 0, count - 1);
  if (line >= w.topLine && line < w.topLine + rows) return;
  if (line >= w.topLine + rows && line + 1 - rows <= w.topLine + 3) {
    w.topLine = line + 1 - rows;
  } else if (line < w.topLine && line >= w.topLine - 3) {
    w.topLine = line;
  } else {
    w.topLine = std::max(0, rows >= 4 ? line - rows / 4 : line);
  }
  w.flags |= kWinUpdateRows;
}

void MakeCaretVisible(DocumentWindow& w, const TypingState& typing) {
  MakeCaretVisible(w, typing.extend);
}

void MakeCaretVisible(DocumentWindow& w, bool extend) {
  int32_t line;
  uint32_t index;
  MovingEnd(w, extend, line, index);
  MakeLineVisible(w, line);
  if (w.Buffer().lineCount == 0) {
    w.horizontalOffset = 0;
    return;
  }
  const int32_t x = w.IndexToX(line, index);
  const int32_t step = 2 * w.Metrics().HorizontalStep(w, w.Options().tabWidth);
  if (x < w.textLeft) {
    w.horizontalOffset = std::max(0, w.horizontalOffset - std::max(step, w.textLeft - x));
  } else if (x >= w.textRight) {
    const int32_t o = x - w.textRight + 1;
    w.horizontalOffset += o < step ? step : o + w.textRight / 2;
  }
}

void MoveCaret(DocumentWindow& w, int32_t line, uint32_t index, bool extend, bool keepGoal) {
  FileBuffer& b = w.Buffer();
  w.selection.flags &= ~kSelColumn;
  if (extend) {
    w.selection.flags &= ~kSelMargin;
    const Anchor a = w.anchor;
    if (PositionKey(line, index) < PositionKey(a.line, a.index)) {
      w.selection.range.Set(line, index, a.line, a.index);
    } else {
      w.selection.range.Set(a.line, a.index, line, index);
    }
    ClampRange(b, w.selection.range);
  } else {
    w.selection.range.SetCaret(line, index);
    ClampRange(b, w.selection.range);
    w.AnchorAtSelectionStart();
  }
  if (!keepGoal) w.goalX = w.IndexToX(line, index);
  MakeCaretVisible(w, extend);
}

int32_t ScrollLines(DocumentWindow& w, int32_t lines) {
  const int32_t count = w.Buffer().lineCount;
  const int32_t top = std::clamp(w.topLine + lines, 0, std::max(0, count - 1));
  const int32_t e = top - w.topLine;
  w.topLine = top;
  if (e != 0) w.flags |= kWinUpdateRows;
  return e;
}

CommandStatus HandleScrollCommand(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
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
        MoveCaret(*w, 0, 0, app.typing.extend);
        return kDone;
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
      int32_t step = w->Metrics().HorizontalStep(*w, w->Options().tabWidth);
      w->horizontalOffset =
          std::max(0, w->horizontalOffset + (command == kCmdScrollLeft ? -step : step));
      return kDone;
    }
    default:
      return kFailed;
  }
  // With "Keep cursor in window", a caret that the scroll would take out of view keeps its row.
  if (keepCaret && caretShown && moved != 0) {
    const int32_t row = r.lnFirst - (w->topLine - moved);
    if (r.lnFirst < w->topLine || r.lnFirst >= w->topLine + rows) {
      const int32_t line = std::min(w->topLine + row, w->Buffer().lineCount - 1);
      MoveCaret(*w, line, w->XToIndex(line, w->goalX), false, true);
    }
  }
  return kDone;
}

CommandStatus HandleCursorCommand(App& app, CommandNumber command) {
  DocumentWindow* wp = app.windows.current();
  if (!wp) return kFailed;
  DocumentWindow& w = *wp;
  FileBuffer& b = w.Buffer();
  const int32_t count = b.lineCount;
  const int32_t last = count > 0 ? count - 1 : 0;
  EditRange& r = w.selection.range;
  bool extend = app.typing.extend;
  switch (command) {
    case kCmdSelectCharLeft:
    case kCmdSelectCharRight:
    case kCmdSelectLineUp:
    case kCmdSelectLineDown:
    case kCmdSelectWordLeft:
    case kCmdSelectWordRight:
    case kCmdSelectToStartOfLine:
    case kCmdSelectToEndOfLine:
    case kCmdSelectPageDown:
    case kCmdSelectPageUp:
      extend = true;
      break;
    default:
      break;
  }
  // The Select commands move the same end as extend mode does: decided after `extend`.
  int32_t line;
  uint32_t index;
  MovingEnd(w, extend, line, index);
  const std::string text = LineOf(b, line);
  const uint32_t len = static_cast<uint32_t>(text.size());
  if (index > len) index = len;
  const bool collapse = !extend && r.fExtended;
  switch (command) {
    case kCmdCursorUp:
    case kCmdSelectLineUp: {
      int32_t from = collapse ? r.lnFirst : line;
      int32_t to = std::max(0, from - 1);
      MoveCaret(w, to, w.XToIndex(to, w.goalX), extend, true);
      return kDone;
    }
    case kCmdCursorDown:
    case kCmdSelectLineDown: {
      int32_t from = collapse ? r.lnLast : line;
      int32_t to = std::min(last, from + 1);
      MoveCaret(w, to, w.XToIndex(to, w.goalX), extend, true);
      return kDone;
    }
    case kCmdCursorLeft:
    case kCmdSelectCharLeft:
      if (collapse) return MoveCaret(w, r.lnFirst, r.ichFirst, false), kDone;
      if (index > 0) return MoveCaret(w, line, PrevCharIndex(text, index), extend), kDone;
      if (line > 0) return MoveCaret(w, line - 1, LineLength(b, line - 1), extend), kDone;
      return kDone;
    case kCmdCursorRight:
    case kCmdSelectCharRight:
      if (collapse) {
        uint32_t i = std::min(r.ichLim, LineLength(b, r.lnLast));
        return MoveCaret(w, r.lnLast, i, false), kDone;
      }
      if (index < len) return MoveCaret(w, line, NextCharIndex(text, index), extend), kDone;
      if (line < last) return MoveCaret(w, line + 1, 0, extend), kDone;
      return kDone;
    case kCmdWordLeft:
    case kCmdSelectWordLeft:
      if (collapse) return MoveCaret(w, r.lnFirst, r.ichFirst, false), kDone;
      if (index == 0) {
        if (line == 0) return Beep();
        return MoveCaret(w, line - 1, LineLength(b, line - 1), extend), kDone;
      }
      return MoveCaret(w, line, WordStart(text, index - 1), extend), kDone;
    case kCmdWordRight:
    case kCmdSelectWordRight: {
      if (collapse)
        return MoveCaret(w, r.lnLast, std::min(r.ichLim, LineLength(b, r.lnLast)), false), kDone;
      uint32_t next = NextWordStart(text, index);
      if (next < len) return MoveCaret(w, line, next, extend), kDone;
      if (line >= last) return Beep();
      return MoveCaret(w, line + 1, 0, extend), kDone;
    }
    case kCmdBeginningOfLine:
    case kCmdSelectToStartOfLine:
      return MoveCaret(w, line, 0, extend), kDone;
    case kCmdEndOfLine:
    case kCmdSelectToEndOfLine:
      return MoveCaret(w, line, len, extend), kDone;
    case kCmdTopOfFile:
      MoveCaret(w, 0, 0, extend);
      w.topLine = 0;
      return kDone;
    case kCmdBottomOfFile:
      MoveCaret(w, last, LineLength(b, last), extend);
      w.topLine = std::max(0, last + 1 - w.Rows());
      return kDone;
    case kCmdTopOfWindow:
      return MoveCaret(w, std::min(w.topLine, last), 0, extend), kDone;
    case kCmdBottomOfWindow:
      return MoveCaret(w, std::min(w.topLine + w.Rows() - 1, last), 0, extend), kDone;
    case kCmdSelectPageDown: {
      int32_t bottom = std::min(w.topLine + w.Rows() - 1, last);
      if (line >= bottom - 3) ScrollLines(w, w.Rows() - 1);
      return MoveCaret(w, std::min(w.topLine + w.Rows() - 1, last), 0, true), kDone;
    }
    case kCmdSelectPageUp:
      if (line <= w.topLine + 3) ScrollLines(w, -(w.Rows() - 1));
      return MoveCaret(w, std::min(w.topLine, last), 0, true), kDone;
    case kCmdBeginningOfSelection:
      return MoveCaret(w, r.lnFirst, r.ichFirst, false), kDone;
    case kCmdEndOfSelection: {
      int32_t l = r.lnLast;
      uint32_t i = r.ichLim;
      if (i > LineLength(b, l) && l < last) {
        ++l;
        i = 0;
      }
      return MoveCaret(w, l, std::min(i, LineLength(b, l)), false), kDone;
    }
    case kCmdBlankLineUp:
    case kCmdBlankLineDown: {
      const int32_t step = command == kCmdBlankLineUp ? -1 : 1;
      for (int32_t l = line + step; l >= 0 && l < count; l += step)
        if (IsBlankLine(LineOf(b, l))) return MoveCaret(w, l, 0, extend), kDone;
      return Beep();
    }
    case kCmdSelectAll:
      SelectRange(w, app.typing, 0, 0, last, kLineEndIndex);
      return kDone;
    case kCmdSelectLine:
      SelectRange(w, app.typing, r.lnFirst, 0, r.lnFirst, kLineEndIndex);
      return kDone;
    case kCmdSelectToTopOfFile:
      SelectRange(w, app.typing, 0, 0, r.lnLast, r.ichLim);
      return kDone;
    case kCmdSelectToEndOfFile:
      SelectRange(w, app.typing, r.lnFirst, r.ichFirst, last, kLineEndIndex);
      return kDone;
    case kCmdSelectParagraph: {
      int32_t l1 = r.lnFirst, l2 = r.lnLast;
      while (l1 > 0 && !IsBlankLine(LineOf(b, l1 - 1))) --l1;
      while (l2 < last && !IsBlankLine(LineOf(b, l2 + 1))) ++l2;
      if (l2 < last) ++l2;  // through the first blank line after the paragraph
      SelectRange(w, app.typing, l1, 0, l2, kLineEndIndex);
      return kDone;
    }
    case kCmdSelectWord: {
      std::string t1 = LineOf(b, r.lnFirst);
      std::string t2 = LineOf(b, r.lnLast);
      uint32_t i1 = WordStart(t1, std::min<uint32_t>(r.ichFirst, static_cast<uint32_t>(t1.size())));
      uint32_t endFrom = r.fExtended && r.ichLim > 0 ? r.ichLim - 1 : r.ichLim;
      uint32_t i2 = std::min<uint32_t>(
          WordEnd(t2, std::min<uint32_t>(endFrom, static_cast<uint32_t>(t2.size()))),
          static_cast<uint32_t>(t2.size()));
      SelectRange(w, app.typing, r.lnFirst, i1, r.lnLast, i2);
      return kDone;
    }
    case kCmdSelectSentence: {
      std::string t = LineOf(b, r.lnFirst);
      uint32_t i = std::min<uint32_t>(r.ichFirst, static_cast<uint32_t>(t.size()));
      size_t start = i == 0 ? std::string::npos : t.rfind('.', i - 1);
      uint32_t s = start == std::string::npos ? 0 : static_cast<uint32_t>(start + 1);
      while (s < t.size() && (t[s] == ' ' || t[s] == '\t')) ++s;
      size_t end = t.find('.', i);
      uint32_t e = end == std::string::npos ? static_cast<uint32_t>(t.size())
                                            : static_cast<uint32_t>(end + 1);
      SelectRange(w, app.typing, r.lnFirst, s, r.lnFirst, e);
      return kDone;
    }
    case kCmdParenLeft:
    case kCmdParenRight:
    case kCmdBlockUp:
    case kCmdBlockDown: {
      const bool paren = command == kCmdParenLeft || command == kCmdParenRight;
      const char open = paren ? '(' : '{', close = paren ? ')' : '}';
      Pos p;
      if (command == kCmdParenLeft || command == kCmdBlockUp) {
        // From a closing bracket under the caret, its opening one; else the enclosing one.
        bool onClose = index < len && text[index] == close;
        p = ScanBackward(b, line, index, open, close);
        (void)onClose;
      } else {
        bool onOpen = index < len && text[index] == open;
        p = ScanForward(b, line, index, open, close, onOpen);
      }
      if (!p.found()) return Beep();
      return MoveCaret(w, p.line, p.index, extend), kDone;
    }
    default:
      return kFailed;
  }
}

bool SelectEnclosingBlock(DocumentWindow& w, const TypingState& typing) {
  FileBuffer& b = w.Buffer();
  const EditRange& r = w.selection.range;
  for (auto [open, close] : {std::pair{'(', ')'}, std::pair{'{', '}'}}) {
    Pos a = ScanBackward(b, r.lnFirst, r.ichFirst, open, close);
    if (!a.found()) continue;
    Pos z = ScanForward(b, a.line, a.index, open, close, true);
    if (!z.found()) continue;
    SelectRange(w, typing, a.line, a.index, z.line, z.index + 1);
    return true;
  }
  return false;
}

CommandStatus HandleSelectMatch(App& app, CommandNumber /*command*/) {
  DocumentWindow* wp = app.windows.current();
  if (!wp) return kFailed;
  DocumentWindow& w = *wp;
  FileBuffer& b = w.Buffer();
  const int32_t line = w.selection.range.lnFirst;
  const uint32_t index = w.selection.range.ichFirst;
  const std::string text = LineOf(b, line);
  if (index >= text.size()) return Beep();
  const char c = text[index];
  char other;
  if (IsOpen(c, other)) {
    Pos z = ScanForward(b, line, index, c, other, true);
    if (!z.found()) return Beep();
    SelectRange(w, app.typing, line, index, z.line, z.index + 1);
    return kDone;
  }
  if (IsClose(c, other)) {
    Pos a = ScanBackward(b, line, index, other, c);
    if (!a.found()) return Beep();
    SelectRange(w, app.typing, a.line, a.index, line, index + 1);
    return kDone;
  }
  if (c == '#') return SelectConditional(w, app.typing, line, DirectiveAfterHash(text, index));
  if (c == '"' || (c == '.' && index + 1 < text.size() &&
                   (text[index + 1] == ' ' || text[index + 1] == '\t'))) {
    size_t e = text.find(c, index + 1);
    if (e == std::string::npos) return Beep();
    SelectRange(w, app.typing, line, index, line, static_cast<uint32_t>(e + 1));
    return kDone;
  }
  return kDone;
}

}  // namespace codalith
