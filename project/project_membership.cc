/*
 * Adds files to an open project and removes them. Folder listings pass through EligibleFiles,
 * which drops the project's own files and files already in it. AddFiles then either calls AddFile
 * on each file, which parses it and stores its symbols and quick search data at once, or, when
 * background synchronization is on, writes records holding only path and last-write time in one
 * batch for the synchronization to parse later. AddDirectory and AddFileList both end in AddFiles.
 * The buffers of added files are linked to their records, and removal unlinks a buffer before
 * dropping its record.
 */
#include "project/project_membership.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "base/alerts.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/file_manage_commands.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "project/parse_ahead.h"
#include "project/project_open.h"
#include "project/project_sync.h"
#include "project/sync_progress.h"

namespace codalith {
namespace {

// AddFiles polls for a stop every 20 files when each one is parsed; the deferred path stats files
// only and polls every 256.
constexpr size_t kPollEvery = 20;

const std::string& ProjectName(ProjectHandle h) {
  static const std::string none;
  OpenProject* p = GetProject(h);
  return p ? p->name : none;
}

bool Deferred(App& app) {
  return app.options.Has(opt::kBackgroundSync);
}

// A file that exists only in a buffer that was never saved.
bool OnlyInBuffer(const std::string& path) {
  // True for a buffer with no backing file whose path is also absent on disk; such a file has
  // nothing to record.
  FileBuffer* b = FindFileBuffer(path);
  return b && b->backingFile < 0 && !PathExists(path);
}

// Appends the eligible files of `dir` (and of the folders below it with `tree`). Returns 0, or
// the error of the first folder that could not be listed (the others are listed all the same).
int ListFolder(const DocumentTypeTable& types, const std::string& dir, bool tree,
               std::vector<std::string>* out) {
  std::vector<DirEntry> entries;
  // A folder that cannot be listed stops only its own subtree. The code returns the error as a
  // negative errno, matching AddDirectory's strerror(-error).
  if (int rc = CurrentFileSystem().ListDirectory(dir, &entries); rc != 0) return rc;
  std::vector<std::string> files, folders;
  for (DirEntry& e : entries) {
    // A link counts as what it points at, except that links to folders are not followed
    // (they could lead round in a circle).
    if (e.kind == EntryKind::File) {
      std::string path = JoinPath(dir, e.name);
      if (IncludedInProjects(types, path)) files.push_back(std::move(path));
    } else if (e.kind == EntryKind::Directory && !e.link && tree && e.name[0] != '.') {
      folders.push_back(JoinPath(dir, e.name));
    }
  }
  // Each folder's files come sorted and before its sorted subfolders, so /d/a.c and /d/z.c precede
  // /d/sub/b.c.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (std::string& f : files) out->push_back(std::move(f));
  int first = 0;
  for (const std::string& f : folders)
    if (int rc = ListFolder(types, f, tree, out); rc != 0 && first == 0) first = rc;
  return first;
}

// The record of a file added without reading it: its path and last-write time; size and line
// count 0 so that the first check sees it as changed even if its flags were lost.
bool RecordOnly(const std::string& path, FileRecord* r) {
  FileStat st;
  // Fails when stat fails or the path is not a regular file, for example a folder.
  if (CurrentFileSystem().Stat(path, &st) != 0 || !st.regular) return false;
  r->path = path;
  r->lastWrite = FileStampFromStat(st).time;
  return true;
}

// The project's own database, lock, workspace, configuration and report files.
bool IsProjectOwnFile(ProjectHandle h, const std::string& path) {
  // Reads the name without a null check, so callers make sure the project is open first.
  const std::string& name = GetProject(h)->name;
  // Matches the name, a dot and one of the listed suffixes exactly. For project /w/app, /w/app.PR
  // and /w/app.lock match, but /w/app.PR.bak and /w/apps.PR do not.
  if (path.size() <= name.size() || path.compare(0, name.size(), name) != 0 ||
      path[name.size()] != '.')
    return false;
  std::string_view ext = std::string_view(path).substr(name.size());
  for (const char* own : {".PR", ".PS", ".PI", ".WK", ".CF", ".RPT", ".lock", ".NEW"})
    if (ext == own) return true;
  return false;
}

}  // namespace

bool IncludedInProjects(const DocumentTypeTable& types, const std::string& path) {
  return types.IncludedInProjects(types.TypeForFile(path));
}

std::vector<std::string> EligibleFiles(App& app, ProjectHandle h, const std::string& dir, bool tree,
                                       int* error) {
  std::vector<std::string> all;
  const int rc = ListFolder(app.docTypes, dir, tree, &all);
  if (error) *error = rc;
  // Without an open project, nothing is filtered out.
  if (!GetProject(h)) return all;
  std::vector<std::string> out;
  out.reserve(all.size());
  for (std::string& path : all)
    if (!IsProjectOwnFile(h, path) && FindFile(h, path) < 0) out.push_back(std::move(path));
  return out;
}

bool AddFile(App& app, ProjectHandle h, const std::string& path) {
  if (!GetProject(h)) return false;
  // The checks run in order: unsaved buffer, already in the project, then missing on disk. Each
  // one alerts and returns false.
  if (OnlyInBuffer(path)) {
    AlertF(AlertKind::Error, "File \"%s\" is not saved on disk.", path);
    return false;
  }
  if (FindFile(h, path) >= 0) {
    AlertF(AlertKind::Error, "File \"%s\" is already part of project \"%s\".", path,
           ProjectName(h));
    return false;
  }
  FileBuffer* buffer = FindFileBuffer(path);
  int32_t rec = -1;
  if (Deferred(app)) {
    // 3. The background synchronization reads and parses it later.
    FileRecord r;
    // The deferred add needs only a stat; a missing path is reported as not existing.
    if (!RecordOnly(path, &r)) {
      AlertF(AlertKind::Error, "\"%s\" does not exist.", path);
      return false;
    }
    rec = AddFileRecord(h, r);
  } else {
    // 4. Parsed and stored at once.
    ShowStatusF("Adding %s", path);
    ParsedFile file;
    FileRecord r;
    r.path = path;
    // The open buffer, not the disk, supplies line count and stamp, using UserFileStamp when
    // present and the buffer's copyStamp otherwise.
    if (buffer) {
      r.lineCount = LineCount(*buffer);
      FileStamp stamp = UserFileStamp(*buffer).value_or(buffer->copyStamp);
      r.lastWrite = stamp.time;
      r.size = stamp.size;
    } else {
      file = ReadAndParse(path, app.docTypes.Type(app.docTypes.TypeForFile(path)),
                          ProjectParseRequest(app, false), true);
      if (!file.readOk) {
        // The status line is cleared before the alert so that the "Adding" message does not
        // linger.
        ShowStatus("");
        AlertF(AlertKind::Error, "\"%s\" does not exist.", path);
        return false;
      }
      r.lastWrite = file.stamp.time;
      r.size = file.stamp.size;
      r.lineCount = static_cast<int32_t>(file.lines->LineCount());
    }
    rec = AddFileRecord(h, r);
    // Symbols are stored only when the record was added, and quick search data only when the
    // project option is on as well.
    if (rec >= 0) {
      if (buffer)
        StoreBufferSymbols(app, h, rec, *buffer, false);
      else
        StoreParsedFile(h, rec, file, path);
      OpenProject* p = GetProject(h);
      if (p->options & kOptQuickSearchIndex) {
        if (buffer)
          BuildQuickSearchFromBuffer(app, h, rec, *buffer, false);
        else
          BuildQuickSearchFromLines(app, h, rec, *file.lines, false);
      }
    }
    ShowStatus("");
  }
  if (rec < 0) return false;
  // 5.
  if (buffer && buffer->project < 0) {
    buffer->project = h;
    buffer->projectFile = rec;
  }
  return true;
}

bool AddFileAsking(App& app, ProjectHandle h, const std::string& path) {
  if (AddFile(app, h, path)) return true;
  // A failed add asks whether to go on, and true means carry on with the next file.
  return Alert(AlertKind::YesNo, "Do you want to continue adding other files?") == AlertButton::Yes;
}

AddResult AddFiles(App& app, ProjectHandle h, const std::vector<std::string>& paths,
                   bool progress) {
  AddResult result;
  if (!GetProject(h)) return result;
  std::unordered_set<std::string> seen;
  std::vector<std::string> todo;
  for (const std::string& path : paths)
    if (seen.insert(path).second && FindFile(h, path) < 0) todo.push_back(path);
  if (todo.empty()) return result;
  SyncProgress box(app, !progress, "Adding Files");
  if (!Deferred(app)) {
    for (size_t i = 0; i < todo.size(); ++i) {
      // Polls at files 0, 20, 40 and so on; a refused poll stops before that file is added.
      if (progress && i % kPollEvery == 0 && !box.Poll(i, todo.size())) {
        result.stopped = true;
        break;
      }
      if (progress) box.Show(Format("Adding %s", todo[i]));
      if (AddFile(app, h, todo[i])) {
        ++result.added;
        continue;
      }
      ++result.failed;
      // Each failure asks whether to continue; answering No stops with the remaining files
      // untried.
      if (Alert(AlertKind::YesNo, "Do you want to continue adding other files?") !=
          AlertButton::Yes) {
        result.stopped = true;
        break;
      }
    }
    // Also runs after a stop, so the files added so far are covered.
    AttachOpenBuffers(h);
    return result;
  }
  // Deferred: every record at once, one merge into the file index.
  std::vector<FileRecord> records;
  std::vector<std::string> names;
  records.reserve(todo.size());
  for (size_t i = 0; i < todo.size(); ++i) {
    if (progress && i % 256 == 0 && !box.Poll(i, todo.size())) {
      result.stopped = true;
      break;
    }
    FileRecord r;
    if (OnlyInBuffer(todo[i])) {
      AlertF(AlertKind::Error, "File \"%s\" is not saved on disk.", todo[i]);
      ++result.failed;
      continue;
    }
    if (!RecordOnly(todo[i], &r)) {
      AlertF(AlertKind::Error, "\"%s\" does not exist.", todo[i]);
      ++result.failed;
      continue;
    }
    records.push_back(std::move(r));
  }
  // The loop takes recs[i] as the result for records[i]; a negative number is reported by that
  // record's path.
  std::vector<int32_t> recs = AddFileRecords(h, records);
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i] >= 0) {
      ++result.added;
    } else {
      ++result.failed;
      AlertF(AlertKind::Error, "File \"%s\" could not be added to project \"%s\".", records[i].path,
             ProjectName(h));
    }
  }
  AttachOpenBuffers(h);
  return result;
}

AddResult AddDirectory(App& app, ProjectHandle h, const std::string& dir, bool tree,
                       bool progress) {
  int error = 0;
  std::vector<std::string> files = EligibleFiles(app, h, dir, tree, &error);
  AddResult result = AddFiles(app, h, files, progress);
  if (error != 0) {
    // Files of a folder that cannot be read are missing from the project: say so.
    AlertF(AlertKind::Error, "Not every folder of %s could be read: %s", dir,
           std::strerror(-error));
    // An unreadable folder adds one failure on top of any files that failed.
    ++result.failed;
  }
  return result;
}

AddResult AddFileList(App& app, ProjectHandle h, const std::string& listPath,
                      const std::string& baseFolder) {
  AddResult result;
  OpenProject* p = GetProject(h);
  if (!p) return result;
  // A read-only project refuses the list before the list is read.
  if (p->state & kProjReadOnly) {
    Alert(AlertKind::Error, "Project is Read Only.");
    result.stopped = true;
    return result;
  }
  std::string text;
  if (ReadFileContents(listPath, &text) != 0) {
    AlertF(AlertKind::Error, "\"%s\" does not exist.", listPath);
    result.stopped = true;
    return result;
  }
  std::vector<std::string> paths;
  size_t start = 0;
  // One path per line. Leading blanks and tabs, and trailing blanks, tabs and CR, are trimmed, so
  // CRLF lists work and blank lines are skipped.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.remove_suffix(1);
    if (line.empty()) continue;
    // Relative lines resolve against baseFolder, or against the working folder when baseFolder is
    // empty.
    std::string path =
        AbsolutePath(line, baseFolder.empty() ? app.dirs.workingFolder() : baseFolder);
    // A folder line adds its eligible files without descending into subfolders; a path that does
    // not exist is skipped without an alert.
    if (IsDirectory(path)) {
      for (std::string& f : EligibleFiles(app, h, path, /*tree=*/false))
        paths.push_back(std::move(f));
    } else if (PathExists(path)) {
      paths.push_back(std::move(path));
    }
  }
  return AddFiles(app, h, paths, /*progress=*/true);
}

bool RemoveProjectFile(App& app, ProjectHandle h, const std::string& path, bool deleteFromDisk,
                       bool quiet) {
  (void)app;
  if (!GetProject(h)) return false;
  // A file open in a buffer is removed by the buffer's record. On that path deleteFromDisk and
  // quiet have no effect, and the buffer is unlinked even if RemoveFile fails.
  if (FileBuffer* b = ProjectBuffer(h, path)) {
    int32_t rec = b->projectFile;
    b->project = -1;
    b->projectFile = -1;
    return RemoveFile(h, rec);
  }
  int32_t rec = FindFile(h, path);
  if (rec < 0) {
    if (!quiet)
      AlertF(AlertKind::Error, "File \"%s\" is not part of project \"%s\".", path, ProjectName(h));
    return false;
  }
  bool ok = RemoveFile(h, rec);
  if (ok && deleteFromDisk) {
    // The file is out of the project either way; a delete that fails is said, not hidden.
    const int error = CurrentFileSystem().Unlink(path);
    // A file already gone counts as deleted. Any other error returns false even though the record
    // has already been removed.
    if (error != 0 && error != -ENOENT) {
      AlertF(AlertKind::Error, kMsgCannotDelete, path, std::strerror(-error));
      return false;
    }
  }
  return ok;
}

}  // namespace codalith
