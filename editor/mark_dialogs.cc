/*
 * Runs the Position Marks and Selection History dialogs over the marks of all open buffers, and
 * describes a line by the innermost parsed symbol around it. Both dialogs list ListedMark
 * snapshots taken when they open; Position Marks refills its list after each removal. Each
 * snapshot keeps a buffer pointer, so GoToMark and Remove check IsLiveBuffer before using it.
 * Going to a mark records the position before and after the move for the jump history.
 */
#include "editor/mark_dialogs.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/dialog.h"
#include "base/format.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/caret_placement.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "parse/symbol_list.h"
#include "platform/fs_util.h"
#include "search/mark_lists.h"
#include "view/document_window.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kNameId = 101;
constexpr int32_t kListId = 102;
constexpr int32_t kSetId = 103;
constexpr int32_t kGoToId = 104;
constexpr int32_t kRemoveId = 105;

// One mark of one open buffer, as the lists show it.
struct ListedMark {
  // Not owned; it may outlive the buffer, which is why uses check IsLiveBuffer.
  FileBuffer* buffer = nullptr;
  std::string name;
  int32_t line = 0;
  uint32_t column = 0;
  int32_t number = 0;
};

std::vector<ListedMark> MarksOfAllBuffers(MarkListKind kind) {
  std::vector<ListedMark> out;
  for (FileBuffer* b : AllFileBuffers()) {
    // Special buffers are left out of both lists.
    if (b->special()) continue;
    if (const MarkList* l = FindMarkList(*b, kind))
      for (const Mark& m : l->marks()) out.push_back({b, m.name, m.line, m.column, m.number});
  }
  return out;
}

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void GoToMark(App& app, const ListedMark& m) {
  if (!IsLiveBuffer(m.buffer)) return;
  RecordCurrentPosition(app);
  if (DocumentWindow* w = ShowBuffer(app, *m.buffer, m.line)) {
    // The line is clamped to the buffer's last line, since the mark's line may lie past the end
    // after edits.
    MoveCaret(*w, std::min(m.line, LastLineIndex(*m.buffer)), m.column, CaretMove::Place);
    RecordCurrentPosition(app);
    app.frontend.RefreshWindows();
  }
}

class PositionMarksRun {
 public:
  explicit PositionMarksRun(App& app) : app_(app) {}

  CommandStatus Run() {
    DocumentWindow* w = app_.windows.current();
    Refill();
    // The name defaults to "a", or to the bookmark already on the caret's line, so Set on that
    // line reuses its name.
    std::string name = "a";
    if (w) {
      const int32_t line = w->selection.range.lnFirst;
      if (const Mark* m = MarkOnLine(w->Buffer(), MarkListKind::Bookmarks, line)) name = m->name;
    }
    DialogTemplate t;
    t.title = "Position Marks";
    t.height = 12;
    t.width = 64;
    t.controls = {
        {0, 1, 1, 8, "&Name:", CT::StaticText},
        {0, 9, 1, 24, "", CT::Edit, 0, kNameId, 0, 256},
        {2, 1, 9, 48, "", CT::List, cf::kDoubleClickDefault, kListId},
        {0, 51, 1, 12, "&Set", CT::PushButton, cf::kDefault | cf::kCloseAndStore, kSetId},
        {2, 51, 1, 12, "&Go To", CT::PushButton, cf::kCloseAndStore, kGoToId},
        {4, 51, 1, 12, "&Remove", CT::PushButton, 0, kRemoveId},
        {6, 51, 1, 12, "Close", CT::PushButton, cf::kCancel, kCancelId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };
    int32_t chosen = -1;
    const int32_t closed = RunDialog(app_.frontend, t, {&name, &chosen});
    if (closed == kSetId) {
      if (!w || name.empty()) return CommandStatus::Failed;
      const EditRange& r = w->selection.range;
      // The bookmark goes at the first line and column of the current selection; a failed set
      // reports Failed.
      if (!SetBookmark(w->Buffer(), name, r.lnFirst, r.ichFirst)) return CommandStatus::Failed;
      app_.frontend.RefreshWindows();
      return CommandStatus::Done;
    }
    if (closed == kGoToId) {
      if (chosen < 0 || static_cast<std::size_t>(chosen) >= marks_.size())
        return CommandStatus::Failed;
      GoToMark(app_, marks_[static_cast<std::size_t>(chosen)]);
      return CommandStatus::Done;
    }
    return CommandStatus::Cancelled;
  }

 private:
  void Refill() {
    marks_ = MarksOfAllBuffers(MarkListKind::Bookmarks);
    // Case-insensitive order by name; stable, so marks with the same name stay in buffer order.
    std::stable_sort(marks_.begin(), marks_.end(), [](const ListedMark& a, const ListedMark& b) {
      return Lower(a.name) < Lower(b.name);
    });
  }

  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(marks_.size());
      case DialogEvent::ItemText:
        if (args.item >= 0 && static_cast<std::size_t>(args.item) < marks_.size()) {
          const ListedMark& m = marks_[static_cast<std::size_t>(args.item)];
          *args.text =
              Format("%-10s %s  Line %d", m.name, WhereLineIs(*m.buffer, m.line), m.line + 1);
        }
        return 0;
      case DialogEvent::Activated:
        if (args.id == kListId) {
          const int32_t i = d.GetControlValue(kListId);
          if (i >= 0 && static_cast<std::size_t>(i) < marks_.size())
            d.SetControlText(kNameId, marks_[static_cast<std::size_t>(i)].name);
        } else if (args.id == kRemoveId) {
          const int32_t i = d.GetControlValue(kListId);
          if (i >= 0 && static_cast<std::size_t>(i) < marks_.size()) {
            const ListedMark& m = marks_[static_cast<std::size_t>(i)];
            if (IsLiveBuffer(m.buffer)) RemoveBookmark(*m.buffer, m.name);
            // The list is a snapshot, so after a removal it is rebuilt rather than edited in
            // place.
            Refill();
            d.RefreshList(kListId);
            app_.frontend.RefreshWindows();
          }
        }
        return 0;
      case DialogEvent::Idle:
        // Set needs a name and a current window; Go To and Remove need a list row.
        d.EnableControl(kSetId, d.ControlHasText(kNameId) && app_.windows.current() != nullptr);
        d.EnableControl(kGoToId, d.GetControlValue(kListId) >= 0);
        d.EnableControl(kRemoveId, d.GetControlValue(kListId) >= 0);
        return 0;
      default:
        return 0;
    }
  }

  App& app_;
  std::vector<ListedMark> marks_;
};

}  // namespace

std::string WhereLineIs(const FileBuffer& buffer, int32_t line) {
  std::string file = buffer.displayName.empty() ? BaseName(buffer.name) : buffer.displayName;
  // SymbolsOf takes a non-const buffer, hence the cast.
  const BufferSymbols& symbols = SymbolsOf(const_cast<FileBuffer&>(buffer));
  const ParsedSymbol* inner = nullptr;
  if (symbols.list) {
    for (const ParsedSymbol& s : symbols.list->elements()) {
      // Symbols with no lines, and symbols that do not contain the line, are skipped.
      if (s.lineCount == 0 || line < static_cast<int32_t>(s.lnFirst) ||
          line > static_cast<int32_t>(s.LnLast()))
        continue;
      if (!inner || s.lnFirst > inner->lnFirst) inner = &s;
    }
  }
  return inner ? inner->name + " in " + file : file;
}

CommandStatus HandleMarkDialog(App& app, CommandNumber) {
  return PositionMarksRun(app).Run();
}

CommandStatus HandleSelectionHistory(App& app, CommandNumber) {
  std::vector<ListedMark> marks = MarksOfAllBuffers(MarkListKind::History);
  std::stable_sort(marks.begin(), marks.end(), [](const ListedMark& a, const ListedMark& b) {
    // Numbers are compared as unsigned values, and the order is stable for equal numbers.
    return static_cast<uint32_t>(a.number) < static_cast<uint32_t>(b.number);
  });
  DialogTemplate t;
  t.title = "Selection History";
  t.height = 12;
  t.width = 64;
  t.controls = {
      {0, 1, 10, 48, "", CT::List, cf::kDoubleClickDefault, kListId},
      {0, 51, 1, 12, "&Go To", CT::PushButton, cf::kOk, kOkId},
      {2, 51, 1, 12, "Close", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  t.callback = [&marks](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::ItemCount) return static_cast<int32_t>(marks.size());
    if (event == DialogEvent::ItemText && args.item >= 0 &&
        static_cast<std::size_t>(args.item) < marks.size()) {
      const ListedMark& m = marks[static_cast<std::size_t>(args.item)];
      *args.text = Format("%s  Line %d", WhereLineIs(*m.buffer, m.line), m.line + 1);
    }
    if (event == DialogEvent::Idle) d.EnableControl(kOkId, d.GetControlValue(kListId) >= 0);
    return 0;
  };
  // The newest position is chosen at first: Enter goes back there.
  int32_t chosen = static_cast<int32_t>(marks.size()) - 1;
  if (RunDialog(app.frontend, t, {&chosen}) != kOkId) return CommandStatus::Cancelled;
  // Guards an empty history, where the initial choice is -1.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= marks.size()) return CommandStatus::Failed;
  GoToMark(app, marks[static_cast<std::size_t>(chosen)]);
  return CommandStatus::Done;
}

}  // namespace codalith
