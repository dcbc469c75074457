#pragma once
// Keeping a project's symbol database in step with its files on disk: adding files that
// appeared in the project's folders, the time-stamp check that flags changed files, the
// synchronization of flagged files, the whole synchronization, its background form in the
// idle work, and the question asked before project-wide symbol operations.
//
// Foreground runs show a progress box whose Cancel stops them (tested every 20 files); the
// background forms run inside the idle work and give way as soon as input is pending. A full
// foreground synchronization parses on worker threads ahead of the main thread (parse_ahead.h)
// and stores in file index order inside one bulk store, so its result does not depend on the
// number of workers.
//
// Files are never removed for a folder that is missing or cannot be read (an unmounted disk, a
// folder without permission): only a file whose folder can be listed and which is gone from it
// is removed, quietly. A folder that exists but cannot be listed leaves the run incomplete:
// Synchronize says so ("Cannot list the folder ...") and returns false.

#include <cstdint>
#include <string>

#include "parse/parse_driver.h"
#include "project/parse_ahead.h"
#include "project/project_db.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr const char* kMsgFolderUnreadable =
    "Cannot list the folder %s: %s\nIts files were neither added to the project nor removed "
    "from it.";

// The first folder of a run that exists but could not be listed (error 0: none).
struct UnlistedFolder {
  std::string path;
  int error = 0;  // -errno
};

// The parse request for project files under the current options (OLE macros).
ParseRequest ProjectParseRequest(App& app, bool background);

// Stores the symbols of an open buffer (parsed first when stale) for FileRecord `rec`.
bool StoreBufferSymbols(App& app, ProjectHandle h, int32_t rec, FileBuffer& buffer,
                        bool background);
// Stores a file read and parsed away from the buffers.
// The file's symbols are moved into the database.
bool StoreParsedFile(ProjectHandle h, int32_t rec, ParsedFile& file, const std::string& path);
// The Quick Search record of a file from its lines in memory, or from an open buffer.
bool BuildQuickSearchFromLines(App& app, ProjectHandle h, int32_t rec, LineSource& lines,
                               bool background);
bool BuildQuickSearchFromBuffer(App& app, ProjectHandle h, int32_t rec, FileBuffer& buffer,
                                bool background);

// Adds the eligible files that appeared in the project's folders (the project directory when
// a file lies directly in it, and the folder of every file stored with a relative folder).
// False when cancelled or stopped by input. `unlisted`, when given, receives the first folder
// that exists but could not be listed.
bool AddNewFiles(App& app, ProjectHandle h, bool background, UnlistedFolder* unlisted = nullptr);

// Flags files whose time or size on disk differs from what was stored (with `force`: every
// file), removes files that are gone, and takes the letter case of a file renamed only in
// case. False when cancelled or stopped by input. `unlisted` as for AddNewFiles, for the
// folder of a file that is not on disk under its own name.
bool CheckTimeStamps(App& app, ProjectHandle h, bool background, bool force,
                     UnlistedFolder* unlisted = nullptr);

// Parses and stores every file flagged as needing symbols (and builds the Quick Search record
// of every file flagged as needing one while that index is on, unless `skipIndex`). False when
// cancelled or stopped.
bool SynchronizeFlaggedFiles(App& app, ProjectHandle h, bool background, bool suppressWarnings,
                             bool skipIndex);

// Synchronize Files: add new files (when asked), check time stamps (forced when asked), then
// synchronize the flagged files unless cancelled; flush. False when something stopped it or a
// folder of the project could not be listed (shown unless `suppressWarnings`).
bool Synchronize(App& app, ProjectHandle h, bool showProgress, bool force, bool suppressWarnings,
                 bool addNew);

// The background synchronization of the current project (the idle work decides when): the
// check (with new files when asked) and, on every idle pass, the flagged files.
void BackgroundCheck(App& app, bool lookForNewFiles);
void BackgroundSynchronize(App& app);

// Before project-wide symbol operations: with more than max(4, files / 50) files needing
// synchronization, "Several files need synchronizing with the Symbol Database.  Synchronize
// now?" Yes synchronizes the flagged files, No goes on; false only for Cancel.
bool ConfirmSynchronization(App& app);

}  // namespace codalith
