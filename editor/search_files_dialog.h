#pragma once
// The Search Files and Replace Files dialogs: the pattern (and the replacement), a file name
// field over a list of files (the current folder's, or the whole project's), and the options
// of a multi-file search.
//
// Search Files: "Find:", "&File Name:", the list with "Whole Project"; buttons "Search", "All",
//   "Dir", "Browse..", "Cancel", "Word"; check boxes "Case Sensitive", "Use Regular
//   Expressions", "Find Non-Matching", "Whole Words Only", "List File Names", "List Line
//   Numbers", "List Line Text", "Include Source Links", "Normalize File Names".
// Replace Files: "Old:", "New:", "&File Name:", the list with "Whole Project"; buttons
//   "Replace", "All", "Dir", "Browse..", "Cancel", "Word"; check boxes "Case Sensitive", "Use
//   Regular Expressions", "One Occurrence/Line", "Whole Words Only", "Preserve Old Case",
//   "Confirm Each Replacement", "Confirm Each File".
//
// The file name field takes a file (the first button searches that file alone), patterns such
// as "*.c *.h" or a folder (the list then shows those files and the dialog stays open); "All"
// searches every file the list shows, after applying a pattern typed in the field. "Dir" shows
// the current folder's subfolders, and choosing one enters it.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/file_list.h"

namespace codalith {

struct App;

// Control ids. The first button ("Search" or "Replace") is kOkId, "Cancel" kCancelId; the
// check boxes are kFilesFirstBoxId + their index in FilesDialogBoxes.
inline constexpr int32_t kFilesAllId = 3, kFilesPatternId = 101, kFilesReplacementId = 102,
                         kFilesNameId = 103, kFilesListId = 104, kFilesWholeProjectId = 105,
                         kFilesDirId = 106, kFilesBrowseId = 107, kFilesWordId = 108,
                         kFilesFolderLineId = 109, kFilesFirstBoxId = 120;

enum class FilesDialogKind { SearchFiles, ReplaceFiles };
enum class FilesDialogButton { Cancel, One, All };  // One: "Search" or "Replace"

struct FilesDialogResult {
  FilesDialogButton button = FilesDialogButton::Cancel;
  std::string pattern;
  std::string replacement;
  uint32_t options = 0;             // the search option word with the dialog's boxes stored
  std::string file;                 // One: the file's full path
  std::vector<FileListEntry> list;  // All: the files listed
};

// The check boxes a dialog shows, in order, with their labels and option bits.
struct FilesDialogBox {
  const char* label;
  uint32_t bit;
  bool inverted;  // "Case Sensitive" shows the ignore-case bit inverted
};
std::vector<FilesDialogBox> FilesDialogBoxes(FilesDialogKind kind);

// Shows the dialog, starting from the current pattern, replacement and options. `cursorWord`
// is what "Word" puts into the pattern field.
FilesDialogResult RunFilesDialog(App& app, FilesDialogKind kind, const std::string& cursorWord);

}  // namespace codalith
