/*
 * Commands of the Window menu, acting on app.windows. Most take the ordinary windows (those
 * flagged kWinDocument) in activation order, with the current window first. Show states change
 * through SetWindowShow and activation through Activate, so the frontend hears of each change.
 * Last Window keeps a static cycle state across the presses of one Ctrl hold.
 */
#include "editor/window_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/format.h"
#include "base/frontend.h"
#include "base/key_code.h"
#include "base/list_dialog_events.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/edit_ops.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "view/document_window.h"

namespace codalith {

namespace {

// Accepts null and gives false for it.
bool Ordinary(const DocumentWindow* w) {
  return w && (w->flags & kWinDocument);
}

std::vector<DocumentWindow*> OrdinaryWindows(App& app) {
  std::vector<DocumentWindow*> out;
  for (DocumentWindow* w : app.windows.byActivation())
    if (Ordinary(w)) out.push_back(w);
  return out;
}

void Activate(App& app, DocumentWindow* w) {
  app.windows.Activate(w);
  app.frontend.DocumentWindowActivated(w->id);
  app.frontend.RefreshWindows();
}

// Tile One Window and Tile Two Windows: every ordinary window but `keep` is minimized, those
// are restored, and they share the area one above the other.
void TileOnly(App& app, const std::vector<DocumentWindow*>& keep) {
  // Other windows are minimized first; the kept ones are restored and tiled in the order given,
  // which Split Window uses to put the new window first.
  for (DocumentWindow* w : OrdinaryWindows(app))
    if (std::find(keep.begin(), keep.end(), w) == keep.end())
      SetWindowShow(app, *w, WindowShow::Minimized);
  std::vector<WindowId> ids;
  for (DocumentWindow* w : keep) {
    SetWindowShow(app, *w, WindowShow::Normal);
    ids.push_back(w->id);
  }
  app.frontend.ArrangeDocumentWindows(WindowArrangement::TileHorizontal, ids);
  app.frontend.RefreshWindows();
}

// The names the Link Window dialog lists: the file's name, and for a file shown in several
// windows the window's number among them (":2").
std::string WindowName(App& app, const DocumentWindow& w) {
  const FileBuffer& b = w.Buffer();
  // Uses the display name when there is one, else the buffer name.
  std::string name = b.displayName.empty() ? b.name : b.displayName;
  std::vector<DocumentWindow*> same;
  for (DocumentWindow* o : app.windows.byCreation())
    if (o->buffer == w.buffer && Ordinary(o)) same.push_back(o);
  if (same.size() > 1) {
    // Numbered in the order they were made (byCreation is newest first).
    const auto at = std::find(same.rbegin(), same.rend(), &w);
    // Counts from the oldest window. For example, byCreation C, B, A reversed is A, B, C, so B is
    // named ":2".
    name += Format(":%d", static_cast<int>(at - same.rbegin()) + 1);
  }
  return name;
}

// Last Window's cycle: the windows in the order they had at the first press, and the Ctrl hold
// it belongs to.
struct LastWindowCycle {
  // The Ctrl hold id at the first press; 0 means no hold and never counts as a repeat.
  uint64_t hold = 0;
  WindowId origin;  // the window current at the first press
  // Pressing Shift or letting it go starts a new cycle.
  bool shift = false;
};

// The cycle persists across calls, so later presses in one hold can see the first press.
LastWindowCycle& Cycle() {
  static LastWindowCycle cycle;
  return cycle;
}

// Supplies the Link Window list from fixed rows; its other events do nothing.
class LinkWindowEvents final : public ListDialogEvents {
 public:
  explicit LinkWindowEvents(std::vector<std::string> rows) : rows_(std::move(rows)) {}

 private:
  void Opened(Dialog&) override {}
  size_t RowCount() const override { return rows_.size(); }
  std::string RowText(size_t row) override { return rows_[row]; }
  void UpdateEnabled(Dialog&) override {}
  void Activated(Dialog&, int32_t) override {}

  std::vector<std::string> rows_;
};

}  // namespace

void CloseJustThisWindow(App& app, DocumentWindow* w) {
  // The id is saved first, since w is not used once Destroy has run.
  const WindowId id = w->id;
  app.windows.Destroy(w);
  app.frontend.DocumentWindowClosed(id);
  // Whichever window app.windows makes current after the close is reported to the frontend as
  // activated.
  if (DocumentWindow* now = app.windows.current()) app.frontend.DocumentWindowActivated(now->id);
}

DocumentWindow* OpenWindowOn(App& app, FileBuffer& buffer) {
  DocumentWindow* w = app.windows.Create(buffer);
  if (!w) return nullptr;
  app.frontend.DocumentWindowOpened(w->id,
                                    buffer.displayName.empty() ? buffer.name : buffer.displayName);
  app.frontend.DocumentWindowActivated(w->id);
  return w;
}

// The new window takes the top line, selection and horizontal offset of `like`, with the anchor at
// the selection's start.
DocumentWindow* OpenAnotherWindow(App& app, const DocumentWindow& like) {
  const int32_t top = like.topLine;
  const Selection selection = like.selection;
  const int32_t offset = like.horizontalOffset;
  DocumentWindow* w = OpenWindowOn(app, like.Buffer());
  if (!w) return nullptr;
  w->topLine = top;
  w->selection = selection;
  w->horizontalOffset = offset;
  w->AnchorAtSelectionStart();
  app.frontend.RefreshWindows();
  return w;
}

void SetWindowShow(App& app, DocumentWindow& window, WindowShow show) {
  window.show = show;
  app.frontend.DocumentWindowShown(window.id, show);
}

CommandStatus HandleNewWindow(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  return OpenAnotherWindow(app, *w) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleZoomWindow(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  // Toggles between maximized and normal; a minimized window becomes maximized.
  SetWindowShow(app, *w,
                w->show == WindowShow::Maximized ? WindowShow::Normal : WindowShow::Maximized);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleSelectNextWindow(App& app, CommandNumber command) {
  const std::vector<DocumentWindow*> order = app.windows.byActivation();
  if (order.size() < 2) return CommandStatus::Failed;
  DocumentWindow* from = order.front();
  // Next goes to the second window and sends the old front to the back, so repeated presses visit
  // every window; Previous goes to the last window and changes nothing else.
  DocumentWindow* to = command == kCmdSelectPreviousWindow ? order.back() : order[1];
  // The position is recorded before and after the switch, so the jump history holds both windows.
  RecordCurrentPosition(app);
  Activate(app, to);
  if (command != kCmdSelectPreviousWindow) app.windows.SendToBack(from);
  RecordCurrentPosition(app);
  return CommandStatus::Done;
}

CommandStatus HandleLastWindow(App& app, CommandNumber) {
  const std::vector<DocumentWindow*> order = app.windows.byActivation();
  if (order.size() < 2) return CommandStatus::Failed;
  LastWindowCycle& cycle = Cycle();
  const uint64_t hold = app.frontend.CtrlHold();
  const bool shift = (app.frontend.HeldModifiers() & kKeyShift) != 0;
  // A press repeats the cycle only within the same nonzero Ctrl hold, with the same Shift state,
  // while the first press's window still exists.
  const bool repeat = hold != 0 && hold == cycle.hold && shift == cycle.shift &&
                      app.windows.Find(cycle.origin) != nullptr;
  if (!repeat) cycle = {hold, order.front()->id, shift};

  DocumentWindow* to = nullptr;
  if (shift) {
    // The last ordinary document window of the activation list.
    const std::vector<DocumentWindow*> ordinary = OrdinaryWindows(app);
    to = ordinary.back();
  } else if (!repeat) {
    to = order[1];
  } else {
    // The window that follows the first press's window now; at the end, the one after the head.
    const auto at = std::find(order.begin(), order.end(), app.windows.Find(cycle.origin));
    // For example, with the order now B, A, C and origin A, this goes to C; when the origin is
    // last, it goes to order[1].
    to = at + 1 < order.end() ? *(at + 1) : order[1];
  }
  // A target that is already current needs no switch and records no position.
  if (to == order.front()) return CommandStatus::Done;
  RecordCurrentPosition(app);
  Activate(app, to);
  RecordCurrentPosition(app);
  return CommandStatus::Done;
}

CommandStatus HandleArrangeWindows(App& app, CommandNumber command) {
  // Cascade and Tile Vertical are named here; any other command tiles horizontally.
  const WindowArrangement how = command == kCmdCascadeWindows ? WindowArrangement::Cascade
                                : command == kCmdTileVertical ? WindowArrangement::TileVertical
                                                              : WindowArrangement::TileHorizontal;
  std::vector<WindowId> ids;
  for (DocumentWindow* w : OrdinaryWindows(app)) {
    // Minimized windows are left out of the arrangement and stay minimized.
    if (w->show == WindowShow::Minimized) continue;
    SetWindowShow(app, *w, WindowShow::Normal);
    ids.push_back(w->id);
  }
  app.frontend.ArrangeDocumentWindows(how, ids);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleTileWindows(App& app, CommandNumber command) {
  const std::vector<DocumentWindow*> ordinary = OrdinaryWindows(app);
  DocumentWindow* w = app.windows.current();
  if (!w || ordinary.empty()) return CommandStatus::Failed;
  std::vector<DocumentWindow*> keep{w};
  // Tile Two adds the most recently active other ordinary window; with none, it tiles the current
  // window alone.
  if (command == kCmdTileTwoWindows) {
    // The most recently used other window.
    for (DocumentWindow* o : ordinary)
      if (o != w) {
        keep.push_back(o);
        break;
      }
  }
  TileOnly(app, keep);
  return CommandStatus::Done;
}

CommandStatus HandleSplitWindow(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  // Split Window toggles: when another ordinary window shows the same buffer, the first such
  // window is closed and the current one maximized.
  for (DocumentWindow* o : OrdinaryWindows(app)) {
    if (o == w || o->buffer != w->buffer) continue;
    CloseJustThisWindow(app, o);
    SetWindowShow(app, *w, WindowShow::Maximized);
    app.frontend.RefreshWindows();
    return CommandStatus::Done;
  }
  // Otherwise it opens a second window on the buffer and tiles the pair, the new window first.
  DocumentWindow* other = OpenAnotherWindow(app, *w);
  if (!other) return CommandStatus::Cancelled;
  TileOnly(app, {other, w});
  return CommandStatus::Done;
}

CommandStatus HandleSyncFileWindows(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  for (DocumentWindow* o : OrdinaryWindows(app)) {
    if (o == w || o->buffer != w->buffer) continue;
    // Other windows on the same buffer take the current top line and are fully redrawn.
    o->topLine = w->topLine;
    o->flags |= kWinRedrawAll;
  }
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleLinkWindow(App& app, CommandNumber) {
  using CT = ControlType;
  namespace cf = control_flag;
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  struct Named {
    std::string name;
    DocumentWindow* window;
  };
  std::vector<Named> others;
  for (DocumentWindow* o : app.windows.byCreation())
    if (o != w && Ordinary(o)) others.push_back({WindowName(app, *o), o});
  // Sorted by name; stable_sort keeps creation order, newest first, among equal names.
  std::stable_sort(others.begin(), others.end(),
                   [](const Named& a, const Named& b) { return a.name < b.name; });
  std::vector<std::string> rows{"<none>"};
  int32_t selection = 0;
  for (const Named& n : others) {
    if (n.window == w->linkedWindow) selection = static_cast<int32_t>(rows.size());
    rows.push_back(n.name);
  }
  constexpr int32_t kListId = 101;
  constexpr int32_t kTwoWayId = 102;
  LinkWindowEvents events(rows);
  DialogTemplate t{.height = 14,
                   .width = 60,
                   .title = "Link Window",
                   .controls = {{1, 2, 1, 40, "Link Window To:", CT::StaticText},
                                {2, 2, 9, 40, "", CT::List, cf::kDoubleClickDefault, kListId},
                                {12, 2, 1, 30, "Two Way", CT::CheckBox, 0, kTwoWayId},
                                {2, 45, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId},
                                {4, 45, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
                                {0, 0, 0, 0, nullptr, CT::End}}};
  t.callback = [&events](Dialog& d, DialogEvent event, DialogEventArgs& args) {
    return events.Event(d, event, args);
  };
  // Two Way starts checked.
  int32_t twoWay = 1;
  if (RunDialog(app.frontend, t, {&selection, &twoWay}) != kOkId) return CommandStatus::Cancelled;
  if (selection <= 0 || static_cast<size_t>(selection) > others.size()) {
    DocumentWindow* old = w->linkedWindow;
    w->linkedWindow = nullptr;
    if (twoWay && old && old->linkedWindow == w) old->linkedWindow = nullptr;
    return CommandStatus::Done;
  }
  DocumentWindow* to = others[static_cast<size_t>(selection) - 1].window;
  w->linkedWindow = to;
  // A one-way link leaves the target's own link as it was.
  if (twoWay) to->linkedWindow = w;
  return CommandStatus::Done;
}

CommandStatus HandleLinkAllWindows(App& app, CommandNumber) {
  // Only linking all windows asks first; unlinking them toggles at once.
  if (!app.windows.allLinked &&
      Alert(AlertKind::OkCancel, "OK to link all windows so they will scroll together?") !=
          AlertButton::Ok)
    return CommandStatus::Cancelled;
  app.windows.allLinked = !app.windows.allLinked;
  return CommandStatus::Done;
}

CommandStatus HandleRedrawScreen(App& app, CommandNumber) {
  // Marks every window, ordinary or not, for a full redraw.
  for (DocumentWindow* w : app.windows.byCreation()) w->flags |= kWinRedrawAll | kWinUpdateRows;
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleShowClipboard(App& app, CommandNumber) {
  FileBuffer* clipboard = app.specialBuffers.clipboard;
  if (!clipboard) return CommandStatus::Failed;
  // The system clipboard is copied into the clipboard buffer before the buffer is shown.
  SyncClipboardFromSystem(app.specialBuffers);
  return ShowBuffer(app, *clipboard, -1) ? CommandStatus::Done : CommandStatus::Failed;
}

}  // namespace codalith
