/*
 * Runs the Search Files and Replace Files dialogs. FilesDialogRun copies the current search's
 * pattern, replacement and option word, turns the option bits into check box values and builds a
 * file list. Run then lays out the controls and binds their values to its members. Dialog events
 * come back through Event, which refreshes the list, switches between the file list, the folder
 * list and the project's files, and asks Take whether the first button or All may close. After the
 * dialog closes, Run turns the box values back into option bits and returns the taken file and the
 * listed files.
 */
#include "editor/search_files_dialog.h"

#include <optional>
#include <utility>

#include "base/dialog.h"
#include "base/edit_history.h"
#include "base/file_chooser.h"
#include "base/options.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/file_list_dialog.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "search/search_options.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

// Short local names for the header's control ids; box ids run upward from kFirstBoxId, one per
// entry of FilesDialogBoxes.
constexpr int32_t kAllId = kFilesAllId, kPatternId = kFilesPatternId,
                  kReplacementId = kFilesReplacementId, kNameId = kFilesNameId,
                  kListId = kFilesListId, kWholeProjectId = kFilesWholeProjectId,
                  kDirId = kFilesDirId, kBrowseId = kFilesBrowseId, kWordId = kFilesWordId,
                  kFolderLineId = kFilesFolderLineId, kFirstBoxId = kFilesFirstBoxId;
constexpr int32_t kFieldLength = 256;

// File type filters offered by Browse, sources first.
const std::vector<std::string> kBrowseFilters = {
    "Sources (*.c *.h *.cpp *.cxx *.hpp *.hxx *.asm *.inc *.rc *.mak *.java *.jav)",
    "All Files (*)",
};

// A name containing '*', '?' or ';' is read as a file pattern, not as a file or folder name.
bool IsPattern(std::string_view text) {
  return text.find_first_of("*?;") != std::string_view::npos;
}

// Strips spaces and tabs from both ends; for example "  *.c\t" becomes "*.c".
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t')) ++lead;
  return text.substr(lead);
}

// One showing of the dialog. The dialog callback captures this object, which stays alive because
// RunFilesDialog keeps it as a temporary for the whole Run call.
class FilesDialogRun {
 public:
  FilesDialogRun(App& app, FilesDialogKind kind, const std::string& cursorWord)
      : app_(app), kind_(kind), cursorWord_(cursorWord), boxes_(FilesDialogBoxes(kind)) {
    const SearchState& s = CurrentSearch();
    options_ = s.options.flags;
    // With no current pattern, the newest entry of the program's edit history fills the pattern
    // field.
    pattern_ = s.pattern.empty() ? ProgramEditHistory().Front() : s.pattern;
    replacement_ = s.replacement;
    // The list starts as the project's files only when a project is open and the saved option asks
    // for it.
    whole_ = HaveProject() && app.options.Has(opt::kFileListsShowProject);
    for (const FilesDialogBox& b : boxes_)
      values_.push_back(((options_ & b.bit) != 0) != b.inverted);
    // Builds the unfiltered list before the dialog opens, so Opened has something to show.
    Rebuild("");
  }

  FilesDialogResult Run() {
    const bool replace = kind_ == FilesDialogKind::ReplaceFiles;
    DialogTemplate t;
    t.title = replace ? "Replace Files" : "Search Files";
    t.width = 78;
    auto& c = t.controls;
    // Search Files puts Find on row 1, the folder line on 3, the name on 4, the eight-row list on
    // 5 to 12, Whole Project on 13 and the boxes from 15. Replace Files adds New on row 2 and
    // shifts every later row down by one.
    int32_t row = 1;
    c.push_back({row, 2, 1, 11, replace ? "Old:" : "Find:", CT::StaticText});
    c.push_back({row, 14, 1, 46, "", CT::Edit, 0, kPatternId, 0, kFieldLength});
    if (replace) {
      ++row;
      c.push_back({row, 2, 1, 11, "New:", CT::StaticText});
      c.push_back({row, 14, 1, 46, "", CT::Edit, 0, kReplacementId, 0, kFieldLength});
    }
    row += 2;
    c.push_back({row, 2, 1, 58, "", CT::PlainText, 0, kFolderLineId});
    ++row;
    c.push_back({row, 2, 1, 11, "&File Name:", CT::StaticText});
    c.push_back({row, 14, 1, 46, "", CT::Edit, 0, kNameId, 0, kFieldLength});
    ++row;
    c.push_back({row, 2, 8, 58, "", CT::List, cf::kDoubleClickDefault, kListId});
    row += 8;
    c.push_back({row, 2, 1, 20, "&Whole Project", CT::CheckBox, 0, kWholeProjectId});
    row += 2;
    // Boxes fill two columns at x 2 and 32, two per row; box i gets id kFirstBoxId + i, the
    // numbering the header gives.
    for (size_t i = 0; i < boxes_.size(); ++i)
      c.push_back({row + static_cast<int32_t>(i / 2), i % 2 == 0 ? 2 : 32, 1, 29, boxes_[i].label,
                   CT::CheckBox, 0, kFirstBoxId + static_cast<int32_t>(i)});
    // Height adds half the box count rounded up, plus one: nine search boxes from row 15 give 15 +
    // 5 + 1 = 21.
    t.height = row + static_cast<int32_t>((boxes_.size() + 1) / 2) + 1;
    // Buttons sit in their own column at x 63; only the first button and All close the dialog and
    // store the fields.
    c.push_back({1, 63, 1, 13, replace ? "Replace" : "Search", CT::PushButton,
                 cf::kDefault | cf::kCloses | cf::kStores, kOkId});
    c.push_back({3, 63, 1, 13, "&All", CT::PushButton, cf::kCloses | cf::kStores, kAllId});
    c.push_back({5, 63, 1, 13, "&Dir", CT::PushButton, 0, kDirId});
    c.push_back({7, 63, 1, 13, "&Browse..", CT::PushButton, 0, kBrowseId});
    c.push_back({9, 63, 1, 13, "Cancel", CT::PushButton, cf::kCancel, kCancelId});
    c.push_back({11, 63, 1, 13, "W&ord", CT::PushButton, 0, kWordId});
    // The End control terminates the control list.
    c.push_back({0, 0, 0, 0, nullptr, CT::End});
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };

    // Value pointers follow the order in which the edit, list and check box controls were added.
    // The whole-project value is an int32_t copy because whole_ is a bool; whole_ itself follows
    // the box through Activated.
    std::string name;
    int32_t selection = -1;
    int32_t whole = whole_;
    DialogData data{&pattern_};
    if (replace) data.push_back(&replacement_);
    data.push_back(&name);
    data.push_back(&selection);
    data.push_back(&whole);
    for (int32_t& v : values_) data.push_back(&v);

    const int32_t closed = RunDialog(app_.frontend, t, data);
    FilesDialogResult r;
    // Any other close, such as Cancel, returns the default result, whose button is Cancel.
    if (closed != kOkId && closed != kAllId) return r;
    r.button = closed == kOkId ? FilesDialogButton::One : FilesDialogButton::All;
    r.pattern = pattern_;
    r.replacement = replacement_;
    // Starts from the full option word, so bits without a box keep their value; each box sets or
    // clears only its own bit, flipped again for an inverted box.
    r.options = options_;
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const bool on = (values_[i] != 0) != boxes_[i].inverted;
      r.options = on ? (r.options | boxes_[i].bit) : (r.options & ~boxes_[i].bit);
    }
    // taken_ is set only when the first button closes the dialog; list_ is handed over for either
    // button.
    r.file = taken_;
    r.list = std::move(list_);
    return r;
  }

 private:
  bool HaveProject() const { return app_.projects->IsOpen(app_); }
  const std::string& Folder() const { return app_.dirs.workingFolder(); }

  // Leaves folder mode and rebuilds the list with the given patterns, where empty means no filter.
  // The project's file paths are read the first time the project list is needed and are reused
  // after that.
  void Rebuild(const std::string& patterns) {
    folderMode_ = false;
    if (whole_ && !projectRead_) {
      projectFiles_ = app_.projects->FilePaths(app_);
      projectRead_ = true;
    }
    // Outside the project view the source gets no project paths; the last argument is true only
    // while a project is still open.
    list_ = BuildFileList(ProgramFileListSource(app_, whole_ ? &projectFiles_ : nullptr), patterns,
                          whole_ && HaveProject());
    patterns_ = patterns;
  }

  // Call after any change to list_ or whole_: the list is redrawn, the line above it shows the
  // project's folder or the working folder, and Dir is relabelled Files while the folder list is
  // shown.
  void ListChanged(Dialog& d) {
    d.RefreshList(kListId);
    d.SetControlText(kFolderLineId, whole_ ? app_.projects->Directory(app_) : Folder());
    d.SetControlText(kDirId, folderMode_ ? "&Files" : "&Dir");
  }

  // Returns nullptr for no selection, or for an index the list no longer holds after it shrank.
  const FileListEntry* Selected(Dialog& d) const {
    const int32_t item = d.GetControlValue(kListId);
    if (item < 0 || static_cast<size_t>(item) >= list_.size()) return nullptr;
    return &list_[static_cast<size_t>(item)];
  }

  // ItemCount and ItemText serve the list straight from list_, and Opened, Idle and Activated
  // finish with Enable, so the first button and All follow the current state.
  int32_t Event(Dialog& d, DialogEvent event, DialogEventArgs& args) {
    switch (event) {
      case DialogEvent::Opened:
        d.SetListColumns(kListId, {kFileListDirColumn});
        d.EnableControl(kWholeProjectId, HaveProject());
        ListChanged(d);
        Enable(d);
        return 0;
      case DialogEvent::Idle:
        Enable(d);
        return 0;
      case DialogEvent::ItemCount:
        return static_cast<int32_t>(list_.size());
      case DialogEvent::ItemText:
        if (args.item >= 0 && static_cast<size_t>(args.item) < list_.size())
          *args.text = list_[static_cast<size_t>(args.item)].row;
        return 0;
      case DialogEvent::Activated:
        Activated(d, args.id);
        Enable(d);
        return 0;
      default:
        return 0;
    }
  }

  // The first button needs a pattern; All also needs the file list, because All searches list_ and
  // folder mode lists folders.
  void Enable(Dialog& d) {
    const bool pattern = d.ControlHasText(kPatternId);
    d.EnableControl(kOkId, pattern);
    d.EnableControl(kAllId, pattern && !folderMode_);
  }

  void Activated(Dialog& d, int32_t id) {
    switch (id) {
      case kWordId:
        // With no word at the caret, the field is left alone, but focus still moves to it.
        if (!cursorWord_.empty()) d.SetControlText(kPatternId, cursorWord_);
        d.FocusControl(kPatternId);
        return;
      // Activating an entry either enters a folder and lists its subfolders or copies a file's
      // path into the name field for the first button to take.
      case kListId:
        if (const FileListEntry* e = Selected(d)) {
          if (e->tag == kFolderEntry) {
            // The entry's path is resolved against the current working folder before it replaces
            // that folder.
            app_.dirs.working = AbsolutePath(e->path, Folder());
            list_ = FolderList(CurrentFileSystem(), Folder());
            ListChanged(d);
          } else {
            d.SetControlText(kNameId, e->path);
          }
        }
        return;
      case kWholeProjectId:
        // The box can turn the project list on only while a project is open. The saved option is
        // flipped to match, so the next dialog starts the same way, and the configuration is
        // marked changed.
        whole_ = d.GetControlValue(kWholeProjectId) != 0 && HaveProject();
        Rebuild(patterns_);
        ListChanged(d);
        if (app_.options.Has(opt::kFileListsShowProject) != whole_) {
          app_.options.word ^= opt::kFileListsShowProject;
          app_.configuration->MarkChanged(app_);
        }
        return;
      case kDirId:
        // Dir toggles between the file list, rebuilt with the last patterns, and the list of the
        // working folder's subfolders.
        if (folderMode_) {
          Rebuild(patterns_);
        } else {
          folderMode_ = true;
          list_ = FolderList(CurrentFileSystem(), Folder());
        }
        ListChanged(d);
        return;
      case kBrowseId: {
        // The chooser starts from the typed name; the field is changed only when a file is chosen.
        std::string path = d.GetControlText(kNameId);
        if (ChooseOpenFile(app_.frontend, "Open", kBrowseFilters, "", path, /*mustExist=*/true))
          d.SetControlText(kNameId, path);
        d.FocusControl(kNameId);
        return;
      }
      case kOkId:
      case kAllId:
        // A false result from Take refuses the close, so the dialog stays open with its new list
        // or field.
        if (!Take(d, id == kAllId)) d.RefuseClose();
        return;
      default:
        return;
    }
  }

  // The file name field's text taken by "Search"/"Replace" or "All": true when the dialog
  // closes.
  bool Take(Dialog& d, bool all) {
    // An empty field makes the first button use the selected list entry; a folder entry or no
    // selection refuses the close.
    std::string text = Trimmed(d.GetControlText(kNameId));
    if (text.empty() && !all) {
      const FileListEntry* e = Selected(d);
      if (!e || e->tag == kFolderEntry) return false;
      text = e->path;
    }
    // A plain name that is a folder enters it: the project list is turned off, the list shows that
    // folder unfiltered, and the dialog stays open.
    if (!text.empty() && !IsPattern(text)) {
      const std::string full = AbsolutePath(text, Folder());
      if (IsDirectory(full)) {
        app_.dirs.working = full;
        whole_ = false;
        d.SetControlValue(kWholeProjectId, 0);
        Rebuild("");
        d.SetControlText(kNameId, "");
        ListChanged(d);
        return false;
      }
      if (!all) {
        // The first button closes on a plain file name. When the project list is shown and the
        // name has no folder part and no file of that name exists here, the project's file with
        // that base name is used instead of the full path.
        taken_ = FileInProject(text).value_or(full);
        return true;
      }
    }
    // Patterns, or any text in folder mode, rebuild the list. For example, "*.c *.h" with the
    // first button filters the list, clears the field and stays open, while with All it filters
    // the list and then closes.
    if (IsPattern(text) || folderMode_) {
      Rebuild(text);
      ListChanged(d);
      if (!all) {
        d.SetControlText(kNameId, "");
        return false;
      }
    }
    // All closes only when the list holds files; a plain file name that is not a folder leaves the
    // list unchanged.
    return all && !list_.empty();
  }

  // A name that is no file here: the project's file of that name, when the list is the
  // project's.
  std::optional<std::string> FileInProject(const std::string& name) const {
    // Names with a folder part, and lists that are not the project's, are never looked up.
    if (!whole_ || name.find('/') != std::string::npos) return std::nullopt;
    FileStat st;
    // A zero result from Stat means the name exists in the working folder, so the caller keeps its
    // full path.
    if (CurrentFileSystem().Stat(AbsolutePath(name, Folder()), &st) == 0) return std::nullopt;
    // The first project path with that base name is taken, so among same-named files the earliest
    // listed wins.
    for (const std::string& p : projectFiles_)
      if (BaseName(p) == name) return p;
    return std::nullopt;
  }

  App& app_;
  FilesDialogKind kind_;
  std::string cursorWord_;
  std::vector<FilesDialogBox> boxes_;
  // One value per entry of boxes_, bound to the check boxes; a nonzero value means checked.
  std::vector<int32_t> values_;
  uint32_t options_ = 0;
  std::string pattern_;
  std::string replacement_;
  bool whole_ = false;
  // True while the list shows the working folder's subfolders instead of files.
  bool folderMode_ = false;
  bool projectRead_ = false;
  std::vector<std::string> projectFiles_;
  std::vector<FileListEntry> list_;
  // The patterns the list was last built with, reused when Dir or Whole Project rebuilds it.
  std::string patterns_;
  std::string taken_;
};

}  // namespace

// The search kind shows nine boxes and the replace kind seven; both start with Case Sensitive,
// which shows the ignore-case bit inverted.
std::vector<FilesDialogBox> FilesDialogBoxes(FilesDialogKind kind) {
  if (kind == FilesDialogKind::SearchFiles)
    return {{"Case Sensitive", kSearchIgnoreCase, true},
            {"Use Regular Expressions", kSearchRegularExpressions, false},
            {"Find Non-Matching", kSearchFindNonMatching, false},
            {"Whole Words Only", kSearchWholeWords, false},
            {"List File Names", kSearchListFileNames, false},
            {"List Line Numbers", kSearchListLineNumbers, false},
            {"List Line Text", kSearchListLineText, false},
            {"Include Source Links", kSearchIncludeSourceLinks, false},
            {"Normalize File Names", kSearchNormalizeFileNames, false}};
  return {{"Case Sensitive", kSearchIgnoreCase, true},
          {"Use Regular Expressions", kSearchRegularExpressions, false},
          {"One Occurrence/Line", kSearchOneOccurrencePerLine, false},
          {"Whole Words Only", kSearchWholeWords, false},
          {"Preserve Old Case", kSearchPreserveOldCase, false},
          {"Confirm Each Replacement", kSearchConfirmReplacements, false},
          {"Confirm Each File", kSearchConfirmEachFile, false}};
}

FilesDialogResult RunFilesDialog(App& app, FilesDialogKind kind, const std::string& cursorWord) {
  return FilesDialogRun(app, kind, cursorWord).Run();
}

}  // namespace codalith
