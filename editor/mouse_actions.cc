/*
 * Turns the front end's mouse messages into actions in document windows. HandleMouseMessage sends
 * a button press to Press, a move to Move and a scroll to Scroll, then refreshes the windows.
 * Press clears any leftover mouse selection, text drag and release rule. It looks the mouse key up
 * in the key table and runs either the window's own click handling (hit zone, then single or
 * double click) or the bound command. While Press runs, the press is recorded in app.mouse.press
 * so that HandleMouseSelectCommand can read it. The moves that follow drive whichever state is
 * active: a text drag in app.mouse.textDrag, or a mouse selection in app.mouse.drag whose release
 * applies the rule waiting in app.mouse.release.
 */
#include "editor/mouse_actions.h"

#include <algorithm>
#include <string>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/core_message.h"
#include "base/frontend.h"
#include "base/key_code.h"
#include "base/status_bar.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/caret_placement.h"
#include "editor/edit_ops.h"
#include "editor/mouse_select.h"
#include "view/document_window.h"
#include "view/window_rows.h"

namespace codalith {
namespace {

// Sets the press being handled for the length of its handling.
class PressScope {
 public:
  // The constructor records the press and the destructor resets it, so the press is set only while
  // Press runs, on every return path. Copying is deleted so that exactly one object resets it.
  PressScope(MouseTracking& mouse, const MousePress& press) : mouse_(mouse) {
    mouse_.press = press;
  }
  ~PressScope() { mouse_.press.reset(); }
  PressScope(const PressScope&) = delete;
  PressScope& operator=(const PressScope&) = delete;

 private:
  MouseTracking& mouse_;
};

// A double click on one of these runs Select Match.
bool StartsMatch(const std::string& text, uint32_t i) {
  // The caller must ensure i < text.size(); the double-click caller checks this first. For '#',
  // spaces and tabs after it are skipped, so "#  ifdef X" counts (it starts with "if"), while
  // "#include" does not.
  switch (text[i]) {
    case '"':
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    case '#': {
      std::string_view rest = std::string_view(text).substr(i + 1);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      return rest.starts_with("if") || rest.starts_with("else") || rest.starts_with("endif");
    }
    default:
      return false;
  }
}

// Clears column mode and selects the line from index 0 to kLineEndIndex, clamped to the buffer,
// with the anchor at the line's start, so the command run next sees exactly that line selected.
void SelectWholeLine(DocumentWindow& w, int32_t line) {
  w.selection.flags &= ~kSelColumn;
  w.selection.range.Set(line, 0, line, kLineEndIndex);
  ClampRange(w.Buffer(), w.selection.range);
  w.anchor = {w.selection.range.lnFirst, 0};
}

// Puts a caret at the pointer: the "(select)" step before a command, and the first step of a
// double click that hands over to Select Match.
void CaretAt(DocumentWindow& w, int32_t line, uint32_t index) {
  // goalX is taken after clamping, so it is the x of the caret as actually placed.
  w.selection.flags &= ~kSelColumn;
  w.selection.range.SetCaret(line, index);
  ClampRange(w.Buffer(), w.selection.range);
  w.goalX = w.IndexToX(w.selection.range.lnFirst, w.selection.range.ichFirst);
  w.AnchorAtSelectionStart();
}

// A file has symbols when its document type has a language or a custom tag type; double clicks in
// the margin then select by symbol rather than by paragraph.
bool HasParser(App& app, const FileBuffer& b) {
  const int type = app.docTypes.TypeForFile(b.name);
  return app.docTypes.LanguageOf(type) != Language::None || app.docTypes.CustomTagType(type) != 0;
}

// A double click in the margin or on either margin icon selects whole symbols or paragraphs from
// that line.
void DoubleClick(App& app, DocumentWindow& w, const HitResult& hit, int32_t x, int32_t y) {
  if (hit.zone == HitZone::Margin || hit.zone == HitZone::SourceLink ||
      hit.zone == HitZone::Bookmark) {
    const bool symbols = HasParser(app, w.Buffer());
    // The symbol mode reads the buffer's list as it stands: bring it up to date first.
    if (symbols) ReparseBuffer(app, w.Buffer(), /*background=*/false);
    BeginMouseSelect(app.mouse.drag, w, x, y, MouseStart::AtPointer,
                     symbols ? SelectionMode::Symbols : SelectionMode::Paragraphs);
    return;
  }
  // characterUnder picks the character whose cell holds x, so a double click on the right half of
  // a '(' still hits the '(' rather than the boundary after it.
  const auto [line, index] = PositionAtPoint(w, x, y, /*characterUnder=*/true);
  std::string text;
  GetLineBytes(w.Buffer(), line, text);
  if (index < text.size() && StartsMatch(text, index)) {
    CaretAt(w, line, index);
    RunCommand(app, kCmdSelectMatch);
    return;
  }
  // A pointer right of the line's last character selects the whole line. For "abc", a double click
  // right of 'c' gives Lines, and one on 'b' gives Words.
  const bool pastEnd =
      index >= text.size() && x > w.IndexToX(line, static_cast<uint32_t>(text.size()));
  BeginMouseSelect(app.mouse.drag, w, x, y, MouseStart::AtPointer,
                   pastEnd ? SelectionMode::Lines : SelectionMode::Words);
}

// Whether (line, index) lies inside the window's stream selection.
bool InsideSelection(const DocumentWindow& w, int32_t line, uint32_t index) {
  // Column selections and carets never count. The range is half-open: a press exactly at the
  // selection's end is outside it, so it starts a new selection instead of a drag.
  const EditRange& r = w.selection.range;
  if (!r.fExtended || w.selection.column()) return false;
  const uint64_t key = PositionKey(line, index);
  return key >= r.StartKey() && key < r.EndKey();
}

// Shows the drop mark at (line, index), or none with line -1: the rows of the old and the new
// mark are drawn again.
void SetDropMark(DocumentWindow& w, int32_t line, uint32_t index) {
  // Rows of the old line and of the new line are flagged for redraw. With line -1 only the old
  // mark's row is flagged, because no row entry with a line >= 0 equals -1.
  if (w.dropLine == line && w.dropIndex == index) return;
  for (RowEntry& e : w.rowCache)
    if (e.line >= 0 && (e.line == w.dropLine || e.line == line)) e.flags |= kRowRedraw;
  w.dropLine = line;
  w.dropIndex = index;
  w.flags |= kWinUpdateRows;
}

// A press inside the selection starts dragging the selected text.
bool BeginTextDrag(App& app, DocumentWindow& w, int32_t x, int32_t y) {
  // The drag records the window and the press position with moved false; the selection itself
  // stays as it is until the release.
  const auto [line, index] = PositionAtPoint(w, x, y);
  if (!InsideSelection(w, line, index)) return false;
  app.mouse.textDrag = {w.id, line, index, false};
  return true;
}

void TrackTextDrag(App& app, const CoreMessage& m) {
  // Moves over any other window are ignored while the drag goes on.
  DocumentWindow* w = app.windows.Find(app.mouse.textDrag.window);
  if (!w || m.window != w->id) return;
  // Above or below the text the window scrolls a line at a time towards the pointer.
  const int32_t lh = std::max(1, w->Metrics().LineHeight(*w));
  if (m.y < 0) ScrollLines(*w, -1);
  if (m.y >= w->Rows() * lh) ScrollLines(*w, 1);
  // y is clamped into the shown rows, so a pointer above or below the text takes its position from
  // the top or bottom row.
  const int32_t y = std::clamp(m.y, 0, std::max(0, w->Rows() * lh - 1));
  const auto [line, index] = PositionAtPoint(*w, m.x, y);
  TextDrag& drag = app.mouse.textDrag;
  // moved stays true once set, so returning to the press point still shows a drop mark there.
  if (line != drag.pressLine || index != drag.pressIndex) drag.moved = true;
  if (!drag.moved) return;
  SetDropMark(*w, line, index);
  ShowDragPosition(line, index);
}

void EndTextDrag(App& app) {
  // The drag is copied and cleared first, so every path below leaves no text drag active.
  const TextDrag drag = app.mouse.textDrag;
  app.mouse.textDrag = {};
  ReleaseStatusMessage();
  DocumentWindow* w = app.windows.Find(drag.window);
  if (!w || !w->buffer) return;
  const int32_t line = w->dropLine;
  const uint32_t index = w->dropIndex;
  SetDropMark(*w, -1, 0);
  // No movement, or no drop mark ever shown, means a plain click: the caret goes to the press
  // point.
  if (!drag.moved || line < 0) {
    CaretAt(*w, drag.pressLine, drag.pressIndex);  // a plain click inside the selection
    return;
  }
  if (InsideSelection(*w, line, index)) return;  // dropped on itself: nothing moves
  // The move goes through the scratch buffer. Without one, or when MoveSelection fails, nothing
  // changes, and the drop mark is already gone.
  FileBuffer* scratch = app.specialBuffers.scratch;
  EditRange dropped;
  if (!scratch || !MoveSelection(*scratch, *w, w->Buffer(), line, index, /*move=*/true, &dropped))
    return;
  // The moved text becomes the new stream selection, anchored at its start and scrolled into view.
  w->selection.flags &= ~kSelColumn;
  w->selection.range = dropped;
  w->AnchorAtSelectionStart();
  MakeCaretVisible(*w, CaretMove::Place);
}

void SingleClick(App& app, DocumentWindow& w, const HitResult& hit, int32_t x, int32_t y) {
  switch (hit.zone) {
    case HitZone::SourceLink:
      SelectWholeLine(w, hit.line);
      RunCommand(app, kCmdJumpToLink);
      return;
    case HitZone::Bookmark:
      SelectWholeLine(w, hit.line);
      RunCommand(app, kCmdMark);
      return;
    case HitZone::Margin:
      BeginMouseSelect(app.mouse.drag, w, x, y, MouseStart::AtPointer, SelectionMode::Lines);
      return;
    case HitZone::BetweenLines:
      if (BeginTextDrag(app, w, x, y)) return;
      // The release rule keeps the selection as it was before the press. After the release a caret
      // from this zone gets the margin flag (see ApplyReleaseRule).
      app.mouse.release = {ReleaseRule::SetMarginOnCaret, w.id, w.selection.range};
      BeginMouseSelect(app.mouse.drag, w, x, y, MouseStart::AtPointer, SelectionMode::Characters);
      return;
    case HitZone::Text:
      if (BeginTextDrag(app, w, x, y)) return;
      // Clicking back onto the same caret clears the margin flag on release; a caret that moved
      // keeps the flag as it was.
      app.mouse.release = {ReleaseRule::ClearMarginIfUnchanged, w.id, w.selection.range};
      BeginMouseSelect(app.mouse.drag, w, x, y, MouseStart::AtPointer, SelectionMode::Characters);
      return;
    case HitZone::None:
      return;
  }
}

// The window's own handling of a left click or double click (row 31).
void OwnClick(App& app, DocumentWindow& w, const CoreMessage& m) {
  // Points outside text and margin do nothing. In help mode only the two margin icons map to
  // commands, and any other zone beeps.
  const HitResult hit = HitTest(w, m.x, m.y);
  if (hit.zone == HitZone::None) return;
  if (app.dispatcher.helpMode) {
    // The dispatcher answers a command in help mode with its help topic and ends help mode.
    if (hit.zone == HitZone::SourceLink)
      RunCommand(app, kCmdJumpToLink);
    else if (hit.zone == HitZone::Bookmark)
      RunCommand(app, kCmdMark);
    else
      PlaySound(kSoundWarning);
    return;
  }
  app.documents->EndTypingRun(app);
  // The kMouseDouble bit of the key code marks a double click.
  if (m.keyCode & kMouseDouble)
    DoubleClick(app, w, hit, m.x, m.y);
  else
    SingleClick(app, w, hit, m.x, m.y);
}

void ApplyReleaseRule(App& app) {
  // The rule is copied and cleared, so it applies at most once per press. It applies only when the
  // drag's window still exists.
  const PendingRelease r = app.mouse.release;
  app.mouse.release = {};
  DocumentWindow* w = app.windows.Find(r.window);
  if (!w || r.rule == ReleaseRule::None) return;
  Selection& s = w->selection;
  // A release that left an extended selection keeps its flags as they are.
  if (s.range.fExtended) return;
  if (r.rule == ReleaseRule::SetMarginOnCaret) {
    s.flags |= kSelMargin;
  } else if (!r.before.fExtended && r.before == s.range) {
    s.flags &= ~kSelMargin;
  }
}

void Press(App& app, const CoreMessage& m) {
  // A press ends any selection still in progress (a release the front end never reported).
  EndMouseSelect(app.mouse.drag, app.windows);
  // An unfinished text drag is dropped without moving any text, and its drop mark is removed.
  if (app.mouse.textDrag.active()) {
    if (DocumentWindow* dragged = app.windows.Find(app.mouse.textDrag.window))
      SetDropMark(*dragged, -1, 0);
    app.mouse.textDrag = {};
  }
  // Only SingleClick sets a new release rule, so any other command's press leaves none.
  app.mouse.release = {};
  DocumentWindow* w = app.windows.Find(m.window);
  if (!w || !w->buffer || !(w->flags & kWinDocument)) return;
  // Windows on the clipboard buffer ignore presses.
  if (w->buffer->role == BufferRole::Clipboard) return;
  // The window is activated before the command runs, because HandleMouseSelectCommand requires the
  // press's window to be the current one.
  app.windows.Activate(w);
  const MouseCommand bound = app.keys.CommandForMouseKey(m.keyCode);
  // Command 0 means the key is unbound: the press only activates the window.
  if (bound.command == 0) return;
  PressScope scope(app.mouse, {w->id, m.x, m.y});
  if (bound.command == kCmdWindowMouse) {
    OwnClick(app, *w, m);
    return;
  }
  // A key bound in its "(select)" form first moves the caret to the pointer.
  if (bound.selectFirst) {
    const auto [line, index] = PositionAtPoint(*w, m.x, m.y);
    CaretAt(*w, line, index);
  }
  RunCommand(app, bound.command);
}

void Move(App& app, const CoreMessage& m) {
  // While a text drag is active, moves never reach the mouse selection. A move without the left
  // button is the release that drops the text.
  if (app.mouse.textDrag.active()) {
    if (m.argument & kMouseLeft)
      TrackTextDrag(app, m);
    else
      EndTextDrag(app);
    return;
  }
  const MouseDrag& drag = app.mouse.drag;
  if (!drag.active()) return;
  // A move without the left button is the release: the selection ends, and then the release rule
  // applies.
  if (!(m.argument & kMouseLeft)) {
    EndMouseSelect(app.mouse.drag, app.windows);
    ApplyReleaseRule(app);
    return;
  }
  // Moves over other windows are ignored, but the drag stays active.
  if (m.window == drag.windowId)
    TrackMouseSelect(app.mouse.drag, app.windows, m.x, m.y, app.clock.NowMs());
}

// A scroll bar, the wheel or the touchpad moves the window under the pointer over its text;
// the caret stays where it is.
void Scroll(App& app, const CoreMessage& m) {
  DocumentWindow* w = app.windows.Find(m.window);
  if (!w || !w->buffer) return;
  // m.argument selects the action and m.x carries its amount. The To… actions turn an absolute
  // target into a step. For example, with topLine 10 and m.x 25, ToLine scrolls by 15 lines.
  switch (static_cast<ScrollAction>(m.argument)) {
    case ScrollAction::Lines:
      ScrollLines(*w, m.x);
      break;
    case ScrollAction::ToLine:
      ScrollLines(*w, m.x - w->topLine);
      break;
    case ScrollAction::Pixels:
      ScrollPixels(*w, m.x);
      break;
    case ScrollAction::ToOffset:
      ScrollPixels(*w, m.x - w->horizontalOffset);
      break;
  }
}

}  // namespace

void HandleMouseMessage(App& app, const CoreMessage& m) {
  // Unknown kinds return before RefreshWindows, so only handled messages cause a refresh.
  if (m.kind == MessageKind::MouseButton)
    Press(app, m);
  else if (m.kind == MessageKind::MouseMove)
    Move(app, m);
  else if (m.kind == MessageKind::Scroll)
    Scroll(app, m);
  else
    return;
  app.frontend.RefreshWindows();
}

CommandStatus HandleMouseSelectCommand(App& app, CommandNumber command) {
  // The press exists only while Press runs. The command run from a menu or key has none, and
  // beeps.
  const std::optional<MousePress> press = app.mouse.press;
  DocumentWindow* w = press ? app.windows.Find(press->window) : nullptr;
  if (!w || w != app.windows.current()) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // Make Column Selection always starts a column selection at the pointer. Select To moves the
  // nearer end of the selection and stays in column mode if the selection already is one.
  if (command == kCmdMakeColumnSelection) {
    BeginMouseSelect(app.mouse.drag, *w, press->x, press->y, MouseStart::AtPointer,
                     SelectionMode::Columns);
  } else {
    BeginMouseSelect(app.mouse.drag, *w, press->x, press->y, MouseStart::ExtendNearerEnd,
                     w->selection.column() ? SelectionMode::Columns : SelectionMode::Characters);
  }
  return CommandStatus::Done;
}

}  // namespace codalith
