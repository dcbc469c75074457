#pragma once
// The services through which the lower folders reach features that are built above them or
// later. Each is an interface owned by App; the base class is its null object, which answers as
// a program without that feature would (nothing open, nothing recording) and says "Command not
// implemented." where the user asked for something. The composition root (app/services.h)
// installs the program's own implementations in one place; a test installs its fakes.
//
//   documents      files and windows, typing, the mouse, the status bar     editor/
//   projects       the current project and its files, symbol jumps          project/
//   configuration  the configuration file and its changed state             (to come)
//   session        clips, recovery, workspace, the save questions, exit     editor/, app/
//   recorder       the command recorder                                     (to come)
//   namedCommands  custom commands and editor macros run by name            macro/
//   help           help topics and the tip of the day                       (to come)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_row.h"
#include "base/window_id.h"

namespace codalith {

struct App;
struct CoreMessage;
class MacroInterpreter;

// Shows "Command not implemented." and answers false: what a null service says when the user
// asked for its feature.
bool ReportNotImplemented();

class DocumentService {
 public:
  virtual ~DocumentService() = default;
  // Opens (or brings to the front) the file, at `line` when it is above 0.
  virtual bool OpenFile(App&, const std::string& path, int line);
  // Opens the file as a dropped file (DDE OPEN).
  virtual bool OpenFileDropped(App&, const std::string& path);
  virtual bool NewFile(App&, const std::string& path);
  // Inserts the file's text at the current selection.
  virtual bool InsertFile(App&, const std::string& path);
  // Creates an unsaved document of that name holding the lines and opens a window on it.
  virtual bool NewDocumentWithLines(App&, const std::string& name,
                                    const std::vector<std::string>& lines);
  // Brings the window of an open file to the front.
  virtual void ActivateFile(App&, const std::string& /*path*/) {}
  virtual bool HasCurrentFile(App&) { return false; }
  // The context flags the current window decides (file kind, undo, selection, ...).
  virtual uint32_t ContextFlags(App&);
  // A typeable key without a binding, and typed text without a key code.
  virtual bool TypeKey(App&, uint32_t /*keyCode*/) { return false; }
  virtual bool TypeText(App&, const std::string& /*utf8*/) { return false; }
  // Ends the typing run before any command that does not continue it.
  virtual void EndTypingRun(App&) {}
  // A mouse press or move in a document window.
  virtual void MouseMessage(App&, const CoreMessage&) {}
  // The document window with this id got the keyboard focus.
  virtual void WindowFocus(App&, WindowId /*window*/) {}
  // Files changed by other programs.
  virtual void CheckOutsideChanges(App&) {}
  // The name an open-file command shows: the file's name with the modified marker.
  virtual std::string OpenFileCommandName(App&, uint32_t /*key*/) { return {}; }
  virtual void ClearStatusMessage(App&) {}
};

class ProjectService {
 public:
  virtual ~ProjectService() = default;
  virtual bool IsOpen(App&) { return false; }
  // The current project's files are read-only.
  virtual bool IsReadOnly(App&) { return false; }
  // The current project's folder; "" without one.
  virtual std::string Directory(App&) { return {}; }
  // The current project's file (its ".PR" path), as workspace files record it; "" without one.
  virtual std::string FilePath(App&) { return {}; }
  // A workspace or recovery file names the project that was open with its files: that project
  // becomes the current one before the files are opened. With `closeQuietly` nothing of the open
  // project's working set is loaded yet (a recovery at start-up): it is closed without the save
  // questions and without writing its workspace. False when the project does not exist or could
  // not be opened; the open project then stays.
  virtual bool OpenRecorded(App&, const std::string& /*projectFile*/, bool /*closeQuietly*/) {
    return false;
  }
  // The full paths of the project's files, in the order of its file index.
  virtual std::vector<std::string> FilePaths(App&) { return {}; }
  // Whether the current project keeps a Quick Search Index that searches may ask.
  virtual bool HasQuickSearchIndex(App&) { return false; }
  // The index's word test for every file of the project, in file-index order: element i is 0
  // only when the index says the file cannot contain the word (the file is not out of date in
  // the index and one of the word's bits is clear). Empty when the index cannot answer. A file
  // open with unsaved changes is the caller's to let through.
  virtual std::vector<uint8_t> QuickSearchCandidates(App&, std::string_view /*word*/) { return {}; }
  virtual void OpenLast(App&) {}  // at start-up, first instance without -p
  virtual bool OpenByName(App&, const std::string& name);
  virtual void Close(App&) {}
  virtual void EnsureBaseProject(App&) {}
  // First-run set-up: creates a project as "New Project..." does and closes it.
  virtual bool CreateNamed(App&, const std::string& name);
  virtual bool AddFile(App&, const std::string& path);
  virtual bool RemoveFile(App&, const std::string& path);
  // A file of the current project was renamed or deleted (other files: nothing happens).
  virtual void FileRenamed(App&, const std::string& /*oldPath*/, const std::string& /*newPath*/) {}
  virtual void FileDeleted(App&, const std::string& /*path*/) {}
  // Background synchronization: look for new files (when asked) and check time stamps, then
  // synchronize what was found out of date, a little at every pass.
  virtual void CheckTimeStamps(App&, bool /*lookForNewFiles*/) {}
  virtual void SynchronizeOutOfDateFiles(App&) {}
  virtual void JumpToSymbol(App&, const std::string& symbol);
  // A bare name on the command line, with a project open, that is not a file of the start-up
  // folder: a project file of that name is opened at `line`, a symbol is jumped to.
  virtual void OpenSymbolOrProjectFile(App&, const std::string& /*name*/, int /*line*/) {}
};

class ConfigurationService {
 public:
  virtual ~ConfigurationService() = default;
  // Loads the configuration with all settings; without one the defaults stay.
  virtual void Load(App&) {}
  // Loads the configuration file at `path` (a project's own, when it opens); false when it
  // could not.
  virtual bool LoadFrom(App&, const std::string& /*path*/) { return false; }
  // The user named a configuration file (File Open, the command line).
  virtual bool OpenFile(App&, const std::string& path);
  virtual void SaveIfChanged(App&) {}
  virtual bool SaveAll(App&) { return true; }
  // A setting changed (without the question).
  virtual void MarkChanged(App&) {}
};

class SessionService {
 public:
  virtual ~SessionService() = default;
  // Start-up after the page cache, and shut-down in the reverse order.
  virtual bool InitModules(App&) { return true; }
  virtual void ShutdownModules(App&) {}
  virtual void CreateSpecialBuffers(App&) {}
  virtual void CopySystemClipboard(App&) {}  // into the clipboard buffer at start-up
  virtual void LoadClips(App&) {}
  virtual bool SaveClips(App&) { return true; }
  virtual bool LoadClip(App&, const std::string& path);
  // The previous run did not end in order: false when the user aborted the recovery.
  virtual bool ConsultRecovery(App&) { return true; }
  // True when a recovery was performed.
  virtual bool RestoreRecoveredSession(App&) { return false; }
  // Whether recovery checkpoints can be written at all ("Exit and Suspend" keeps the edits
  // only in one).
  virtual bool WritesCheckpoints() { return false; }
  virtual void WriteCheckpoint(App&) {}
  // The last checkpoint before Exit and Suspend, written even when nothing changed. False
  // (its reason already shown) when it could not be written: the program must not end then.
  virtual bool WriteLastCheckpoint(App&) { return false; }
  virtual void DiscardRecoveryFile(App&) {}
  // The save questions and the workspace; false when the user cancelled or a save failed.
  virtual bool CloseSession(App&) { return true; }
  // Loads the workspace from the workspace file; windows only when `restoreWindows`.
  virtual void RestoreWorkspace(App&, bool /*restoreWindows*/) {}
  virtual bool LoadWorkspace(App&, const std::string& path);
  // The user asked to end the program (the frame's close box); false when cancelled.
  virtual bool RequestExit(App&) { return true; }
  // The platform session ends (a termination signal): end without questions.
  virtual void EndSessionWithoutQuestions(App&) {}
};

class RecorderService {
 public:
  virtual ~RecorderService() = default;
  virtual bool IsRecording() { return false; }
  virtual bool RecordingExists() { return false; }
  virtual void Record(CommandNumber) {}
  virtual void DropLastRecorded() {}
  virtual void StopRecording() {}
};

class NamedCommandService {
 public:
  virtual ~NamedCommandService() = default;
  // The names of the custom commands and macros, for the command lists.
  virtual std::vector<std::string> Names(App&) { return {}; }
  // A custom command of that name (names compare ignoring case and leading underscores).
  virtual bool CustomCommandExists(std::string_view /*name*/) { return false; }
  // Runs a custom command or macro by name; nullopt when there is none of that name.
  virtual std::optional<CommandStatus> Run(App&, const std::string& /*name*/) {
    return std::nullopt;
  }
  // "Run Macro": the macro statements of the current buffer from the cursor's line.
  virtual CommandStatus RunStatementsAtCursor(App&) {
    ReportNotImplemented();
    return CommandStatus::Done;
  }
  // The macro interpreter behind the service, when it has one.
  virtual MacroInterpreter* Interpreter() { return nullptr; }
};

class HelpService {
 public:
  virtual ~HelpService() = default;
  virtual void ShowTopic(std::string_view /*topic*/) {}
  virtual void DismissTip() {}
};

}  // namespace codalith
