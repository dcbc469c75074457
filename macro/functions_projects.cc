// Macro functions on projects: the current one, opening, creating and closing, their files
// and their symbol lists.

#include <string>
#include <unordered_map>

#include "base/frontend.h"
#include "core/app.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"
#include "project/current_project.h"
#include "project/find_definitions.h"
#include "project/project_commands.h"
#include "project/project_db.h"
#include "project/project_files.h"
#include "project/project_open.h"
#include "project/project_sync.h"
#include "project/symbol_location.h"

namespace codalith {
namespace {

constexpr char kInvalidProject[] = "invalid project handle";

// Maps the macro's first integer argument through the interpreter's handle table. On an unknown
// handle it calls c.Fail and still returns kNoProject, so every caller tests for kNoProject and
// returns false itself.
ProjectHandle ProjectArg(MacroCall& c) {
  const ProjectHandle h = c.interpreter.handles().Project(c.Int(0));
  if (h == kNoProject) c.Fail(kInvalidProject);
  return h;
}

// Turns an internal project into the integer handle a macro sees, using the interpreter's handle
// table.
bool ReturnProject(MacroCall& c, ProjectHandle h) {
  return c.Return(c.interpreter.handles().OfProject(h));
}

bool GetCurrentProj(MacroCall& c) {
  return ReturnProject(c, CurrentProject());
}

// Returns 0 when opening fails; otherwise returns the handle of the project that is now current,
// with its workspace restored.
bool OpenProj(MacroCall& c) {
  if (!OpenAsCurrent(c.app, c.Str(0), /*restoreWorkspace=*/true)) return c.Return(0);
  return ReturnProject(c, CurrentProject());
}

bool NewProj(MacroCall& c) {
  if (!CreateProjectAsCurrent(c.app, c.Str(0))) return c.Return(0);
  return ReturnProject(c, CurrentProject());
}

// The current project closes as Close Project does (which may be refused); another is closed
// directly. The handle is free afterwards.
bool CloseProj(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  if (h == CurrentProject()) {
    // If closing the current project is refused, the call still succeeds but the handle is not
    // forgotten, so the macro can keep using it.
    if (!CloseCurrent(c.app)) return true;
  } else {
    CloseDatabase(h);
  }
  // The handle is released by the raw integer argument, not by the looked-up project.
  c.interpreter.handles().ForgetProject(c.Int(0));
  return true;
}

bool GetProjName(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  // The && short-circuits on an invalid handle, so GetProject is never dereferenced for
  // kNoProject. The sibling getters below follow the same pattern.
  return h != kNoProject && c.Return(GetProject(h)->name);
}

bool GetProjDir(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  return h != kNoProject && c.Return(GetProject(h)->directory);
}

bool GetProjFileCount(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  return h != kNoProject && c.Return(static_cast<int32_t>(FileCount(h)));
}

bool GetProjFileName(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  const int32_t n = c.Int(1);
  // Valid indexes are 0 to FileCount-1; with 3 files, n = 3 fails, and so does any negative n.
  if (n < 0 || static_cast<std::size_t>(n) >= FileCount(h))
    return c.Fail("project file index out of range");
  // A position in the file list is not a record number: FileIndexEntry gives the entry at position
  // n, and FileEntryRecord extracts the record that FilePath needs.
  const uint32_t entry = FileIndexEntry(h, static_cast<std::size_t>(n));
  return c.Return(FilePath(h, static_cast<int32_t>(FileEntryRecord(entry))));
}

bool GetProjSymCount(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  return h != kNoProject && c.Return(static_cast<int32_t>(SymbolCount(h)));
}

bool SymbolAt(MacroCall& c, SymbolLocation& out) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  const int32_t n = c.Int(1);
  // A fresh map is made on each call and handed to LocationAtIndex, so nothing is carried from one
  // call to the next.
  std::unordered_map<int32_t, std::string> paths;
  // A failed LocationAtIndex is reported with the same out-of-range message as a bad index.
  if (n < 0 || static_cast<std::size_t>(n) >= SymbolCount(h) ||
      !LocationAtIndex(h, static_cast<std::size_t>(n), paths, &out))
    return c.Fail("project symbol index out of range");
  return true;
}

bool GetProjSymName(MacroCall& c) {
  SymbolLocation loc;
  return SymbolAt(c, loc) && c.Return(loc.name);
}

bool GetProjSymLocation(MacroCall& c) {
  SymbolLocation loc;
  return SymbolAt(c, loc) && c.Return(LocationRecordText(loc, LocationProjectName(loc)));
}

// Files are added to and removed from the current project only.
bool AddFileToProj(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  // A project other than the current one gives 0 rather than failing. The 1 or 0 that follows
  // reports whether the add succeeded.
  if (h != CurrentProject()) return c.Return(0);
  return c.Return(c.app.projects->AddFile(c.app, c.Str(1)) ? 1 : 0);
}

bool RemoveFileFromProj(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  if (h != CurrentProject()) return c.Return(0);
  return c.Return(c.app.projects->RemoveFile(c.app, c.Str(1)) ? 1 : 0);
}

// An open project must be the current one, which is closed first.
bool DeleteProj(MacroCall& c) {
  // Any refusal from DeleteProjectQuietly is reported as the open-files message and ends the
  // macro.
  if (!DeleteProjectQuietly(c.app, c.Str(0)))
    return c.Fail("project cannot be deleted because some project files belonging to it are open");
  return true;
}

// Synchronizes as Synchronize Files does, with the project's own choices or the three given:
// add new files automatically, force all files to be updated, suppress warning messages.
bool SyncProj(MacroCall& c) {
  const ProjectHandle h = ProjectArg(c);
  if (h == kNoProject) return false;
  // SYNCPROJ and SYNCPROJEX share this function. Only a call with exactly four arguments (handle
  // plus three flags) uses the given flags. Otherwise addNew and quiet come from the program
  // options, and force is false.
  const bool ex = c.args.size() == 4;
  const bool addNew = ex ? c.Int(1) != 0 : c.app.options.Has(opt::kAddNewFilesAutomatically);
  const bool force = ex && c.Int(2) != 0;
  const bool quiet = ex ? c.Int(3) != 0 : c.app.options.Has(opt::kSuppressWarnings);
  Synchronize(c.app, h, /*showProgress=*/true, force, quiet, addNew);
  return true;
}

// Maps macro names to their functions; SYNCPROJ and SYNCPROJEX deliberately share SyncProj, which
// tells them apart by argument count.
constexpr MacroFunctionEntry kFunctions[] = {
    {"GETCURRENTPROJ", GetCurrentProj},
    {"OPENPROJ", OpenProj},
    {"NEWPROJ", NewProj},
    {"CLOSEPROJ", CloseProj},
    {"GETPROJNAME", GetProjName},
    {"GETPROJDIR", GetProjDir},
    {"GETPROJFILECOUNT", GetProjFileCount},
    {"GETPROJFILENAME", GetProjFileName},
    {"GETPROJSYMCOUNT", GetProjSymCount},
    {"GETPROJSYMNAME", GetProjSymName},
    {"GETPROJSYMLOCATION", GetProjSymLocation},
    {"ADDFILETOPROJ", AddFileToProj},
    {"REMOVEFILEFROMPROJ", RemoveFileFromProj},
    {"DELETEPROJ", DeleteProj},
    {"SYNCPROJ", SyncProj},
    {"SYNCPROJEX", SyncProj},
};

}  // namespace

std::span<const MacroFunctionEntry> ProjectFunctions() {
  return kFunctions;
}

}  // namespace codalith
