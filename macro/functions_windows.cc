// Macro functions on document windows: which is current, their order and buffers, scrolling,
// and their selections as Selection records.

#include <algorithm>
#include <string>

#include "base/frontend.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "buffers/selection.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "editor/file_commands.h"
#include "editor/window_commands.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_record.h"
#include "view/document_window.h"

namespace codalith {
namespace {

constexpr char kInvalidWindow[] = "invalid window handle";
constexpr char kBadSelection[] = "bad Selection record values";

// Resolves the first integer argument to a window. On failure it calls c.Fail and returns null,
// and callers return false.
DocumentWindow* WindowArg(MacroCall& c) {
  DocumentWindow* w = c.interpreter.handles().Window(c.app, c.Int(0));
  if (!w) c.Fail(kInvalidWindow);
  return w;
}

bool ReturnWindow(MacroCall& c, DocumentWindow* w) {
  return c.Return(c.interpreter.handles().OfWindow(w));
}

bool GetCurrentWnd(MacroCall& c) {
  return ReturnWindow(c, c.app.windows.current());
}

bool SetCurrentWnd(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  // The window list is updated first, then the frontend is told which window is now active.
  c.app.windows.Activate(w);
  c.app.frontend.DocumentWindowActivated(w->id);
  return true;
}

// The window after it in the order of activation (the current one first), wrapping around.
bool GetNextWnd(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  // Example: with activation order [A, B, C], the window after A is B and the window after C wraps
  // to A. A window missing from the order gives 0.
  const std::vector<DocumentWindow*>& order = c.app.windows.byActivation();
  auto it = std::find(order.begin(), order.end(), w);
  if (it == order.end()) return c.Return(0);
  ++it;
  return ReturnWindow(c, it == order.end() ? order.front() : *it);
}

// Window states. The row's name says which (the three setters and the three questions share
// one function each).
bool SetWndState(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  // The state is chosen from the name of the table row that invoked this function, so those row
  // names must stay exactly as written. RESTOREWND falls through to Normal, and TOGGLEWNDMAX
  // overrides the choice based on the window's present state.
  const std::string_view name = c.app.dispatcher.rowLookup(c.row).name;
  WindowShow show = name == "MAXIMIZEWND"   ? WindowShow::Maximized
                    : name == "MINIMIZEWND" ? WindowShow::Minimized
                                            : WindowShow::Normal;
  if (name == "TOGGLEWNDMAX")
    show = w->show == WindowShow::Maximized ? WindowShow::Normal : WindowShow::Maximized;
  SetWindowShow(c.app, *w, show);
  return true;
}

bool IsWndState(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  const std::string_view name = c.app.dispatcher.rowLookup(c.row).name;
  // ISWNDRESTORED, and any other row name, asks about Normal.
  const WindowShow asked = name == "ISWNDMAX"   ? WindowShow::Maximized
                           : name == "ISWNDMIN" ? WindowShow::Minimized
                                                : WindowShow::Normal;
  return c.Return(w->show == asked ? 1 : 0);
}

bool GetWndBuf(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(c.interpreter.handles().OfBuffer(w->buffer));
}

// The last window of a buffer closes the buffer (asking about unsaved changes) as Close Window
// does.
bool CloseWnd(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  FileBuffer& b = w->Buffer();
  // When this is the buffer's last window, any edit bracket the interpreter holds on the buffer is
  // ended first. The buffer is then closed with a question about unsaved changes. The call returns
  // true whatever the user answers.
  if (c.app.windows.OfBuffer(b).size() <= 1) {
    c.interpreter.EndBracketOn(b);
    CloseFileBuffer(b, CloseQuestion::Ask, CurrentFileOptions(c.app), MakeFileCloseHooks(c.app));
    return true;
  }
  // The id is copied first because the frontend is told about the close after w is destroyed.
  const WindowId id = w->id;
  c.app.windows.Destroy(w);
  c.app.frontend.DocumentWindowClosed(id);
  // If another window became current after the destroy, the frontend is told to show it as active.
  if (DocumentWindow* now = c.app.windows.current())
    c.app.frontend.DocumentWindowActivated(now->id);
  return true;
}

bool ScrollWndToLine(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  // The line is clamped to the buffer. For example, with 100 lines, last is 99: a request for 250
  // goes to 99, and -5 goes to 0. An empty buffer still gives last = 0.
  const int32_t last = std::max(LineCount(w->Buffer()) - 1, 0);
  MakeLineVisible(*w, std::clamp(c.Int(1), 0, last));
  c.app.frontend.RefreshWindows();
  return true;
}

bool ScrollWndVert(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  ScrollLines(*w, c.Int(1));
  c.app.frontend.RefreshWindows();
  return true;
}

// By columns of the average character width.
bool ScrollWndHoriz(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  const int32_t step = std::max(w->IndexToX(0, 1) - w->IndexToX(0, 0), 1);
  const int64_t offset = static_cast<int64_t>(w->horizontalOffset) + int64_t{c.Int(1)} * step;
  w->horizontalOffset = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, INT32_MAX / 2));
  c.app.frontend.RefreshWindows();
  return true;
}

bool GetWndVertScroll(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(w->topLine);
}

bool GetWndHorizScroll(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(w->horizontalOffset);
}

bool GetWndLineCount(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  // Returns the number of rows the window shows, not the buffer's line count.
  return w && c.Return(w->Rows());
}

// The selection's character positions; for a column selection those of its bounds on the
// first line.
uint32_t FirstIndex(const DocumentWindow& w) {
  const Selection& s = w.selection;
  // A column selection stores pixel bounds, so they are turned into character indexes on its first
  // line.
  return s.column() ? w.XToIndex(s.range.lnFirst, s.xLeft) : s.range.ichFirst;
}
uint32_t LimitIndex(const DocumentWindow& w) {
  const Selection& s = w.selection;
  return s.column() ? w.XToIndex(s.range.lnFirst, s.xRight) : s.range.ichLim;
}

bool GetWndSelLnFirst(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(w->selection.range.lnFirst);
}
bool GetWndSelLnLast(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(w->selection.range.lnLast);
}
bool GetWndSelIchFirst(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(static_cast<int32_t>(FirstIndex(*w)));
}
bool GetWndSelIchLim(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  return w && c.Return(static_cast<int32_t>(LimitIndex(*w)));
}

std::string Field(std::string_view name, int64_t value) {
  return RecordFieldText(name, std::to_string(value));
}

bool GetWndSel(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  const Selection& s = w->selection;
  const EditRange& r = s.range;
  // The selection counts as extended when it is a column selection, spans several lines, or covers
  // at least one character on a single line.
  const bool extended = s.column() || r.lnFirst != r.lnLast || r.ichLim != r.ichFirst;
  // Fields are joined with ";" in a fixed order, and the ich values are the converted indexes from
  // FirstIndex and LimitIndex.
  std::string record = Field("lnFirst", r.lnFirst) + ";" + Field("ichFirst", FirstIndex(*w)) + ";" +
                       Field("lnLast", r.lnLast) + ";" + Field("ichLim", LimitIndex(*w)) + ";" +
                       Field("fExtended", extended ? 1 : 0) + ";" +
                       Field("fRect", s.column() ? 1 : 0);
  // Pixel bounds are appended only for a column selection.
  if (s.column()) record += ";" + Field("xpLeft", s.xLeft) + ";" + Field("xpRight", s.xRight);
  return c.Return(record);
}

// Reads lnFirst, lnLast, ichFirst, ichLim and fRect, and for a column selection xLeft and
// xRight (the names GETWNDSEL writes, xpLeft and xpRight, are taken too).
bool SetWndSel(MacroCall& c) {
  DocumentWindow* w = WindowArg(c);
  if (!w) return false;
  const std::string& rec = c.Str(1);
  auto lnFirst = RecordIntField(rec, "lnFirst");
  auto lnLast = RecordIntField(rec, "lnLast");
  auto ichFirst = RecordIntField(rec, "ichFirst");
  auto ichLim = RecordIntField(rec, "ichLim");
  auto rect = RecordIntField(rec, "fRect");
  if (!lnFirst || !lnLast || !ichFirst || !ichLim || !rect) return c.Fail(kBadSelection);
  // Examples of rejected records: lnFirst 5 with lnLast 4, or the same line with ichLim 3 and
  // ichFirst 6. Since lnFirst >= 0 and lnFirst <= lnLast, lnLast cannot be negative.
  if (*lnFirst < 0 || *ichFirst < 0 || *ichLim < 0 || *lnFirst > *lnLast ||
      (*lnFirst == *lnLast && *ichLim < *ichFirst))
    return c.Fail(kBadSelection);
  std::optional<int32_t> xLeft, xRight;
  // Only fRect exactly 1 makes a column selection; any other value clears the column flag further
  // down.
  if (*rect == 1) {
    xLeft = RecordIntField(rec, "xLeft");
    xRight = RecordIntField(rec, "xRight");
    // xLeft and xRight take priority; the xp names are read only when those are missing. A right
    // bound left of the left bound is rejected.
    if (!xLeft) xLeft = RecordIntField(rec, "xpLeft");
    if (!xRight) xRight = RecordIntField(rec, "xpRight");
    if (!xLeft || !xRight || *xRight < *xLeft) return c.Fail(kBadSelection);
  }
  Selection& s = w->selection;
  s.range.Set(*lnFirst, static_cast<uint32_t>(*ichFirst), *lnLast, static_cast<uint32_t>(*ichLim));
  // Positions past the end of the buffer are pulled back inside by ClampRange rather than
  // rejected.
  ClampRange(w->Buffer(), s.range);
  if (*rect == 1) {
    s.flags |= kSelColumn;
    s.xLeft = *xLeft;
    s.xRight = *xRight;
  } else {
    s.flags &= ~kSelColumn;
  }
  // The anchor is reset to the start of the new selection, then the caret is scrolled into view
  // and the windows are repainted.
  w->AnchorAtSelectionStart();
  MakeCaretVisible(*w, CaretMove::Place);
  c.app.frontend.RefreshWindows();
  return true;
}

// Several rows share SetWndState or IsWndState; those functions read the row's name, so renaming
// an entry changes its behaviour.
constexpr MacroFunctionEntry kFunctions[] = {
    {"GETCURRENTWND", GetCurrentWnd},
    {"SETCURRENTWND", SetCurrentWnd},
    {"GETNEXTWND", GetNextWnd},
    {"GETWNDBUF", GetWndBuf},
    {"CLOSEWND", CloseWnd},
    {"MAXIMIZEWND", SetWndState},
    {"MINIMIZEWND", SetWndState},
    {"RESTOREWND", SetWndState},
    {"TOGGLEWNDMAX", SetWndState},
    {"ISWNDMAX", IsWndState},
    {"ISWNDMIN", IsWndState},
    {"ISWNDRESTORED", IsWndState},
    {"SCROLLWNDTOLINE", ScrollWndToLine},
    {"SCROLLWNDVERT", ScrollWndVert},
    {"SCROLLWNDHORIZ", ScrollWndHoriz},
    {"GETWNDVERTSCROLL", GetWndVertScroll},
    {"GETWNDHORIZSCROLL", GetWndHorizScroll},
    {"GETWNDLINECOUNT", GetWndLineCount},
    {"GETWNDSELLNFIRST", GetWndSelLnFirst},
    {"GETWNDSELLNLAST", GetWndSelLnLast},
    {"GETWNDSELICHFIRST", GetWndSelIchFirst},
    {"GETWNDSELICHLIM", GetWndSelIchLim},
    {"GETWNDSEL", GetWndSel},
    {"SETWNDSEL", SetWndSel},
};

}  // namespace

std::span<const MacroFunctionEntry> WindowFunctions() {
  return kFunctions;
}

}  // namespace codalith
