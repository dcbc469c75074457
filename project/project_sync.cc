#include "project/project_sync.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "base/alerts.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/buffer_parse.h"
#include "parse/symbol_type.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "project/current_project.h"
#include "project/file_symbols.h"
#include "project/project_membership.h"
#include "project/project_open.h"
#include "project/sync_progress.h"
#include "project/unfinished_build.h"

namespace codalith {
namespace {

constexpr size_t kPollEvery = 20;

bool IsReadOnly(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return !p || (p->state & kProjReadOnly);
}

bool QuickSearchOn(ProjectHandle h) {
  OpenProject* p = GetProject(h);
  return p && (p->options & kOptQuickSearchIndex);
}

// What became of a stored path that is not on disk under its own name.
enum class Missing { Gone, RenamedInCase, Unknown };

// Looks at the file's folder: a folder that cannot be listed tells nothing (the file is kept,
// and `*error` says why); a listed folder either holds the name in another letter case or
// shows the file is gone. A listing that breaks off part way fails as a whole, so a file is
// never taken for gone on the strength of half a folder.
Missing LookForMissingFile(const std::string& path, std::string* renamed, int* error) {
  const std::string dir = DirName(path);
  const std::string base = BaseName(path);
  std::vector<DirEntry> entries;
  if ((*error = CurrentFileSystem().ListDirectory(dir, &entries)) != 0) return Missing::Unknown;
  for (const DirEntry& e : entries) {
    if (strcasecmp(e.name.c_str(), base.c_str()) == 0 && base != e.name) {
      *renamed = JoinPath(dir, e.name);
      return Missing::RenamedInCase;
    }
  }
  return Missing::Gone;
}

// Keeps the first folder that exists but could not be listed. A missing folder (an unmounted
// disk, a folder the user removed) is expected and is not kept.
void NoteUnlistedFolder(const std::string& dir, int error, UnlistedFolder* unlisted) {
  if (error == 0 || error == -ENOENT || error == -ENOTDIR || !unlisted || unlisted->error != 0)
    return;
  unlisted->path = dir;
  unlisted->error = error;
}

std::function<bool()> InputPoll(App& app) {
  return [&app] { return app.loop && app.loop->InputPending(); };
}

}  // namespace

ParseRequest ProjectParseRequest(App& app, bool background) {
  ParseRequest r;
  r.background = background;
  if (background) r.inputPending = InputPoll(app);
  r.oleMacros = app.options.Has(opt::kParseOleMacros);
  return r;
}

bool StoreBufferSymbols(App& app, ProjectHandle h, int32_t rec, FileBuffer& buffer,
                        bool background) {
  if (ReparseBuffer(app, buffer, background) == ParseOutcome::Interrupted) return false;
  FileStamp stamp = UserFileStamp(buffer).value_or(buffer.copyStamp);
  return StoreListSymbols(h, rec, SymbolsOf(buffer).list.get(), stamp, LineCount(buffer),
                          buffer.name);
}

bool StoreParsedFile(ProjectHandle h, int32_t rec, ParsedFile& file, const std::string& path) {
  if (!file.readOk || !file.parsed) return false;
  return StoreInputSymbols(h, rec, std::move(file.symbols), file.stamp,
                           static_cast<int32_t>(file.lines->LineCount()), path);
}

bool BuildQuickSearchFromLines(App& app, ProjectHandle h, int32_t rec, LineSource& lines,
                               bool background) {
  LineReader reader = [&lines](int32_t ln, std::string* text) {
    text->assign(lines.Line(static_cast<size_t>(ln)));
    return true;
  };
  return BuildQuickSearchRecord(h, rec, static_cast<int32_t>(lines.LineCount()), reader,
                                background ? InputPoll(app) : std::function<bool()>());
}

bool BuildQuickSearchFromBuffer(App& app, ProjectHandle h, int32_t rec, FileBuffer& buffer,
                                bool background) {
  FileBufferLines lines(buffer);
  return BuildQuickSearchFromLines(app, h, rec, lines, background);
}

bool AddNewFiles(App& app, ProjectHandle h, bool background, UnlistedFolder* unlisted) {
  OpenProject* p = GetProject(h);
  if (!p || IsReadOnly(h)) return true;
  // 1. The project's folders.
  std::vector<std::string> dirs;
  bool projectDir = false;
  for (size_t i = 0; i < FileCount(h); ++i) {
    FileRecord fr;
    if (!ReadFileRecord(h, static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, i))), &fr))
      continue;
    if (fr.path.empty() || fr.path[0] == '/') continue;
    size_t slash = fr.path.rfind('/');
    if (slash == std::string::npos)
      projectDir = true;
    else
      dirs.push_back(JoinPath(p->directory, fr.path.substr(0, slash)));
  }
  if (projectDir) dirs.push_back(p->directory);
  std::sort(dirs.begin(), dirs.end(), [](const std::string& a, const std::string& b) {
    int c = CompareSymbolNames(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());

  // 2. The candidates, counted first for the progress box.
  std::vector<std::vector<std::string>> found;
  size_t total = 0;
  for (const std::string& dir : dirs) {
    int error = 0;
    found.push_back(EligibleFiles(app, h, dir, /*tree=*/false, &error));
    NoteUnlistedFolder(dir, error, unlisted);
    total += found.back().size();
    if (background && app.loop && app.loop->InputPending()) return false;
  }
  if (total == 0) return true;

  // 3. Add them.
  SyncProgress progress(app, background, "Adding New Files...");
  size_t done = 0;
  for (const auto& files : found) {
    for (const std::string& path : files) {
      if (done % kPollEvery == 0 && !progress.Poll(done, total)) return false;
      progress.Show(Format("Adding %s", path));
      AddFile(app, h, path);
      ++done;
    }
  }
  AttachOpenBuffers(h);
  return true;
}

bool CheckTimeStamps(App& app, ProjectHandle h, bool background, bool force,
                     UnlistedFolder* unlisted) {
  OpenProject* p = GetProject(h);
  if (!p || IsReadOnly(h)) return true;
  ShowStatus("Checking file time stamps..");
  // 1. A project written by an older version has every file parsed again.
  if (p->state & kProjOlderVersion) {
    force = true;
    p->state &= ~kProjOlderVersion;
  }
  // 2.
  if (!force && QuickSearchOn(h)) OpenQuickSearchIndex(h);
  SyncProgress progress(app, background, "Checking file time stamps..");
  // 3. In record order: the project file is read in large pieces, and files added together
  // (one folder after another) are looked at together.
  const size_t total = FileCount(h);
  size_t done = 0;
  const bool finished = ForEachFileRecord(h, [&](uint32_t entry, const FileRecord& fr) {
    const size_t i = done++;
    if (i % kPollEvery == 0 && !progress.Poll(i, total)) return false;
    auto rec = static_cast<int32_t>(FileEntryRecord(entry));
    if (force) {
      SetFileFlags(h, rec, true, true);
      return true;
    }
    if (fr.quickSearch == -1 && !(entry & kFileNeedsIndex))
      SetFileFlags(h, rec, std::nullopt, true);
    std::string path = JoinProjectPath(fr.path, p->directory);
    FileStat st;
    if (int rc = CurrentFileSystem().Stat(path, &st); rc != 0) {
      if (rc != -ENOENT && rc != -ENOTDIR) return true;  // cannot tell: keep the file
      std::string renamed;
      int error = 0;
      switch (LookForMissingFile(path, &renamed, &error)) {
        case Missing::Unknown:
          NoteUnlistedFolder(DirName(path), error, unlisted);
          break;
        case Missing::RenamedInCase:
          if (RenameFile(h, rec, renamed))
            if (FileBuffer* b = ProjectBuffer(h, path)) b->name = renamed;
          break;
        case Missing::Gone:
          if (FileBuffer* b = ProjectBuffer(h, path)) {
            b->project = -1;
            b->projectFile = -1;
          }
          RemoveFile(h, rec);
          break;
      }
      return true;
    }
    FileBuffer* b = FindFileBuffer(path);
    if (b && (b->flags & kBufDirty)) return true;
    FileStamp disk = FileStampFromStat(st);
    if (disk.time != fr.lastWrite || disk.size != fr.size) SetFileFlags(h, rec, true, true);
    return true;
  });
  if (!finished) return false;
  ShowStatus("");
  return true;
}

bool SynchronizeFlaggedFiles(App& app, ProjectHandle h, bool background, bool suppressWarnings,
                             bool skipIndex) {
  OpenProject* p = GetProject(h);
  if (!p || IsReadOnly(h)) return true;
  const bool indexOn = !skipIndex && QuickSearchOn(h);
  if (indexOn) OpenQuickSearchIndex(h);

  // The work list, in file index order. Flags change as files are stored, the order does not.
  struct Work {
    int32_t rec;
    bool symbols;
    bool index;
    std::string path;
    FileBuffer* buffer;
  };
  std::vector<Work> work;
  std::vector<ParseJob> jobs;
  for (size_t i = 0; i < FileCount(h); ++i) {
    uint32_t e = FileIndexEntry(h, i);
    bool symbols = (e & kFileNeedsSymbols) != 0;
    bool index = indexOn && (e & kFileNeedsIndex);
    if (!symbols && !index) continue;
    auto rec = static_cast<int32_t>(FileEntryRecord(e));
    std::string path = FilePath(h, rec);
    FileBuffer* b = FindFileBuffer(path);
    work.push_back({rec, symbols, index, path, b});
    ParseJob job;
    job.path = path;
    job.type = app.docTypes.TypeForFile(path);
    job.parse = symbols;
    job.skip = b != nullptr;
    jobs.push_back(std::move(job));
  }
  if (work.empty()) return true;

  // Parsing runs ahead on workers only in the foreground: the background must give way to
  // input between files, and its work is a trickle anyway.
  std::unique_ptr<ParseAhead> ahead;
  if (!background)
    ahead = std::make_unique<ParseAhead>(std::move(jobs), app.docTypes,
                                         ProjectParseRequest(app, false));
  SyncProgress progress(app, background, "Synchronizing Files");
  std::optional<AlertSuppression> quiet;
  if (background || suppressWarnings) quiet.emplace();
  BeginBulkStore(h);
  bool completed = true, any = false;
  for (size_t k = 0; k < work.size(); ++k) {
    Work& w = work[k];
    if (k % kPollEvery == 0 && !progress.Poll(k, work.size())) {
      completed = false;
      break;
    }
    // 2. Saving the buffer will bring the database up to date.
    if (w.buffer && (w.buffer->flags & kBufDirty)) {
      SetFileFlags(h, w.rec, false, false);
      continue;
    }
    progress.Show(Format("Synchronizing %s", w.path));
    any = true;
    ParsedFile file;
    if (!w.buffer) {
      file = ahead ? ahead->Take(k)
                   : ReadAndParse(w.path, app.docTypes.Type(app.docTypes.TypeForFile(w.path)),
                                  ProjectParseRequest(app, true), w.symbols);
      // 4. A file that cannot be read is skipped until it changes again.
      if (!file.readOk) {
        SetFileFlags(h, w.rec, false, false);
        if (!background && !suppressWarnings &&
            Alert(AlertKind::YesNo, "Do you want to continue updating other files?") ==
                AlertButton::No) {
          completed = false;
          break;
        }
        continue;
      }
    }
    // 5.
    if (w.symbols) {
      bool ok = w.buffer ? StoreBufferSymbols(app, h, w.rec, *w.buffer, background)
                         : StoreParsedFile(h, w.rec, file, w.path);
      if (!ok) {
        if (background && app.loop && app.loop->InputPending()) {
          completed = false;
          break;
        }
        SetFileFlags(h, w.rec, false, false);
        continue;
      }
    }
    // 6.
    if (w.index) {
      bool ok = w.buffer ? BuildQuickSearchFromBuffer(app, h, w.rec, *w.buffer, background)
                         : BuildQuickSearchFromLines(app, h, w.rec, *file.lines, background);
      if (!ok && background && app.loop && app.loop->InputPending()) {
        completed = false;
        break;
      }
    }
  }
  EndBulkStore(h);
  // 7.
  if (any) app.frontend.RefreshWindows();
  return completed;
}

bool Synchronize(App& app, ProjectHandle h, bool showProgress, bool force, bool suppressWarnings,
                 bool addNew) {
  OpenProject* p = GetProject(h);
  if (!p) return false;
  (void)showProgress;  // the progress box is the front end's; a quiet run still may cancel
  // A project whose build has not finished gets the files of its trees and lists first.
  const std::string name = p->name;
  const std::optional<ProjectSources> unfinished =
      p->readOnly() ? std::nullopt : UnfinishedBuild(name);
  const bool sourcesAdded = !unfinished || AddProjectSources(app, h, *unfinished);
  UnlistedFolder unlisted;
  if (addNew && !AddNewFiles(app, h, false, &unlisted)) return false;
  bool ok = CheckTimeStamps(app, h, false, force, &unlisted);
  if (ok) ok = SynchronizeFlaggedFiles(app, h, false, suppressWarnings, false);
  if (!FlushDatabase(h)) ok = false;
  // Finished: every file the build named is in the database (or was reported as missing).
  if (ok && unfinished) ForgetUnfinishedBuild(name);
  ok &= sourcesAdded;
  // The files of a folder that could not be listed were kept as they were: the database is
  // not known to be up to date.
  if (unlisted.error != 0) {
    if (!suppressWarnings)
      AlertF(AlertKind::Error, kMsgFolderUnreadable, unlisted.path, std::strerror(-unlisted.error));
    ok = false;
  }
  return ok;
}

void BackgroundCheck(App& app, bool lookForNewFiles) {
  ProjectHandle h = CurrentProject();
  if (!GetProject(h) || IsReadOnly(h)) return;
  AlertSuppression quiet;
  if (lookForNewFiles && !AddNewFiles(app, h, true)) return;
  CheckTimeStamps(app, h, true, false);
}

void BackgroundSynchronize(App& app) {
  ProjectHandle h = CurrentProject();
  if (!GetProject(h) || IsReadOnly(h) || CountFilesNeedingSync(h).files == 0) return;
  SynchronizeFlaggedFiles(app, h, true, true, false);
}

bool ConfirmSynchronization(App& app) {
  ProjectHandle h = CurrentProject();
  if (!GetProject(h)) return true;
  SyncCount count = CountFilesNeedingSync(h);
  size_t threshold = std::max<size_t>(4, FileCount(h) / 50);
  if (count.files <= threshold) return true;
  switch (Alert(AlertKind::YesNoCancel,
                "Several files need synchronizing with the Symbol Database.  Synchronize now?")) {
    case AlertButton::Yes:
      SynchronizeFlaggedFiles(app, h, false, app.options.Has(opt::kSuppressWarnings), false);
      FlushDatabase(h);
      return true;
    case AlertButton::Cancel:
      return false;
    default:
      return true;
  }
}

}  // namespace codalith
