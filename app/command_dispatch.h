#pragma once
// Running commands: the command information, the context flags and the enabled test, name
// resolution, the command queue, help mode and the hand-over to the command recorder.
// Everything the user can do ends in RunCommand.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "app/user_commands.h"

namespace codalith {

struct CommandInfo {
  CommandNumber row = 0;  // the table row the number resolves to
  uint32_t disableMask = 0;
  uint32_t requireMask = 0;
  WindowKind windowKind = WindowKind::General;
  bool hidden = false;
  uint32_t key = 0;  // user commands: the entry's key
  CommandHandler handler = nullptr;
  std::string description;
};

// What the recorder (and others) plug into the dispatcher. Empty functions mean "not there".
struct DispatchHooks {
  std::function<bool()> isRecording;
  std::function<bool()> recordingExists;
  std::function<void(CommandNumber)> record;
  std::function<void()> dropLastRecorded;
  std::function<void()> stopRecording;  // runs "Stop Recording"
  std::function<void(std::string_view topic)> showHelpTopic;
  std::function<void()> dismissTip;
  // Ends the typing run before any command that does not continue it.
  std::function<void()> endTypingRun;
  std::function<void()> clearStatusMessage;
  std::function<void()> refreshMarkedWindows;
  // A custom command of that name (names compare ignoring case and leading underscores).
  std::function<bool(std::string_view name)> customCommandExists;
  // Base 114 naming: the file's name with the modified marker.
  std::function<std::string(uint32_t key)> openFileCommandName;
};

class CommandDispatcher {
 public:
  static constexpr int kQueueCapacity = 20;

  // Fills `info` (and `name` when given). Always succeeds; unknown numbers resolve as the
  // table says (422..1999 as "Unimplemented Command", a free user slot as an empty row).
  void GetCommandInfo(CommandNumber command, CommandInfo& info, std::string* name) const;
  std::string CommandName(CommandNumber command) const;

  uint32_t CommandContext(App& app) const;
  bool IsCommandEnabled(App& app, CommandNumber command) const;
  CommandNumber CommandFromName(std::string_view name);

  bool RunCommand(App& app, CommandNumber command, uint32_t argument = 0);
  void QueueCommand(CommandNumber command);
  size_t QueuedCount() const { return queueCount_; }

  uint32_t CurrentArgument() const { return currentArgument_; }
  bool helpMode = false;
  bool macroRunning = false;
  // Nesting depth of running commands and modal prompts; execute requests wait for 0.
  int busyDepth = 0;

  UserCommandList userCommands;
  DispatchHooks hooks;
  // Where rows come from: the built-in table; tests substitute rows of their own.
  const CommandRow& (*rowLookup)(CommandNumber row) = CommandTableRow;

 private:
  CommandNumber queue_[kQueueCapacity] = {};
  size_t queueCount_ = 0;
  uint32_t currentArgument_ = 0;
};

// The program-wide shortcuts used by handlers and front ends.
bool RunCommand(App& app, CommandNumber command, uint32_t argument = 0);
void QueueCommand(App& app, CommandNumber command);

}  // namespace codalith
