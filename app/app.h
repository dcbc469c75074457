#pragma once
// The application record: the process-wide state of the spine (state, directories, times,
// the message queue, dispatcher and idle work) and the services it was given (front end,
// clock). Command handlers receive it. Modules that later grow their own state hang it here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/directories.h"
#include "app/idle_work.h"
#include "app/key_table.h"
#include "app/message_queue.h"
#include "app/options.h"
#include "parse/document_type.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/settings_store.h"

namespace codalith {

class Frontend;
class MainLoop;
struct CoreMessage;
class CommandServer;
class SignalWatcher;

enum class AppState : int { Starting = 0, Running = 1, Exiting = 2 };

// Start-up flags read from the settings.
struct StartupFlags {
  bool heapStatus = false;
  bool searchInfo = false;
  bool lowColor = false;
  bool noSplash = false;
};

// Steps of start-up and shut-down that belong to features built later. Each is empty until
// its module fills it in; the spine calls them in the documented order.
struct AppHooks {
  std::function<bool(App&)> initModules;  // after the page cache (document types, ...)
  std::function<void(App&)> loadClips;
  std::function<void(App&)> openLastProject;    // first instance without -p
  std::function<bool(App&)> loadConfiguration;  // with all settings; false leaves defaults
  std::function<bool(App&)> consultRecovery;    // false: the user aborted recovery
  std::function<void(App&)> createSpecialBuffers;
  std::function<bool(App&)> restoreRecoveredSession;  // true when a recovery was performed
  std::function<void(App&)> ensureBaseProject;
  std::function<bool(App&, const std::string& path, int line)> openFile;
  std::function<bool(App&, const std::string& path)> openFileDropped;  // as a dropped file
  std::function<bool(App&, const std::string& path)> newFile;
  std::function<bool(App&, const std::string& path)> insertFile;
  std::function<bool(App&, const std::string& path)> projectAddFile;
  std::function<bool(App&, const std::string& path)> projectRemoveFile;
  std::function<bool(App&, const std::string& path)> loadClip;
  std::function<bool(App&, const std::string& path)> loadWorkspace;
  std::function<bool(App&, const std::string& name)> openProjectByName;
  std::function<void(App&)> closeProject;
  std::function<void(App&, const std::string& symbol)> jumpToSymbol;
  // A bare name on the command line, with a project open, that is not a file of the start-up
  // folder: a project file of that name is opened at `line`, a symbol is jumped to.
  std::function<void(App&, const std::string& name, int line)> openSymbolOrProjectFile;
  std::function<bool(App&)> hasCurrentFile;
  std::function<bool(App&)> isProjectOpen;
  std::function<bool(App&)> isProjectReadOnly;  // the current project's files are read-only
  std::function<bool(App&)> saveClips;
  std::function<bool(App&)> closeSession;     // save questions, workspace; false = cancelled
  std::function<bool(App&)> writeCheckpoint;  // recovery checkpoint
  std::function<void(App&)> saveConfigurationIfChanged;
  std::function<void(App&)> shutdownModules;  // reverse order of start-up
  std::function<void(App&)> discardRecoveryFile;
  std::function<uint32_t(App&)> contextFlags;  // feature-owned context flags (file, undo, ...)
  // The key message (app/key_message.h): a key code, or keyCode 0 with UTF-8 text to type.
  std::function<bool(App&, uint32_t keyCode, int window, const std::string& text)> keyMessage;
  // A mouse press or move in a document window (buffers/view/mouse_actions.h).
  std::function<void(App&, const CoreMessage& message)> mouseMessage;
  std::function<bool(App&, uint32_t keyCode)> typeKey;          // a typeable key without a binding
  std::function<bool(App&, const std::string& utf8)> typeText;  // typed text without a key code
  // Creates an unsaved document of that name holding the lines and opens a window on it.
  std::function<bool(App&, const std::string& name, const std::vector<std::string>& lines)>
      newDocumentWithLines;
  // The names of the custom commands and macros, for the command lists.
  std::function<std::vector<std::string>(App&)> namedCommandNames;
  // Runs a custom command or macro by name; nullopt when there is none of that name.
  std::function<std::optional<CommandStatus>(App&, const std::string& name)> runNamedCommand;
  // First-run set-up: creates a project through the "New Project..." path and closes it.
  std::function<bool(App&, const std::string& name)> createProjectNamed;
  std::function<bool(App&)> saveConfigurationAll;
  std::function<bool(App&, const std::string& path)> loadConfigurationFrom;
  std::function<void(App&)> markConfigChanged;  // without the question
  // Loads the workspace from the workspace file path; windows only when `restoreWindows`.
  std::function<void(App&, bool restoreWindows)> restoreWorkspace;
  std::function<void(App&, const std::string& path)> activateFile;
  std::function<void(App&)> copySystemClipboard;  // into the clipboard buffer at start-up
  std::function<void(App&)> checkOutsideChanges;  // files changed by other programs
  // Background synchronization: look for new files (when asked) and check time stamps, then
  // synchronize what was found out of date, a little at every pass.
  std::function<void(App&, bool lookForNewFiles)> checkProjectTimeStamps;
  std::function<void(App&)> synchronizeOutOfDateFiles;
  // The project side of the file commands: a renamed or deleted file of the current project
  // (nothing happens for other files), and the current project's folder ("" without one).
  std::function<void(App&, const std::string& oldPath, const std::string& newPath)>
      projectFileRenamed;
  std::function<void(App&, const std::string& path)> projectFileDeleted;
  std::function<std::string(App&)> projectDirectory;
  // The document window with this id got the keyboard focus.
  std::function<void(App&, int window)> windowFocus;
};

struct App {
  // The queue is the front end's too (its event handlers post into it), so it outlives both.
  App(Frontend& frontendIn, Clock& clockIn, MessageQueue& queueIn);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Frontend& frontend;
  Clock& clock;

  AppState state = AppState::Starting;
  Directories dirs;
  SettingsStore settings;
  StartupFlags startupFlags;
  GeneralOptions options;
  DocumentTypeTable docTypes;
  bool batch = false;
  bool firstInstance = true;
  bool suspend = false;  // "Exit and Suspend": keep scratch and recovery files
  int exitCode = 0;

  // Times in clock milliseconds.
  uint64_t lastInputMs = 0;
  uint64_t lastActionMs = 0;
  uint64_t lastCheckpointMs = 0;
  uint64_t lastSyncMs = 0;
  uint64_t lastReloadCheckMs = 0;

  CommandNumber lastCommand = 0;

  MessageQueue& queue;
  CommandDispatcher dispatcher;
  IdleWork idle;
  KeyTable keys;  // the live key table, layout 1 until a configuration replaces it
  AppHooks hooks;
  std::unique_ptr<MainLoop> loop;
  std::unique_ptr<CommandServer> server;
  std::unique_ptr<SignalWatcher> signalWatcher;
  InstanceLock instanceLock;
  int scratchFile = -1;  // disk-file slot of the scratch file
  std::string scratchPath;
};

}  // namespace codalith
