#pragma once
// Running commands: the command information, the context flags and the enabled test, name
// resolution, the command queue, help mode and the hand-over to the command recorder.
// Everything the user can do ends in RunCommand.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/command_row.h"
#include "core/user_commands.h"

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

// The row every number resolves to until the composition root hands the dispatcher its table.
const CommandRow& EmptyCommandRow(CommandNumber row);

// The dispatcher reaches the recorder, help, the typing run and the named commands through
// the services of the App that owns it (core/services.h).
class CommandDispatcher {
 public:
  static constexpr int kQueueCapacity = 20;

  explicit CommandDispatcher(App& app) : app_(app) {}
  CommandDispatcher(const CommandDispatcher&) = delete;
  CommandDispatcher& operator=(const CommandDispatcher&) = delete;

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
  // Where rows come from: the built-in table (set by the composition root); tests substitute
  // rows of their own.
  const CommandRow& (*rowLookup)(CommandNumber row) = EmptyCommandRow;

 private:
  App& app_;
  CommandNumber queue_[kQueueCapacity] = {};
  size_t queueCount_ = 0;
  uint32_t currentArgument_ = 0;
};

// The program-wide shortcuts used by handlers and front ends.
bool RunCommand(App& app, CommandNumber command, uint32_t argument = 0);
void QueueCommand(App& app, CommandNumber command);

}  // namespace codalith
