/*
 * Resolves command numbers to table rows and runs them. GetCommandInfo maps built-in,
 * unimplemented and user numbers onto a row, and IsCommandEnabled tests that row's masks against
 * context flags gathered from the services. RunCommand first checks help mode. Then, for each
 * command, it ends the typing run, checks that the command is enabled, records it, runs the
 * handler under the given argument and refreshes the windows. Commands the handler queued then run
 * one by one while each succeeds.
 */
#include "core/command_dispatch.h"

#include <strings.h>

#include <new>

#include "base/alerts.h"
#include "base/command_context.h"
#include "base/command_numbers.h"
#include "base/last_error.h"
#include "core/app.h"

namespace codalith {
namespace {

// Rows 3, 4, 5, 6 and 15, which the key layouts name Enter, Backspace, Tab, Back Tab and Delete
// Character; only these leave the typing run open.
bool IsTypingCommand(CommandNumber row) {
  return row == 3 || row == 4 || row == 5 || row == 6 || row == 15;
}

std::string_view WithoutTrailingDots(std::string_view s) {
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return s;
}

// Restores the current command argument when a handler returns.
class ArgumentScope {
 public:
  // A zero argument leaves the slot as it is, so a command run without one sees the outer
  // command's argument; the destructor restores the saved value even when the handler throws.
  ArgumentScope(uint32_t& slot, uint32_t argument) : slot_(slot), saved_(slot) {
    if (argument != 0) slot_ = argument;
  }
  ~ArgumentScope() { slot_ = saved_; }

 private:
  uint32_t& slot_;
  uint32_t saved_;
};

}  // namespace

// Every number shares this one default-constructed row.
const CommandRow& EmptyCommandRow(CommandNumber) {
  static const CommandRow empty;
  return empty;
}

void CommandDispatcher::GetCommandInfo(CommandNumber command, CommandInfo& info,
                                       std::string* name) const {
  info = CommandInfo{};
  if (command == kMenuSeparator) {
    info.row = kMenuSeparator;
    info.description = "Separates items on menus.";
    if (name) *name = "---Menu Separator---";
    return;
  }
  const UserCommand* user = nullptr;
  CommandNumber row = command;
  // User numbers take their entry's base row; numbers from kBuiltinCommandCount up to the first
  // user number take the unimplemented row.
  if (command >= kFirstUserCommand) {
    user = userCommands.Get(command);
    // A free slot behaves like a row without a name and without a handler.
    row = user ? user->baseRow : 0;
  } else if (command >= kBuiltinCommandCount) {
    row = kCmdUnimplemented;
  }
  const CommandRow& r = rowLookup(row);
  info.row = row;
  info.disableMask = r.disableMask;
  info.requireMask = r.requireMask;
  info.windowKind = r.windowKind;
  info.hidden = user ? false : r.hidden;
  info.key = user ? user->key : 0;
  // A free user slot is looked up as row 0 but gets no handler, so IsCommandEnabled always refuses
  // it.
  info.handler = user || command < kFirstUserCommand ? r.handler : nullptr;
  info.description = r.description;
  if (!name) return;
  if (user && user->baseRow == kBaseNamedCommand) {
    *name = user->name;
  } else if (user && user->baseRow == kBaseOpenFile) {
    *name = app_.documents->OpenFileCommandName(app_, user->key);
  } else {
    *name = r.name;
  }
}

std::string CommandDispatcher::CommandName(CommandNumber command) const {
  CommandInfo info;
  std::string name;
  GetCommandInfo(command, info, &name);
  return name;
}

uint32_t CommandDispatcher::CommandContext(App& app) const {
  uint32_t flags = app.documents->ContextFlags(app);
  if (app.projects->IsOpen(app)) flags |= kContextProjectOpen;
  if (app.projects->IsReadOnly(app)) flags |= kContextProjectReadOnly;
  if (IsMemoryLow()) flags |= kContextLowMemory;
  if (app.recorder->IsRecording()) flags |= kContextRecording;
  if (app.recorder->RecordingExists()) flags |= kContextRecordingExists;
  return flags;
}

bool CommandDispatcher::IsCommandEnabled(App& app, CommandNumber command) const {
  CommandInfo info;
  GetCommandInfo(command, info, nullptr);
  if (!info.handler) return false;
  uint32_t flags = CommandContext(app);
  // Needs a handler, no disable bit in the context, and at least one require bit: with requireMask
  // A|B and only B set, the command is enabled.
  if (flags & info.disableMask) return false;
  return info.requireMask == 0 || (flags & info.requireMask) != 0;
}

CommandNumber CommandDispatcher::CommandFromName(std::string_view name) {
  // Custom named commands win over built-in rows of the same name.
  if (app_.namedCommands->CustomCommandExists(name)) return userCommands.ForName(name);
  // A name written as menus show it ("Page Setup...") finds its row as well.
  name = WithoutTrailingDots(name);
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = rowLookup(row);
    if (!r.handler || r.windowKind != WindowKind::General) continue;
    std::string_view rowName = WithoutTrailingDots(r.name);
    // Comparing sizes first keeps a prefix from matching: "Save" does not find "Save As...", which
    // becomes "Save As". Empty row names never match, and 0 means no row was found.
    if (rowName.size() == name.size() && !rowName.empty() &&
        strncasecmp(rowName.data(), name.data(), name.size()) == 0)
      return row;
  }
  return 0;
}

void CommandDispatcher::QueueCommand(CommandNumber command) {
  // Past kQueueCapacity (20) further commands are dropped without notice.
  if (queueCount_ < kQueueCapacity) queue_[queueCount_++] = command;
}

bool CommandDispatcher::RunCommand(App& app, CommandNumber command, uint32_t argument) {
  // Commands left queued by an earlier call are discarded here.
  queueCount_ = 0;

  // In help mode the command shows help instead of running, using its name up to the first dot, so
  // "Open..." gives topic "Open"; kCmdCancel and kCmdHelpMode only leave the mode.
  if (helpMode) {
    helpMode = false;
    if (command != kCmdCancel && command != kCmdHelpMode) {
      std::string name = CommandName(command);
      app.help->ShowTopic(std::string_view(name).substr(0, name.find('.')));
    }
    return true;
  }

  RecorderService& recorder = *app.recorder;
  for (;;) {
    CommandInfo info;
    GetCommandInfo(command, info, nullptr);

    // Cancel, or any command for a non-general window, stops a running recording instead of
    // running.
    if ((command == kCmdCancel || info.windowKind != WindowKind::General) &&
        recorder.IsRecording()) {
      recorder.StopRecording();
      return true;
    }
    if (!info.handler) return true;
    // Every non-typing command closes the typing run before it runs, so consecutive typing
    // commands stay in one run.
    if (!IsTypingCommand(info.row)) {
      app.help->DismissTip();
      app.documents->EndTypingRun(app);
      recorder.EndTypingRun();
    }
    app.lastCommand = command;
    bool recording = recorder.IsRecording() && info.windowKind == WindowKind::General &&
                     command != kCmdStartRecording && command != kCmdStopRecording &&
                     command != kCmdPlayRecording;

    // A disabled command alerts when a macro runs or memory is low, and otherwise only plays the
    // error sound.
    if (!IsCommandEnabled(app, command)) {
      if (macroRunning) {
        AlertF(AlertKind::Error, "Command is not enabled: %s", CommandName(command));
      } else if (IsMemoryLow()) {
        Alert(AlertKind::Error, "Low on Memory.  Please close some files.");
      } else {
        PlaySound(kSoundError);
      }
      return false;
    }

    // Recorded before it runs (a command that fails is taken out again); a command that is
    // not enabled does not run and is not recorded.
    if (recording) recorder.Record(command);
    if (IsTypingCommand(info.row)) recorder.TypingCommand(command);
    app.documents->ClearStatusMessage(app);

    // Only memory that becomes low during this command alerts, once while OutOfMemoryShown holds,
    // and it makes the call return false without running the queue.
    const bool lowBefore = IsMemoryLow();
    CommandStatus status;
    {
      ArgumentScope scope(currentArgument_, argument);
      ++busyDepth;
      try {
        status = info.handler(app, command);
      } catch (const std::bad_alloc&) {
        RaiseLowMemory();
        status = CommandStatus::Failed;
      }
      --busyDepth;
    }

    if (status != CommandStatus::Done && recording) {
      recorder.DropLastRecorded();
      recorder.StopRecording();
    }
    if (status == CommandStatus::Done) recorder.CommandDone(command);
    // Exit commands return before the windows are refreshed.
    if (command == kCmdExit || command == kCmdExitAndSuspend) return true;
    if (IsMemoryLow() && !lowBefore) {
      if (!OutOfMemoryShown()) {
        SetOutOfMemoryShown();
        Alert(AlertKind::Error, "Not enough memory to complete operation.");
      }
      app.frontend.RefreshWindows();
      return false;
    }
    // After every command the windows show what it did.
    app.frontend.RefreshWindows();
    app.lastInputMs = app.clock.NowMs();

    // Queued commands run last in, first out, with no argument, and only while each one returns
    // Done.
    if (queueCount_ == 0 || status != CommandStatus::Done) return status == CommandStatus::Done;
    command = queue_[--queueCount_];
    argument = 0;
  }
}

bool RunCommand(App& app, CommandNumber command, uint32_t argument) {
  return app.dispatcher.RunCommand(app, command, argument);
}

void QueueCommand(App& app, CommandNumber command) {
  app.dispatcher.QueueCommand(command);
}

}  // namespace codalith
