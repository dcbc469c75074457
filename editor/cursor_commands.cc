// Cursor movement and selection commands. Each command is a row of a table: a motion says where
// the caret goes from the moving end of the selection, and the row says how the selection
// follows (extend mode, always, never), what a selection that the motion does not extend
// becomes, whether the goal x follows, and how the window scrolls. The Select commands that
// pick a unit of text (all, line, paragraph, word, sentence) are rows of a second table. One
// handler looks the command up and applies its row.

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/app.h"
#include "editor/bracket_scan.h"
#include "editor/caret_placement.h"
#include "editor/editing_commands.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// Whether a movement extends the selection from the anchor.
enum class Extension : uint8_t {
  InExtendMode,  // while extend mode is on (Cursor Right, Word Left, ...)
  Always,        // the Select commands, whatever the mode
  Never,         // a caret, whatever the mode (Beginning and End of Selection)
};

// What a movement that does not extend makes of a selection that covers text.
enum class Collapse : uint8_t {
  FromStart,  // it moves from the selection's start, as from a caret there
  FromEnd,    // it moves from the selection's end (Cursor Down: from its last line)
  ToStart,    // the caret stops at the selection's start instead of moving
  ToEnd,      // the caret stops at the selection's end
};

// How the window scrolls once the caret has moved.
enum class Scroll : uint8_t {
  ToCaret,   // just enough to show the caret
  ToTop,     // the first line at the top (Top of File)
  ToBottom,  // the last line at the bottom (Bottom of File)
};

// The place a motion starts from and what it may read there.
struct MotionStart {
  DocumentWindow& window;
  FileBuffer& buffer;
  TextPoint from;    // on a character boundary of its line, within its text
  std::string text;  // the text of from.line
  int32_t last;      // the last line (0 in an empty buffer)
};

// Where a motion goes: a place, nowhere (the command is done), or refused with a beep.
struct Motion {
  enum class Kind : uint8_t { MoveTo, Stay, Refuse } kind;
  TextPoint to;
};
constexpr Motion kStay{Motion::Kind::Stay, {}};
constexpr Motion kRefuse{Motion::Kind::Refuse, {}};
Motion To(int32_t line, uint32_t index) {
  return {Motion::Kind::MoveTo, {line, index}};
}

using MotionFunction = Motion (*)(MotionStart& s);

struct MotionRow {
  CommandNumber command;
  MotionFunction motion;
  Extension extension;
  Collapse collapse;
  GoalX goal;
  Scroll scroll;
};

uint32_t LengthOf(const std::string& text) {
  return static_cast<uint32_t>(text.size());
}

std::string LineOf(FileBuffer& b, int32_t line) {
  std::string s;
  GetLineBytes(b, line, s);
  return s;
}

// Vertical movement lands at the goal x.
Motion LineUp(MotionStart& s) {
  const int32_t to = std::max(0, s.from.line - 1);
  return To(to, s.window.XToIndex(to, s.window.goalX));
}
Motion LineDown(MotionStart& s) {
  const int32_t to = std::min(s.last, s.from.line + 1);
  return To(to, s.window.XToIndex(to, s.window.goalX));
}

Motion CharLeft(MotionStart& s) {
  if (s.from.index > 0) return To(s.from.line, PrevCharIndex(s.text, s.from.index));
  if (s.from.line > 0) return To(s.from.line - 1, LineLength(s.buffer, s.from.line - 1));
  return kStay;
}
Motion CharRight(MotionStart& s) {
  if (s.from.index < LengthOf(s.text)) return To(s.from.line, NextCharIndex(s.text, s.from.index));
  if (s.from.line < s.last) return To(s.from.line + 1, 0);
  return kStay;
}

Motion WordLeft(MotionStart& s) {
  if (s.from.index > 0) return To(s.from.line, WordStart(s.text, s.from.index - 1));
  if (s.from.line == 0) return kRefuse;
  return To(s.from.line - 1, LineLength(s.buffer, s.from.line - 1));
}
Motion WordRight(MotionStart& s) {
  const uint32_t next = NextWordStart(s.text, s.from.index);
  if (next < LengthOf(s.text)) return To(s.from.line, next);
  if (s.from.line >= s.last) return kRefuse;
  return To(s.from.line + 1, 0);
}

Motion LineStart(MotionStart& s) {
  return To(s.from.line, 0);
}
Motion LineEnd(MotionStart& s) {
  return To(s.from.line, LengthOf(s.text));
}
Motion FileStart(MotionStart&) {
  return To(0, 0);
}
Motion FileEnd(MotionStart& s) {
  return To(s.last, LineLength(s.buffer, s.last));
}
Motion WindowTop(MotionStart& s) {
  return To(std::min(s.window.topLine, s.last), 0);
}
Motion WindowBottom(MotionStart& s) {
  return To(std::min(s.window.topLine + s.window.Rows() - 1, s.last), 0);
}

// Select Page Down/Up: a page further when the caret is within three lines of the window's
// edge, then to the window's last (first) line.
Motion PageDown(MotionStart& s) {
  DocumentWindow& w = s.window;
  const int32_t bottom = std::min(w.topLine + w.Rows() - 1, s.last);
  if (s.from.line >= bottom - 3) ScrollLines(w, w.Rows() - 1);
  return WindowBottom(s);
}
Motion PageUp(MotionStart& s) {
  DocumentWindow& w = s.window;
  if (s.from.line <= w.topLine + 3) ScrollLines(w, -(w.Rows() - 1));
  return WindowTop(s);
}

Motion SelectionStart(MotionStart& s) {
  const EditRange& r = s.window.selection.range;
  return To(r.lnFirst, r.ichFirst);
}
// An end past its line's text stands for the next line's start.
Motion SelectionEnd(MotionStart& s) {
  const EditRange& r = s.window.selection.range;
  int32_t l = r.lnLast;
  uint32_t i = r.ichLim;
  if (i > LineLength(s.buffer, l) && l < s.last) {
    ++l;
    i = 0;
  }
  return To(l, std::min(i, LineLength(s.buffer, l)));
}

Motion BlankLine(MotionStart& s, int32_t step) {
  for (int32_t l = s.from.line + step; l >= 0 && l < s.buffer.lineCount; l += step)
    if (IsBlankLine(LineOf(s.buffer, l))) return To(l, 0);
  return kRefuse;
}
Motion BlankLineUp(MotionStart& s) {
  return BlankLine(s, -1);
}
Motion BlankLineDown(MotionStart& s) {
  return BlankLine(s, 1);
}

// The enclosing opening bracket, and the closing one after the caret (a caret before an
// opening bracket goes to its match).
Motion EnclosingOpen(MotionStart& s, char open, char close) {
  const std::optional<TextPoint> p = ScanBackward(s.buffer, s.from, open, close);
  return p ? To(p->line, p->index) : kRefuse;
}
Motion FollowingClose(MotionStart& s, char open, char close) {
  const bool onOpen = s.from.index < LengthOf(s.text) && s.text[s.from.index] == open;
  const std::optional<TextPoint> p =
      ScanForward(s.buffer, s.from, open, close, onOpen ? ScanFrom::After : ScanFrom::At);
  return p ? To(p->line, p->index) : kRefuse;
}
Motion ParenLeft(MotionStart& s) {
  return EnclosingOpen(s, '(', ')');
}
Motion ParenRight(MotionStart& s) {
  return FollowingClose(s, '(', ')');
}
Motion BlockUp(MotionStart& s) {
  return EnclosingOpen(s, '{', '}');
}
Motion BlockDown(MotionStart& s) {
  return FollowingClose(s, '{', '}');
}

using E = Extension;
using C = Collapse;
constexpr GoalX kFollow = GoalX::Follow;
constexpr GoalX kKeep = GoalX::Keep;
constexpr Scroll kShow = Scroll::ToCaret;

// A Select twin extends always; the collapse of a selection never applies to it.
// clang-format off
constexpr MotionRow kMotions[] = {
    {kCmdCursorUp,             LineUp,         E::InExtendMode, C::FromStart, kKeep,   kShow},
    {kCmdSelectLineUp,         LineUp,         E::Always,       C::FromStart, kKeep,   kShow},
    {kCmdCursorDown,           LineDown,       E::InExtendMode, C::FromEnd,   kKeep,   kShow},
    {kCmdSelectLineDown,       LineDown,       E::Always,       C::FromEnd,   kKeep,   kShow},
    {kCmdCursorLeft,           CharLeft,       E::InExtendMode, C::ToStart,   kFollow, kShow},
    {kCmdSelectCharLeft,       CharLeft,       E::Always,       C::ToStart,   kFollow, kShow},
    {kCmdCursorRight,          CharRight,      E::InExtendMode, C::ToEnd,     kFollow, kShow},
    {kCmdSelectCharRight,      CharRight,      E::Always,       C::ToEnd,     kFollow, kShow},
    {kCmdWordLeft,             WordLeft,       E::InExtendMode, C::ToStart,   kFollow, kShow},
    {kCmdSelectWordLeft,       WordLeft,       E::Always,       C::ToStart,   kFollow, kShow},
    {kCmdWordRight,            WordRight,      E::InExtendMode, C::ToEnd,     kFollow, kShow},
    {kCmdSelectWordRight,      WordRight,      E::Always,       C::ToEnd,     kFollow, kShow},
    {kCmdBeginningOfLine,      LineStart,      E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdSelectToStartOfLine,  LineStart,      E::Always,       C::FromStart, kFollow, kShow},
    {kCmdEndOfLine,            LineEnd,        E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdSelectToEndOfLine,    LineEnd,        E::Always,       C::FromStart, kFollow, kShow},
    {kCmdTopOfFile,            FileStart,      E::InExtendMode, C::FromStart, kFollow, Scroll::ToTop},
    {kCmdBottomOfFile,         FileEnd,        E::InExtendMode, C::FromStart, kFollow, Scroll::ToBottom},
    {kCmdTopOfWindow,          WindowTop,      E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdBottomOfWindow,       WindowBottom,   E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdSelectPageDown,       PageDown,       E::Always,       C::FromStart, kFollow, kShow},
    {kCmdSelectPageUp,         PageUp,         E::Always,       C::FromStart, kFollow, kShow},
    {kCmdBeginningOfSelection, SelectionStart, E::Never,        C::FromStart, kFollow, kShow},
    {kCmdEndOfSelection,       SelectionEnd,   E::Never,        C::FromStart, kFollow, kShow},
    {kCmdBlankLineUp,          BlankLineUp,    E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdBlankLineDown,        BlankLineDown,  E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdParenLeft,            ParenLeft,      E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdParenRight,           ParenRight,     E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdBlockUp,              BlockUp,        E::InExtendMode, C::FromStart, kFollow, kShow},
    {kCmdBlockDown,            BlockDown,      E::InExtendMode, C::FromStart, kFollow, kShow},
};
// clang-format on

// The Select commands that pick a unit of text around the selection: the first and last
// position of what they select.
struct Span {
  TextPoint first;
  TextPoint last;
};
using UnitFunction = Span (*)(FileBuffer& b, const EditRange& r);

struct UnitRow {
  CommandNumber command;
  UnitFunction unit;
};

int32_t LastLine(const FileBuffer& b) {
  return b.lineCount > 0 ? b.lineCount - 1 : 0;
}

Span WholeText(FileBuffer& b, const EditRange&) {
  return {{0, 0}, {LastLine(b), kLineEndIndex}};
}
Span CaretLine(FileBuffer&, const EditRange& r) {
  return {{r.lnFirst, 0}, {r.lnFirst, kLineEndIndex}};
}
Span ToTopOfFile(FileBuffer&, const EditRange& r) {
  return {{0, 0}, {r.lnLast, r.ichLim}};
}
Span ToEndOfFile(FileBuffer& b, const EditRange& r) {
  return {{r.lnFirst, r.ichFirst}, {LastLine(b), kLineEndIndex}};
}
// The non-blank lines around the selection, through the first blank line after them.
Span Paragraph(FileBuffer& b, const EditRange& r) {
  const int32_t last = LastLine(b);
  int32_t l1 = r.lnFirst, l2 = r.lnLast;
  while (l1 > 0 && !IsBlankLine(LineOf(b, l1 - 1))) --l1;
  while (l2 < last && !IsBlankLine(LineOf(b, l2 + 1))) ++l2;
  if (l2 < last) ++l2;
  return {{l1, 0}, {l2, kLineEndIndex}};
}
// The words at both ends (an extended selection's end stands for the character before it).
Span Words(FileBuffer& b, const EditRange& r) {
  const std::string t1 = LineOf(b, r.lnFirst);
  const std::string t2 = LineOf(b, r.lnLast);
  const uint32_t i1 = WordStart(t1, std::min(r.ichFirst, LengthOf(t1)));
  const uint32_t endFrom = r.fExtended && r.ichLim > 0 ? r.ichLim - 1 : r.ichLim;
  const uint32_t i2 = std::min(WordEnd(t2, std::min(endFrom, LengthOf(t2))), LengthOf(t2));
  return {{r.lnFirst, i1}, {r.lnLast, i2}};
}
// From after the last period before the caret (blanks skipped) through the next period.
Span Sentence(FileBuffer& b, const EditRange& r) {
  const std::string t = LineOf(b, r.lnFirst);
  const uint32_t i = std::min(r.ichFirst, LengthOf(t));
  const size_t start = i == 0 ? std::string::npos : t.rfind('.', i - 1);
  uint32_t s = start == std::string::npos ? 0 : static_cast<uint32_t>(start + 1);
  while (s < t.size() && (t[s] == ' ' || t[s] == '\t')) ++s;
  const size_t end = t.find('.', i);
  const uint32_t e = end == std::string::npos ? LengthOf(t) : static_cast<uint32_t>(end + 1);
  return {{r.lnFirst, s}, {r.lnFirst, e}};
}

constexpr UnitRow kUnits[] = {
    {kCmdSelectAll, WholeText},           {kCmdSelectLine, CaretLine},
    {kCmdSelectToTopOfFile, ToTopOfFile}, {kCmdSelectToEndOfFile, ToEndOfFile},
    {kCmdSelectParagraph, Paragraph},     {kCmdSelectWord, Words},
    {kCmdSelectSentence, Sentence},
};

template <typename Row>
const Row* FindRow(std::span<const Row> rows, CommandNumber command) {
  for (const Row& row : rows)
    if (row.command == command) return &row;
  return nullptr;
}

CommandStatus ApplyMotion(const TypingState& typing, DocumentWindow& w, const MotionRow& row) {
  FileBuffer& b = w.Buffer();
  const bool extending = row.extension == Extension::Always ||
                         (row.extension == Extension::InExtendMode && typing.extend);
  const CaretMove move = extending ? CaretMove::Extend : CaretMove::Place;
  const EditRange r = w.selection.range;
  // The Select commands move the same end as extend mode does.
  TextPoint from = MovingEnd(w, move);
  if (!extending && r.fExtended) {
    switch (row.collapse) {
      case Collapse::FromStart:
        break;
      case Collapse::FromEnd:
        from = {r.lnLast, r.ichLim};
        break;
      case Collapse::ToStart:
        MoveCaret(w, r.lnFirst, r.ichFirst, CaretMove::Place);
        return CommandStatus::Done;
      case Collapse::ToEnd:
        MoveCaret(w, r.lnLast, std::min(r.ichLim, LineLength(b, r.lnLast)), CaretMove::Place);
        return CommandStatus::Done;
    }
  }
  MotionStart start{w, b, from, LineOf(b, from.line), LastLine(b)};
  start.from.index = std::min(start.from.index, LengthOf(start.text));
  const Motion m = row.motion(start);
  if (m.kind == Motion::Kind::Refuse) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  if (m.kind == Motion::Kind::Stay) return CommandStatus::Done;
  MoveCaret(w, m.to.line, m.to.index, move, row.goal);
  if (row.scroll == Scroll::ToTop) w.topLine = 0;
  if (row.scroll == Scroll::ToBottom) w.topLine = std::max(0, start.last + 1 - w.Rows());
  return CommandStatus::Done;
}

}  // namespace

CommandStatus HandleCursorCommand(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  if (const MotionRow* row = FindRow<MotionRow>(kMotions, command))
    return ApplyMotion(app.typing, *w, *row);
  if (const UnitRow* row = FindRow<UnitRow>(kUnits, command)) {
    const Span span = row->unit(w->Buffer(), w->selection.range);
    SelectText(*w, app.typing, span.first, span.last);
    return CommandStatus::Done;
  }
  return CommandStatus::Failed;
}

}  // namespace codalith
