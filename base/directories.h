#pragma once
// The folders and paths the program works in, chosen at start-up.

#include <string>

namespace codalith {

class SettingsStore;

struct Directories {
  std::string startup;  // the current directory when the program started
  // The working folder, against which names without a folder are resolved, when it is not
  // the start-up folder: the open project's folder once a project makes it current. The
  // process's own current folder never changes; this is the program's current folder.
  std::string working;
  std::string program;        // GLOBAL.CF, GLOBAL.WK, PROJECTS.DB, Clips, scratch file, ...
  std::string temp;           // temporary files; never empty once chosen
  std::string backup;         // empty: no backups are made
  std::string clips;          // the Clips folder
  std::string projectsDb;     // PROJECTS.DB in the program directory
  std::string configFile;     // GLOBAL.CF unless a project supplies its own
  std::string workspaceFile;  // GLOBAL.WK unless a project supplies its own
  std::string commandShell;   // the shell that custom commands run in

  // The program's current folder: `working`, or the start-up folder while it is empty.
  const std::string& workingFolder() const { return working.empty() ? startup : working; }
};

// $CODALITH_HOME when set, else $XDG_DATA_HOME/codalith, else ~/.local/share/codalith.
// The folder is not created here.
std::string ProgramDirectoryPath();

// Start-up's reading of the settings: finds (and creates) the program directory, writes
// `InitDir`, chooses the temporary and backup directories (writing back a chosen one), forms
// the PROJECTS.DB, GLOBAL.CF and GLOBAL.WK paths and makes sure the Clips folder exists.
// Shows its own message and returns false when start-up cannot go on.
bool ChooseDirectories(SettingsStore& settings, Directories& dirs);

// The temporary directory rule on its own (for tests): TempDir, TEMP, TMP, program/TEMP
// (created), else the program directory.
std::string ChooseTempDirectory(SettingsStore& settings, const std::string& programDir);

}  // namespace codalith
