/*
 * Two BrowseSource kinds feed one list dialog: ProjectSource reads the project's sorted symbol
 * index through its handle, and FileSource exposes the top-level elements of a buffer's parsed
 * symbol list. BrowserRun keeps only shown_, the source positions FilterSymbols picks whenever the
 * filter text or a Criteria box changes, and it formats a row only when the dialog asks for it.
 * The closing buttons are checked in Activated before the dialog goes: the chosen location comes
 * either from the list selection or from the Symbol Info dialog. Run then maps the id that ended
 * the dialog onto a BrowseAction.
 */
#include "project/symbol_browser.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/dialog.h"
#include "base/format.h"
#include "base/list_dialog_events.h"
#include "base/list_filter.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "project/find_definitions.h"
#include "project/open_location.h"
#include "project/symbol_criteria.h"
#include "project/symbol_info_dialog.h"
#include "project/symbol_store.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

// The criteria boxes take consecutive ids from kFirstCriterionId, one per kCriteria entry, so the
// 17 boxes use 200..216.
constexpr int32_t kFilterId = 10, kListId = 11, kJumpId = 20, kInfoId = 21, kReferencesId = 22,
                  kInsertArgsId = 23, kInsertNameId = 24, kListFileId = 25, kCloseId = 26,
                  kFirstCriterionId = 200;
// Where a row's kind and file start (average character widths).
constexpr int32_t kKindColumn = 30, kFileColumn = 44;

// Every answer is read from the project's index through the handle. File paths are cached per
// FileRecord, so drawing many rows of one file reads its record once.
class ProjectSource final : public BrowseSource {
 public:
  explicit ProjectSource(ProjectHandle h) : h_(h) {}
  size_t size() override { return SymbolCount(h_); }
  std::string Name(size_t i) override {
    OpenProject* p = GetProject(h_);
    // A handle whose project is no longer open yields an empty name rather than failing.
    if (!p) return {};
    return std::string(p->symbols.KeyOf(SymbolEntryRecord(SymbolIndexEntry(h_, i))).name);
  }
  uint8_t Type(size_t i) override { return SymbolEntryType(SymbolIndexEntry(h_, i)); }
  std::string Row(size_t i) override {
    SymbolRecord r;
    // A record that cannot be read shows as an empty row, so one damaged record does not stop the
    // list.
    if (!SymbolRecordAt(h_, i, &r)) return {};
    return Format("%s\t%s\t%s", r.name, SymbolTypeName(r.type), StoredPath(r.fileRecord));
  }
  SymbolListRow ListRow(size_t i) override {
    SymbolRecord r;
    if (!SymbolRecordAt(h_, i, &r)) return {};
    return {r.name, StoredPath(r.fileRecord), static_cast<uint32_t>(r.lnFirst)};
  }
  bool Location(size_t i, SymbolLocation* out) override {
    return LocationAtIndex(h_, i, paths_, out);
  }

 private:
  // try_emplace inserts an empty path on the first request. If ReadFileRecord fails, that empty
  // path stays cached and the read is not retried.
  const std::string& StoredPath(int32_t fileRecord) {
    auto [it, fresh] = stored_.try_emplace(fileRecord);
    if (fresh) {
      FileRecord fr;
      if (ReadFileRecord(h_, fileRecord, &fr)) it->second = fr.path;
    }
    return it->second;
  }

  ProjectHandle h_;
  std::unordered_map<int32_t, std::string> stored_;  // FileRecord paths as stored
  std::unordered_map<int32_t, std::string> paths_;   // and in full
};

// Only elements at nesting level 0 with a known type (below kSymbolTypeCount) are listed; top_
// maps each browser position to the element's index in the list.
class FileSource final : public BrowseSource {
 public:
  FileSource(const SymbolList& list, FileBuffer& b) : list_(list), buffer_(b), file_(b.name) {
    FileRecord fr;
    // For a buffer that belongs to a project, the path stored in its FileRecord replaces the
    // buffer's name, so list-file rows match those from the project's index.
    if (b.project >= 0 && ReadFileRecord(b.project, b.projectFile, &fr)) file_ = fr.path;
    const std::vector<ParsedSymbol>& all = list.elements();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].Level() == 0 && all[i].Type() < kSymbolTypeCount)
        top_.push_back(static_cast<uint32_t>(i));
  }
  size_t size() override { return top_.size(); }
  std::string Name(size_t i) override { return At(i).name; }
  uint8_t Type(size_t i) override { return At(i).Type(); }
  std::string Row(size_t i) override {
    return Format("%s\t%s", At(i).name, SymbolTypeName(At(i).Type()));
  }
  // The symbol is in the buffer itself, so a location can always be made.
  bool Location(size_t i, SymbolLocation* out) override {
    *out = LocationOfParsed(At(i), buffer_);
    return true;
  }
  SymbolListRow ListRow(size_t i) override {
    return {At(i).name, file_, static_cast<uint32_t>(At(i).lnFirst)};
  }

 private:
  const ParsedSymbol& At(size_t i) const { return list_.elements()[top_[i]]; }
  const SymbolList& list_;
  FileBuffer& buffer_;
  std::string file_;           // as the project stores it, else the buffer's name
  std::vector<uint32_t> top_;  // the file-level elements of the list
};

// Each run uses its own instance: result_ and fromInfo_ gather their values across the dialog's
// callbacks and are moved out at the end.
class BrowserRun final : public ListDialogEvents {
 public:
  BrowserRun(App& app, BrowseSource& source) : app_(app), source_(source) {}

  BrowseResult Run(std::string_view title, const std::string& filter) {
    // t.title is a raw pointer, so the title is copied into a string that stays alive until
    // RunDialog returns.
    const std::string caption(title);
    DialogTemplate t;
    t.title = caption.c_str();
    t.height = 25;
    t.width = 90;
    t.controls = {
        {0, 2, 1, 9, "S&ymbol:", CT::StaticText},
        {0, 12, 1, 56, "", CT::Edit, 0, kFilterId, 0, 64},
        {2, 2, 13, 66, "", CT::List, cf::kDoubleClickDefault, kListId},
        {2, 72, 1, 14, "Jump", CT::PushButton, cf::kDefault | cf::kCloses, kJumpId},
        {4, 72, 1, 14, "Info..", CT::PushButton, 0, kInfoId},
        {6, 72, 1, 14, "&References", CT::PushButton, cf::kCloses, kReferencesId},
        {8, 72, 1, 14, "Insert w/Args", CT::PushButton, cf::kCloses, kInsertArgsId},
        {10, 72, 1, 14, "Insert Name", CT::PushButton, cf::kCloses, kInsertNameId},
        {12, 72, 1, 14, "List", CT::PushButton, cf::kCloses, kListFileId},
        {14, 72, 1, 14, "Close", CT::PushButton, cf::kCancel, kCloseId},
        {16, 1, 8, 88, "Criteria", CT::GroupBox},
    };
    // Four rows of five boxes, a row and a half apart (positions in hundredths).
    for (size_t i = 0; i < kCriteria.size(); ++i) {
      // For example, box 7 gets row 1700 + 1*150 = 1850 (row 18.5) and column 2 + 2*17 = 36.
      const int32_t row = 1700 + static_cast<int32_t>(i / 5) * 150;
      const int32_t column = 2 + static_cast<int32_t>(i % 5) * 17;
      t.controls.push_back({row, column, 1, 16, kCriteria[i].label, CT::CheckBox, 0,
                            kFirstCriterionId + static_cast<int32_t>(i)});
    }
    t.controls.push_back({0, 0, 0, 0, nullptr, CT::End});
    // The lambda captures this and forwards every dialog event to the ListDialogEvents handler,
    // which calls the overrides below.
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };

    std::string typed = filter;
    int32_t selection = -1;
    // The boxes start from app.symbolCriteria. Activated updates that mask at once on each change,
    // so these bound values are not read back afterwards.
    std::vector<int32_t> boxes(kCriteria.size());
    for (size_t i = 0; i < kCriteria.size(); ++i)
      boxes[i] = (app_.symbolCriteria & CriterionBit(kCriteria[i])) ? 1 : 0;
    // The order of the bound values is the filter text, the list selection, then one int per
    // criteria box.
    DialogData data{&typed, &selection};
    for (int32_t& b : boxes) data.push_back(&b);
    const int32_t id = RunDialog(app_.frontend, t, std::move(data));

    switch (id) {
      case kJumpId:
        result_.action = BrowseAction::Jump;
        break;
      case kReferencesId:
        result_.action = BrowseAction::References;
        break;
      case kInsertArgsId:
        result_.action = BrowseAction::InsertWithArgs;
        break;
      case kInsertNameId:
        result_.action = BrowseAction::InsertName;
        break;
      case kListFileId:
        result_.action = BrowseAction::List;
        // List takes the positions shown when the dialog closed, so they reflect the final filter
        // and criteria.
        result_.listed = std::move(shown_);
        break;
      default:
        result_.action = BrowseAction::Close;
        break;
    }
    // result_ is moved out, which leaves this run object spent.
    return std::move(result_);
  }

 private:
  // The first Refilter uses the starting filter text already placed in the edit. Focus then goes
  // to the edit, so typing narrows the list at once.
  void Opened(Dialog& d) override {
    d.SetListColumns(kListId, {kKindColumn, kFileColumn});
    Refilter(d);
    d.FocusControl(kFilterId);
  }
  size_t RowCount() const override { return shown_.size(); }
  std::string RowText(size_t row) override { return source_.Row(shown_[row]); }

  // Each activation of the filter edit recomputes the list from the whole source with the current
  // text.
  void Activated(Dialog& d, int32_t id) override {
    if (id == kFilterId) return Refilter(d);
    if (id >= kFirstCriterionId &&
        id < kFirstCriterionId + static_cast<int32_t>(kCriteria.size())) {
      // The box's position in kCriteria is its id minus kFirstCriterionId, for example id 203 is
      // "Macro".
      const Criterion& c = kCriteria[static_cast<size_t>(id - kFirstCriterionId)];
      // The bit is stored in app.symbolCriteria right away, so it persists even when the browser
      // ends with Close.
      if (d.GetControlValue(id))
        app_.symbolCriteria |= CriterionBit(c);
      else
        app_.symbolCriteria &= ~CriterionBit(c);
      return Refilter(d);
    }
    switch (id) {
      case kJumpId:
      case kReferencesId:
      case kInsertArgsId:
      case kInsertNameId:
        // When Symbol Info already chose the symbol, result_.chosen holds it and the list is not
        // read again. Otherwise the selected row is turned into a location, and if there is none,
        // RefuseClose keeps the dialog open.
        if (!fromInfo_ && !Selected(d, &result_.chosen)) d.RefuseClose();
        return;
      case kInfoId:
        return Info(d);
      default:
        return;
    }
  }

  // Symbol Info for the selected symbol; its Jump and References end the browser with them.
  void Info(Dialog& d) {
    SymbolLocation l;
    // Symbol Info needs an opened location; if the symbol cannot be resolved or opened, the button
    // does nothing.
    if (!Selected(d, &l) || !OpenLocation(app_, l)) return;
    const InfoChoice choice = ShowSymbolInfo(app_, l);
    // On Jump the opened location is kept rather than released, for the caller to jump to.
    // PressControl then runs the Jump activation with fromInfo_ set, so the close goes through.
    if (choice == InfoChoice::Jump) {
      result_.chosen = std::move(l);
      fromInfo_ = true;
      d.PressControl(kJumpId);
      return;
    }
    // Close and References both release what opening the location did. References still hands the
    // location to the caller afterwards.
    ReleaseLocation(app_, l);
    if (choice == InfoChoice::References) {
      result_.chosen = std::move(l);
      fromInfo_ = true;
      d.PressControl(kReferencesId);
    }
  }

  // The list control's value is a row of shown_, and that row is mapped to a position in the
  // source.
  bool Selected(Dialog& d, SymbolLocation* out) {
    const int32_t item = d.GetControlValue(kListId);
    if (item < 0 || static_cast<size_t>(item) >= shown_.size()) return false;
    return source_.Location(shown_[static_cast<size_t>(item)], out);
  }

  void Refilter(Dialog& d) {
    // The selection moves to the first row whenever any symbols remain, so a closing button always
    // has a target after typing.
    shown_ = FilterSymbols(source_, d.GetControlText(kFilterId), app_.symbolCriteria);
    d.RefreshList(kListId);
    if (!shown_.empty()) d.SelectListItem(kListId, 0);
  }

  // The symbol buttons need a valid selected row; List needs at least one row shown.
  void UpdateEnabled(Dialog& d) override {
    const int32_t item = d.GetControlValue(kListId);
    const bool chosen = item >= 0 && static_cast<size_t>(item) < shown_.size();
    for (int32_t id : {kJumpId, kInfoId, kReferencesId, kInsertArgsId, kInsertNameId})
      d.EnableControl(id, chosen);
    d.EnableControl(kListFileId, !shown_.empty());
  }

  App& app_;
  BrowseSource& source_;
  std::vector<uint32_t> shown_;  // positions in the source, in name order
  BrowseResult result_;
  bool fromInfo_ = false;  // the chosen symbol came from Symbol Info
};

}  // namespace

std::unique_ptr<BrowseSource> ProjectBrowseSource(ProjectHandle h) {
  return std::make_unique<ProjectSource>(h);
}

// The source keeps references to both the list and the buffer.
std::unique_ptr<BrowseSource> FileBrowseSource(const SymbolList& list, FileBuffer& buffer) {
  return std::make_unique<FileSource>(list, buffer);
}

std::vector<uint32_t> FilterSymbols(BrowseSource& source, std::string_view prefix,
                                    uint32_t criteria) {
  // FilterListByPrefix counts in int32_t, so a larger source is cut to INT32_MAX entries.
  const int32_t count = static_cast<int32_t>(std::min<size_t>(source.size(), INT32_MAX));
  // The source is sorted by name, so the names with the prefix form one contiguous range, [first,
  // end).
  const ListRange range = FilterListByPrefix(
      count, [&source](int32_t i) { return source.Name(static_cast<size_t>(i)); }, prefix, 0);
  std::vector<uint32_t> shown;
  const bool all = (criteria & kCriteriaAll) != 0;
  // Only with All is every entry of the range kept, so only then is the exact size known to
  // reserve.
  if (all) shown.reserve(static_cast<size_t>(range.end - range.first));
  for (int32_t i = range.first; i < range.end; ++i)
    if (all || CriteriaShow(criteria, source.Type(static_cast<size_t>(i))))
      shown.push_back(static_cast<uint32_t>(i));
  return shown;
}

BrowseResult RunSymbolBrowser(App& app, std::string_view title, BrowseSource& source,
                              const std::string& filter) {
  // Each call builds a fresh BrowserRun, so no choice or Info state carries over between runs.
  return BrowserRun(app, source).Run(title, filter);
}

}  // namespace codalith
