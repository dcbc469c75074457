/*
 * Runs the modal file list dialog: a name field over a list of project or folder files, with
 * buttons that take one file, act on one file, take the whole list, switch to folder rows or
 * browse. FileListRun holds the shown list, the Whole Project and Subdirs states and the taken
 * path; the dialog asks it for rows and reports each control activation to Activated. Text taken
 * from the field goes through Press, which enters a folder and relists, lists by pattern, or hands
 * a file name to TakeFile, and says whether the dialog may close.
 */
#include "editor/file_list_dialog.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/alerts.h"
#include "base/dialog.h"
#include "base/file_chooser.h"
#include "base/list_dialog_events.h"
#include "base/options.h"
#include "core/app.h"
#include "core/services.h"
#include "parse/wildcard.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kSingleId = 83, kDirId = 84, kFolderLineId = 85, kNameId = 86, kListId = 87,
                  kWholeProjectId = 88, kSubdirsId = 89, kBrowseId = 90;

const std::vector<std::string> kBrowseFilters = {
    "Sources (*.c *.h *.cpp *.cxx *.hpp *.hxx *.asm *.inc *.rc *.mak *.java *.jav)",
    "All Files (*)",
    "Include Files (*.h *.hpp *.hxx *.inc)",
    "Text (*.txt *.bat *.ini)",
};

// Which button pressed the field's text.
enum class Take { First, Single, All };

bool IsPattern(std::string_view text) {
  return text.find_first_of("*?;") != std::string_view::npos;
}

// Text with a '/', a lone "." or "..", or a leading '~' is treated as a place to move to rather
// than as a file name.
bool IsPathLike(std::string_view text) {
  return text.find('/') != std::string_view::npos || text == ".." || text == "." ||
         (!text.empty() && text[0] == '~');
}

// Trailing blanks and a trailing separator dropped; "~/" stands for the home folder.
std::string Tidy(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A lone "/" keeps its slash, so the root stays a path.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  // "~/src/" loses its trailing slash and becomes the home folder followed by "/src"; other text
  // beginning with '~' is left as it is.
  if (text == "~" || text.rfind("~/", 0) == 0) text = HomeDirectory() + text.substr(1);
  return text;
}

class FileListRun final : public ListDialogEvents {
 public:
  FileListRun(App& app, const FileListDialogOptions& options)
      : app_(app), options_(options), fs_(CurrentFileSystem()) {
    // Whole Project starts on only when the caller allows it, a project is open and the saved
    // option asks for project lists.
    wholeProject_ =
        options.allowWholeProject && HaveProject() && app.options.Has(opt::kFileListsShowProject);
    subdirs_ = options.subdirs;
    // The first list follows options.start, not the Whole Project state.
    Rebuild(options.presetPattern, options.start == FileListStart::ProjectFiles && HaveProject());
  }

  FileListDialogResult Run() {
    const std::string title = options_.title.empty() ? "Codalith" : options_.title;
    DialogTemplate t;
    // The template holds a pointer into `title`, so that string must live until RunDialog returns.
    t.title = title.c_str();
    t.height = 19;
    t.width = 72;
    t.controls = {
        {0, 2, 1, 54, "", CT::PlainText, 0, kFolderLineId},
        {150, 2, 1, 11, "File &Name:", CT::StaticText},
        {150, 14, 1, 42, "", CT::Edit, 0, kNameId, 0, 256},
        {3, 2, 13, 54, "", CT::List, cf::kDoubleClickDefault, kListId},
        {1650, 2, 1, 20, "&Whole Project", CT::CheckBox, 0, kWholeProjectId},
        {1650, 24, 1, 20, "S&ubdirs Also", CT::CheckBox, 0, kSubdirsId},
        {1, 59, 1, 12, options_.firstButton.c_str(), CT::PushButton, cf::kDefault | cf::kCloses,
         kOkId},
        {3, 59, 1, 12, "&All", CT::PushButton, cf::kCloses, kFileListAllId},
        {5, 59, 1, 12, "&Single", CT::PushButton, 0, kSingleId},
        {7, 59, 1, 12, "&Dir", CT::PushButton, 0, kDirId},
        {9, 59, 1, 12, options_.cancelLabel.c_str(), CT::PushButton, cf::kCancel, kCancelId},
        {11, 59, 1, 12, "&Browse..", CT::PushButton, 0, kBrowseId},
        {0, 0, 0, 0, nullptr, CT::End},
    };
    t.callback = [this](Dialog& d, DialogEvent event, DialogEventArgs& args) {
      return Event(d, event, args);
    };
    std::string field = options_.path;
    int32_t selection = -1, whole = wholeProject_, subdirs = subdirs_;
    FileListDialogResult result;
    result.button = RunDialog(app_.frontend, t, {&field, &selection, &whole, &subdirs});
    // Any ending other than OK or All is reported as Cancel.
    if (result.button != kOkId && result.button != kFileListAllId) result.button = kCancelId;
    // The list is moved out, so after All the caller gets exactly the rows that were shown.
    result.list = std::move(list_);
    result.path = taken_;
    result.subdirs = subdirs_;
    return result;
  }

 private:
  bool HaveProject() const { return app_.projects->IsOpen(app_); }
  // The project's paths are read when a list or a lookup first needs them: a dialog that only
  // shows folders never reads the file records of a large project.
  const std::vector<std::string>& ProjectFiles() {
    // Read at most once per dialog: the flag is set even when no project is open, so later calls
    // return the same, possibly empty, vector.
    if (!projectFilesRead_ && HaveProject()) projectFiles_ = app_.projects->FilePaths(app_);
    projectFilesRead_ = true;
    return projectFiles_;
  }
  const std::string& Folder() const { return app_.dirs.workingFolder(); }

  void Rebuild(const std::string& pattern, bool fromProject) {
    // Every rebuild leaves folder mode, so the Dir button reads "&Dir" again once the list is
    // refreshed.
    folderMode_ = false;
    const FileListSource source =
        ProgramFileListSource(app_, fromProject ? &ProjectFiles() : nullptr, options_.filter);
    list_ = BuildFileList(source, pattern, fromProject);
  }

  size_t RowCount() const override { return list_.size(); }
  std::string RowText(size_t row) override { return list_[row].row; }

  void Opened(Dialog& d) override {
    d.ShowControlsById(kWholeProjectId, kWholeProjectId, options_.allowWholeProject);
    d.ShowControlsById(kFileListAllId, kFileListAllId, options_.showAll);
    d.ShowControlsById(kSingleId, kSingleId, static_cast<bool>(options_.singleAction));
    d.ShowControlsById(kSubdirsId, kSubdirsId, options_.showSubdirs);
    d.SetControlValue(kWholeProjectId, wholeProject_);
    // The tab stop lines up the "<DIR>" part of folder rows ("name\t<DIR>").
    d.SetListColumns(kListId, {kFileListDirColumn});
    d.LinkEditToList(kListId, kNameId);
    ShowFolder(d);
    UpdateEnabled(d);
    d.FocusControl(kNameId);
  }

  void UpdateEnabled(Dialog& d) override {
    // OK and Single need field text or a selected row; All needs a non-empty list and stays off
    // while folder rows are shown.
    const bool text = d.ControlHasText(kNameId) || SelectedEntry(d) != nullptr;
    d.EnableControl(kOkId, text);
    d.EnableControl(kSingleId, text);
    d.EnableControl(kFileListAllId, !list_.empty() && !folderMode_);
    d.EnableControl(kWholeProjectId, HaveProject());
  }

  void ShowFolder(Dialog& d) {
    d.SetControlText(kFolderLineId, Folder());
    d.SetControlText(kDirId, folderMode_ ? "&File" : "&Dir");
  }

  void ListChanged(Dialog& d) {
    d.RefreshList(kListId);
    ShowFolder(d);
  }

  const FileListEntry* SelectedEntry(Dialog& d) {
    int32_t item = d.GetControlValue(kListId);
    if (item < 0 || static_cast<size_t>(item) >= list_.size()) return nullptr;
    return &list_[static_cast<size_t>(item)];
  }

  // The path an entry stands for in the field.
  std::string EntryPath(const FileListEntry& e) const {
    // Folder rows keep their bare name ("..", "src"), which Press then treats as a path or a
    // folder name relative to the current folder.
    if (e.tag == kFolderEntry) return e.path;
    return AbsolutePath(e.path, Folder());
  }

  void Activated(Dialog& d, int32_t id) override {
    switch (id) {
      case kListId:
        if (const FileListEntry* e = SelectedEntry(d)) d.SetControlText(kNameId, EntryPath(*e));
        return;
      case kDirId:
        if (folderMode_) {
          // Leaving folder mode rebuilds from the preset pattern, not from a pattern typed
          // earlier.
          Rebuild(options_.presetPattern, wholeProject_);
        } else {
          folderMode_ = true;
          list_ = FolderList(fs_, Folder());
        }
        ListChanged(d);
        d.FocusControl(kNameId);
        return;
      case kWholeProjectId:
        wholeProject_ = d.GetControlValue(kWholeProjectId) != 0;
        Rebuild(options_.presetPattern, wholeProject_);
        ListChanged(d);
        // The check box also flips the saved option and marks the configuration changed, so the
        // next dialog starts the same way.
        if (app_.options.Has(opt::kFileListsShowProject) != wholeProject_) {
          app_.options.word ^= opt::kFileListsShowProject;
          app_.configuration->MarkChanged(app_);
        }
        return;
      case kSubdirsId:
        subdirs_ = d.GetControlValue(kSubdirsId) != 0;
        return;
      case kBrowseId: {
        std::string path = d.GetControlText(kNameId);
        const std::string title = options_.title.empty() ? "Open" : options_.title;
        if (ChooseOpenFile(app_.frontend, title, kBrowseFilters, "", path, /*mustExist=*/true)) {
          d.SetControlText(kNameId, path);
        }
        d.FocusControl(kNameId);
        return;
      }
      case kOkId:
      case kSingleId:
      case kFileListAllId: {
        std::string text = d.GetControlText(kNameId);
        // A selected row takes precedence over whatever is typed.
        if (const FileListEntry* e = SelectedEntry(d)) text = EntryPath(*e);
        // All with nothing typed or selected returns without refusing, so the dialog closes with
        // the whole list and an empty path.
        if (id == kFileListAllId && text.empty()) return;  // ends with the whole list
        // A false result from Press keeps the dialog open, as after relisting, an error alert or a
        // Single action.
        if (!Press(d,
                   id == kOkId       ? Take::First
                   : id == kSingleId ? Take::Single
                                     : Take::All,
                   Tidy(text)))
          d.RefuseClose();
        return;
      }
      default:
        return;
    }
  }

  // The field's text taken by a button: true when the dialog ends.
  bool Press(Dialog& d, Take take, std::string text) {
    bool whole = wholeProject_ && options_.allowWholeProject && HaveProject();
    // A plain word naming a subfolder of the current folder, such as "src", is entered the way a
    // path is.
    bool folderName = !IsPattern(text) && !IsPathLike(text) && !text.empty() &&
                      IsDirectory(AbsolutePath(text, Folder()));
    if (take == Take::Single && options_.singleAction) {
      // With a single action, a plain name goes straight to the action, before the folder-name
      // check.
      if (!IsPathLike(text) && !IsPattern(text)) return TakeFile(d, take, text, whole);
    }
    if (IsPathLike(text) || folderName) {
      std::string remainder;
      if (!EnterPath(text.substr(0, text.find(';')), remainder)) return false;
      whole = false;
      text = remainder;
    }
    if (text.empty() || IsPattern(text)) {
      ListFiles(d, text, whole);
      return false;
    }
    return TakeFile(d, take, text, whole);
  }

  // A path typed: its folder becomes the current folder; what is left of it (a file's full
  // path, a pattern or nothing) goes to `remainder`. False after "Not a valid directory".
  bool EnterPath(const std::string& text, std::string& remainder) {
    std::string full = AbsolutePath(text, Folder());
    if (IsDirectory(full)) {
      SetFolder(full);
      remainder.clear();
      return true;
    }
    std::string folder = DirName(full);
    if (!IsDirectory(folder)) {
      AlertF(AlertKind::Error, "Not a valid directory: %s", folder);
      return false;
    }
    FileStat st;
    if (fs_.Stat(full, &st) == 0 && st.regular) {
      remainder = full;
    } else {
      SetFolder(folder);
      remainder = BaseName(full);
    }
    return true;
  }

  // Writes the program's own working folder, so a folder entered here stays current after the
  // dialog closes.
  void SetFolder(const std::string& folder) { app_.dirs.working = folder; }

  void ListFiles(Dialog& d, const std::string& pattern, bool whole) {
    std::vector<DirEntry> names;
    // The folder is listed only so that an unreadable folder is reported; the rows come from the
    // rebuild below. The error is negated before being passed to strerror.
    if (const int error = whole ? 0 : fs_.ListDirectory(Folder(), &names); error != 0)
      AlertF(AlertKind::Error, "Cannot read the folder %s: %s", Folder(), std::strerror(-error));
    Rebuild(pattern.empty() ? options_.presetPattern : pattern, whole);
    wholeProject_ = whole;
    // Relisting also clears Subdirs and the field, and sets both check boxes to match the new
    // state.
    subdirs_ = false;
    d.SetControlText(kNameId, "");
    d.SetControlValue(kWholeProjectId, whole);
    d.SetControlValue(kSubdirsId, 0);
    ListChanged(d);
  }

  // A file name: found in the project by name when it does not exist here and the whole
  // project is asked for.
  bool TakeFile(Dialog& d, Take take, const std::string& text, bool whole) {
    std::string path = AbsolutePath(text, Folder());
    FileStat st;
    bool exists = fs_.Stat(path, &st) == 0;
    // A name that Stat cannot find is looked up in the project only when the whole project is
    // asked for.
    if (!exists && whole) {
      if (const std::string* found = FindProjectFile(text)) {
        path = *found;
        exists = true;
      }
    }
    switch (take) {
      case Take::First:
        // With mustExist, a missing file is reported and the dialog stays open; otherwise a
        // missing path is taken as well.
        if (options_.mustExist && !exists) {
          AlertF(AlertKind::Error, "File not found: \"%s\".", path);
          return false;
        }
        d.SetControlText(kNameId, path);
        taken_ = path;
        return true;
      case Take::Single:
        // Single runs the action on the path and keeps the dialog open for further files.
        options_.singleAction(path);
        return false;
      case Take::All:
        taken_ = path;
        return true;
    }
    return false;
  }

  const std::string* FindProjectFile(const std::string& name) {
    // A name with a folder part must match the end of a project path at a '/': "src/a.c" finds
    // "/p/src/a.c" but not "/p/xsrc/a.c". A bare name must match a path's base name. Case is
    // ignored, and the first match in index order wins.
    const bool withFolder = name.find('/') != std::string::npos;
    for (const std::string& p : ProjectFiles()) {
      std::string_view tail = p;
      if (withFolder) {
        if (tail.size() > name.size() && tail[tail.size() - name.size() - 1] == '/')
          tail = tail.substr(tail.size() - name.size());
      } else {
        tail = std::string_view(p).substr(p.rfind('/') + 1);
      }
      if (EqualIgnoringAsciiCase(tail, name)) return &p;
    }
    return nullptr;
  }

  App& app_;
  // A reference, so the options must outlive the run; RunFileListDialog keeps them alive by
  // running a temporary within the call.
  const FileListDialogOptions& options_;
  FileSystem& fs_;
  std::vector<std::string> projectFiles_;
  bool projectFilesRead_ = false;
  std::vector<FileListEntry> list_;
  bool wholeProject_ = false;
  bool subdirs_ = false;
  bool folderMode_ = false;
  // The path handed back after OK or All; it stays empty when All ended with nothing named.
  std::string taken_;
};

}  // namespace

FileListSource ProgramFileListSource(App& app, const std::vector<std::string>* projectFiles,
                                     FileFilter filter) {
  FileListSource s;
  s.fs = &CurrentFileSystem();
  s.types = &app.docTypes;
  s.folder = app.dirs.workingFolder();
  // Project paths are attached only while a project is open; otherwise the source lists folders.
  if (projectFiles && app.projects->IsOpen(app)) {
    s.projectFiles = projectFiles;
    s.projectFolder = app.projects->Directory(app);
  }
  s.filter = std::move(filter);
  return s;
}

FileListDialogResult RunFileListDialog(App& app, const FileListDialogOptions& options) {
  return FileListRun(app, options).Run();
}

}  // namespace codalith
