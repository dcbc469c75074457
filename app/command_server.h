#pragma once
// The command server: execute strings from other programs ("[OPEN(a.c)][RUNCMD(Save)]")
// arrive over the program directory's command socket, are queued as core messages, and run
// from the main loop when no command or modal prompt is running. The answer is the return
// code: 0, or 1 after a syntax error.

#include <string>

namespace codalith {

struct App;

inline constexpr const char* kMsgNoCommandServer =
    "No command server: %s (codalith --exec cannot reach this instance)";

// Starts serving (first instance only; others leave the socket to it) and installs the
// runner in the main loop. Failing to serve is not a start-up failure, but it is reported on
// stderr and in the status bar with its reason (kMsgNoCommandServer).
void StartCommandServer(App& app);
void StopCommandServer(App& app);

// Runs one execute string and returns its return code.
int RunExecuteString(App& app, const std::string& text);

}  // namespace codalith
