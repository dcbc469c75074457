/*
 * Runs systemctl or loginctl as a child found through PATH with the current environment, and waits
 * for it; success means the command exited with status 0.
 */
#include "platform/session_end.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace codalith {
namespace {

bool Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  // a.data() gives the mutable char* the spawn call takes; the strings live in args until the call
  // returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool RequestPlatformSessionEnd(SessionEnd what) {
  if (what == SessionEnd::Restart) return Spawn({"systemctl", "reboot"});
  const char* session = getenv("XDG_SESSION_ID");
  // Logging off needs the session id; without it nothing is run.
  if (!session || !*session) return false;
  return Spawn({"loginctl", "terminate-session", session});
}

}  // namespace codalith
