#pragma once
// The file lists of the file list dialog: the files of the current project or of a folder, the
// folder's subfolders, and how a row shows its entry.
//
// An entry's tag says what it is: 0 or more, a file of the project (its position in the
// project's file index; the path is the file's full path); kOutsideFile, a file named by its
// full path; kFolderEntry, a folder ("..", or a subfolder's name).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

class DocumentTypeTable;
class FileSystem;

inline constexpr int32_t kOutsideFile = -1;
inline constexpr int32_t kFolderEntry = -2;

struct FileListEntry {
  std::string path;
  int32_t tag = kOutsideFile;
  std::string row;  // as the list shows it (FileListRowText)
  bool operator==(const FileListEntry&) const = default;
};

// Takes a file (by its full path) into a list, or leaves it out.
using FileFilter = std::function<bool(const std::string& fullPath)>;

// Where a list comes from.
struct FileListSource {
  FileSystem* fs = nullptr;
  const DocumentTypeTable* types = nullptr;
  std::string folder;  // the program's current folder
  // The project's files as full paths in file-index order; none when no project is open. Rows
  // show them relative to the project's folder, as the project stores them.
  const std::vector<std::string>* projectFiles = nullptr;
  std::string projectFolder;
  FileFilter filter;  // none: every file
};

// Patterns are separated by blanks, tabs or ';'.
std::vector<std::string> SplitPatterns(std::string_view patterns);

// With project files: those matching any pattern (all of them without patterns), in index
// order. Without: the folder's files matching a pattern (without patterns, those whose name
// some document type's filter takes) and those the patterns name in other folders, hidden
// names left out, then ".." (unless the folder is the root) and the subfolders; sorted by
// name without regard to case, duplicates removed. The filter applies to every file.
std::vector<FileListEntry> BuildFileList(const FileListSource& source, std::string_view patterns,
                                         bool fromProject);
// ".." (unless the folder is the root) and the folder's subfolders, sorted.
std::vector<FileListEntry> FolderList(FileSystem& fs, const std::string& folder);

// The column at which a folder row shows "<DIR>" (average character widths).
constexpr int32_t kFileListDirColumn = 15;

// A row as the list shows it: "NAME (DIR)" for a file (DIR relative to `projectFolder` for a
// file of the project); for a folder its name, a tab and "<DIR>", shown at kFileListDirColumn.
std::string FileListRowText(const std::string& path, int32_t tag,
                            std::string_view projectFolder = {});

}  // namespace codalith
