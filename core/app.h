#pragma once
// The application record: the process-wide state of the spine (state, directories, times,
// the message queue, dispatcher and idle work), the services it was given (front end, clock)
// and the services the features provide (core/services.h). Command handlers receive it.
// Modules that later grow their own state hang it here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/directories.h"
#include "base/idle_work.h"
#include "base/message_queue.h"
#include "base/options.h"
#include "buffers/file_buffer.h"
#include "core/command_dispatch.h"
#include "core/key_table.h"
#include "core/mouse_tracking.h"
#include "core/services.h"
#include "core/typing_state.h"
#include "parse/document_type.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/settings_store.h"
#include "view/window_list.h"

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
  // The Criteria of the symbol browsers: bit t shows SymbolType t, bit 31 ("All") every kind.
  // Kept for the run and saved as the first word of the workspace's symbol filter.
  uint32_t symbolCriteria = 1u << 31;

  // Times in clock milliseconds.
  uint64_t lastInputMs = 0;
  uint64_t lastActionMs = 0;
  uint64_t lastCheckpointMs = 0;
  uint64_t lastSyncMs = 0;
  uint64_t lastReloadCheckMs = 0;

  CommandNumber lastCommand = 0;

  MessageQueue& queue;
  CommandDispatcher dispatcher{*this};
  IdleWork idle;
  KeyTable keys;        // the live key table, layout 1 until a configuration replaces it
  WindowList windows;   // the document windows and the current one; edit options from docTypes
  TypingState typing;   // the typing run in progress, insert/overstrike and extend mode
  MouseTracking mouse;  // the mouse selection in progress and the press being handled
  SpecialBuffers specialBuffers;  // the Clipboard and Scratch buffers, once start-up made them

  // The features' services; each starts as its null object until the composition root (or a
  // test) installs one.
  std::unique_ptr<DocumentService> documents = std::make_unique<DocumentService>();
  std::unique_ptr<ProjectService> projects = std::make_unique<ProjectService>();
  std::unique_ptr<ConfigurationService> configuration = std::make_unique<ConfigurationService>();
  std::unique_ptr<SessionService> session = std::make_unique<SessionService>();
  std::unique_ptr<RecorderService> recorder = std::make_unique<RecorderService>();
  std::unique_ptr<NamedCommandService> namedCommands = std::make_unique<NamedCommandService>();
  std::unique_ptr<HelpService> help = std::make_unique<HelpService>();
  std::unique_ptr<MainLoop> loop;
  std::unique_ptr<CommandServer> server;
  std::unique_ptr<SignalWatcher> signalWatcher;
  InstanceLock instanceLock;
  int scratchFile = -1;  // disk-file slot of the scratch file
  std::string scratchPath;
};

}  // namespace codalith
