/*
 * Reads the editor's arguments left to right and then finishes start-up in a fixed order. File
 * arguments open at once (or go to the open project when they name no existing path), and a
 * pending "+N" line applies to the next file only. Options can change the project, the
 * configuration and workspace paths, and the sync flags. After the loop come the deferred
 * configuration load, the workspace restore, the -f jump, the activation of the "+file", and the
 * -u/-ub synchronization.
 */
#include "app/command_line.h"

#include <strings.h>

#include <cctype>

#include "app/config_store.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

// Case is ignored, so "main.wk" counts as a ".WK" file.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// An empty tail gives false, and so does any non-digit: "+12a" opens a file named "12a".
bool AllDigits(const std::string& s, size_t from) {
  if (from >= s.size()) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

}  // namespace

// Any argument starting with "-?" counts, wherever it appears in the list.
bool WantsUsage(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a.size() >= 2 && a[0] == '-' && a[1] == '?') return true;
  return false;
}

// "-p" and "-P" count, with or without more letters, unless the third character is 'c' or 'C':
// "-pt" counts and "-pc" does not.
bool HasProjectOption(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a.size() >= 2 && a[0] == '-' && (a[1] == 'p' || a[1] == 'P') &&
        !(a.size() >= 3 && (a[2] == 'c' || a[2] == 'C')))
      return true;
  return false;
}

CommandLineResult ProcessCommandLine(App& app, const std::vector<std::string>& args) {
  CommandLineResult result;
  int pendingLine = -1;  // none
  std::string configToLoad;
  std::string symbolToFind;
  bool haveSymbol = false;
  bool keepOptionsUnmarked = false;
  std::string activateLast;  // the file named with a leading '+'
  // Snapshot compared after the loop, to tell whether any argument changed the general options.
  const GeneralOptions optionsBefore = app.options;

  auto openFile = [&](const std::string& name, bool activateAfter) {
    result.namedFileOrSymbol = true;
    std::string path = AbsolutePath(name, app.dirs.startup);
    int line = pendingLine < 0 ? 0 : pendingLine;
    pendingLine = -1;
    // A bare name that is not an existing file is handed to the open project instead: it is not
    // activated, yet it still uses up the pending line.
    if (name.find('/') == std::string::npos && !PathExists(path) && app.projects->IsOpen(app)) {
      app.projects->OpenSymbolOrProjectFile(app, name, line);
      return;
    }
    app.documents->OpenFile(app, path, line);
    if (activateAfter) activateLast = path;
  };

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty()) continue;
    if (a[0] == '+') {
      if (a.size() == 1) {
        Alert(AlertKind::Error, "Line number or file name should follow `+'.");
      } else if (AllDigits(a, 1)) {
        long n = std::strtol(a.c_str() + 1, nullptr, 10);
        pendingLine = static_cast<int>(std::max(n, 1L) - 1);
      } else {
        openFile(a.substr(1), /*activateAfter=*/true);
      }
      continue;
    }
    if (a[0] == '-' && a.size() >= 2) {
      // Options ignore case, so "-UB" behaves like "-ub".
      char opt = static_cast<char>(std::tolower(static_cast<unsigned char>(a[1])));
      char third =
          a.size() >= 3 ? static_cast<char>(std::tolower(static_cast<unsigned char>(a[2]))) : '\0';
      if (opt == 'f') {
        if (i + 1 >= args.size()) {
          Alert(AlertKind::Error, "You must specify a symbol name with the /f option.");
        } else {
          // -f takes the next argument as the symbol, even one that starts with '-'.
          symbolToFind = args[++i];
          haveSymbol = true;
          result.namedFileOrSymbol = true;
        }
      } else if (opt == 'p' && third == 'c') {
        app.projects->Close(app);
        app.dirs.configFile = JoinPath(app.dirs.program, "GLOBAL.CF");
        app.dirs.workspaceFile = JoinPath(app.dirs.program, "GLOBAL.WK");
        app.frontend.SetTitle("Codalith");
      } else if (opt == 'p') {
        result.projectOption = true;
        if (third == 't') keepOptionsUnmarked = true;
        // A bare "-p" as the last argument only clears the working folder.
        app.dirs.working.clear();  // back to the start-up folder
        if (i + 1 < args.size()) {
          const std::string& name = args[++i];
          bool opened = app.projects->OpenByName(app, name);
          if (!opened) AlertF(AlertKind::Error, "Could not open project %s.", name);
        }
      } else if (opt == 'u') {
        result.synchronize = true;
        if (third == 'b') result.exitAfterSync = true;
      } else {
        AlertF(AlertKind::Error, "Invalid Option: %s", a);
      }
      continue;
    }
    // A workspace loads at once, while a configuration is only remembered; with several .CF
    // arguments the last one is loaded.
    if (EndsWithNoCase(a, ".WK")) {
      app.session->LoadWorkspace(app, AbsolutePath(a, app.dirs.startup));
      continue;
    }
    if (EndsWithNoCase(a, ".CF")) {
      configToLoad = AbsolutePath(a, app.dirs.startup);
      app.dirs.configFile = configToLoad;
      continue;
    }
    openFile(a, /*activateAfter=*/false);
  }

  // The configuration loads only after every argument has been handled.
  if (!configToLoad.empty()) app.configuration->OpenFile(app, configToLoad);
  // Options the command line changed are saved at exit without the question.
  if (!(app.options == optionsBefore) && !keepOptionsUnmarked) MarkConfigChanged(app, false);
  // Workspace windows are reopened only when no file or symbol was named.
  app.session->RestoreWorkspace(app, !result.namedFileOrSymbol);
  if (haveSymbol) app.projects->JumpToSymbol(app, symbolToFind);
  if (!activateLast.empty()) app.documents->ActivateFile(app, activateLast);
  if (result.synchronize) {
    // Synchronization runs last, after the project options and files named above.
    bool synchronized = RunCommand(app, kCmdSynchronizeFilesQuietly);
    if (result.exitAfterSync) {
      // -ub ends the run: its exit status tells a script whether the database is up to date.
      if (!synchronized) app.exitCode = 1;
      app.queue.Post(CoreMessage{MessageKind::Close});
    }
  }
  return result;
}

}  // namespace codalith
