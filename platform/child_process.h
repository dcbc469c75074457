#pragma once
// A program started by the editor (a custom command): its own process group, standard input
// from /dev/null, standard output and error into one pipe the main loop reads without
// blocking. The editor's own current folder never changes: the child starts in the folder the
// request names. Ending is SIGTERM to the whole group (a build's compilers with it), then
// SIGKILL once the grace period has passed; every child is reaped, none is left a zombie.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace codalith {

struct SpawnRequest {
  // argv[0] is the program: a path, or a name looked up on PATH.
  std::vector<std::string> argv;
  std::string folder;         // the child's working folder; empty: the editor's process folder
  bool captureOutput = true;  // false: output to /dev/null
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child still running is killed (SIGKILL to its group) and reaped.
  ~ChildProcess();

  // 0, or -errno when the program could not be started (ENOENT: no such program).
  int Start(const SpawnRequest& request);

  // The read end of the output pipe (non-blocking), -1 when there is none or it reached its end.
  int outputFd() const { return output_.get(); }
  enum class Read { Data, Nothing, End };
  // Appends what can be read now, at most `limit` bytes, to `out`. End: the output is closed
  // (every writer ended) and the descriptor released.
  Read ReadAvailable(std::string& out, size_t limit);

  // Whether the child has ended; reaps it without blocking.
  bool Poll();
  bool running() const { return pid_ > 0 && !ended_; }
  bool ended() const { return ended_; }
  pid_t pid() const { return pid_; }
  // After the end: the exit code, or 128 + the signal's number for a killed child.
  int exitCode() const { return exitCode_; }
  int termSignal() const { return signal_; }

  // SIGTERM to the group now; Poll sends SIGKILL to the group when the child is still running
  // `graceMs` later (by `nowMs`, the caller's clock).
  void Terminate(uint64_t nowMs, uint64_t graceMs);
  // Called by the owner's clock: the SIGKILL of a Terminate whose grace ran out.
  void KillIfOverdue(uint64_t nowMs);
  // Lets the child go on on its own: it is neither killed nor waited for any more (a tool the
  // user started that outlives the program). Its output pipe is closed.
  void Release();

 private:
  void Reaped(int status);

  pid_t pid_ = -1;
  UniqueFd output_;
  bool ended_ = false;
  int exitCode_ = 0;
  int signal_ = 0;
  uint64_t killAtMs_ = 0;  // 0: no SIGKILL pending
};

// The path of the program `name` as a child would be started: a name with a slash as it is
// (against `folder` when relative), otherwise the first executable regular file of that name in
// a PATH folder. Empty when there is none.
std::string FindProgramOnPath(const std::string& name, const std::string& folder);

}  // namespace codalith
