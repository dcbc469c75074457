/*
 * Works out at start-up where the program keeps its files. The program directory comes from the
 * environment, and the temporary and backup directories come from the settings store or from
 * fallbacks. The fixed file paths are then formed inside the program directory. ChooseDirectories
 * drives the whole sequence, filling a Directories record and writing the folders it settles on
 * back to the settings so that the next start finds them first. It shows a message and returns
 * false when the program or Clips folder cannot be made.
 */
#include "base/directories.h"

#include <stdlib.h>

#include "base/alerts.h"
#include "base/last_error.h"
#include "platform/fs_util.h"
#include "platform/settings_store.h"

namespace codalith {
namespace {

// Yields the variable's value only when it is set, non-empty and names an existing directory; any
// other case gives an empty string, which callers read as "try the next choice".
std::string EnvDirectory(const char* name) {
  const char* v = getenv(name);
  if (v && *v && IsDirectory(v)) return v;
  return {};
}

}  // namespace

std::string ProgramDirectoryPath() {
  const char* home = getenv("CODALITH_HOME");
  // A relative CODALITH_HOME is resolved against the current directory, so the result does not
  // change if the current folder changes later.
  if (home && *home) return AbsolutePath(home, CurrentDirectory());
  const char* xdg = getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; a relative one falls through to the home-directory
  // default.
  if (xdg && *xdg == '/') return JoinPath(xdg, "codalith");
  return HomeDirectory() + "/.local/share/codalith";
}

std::string ChooseTempDirectory(SettingsStore& settings, const std::string& programDir) {
  // A saved TempDir wins only while it still exists. Whatever is chosen is written back at the
  // end, so a fallback becomes the saved choice for the next start.
  if (auto v = settings.Get("TempDir"); v && IsDirectory(*v)) return *v;
  std::string chosen = EnvDirectory("TEMP");
  if (chosen.empty()) chosen = EnvDirectory("TMP");
  if (chosen.empty()) {
    std::string sub = JoinPath(programDir, "TEMP");
    // When program/TEMP cannot be created, the program directory itself is used, so the result is
    // not empty whenever programDir is not.
    chosen = MakeDirectories(sub, 0700) ? sub : programDir;
  }
  settings.Set("TempDir", chosen);
  return chosen;
}

bool ChooseDirectories(SettingsStore& settings, Directories& dirs) {
  dirs.startup = CurrentDirectory();
  const char* shell = getenv("SHELL");
  dirs.commandShell = shell && *shell ? shell : "/bin/sh";

  dirs.program = ProgramDirectoryPath();
  // Nothing else can be placed until the program directory exists, so failing here ends start-up
  // before any setting is written.
  if (!MakeDirectories(dirs.program, 0700)) {
    Alert(AlertKind::Error,
          "The Windows' App Paths registry entry for Codalith was not found or is incorrect.  "
          "Please re-run the setup program in order to specify the installation path.");
    RecordError("Incomplete Codalith registry installation.",
                "Incomplete Codalith registry installation.");
    return false;
  }
  settings.Set("InitDir", dirs.program);

  dirs.temp = ChooseTempDirectory(settings, dirs.program);

  // Same rule as TempDir, but if a BACKUP folder cannot be made, backup is left empty and nothing
  // is saved, so backups stay off.
  if (auto v = settings.Get("BackupDir"); v && IsDirectory(*v)) {
    dirs.backup = *v;
  } else {
    std::string sub = JoinPath(dirs.program, "BACKUP");
    if (MakeDirectories(sub, 0700)) {
      dirs.backup = sub;
      settings.Set("BackupDir", sub);
    } else {
      dirs.backup.clear();  // backups are off
    }
  }

  // A relative setting names a folder of the start-up folder, where it was just looked for;
  // later uses must not depend on any current folder.
  dirs.temp = AbsolutePath(dirs.temp, dirs.startup);
  // Guarded because resolving an empty path against the start-up folder would give a non-empty
  // path and silently turn backups on.
  if (!dirs.backup.empty()) dirs.backup = AbsolutePath(dirs.backup, dirs.startup);

  // These paths are only formed here; the files are neither created nor checked.
  dirs.projectsDb = JoinPath(dirs.program, "PROJECTS.DB");
  dirs.configFile = JoinPath(dirs.program, "GLOBAL.CF");
  dirs.workspaceFile = JoinPath(dirs.program, "GLOBAL.WK");

  dirs.clips = JoinPath(dirs.program, "Clips");
  if (!MakeDirectories(dirs.clips, 0700)) {
    Alert(AlertKind::Error,
          "Unable to locate and/or create the Clips directory.  Make sure your disk is not full "
          "or write protected.");
    return false;
  }
  return true;
}

}  // namespace codalith
