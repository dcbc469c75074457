#pragma once
// Running custom commands: the run string expanded (command_expansion.h), the tool started as a
// child process in the editor's working folder (never changing the editor's own folder), its
// output streamed into the command's output buffer while the editor keeps working, and, when
// it ends, a last line with its exit status and time, links parsed from its output, a beep,
// or the output pasted into the text, as the command's options say.
//
// The output is read on the main thread: a watcher thread only wakes the main loop when a pipe
// has data, and each idle pass takes what is there (a bounded amount, so typing never waits
// long). A command the user stops waiting for is ended: SIGTERM to its process group, SIGKILL
// after kTerminateGraceMs, and reaped.

#include <optional>
#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr uint64_t kTerminateGraceMs = 2000;
inline constexpr char kMsgCommandNotFound[] = "Command not found: %s.";
inline constexpr char kMsgCommandStillRunning[] =
    "The command \"%s\" is probably still running.\n\nDo you want to throw away its captured "
    "output?";
inline constexpr char kMsgCapturedStillRunning[] =
    "There are captured Custom Commands still running.  Do you want to continue?";
inline constexpr char kMsgSpawnFailed[] = "Error spawning command: %s (%s)";

// Runs the custom command with that record index. Done when it was started (or handed to the
// exit), Failed or Cancelled otherwise (the reason shown).
CommandStatus RunCustomCommand(App& app, int index);
// The command of that name; nullopt when there is none.
std::optional<CommandStatus> RunCustomCommandNamed(App& app, const std::string& name);

// The idle step, the wake-ups and the run after a save.
void RegisterCustomCommands(App& app);
void UnregisterCustomCommands(App& app);

// Whether `buffer` is the output buffer of a command still running.
bool IsRunningCommandOutput(const FileBuffer& buffer);
// Before the user closes `buffer`: when it is the output of a command still running, asks
// whether to throw the output away; No keeps the buffer (false). Yes, or any other buffer: true.
bool LetGoOfCommandOutput(const FileBuffer& buffer);
// Whether any command whose output is captured is still running.
bool CapturedCommandsRunning();
// Reads what the running commands wrote and finishes those that ended. With `waitMs`, waits
// up to that long for them to end (tests and scripts).
void ServiceCustomCommands(App& app, int waitMs = 0);
// Ends every running command (the end of the program).
void EndCustomCommands(App& app);
// The exit sequence, after the working set was closed: starts the command that asked to run
// after the program ends.
void StartExitCommand(App& app);

}  // namespace codalith
