/*
 * Builds the rows of the file list dialog from one of two sources: the project's file index or
 * folders on disk. BuildFileList splits the typed patterns, then either filters the project paths,
 * keeping each one's index as its tag and the index order, or lists each pattern's folder through
 * AddFolderFiles and adds FolderList's folder rows. Every entry gets its row text from
 * FileListRowText when it is made, so sorting and duplicate removal work on what the list shows.
 */
#include "editor/file_list.h"

#include <algorithm>

#include "base/path_names.h"
#include "parse/document_type.h"
#include "parse/symbol_type.h"
#include "parse/wildcard.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {

namespace {

// Names beginning with a dot are left out of both file and folder lists; an empty name does not
// count as hidden.
bool Hidden(std::string_view name) {
  return !name.empty() && name[0] == '.';
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

// A file matches a pattern with a folder part by its full path, one without by its name.
bool Matches(std::string_view pattern, const std::string& fullPath) {
  if (pattern.find('/') != std::string_view::npos) {
    std::string_view tail = fullPath;
    // A relative folder part matches the end of the path.
    if (pattern[0] != '/' && tail.size() > pattern.size()) {
      const size_t cut = std::count(pattern.begin(), pattern.end(), '/') + 1;
      size_t at = tail.size();
      for (size_t n = 0; n < cut && at != std::string_view::npos && at > 0; ++n)
        at = tail.rfind('/', at - 1);
      if (at != std::string_view::npos) tail = tail.substr(at + 1);
    }
    // An absolute pattern, or one at least as long as the path, is matched against the full path.
    return WildcardMatch(pattern, tail);
  }
  return WildcardMatch(pattern, BaseName(fullPath));
}

// True when any filter entry of any document type takes the name; entries without '*' or '?' must
// equal the name, ignoring ASCII case.
bool TypedByName(const DocumentTypeTable& types, std::string_view name) {
  for (size_t t = 0; t < types.Count(); ++t) {
    for (std::string_view entry : FilterEntries(types.Filter(static_cast<int>(t)))) {
      if (HasWildcard(entry) ? WildcardMatch(entry, name) : EqualIgnoringAsciiCase(entry, name))
        return true;
    }
  }
  return false;
}

bool ByName(const FileListEntry& a, const FileListEntry& b) {
  return CompareSymbolNames(a.row, b.row) < 0;
}

FileListEntry Entry(std::string path, int32_t tag, std::string_view projectFolder = {}) {
  std::string row = FileListRowText(path, tag, projectFolder);
  return {std::move(path), tag, std::move(row)};
}

// Ordered by row text, with equal rows keeping their input order; std::unique then drops entries
// that are equal in path, tag and row and sit next to each other, as when two patterns name the
// same file.
void SortAndDedupe(std::vector<FileListEntry>& list) {
  std::stable_sort(list.begin(), list.end(), ByName);
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

// The files of `folder` that `take` accepts, as full paths.
template <typename Take>
void AddFolderFiles(FileSystem& fs, const std::string& folder, const FileFilter& filter,
                    const Take& take, std::vector<FileListEntry>& out) {
  std::vector<DirEntry> names;
  // A folder that cannot be listed adds nothing and reports nothing.
  if (fs.ListDirectory(folder, &names) != 0) return;
  for (const DirEntry& e : names) {
    if (e.kind != EntryKind::File || Hidden(e.name) || !take(e.name)) continue;
    std::string path = JoinPath(folder, e.name);
    // The caller's filter sees the joined full path, and only after the name test has passed.
    if (filter && !filter(path)) continue;
    out.push_back(Entry(std::move(path), kOutsideFile));
  }
}

}  // namespace

// Runs of separators count as one: "*.c; *.h" gives "*.c" and "*.h", because the empty pieces
// between adjacent separators are skipped.
std::vector<std::string> SplitPatterns(std::string_view patterns) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < patterns.size()) {
    size_t j = patterns.find_first_of(" \t;", i);
    if (j == std::string_view::npos) j = patterns.size();
    if (j > i) out.emplace_back(patterns.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::vector<FileListEntry> FolderList(FileSystem& fs, const std::string& folder) {
  std::vector<FileListEntry> out;
  std::vector<DirEntry> names;
  if (fs.ListDirectory(folder, &names) == 0) {
    for (const DirEntry& e : names) {
      if (e.kind == EntryKind::Directory && !Hidden(e.name))
        out.push_back(Entry(e.name, kFolderEntry));
    }
  }
  // ".." is added even when the folder could not be listed, so there is still a way out of it; at
  // the root it is left out.
  if (folder != "/") out.push_back(Entry("..", kFolderEntry));
  SortAndDedupe(out);
  return out;
}

std::vector<FileListEntry> BuildFileList(const FileListSource& source, std::string_view patterns,
                                         bool fromProject) {
  const std::vector<std::string> wanted = SplitPatterns(patterns);
  std::vector<FileListEntry> out;
  // Project files are returned in index order, unsorted and without folder rows.
  if (fromProject && source.projectFiles) {
    const std::vector<std::string>& files = *source.projectFiles;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& path = files[i];
      if (!wanted.empty() && std::none_of(wanted.begin(), wanted.end(),
                                          [&](const auto& p) { return Matches(p, path); }))
        continue;
      if (source.filter && !source.filter(path)) continue;
      out.push_back(Entry(path, static_cast<int32_t>(i), source.projectFolder));
    }
    return out;
  }
  FileSystem& fs = *source.fs;
  // With no pattern, only names that some document type's filter takes are listed; without a type
  // table, no file is.
  if (wanted.empty()) {
    AddFolderFiles(
        fs, source.folder, source.filter,
        [&](std::string_view name) { return source.types && TypedByName(*source.types, name); },
        out);
  } else {
    for (const std::string& p : wanted) {
      const std::string full = AbsolutePath(p, source.folder);
      const std::string pattern = BaseName(full);
      AddFolderFiles(
          fs, DirName(full), source.filter,
          [&](std::string_view name) { return WildcardMatch(pattern, name); }, out);
    }
  }
  std::vector<FileListEntry> folders = FolderList(fs, source.folder);
  out.insert(out.end(), folders.begin(), folders.end());
  SortAndDedupe(out);
  return out;
}

std::string FileListRowText(const std::string& path, int32_t tag, std::string_view projectFolder) {
  if (tag == kFolderEntry) {
    return path + "\t<DIR>";
  }
  // A project file is shown relative to the project folder only when that folder is known;
  // otherwise it is shown by its full path.
  if (tag >= 0 && !projectFolder.empty())
    return FileDisplayKey(RelativeToProject(path, projectFolder));
  return FileDisplayKey(path);
}

}  // namespace codalith
