#pragma once
// Starts the real codalith program for end-to-end tests, with its program directory, settings
// and runtime folders inside a temporary folder, and talks to it through --exec.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace codalith::testing {

class ProgramRunner {
 public:
  ProgramRunner();  // a fresh home: program directory, XDG config and runtime folders
  ~ProgramRunner();

  // Starts `codalith --batch ARGS...` in the background, with `extraEnv` added to its
  // environment; stderr goes to a file.
  pid_t Start(const std::vector<std::string>& args, const std::string& name = "main",
              const std::vector<std::string>& extraEnv = {});
  // Starts `codalith ARGS...` with a window on Qt's offscreen platform.
  pid_t StartWindow(const std::vector<std::string>& args, const std::string& name = "main");
  // Runs `codalith ARGS...` to its end; returns its exit status (-1 when it did not end
  // within the safety limit). Output is kept in lastStdout/lastStderr.
  int Run(const std::vector<std::string>& args, std::vector<std::string> extraEnv = {});
  // `codalith --exec TEXT`; returns its exit status.
  int Exec(const std::string& text) { return Run({"--exec", text}); }
  // Sends `text` from a client that is left running (a request still on its way); Wait on it.
  pid_t StartExec(const std::string& text, const std::string& name) {
    return StartWith({"--exec", text}, {}, name);
  }
  // Waits until the instance answers an empty execute string; false when it does not within
  // the safety limit, or when the started process `pid` (if given) ends first.
  bool WaitUntilServing(pid_t pid = -1);
  // Waits for a started process; returns its exit status or -1 after the safety limit.
  int Wait(pid_t pid);
  std::string Stderr(const std::string& name = "main") const;

  const std::string& home() const { return home_; }
  std::vector<std::string> ScratchFiles() const;   // TFxxxxxx files in the program directory
  std::vector<std::string> RecoveryFiles() const;  // *.RCO files in the program directory

  std::string lastStdout, lastStderr;
  // The folder the program is started in (its start-up folder); empty: the test's own.
  std::string workingDirectory;

 private:
  pid_t StartWith(std::vector<std::string> argv, const std::vector<std::string>& env,
                  const std::string& name);
  std::vector<std::string> Environment(const std::vector<std::string>& extra) const;

  ScopedTempDir dir_;
  std::string home_, config_, runtime_;
  std::map<pid_t, int> ended_;  // exit statuses of processes reaped before Wait asked
  std::vector<pid_t> started_;
};

}  // namespace codalith::testing
