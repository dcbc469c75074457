#pragma once
// The file list dialog: pick one file, or a whole list, from the current project's files or a
// folder's. A file name field, the list, buttons to take the field's file or every listed one,
// a switch between the project and the folder, folder browsing, and the way out to the
// platform's file chooser.
//
// The field takes a file name, a folder (entered: the list shows its files), ".." (the parent),
// a path, or patterns such as "*.c *.h" (the list shows the matching files); the dialog stays
// open until a file is taken, "All" is pressed, or it is cancelled.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/dialog_template.h"
#include "editor/file_list.h"

namespace codalith {

struct App;

// The button that ended the dialog: kOkId (the first button), kFileListAllId or kCancelId.
inline constexpr int32_t kFileListAllId = 82;

// Where the list starts.
enum class FileListStart { ProjectFiles, FolderFiles };

struct FileListDialogOptions {
  std::string title;        // empty: the program's name
  std::string firstButton;  // "Open", "Insert", "Add", "Remove"
  std::string cancelLabel = "Cancel";
  FileListStart start = FileListStart::FolderFiles;
  bool mustExist = false;          // the first button takes only an existing file
  bool allowWholeProject = false;  // shows "Whole Project"
  bool showAll = false;            // shows "All"
  bool showSubdirs = false;        // shows "Subdirs Also"
  bool subdirs = false;            // its state at first
  // "Single" (shown only with an action) runs this on the field's file and stays open.
  std::function<void(const std::string& path)> singleAction;
  FileFilter filter;          // applied to every file before it enters the list
  std::string presetPattern;  // the folder's files the list shows when no pattern is typed
  std::string path;           // the field's text at first
};

struct FileListDialogResult {
  int32_t button = 0;               // kOkId, kFileListAllId or kCancelId
  std::vector<FileListEntry> list;  // as the dialog last showed it
  std::string path;                 // the file taken by the first button
  bool subdirs = false;             // "Subdirs Also"
};

FileListDialogResult RunFileListDialog(App& app, const FileListDialogOptions& options);

// The project's files (none without a project), the folder and the document types a file list
// of the program is built from.
FileListSource ProgramFileListSource(App& app, const std::vector<std::string>* projectFiles,
                                     FileFilter filter = {});

}  // namespace codalith
