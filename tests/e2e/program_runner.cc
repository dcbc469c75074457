/*
 * Runs the program under test as child processes started with posix_spawn. Each child gets stdin
 * from /dev/null, stdout and stderr in per-name files of the temporary folder, and an environment
 * whose home, XDG config and runtime variables point at folders made here. Start, StartWindow and
 * StartExec leave the process running and record it in started_. Run spawns a process, waits for
 * it and then loads its output into lastStdout and lastStderr. Wait and WaitUntilServing poll with
 * a 60-second limit; a process that WaitUntilServing reaps keeps its status in ended_ for a later
 * Wait, and the destructor kills whatever is still in started_.
 */
#include "e2e/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>

#include <chrono>
#include <cstring>
#include <thread>

// The parent's environment, which Environment copies and filters.
extern char** environ;

namespace codalith::testing {
namespace {

// A generous limit so that a hung program fails the test instead of hanging it.
constexpr auto kSafetyLimit = std::chrono::seconds(60);

// A wait status as a shell reports it: the exit code, or 128 + the signal.
int ExitStatus(int status) {
  // For example, an exit with 3 gives 3, and a death by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramRunner::ProgramRunner() {
  home_ = dir_.File("home");
  config_ = dir_.File("config");
  runtime_ = dir_.File("runtime");
  // The folders are made 0700; the batch test shows the program refusing a socket folder open to
  // all.
  mkdir(home_.c_str(), 0700);
  mkdir(config_.c_str(), 0700);
  mkdir(runtime_.c_str(), 0700);
}

ProgramRunner::~ProgramRunner() {
  // Only pids not yet reaped by Wait or WaitUntilServing are still listed; kill with signal 0 only
  // checks that the pid exists, and waitpid after SIGKILL reaps the child so no zombie is left.
  for (pid_t p : started_) {
    if (kill(p, 0) == 0) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
  }
}

std::vector<std::string> ProgramRunner::Environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // Matching by prefix drops any inherited value that would point the program at real folders or
    // a real display; this is why Run without StartWindow's offscreen platform has no display.
    for (const char* drop : {"CODALITH_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "DISPLAY=",
                             "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
      if (v.rfind(drop, 0) == 0) v.clear();
    if (!v.empty()) env.push_back(v);
  }
  // The test's own folders are always added after the filtering, and the extra entries come last.
  env.push_back("CODALITH_HOME=" + home_);
  env.push_back("XDG_CONFIG_HOME=" + config_);
  env.push_back("XDG_RUNTIME_DIR=" + runtime_);
  for (const auto& e : extra) env.push_back(e);
  return env;
}

static pid_t Spawn(const std::vector<std::string>& argvIn, const std::vector<std::string>& envIn,
                   const std::string& out, const std::string& err, const std::string& cwd) {
  // The strings are copied so that data() yields the mutable char pointers that posix_spawn takes,
  // and both arrays end in a null pointer.
  std::vector<std::string> argvStr = argvIn, envStr = envIn;
  std::vector<char*> argv, envp;
  for (auto& a : argvStr) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStr) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // O_TRUNC means a second start under the same name overwrites the earlier output files.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With an empty cwd the child starts in the test's own folder.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

namespace {
// The program under test: the one built beside the tests, or CODALITH_TEST_PROGRAM (a long
// crash run keeps its own copy while the build folder is rebuilt).
std::string ProgramBinary() {
  const char* own = std::getenv("CODALITH_TEST_PROGRAM");
  // An empty CODALITH_TEST_PROGRAM counts as unset and falls back to the built binary.
  return own && *own ? own : CODALITH_BINARY;
}
}  // namespace

pid_t ProgramRunner::StartWith(std::vector<std::string> argv, const std::vector<std::string>& env,
                               const std::string& name) {
  argv.insert(argv.begin(), ProgramBinary());
  pid_t pid = Spawn(argv, Environment(env), dir_.File(name + ".out"), dir_.File(name + ".err"),
                    workingDirectory);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

pid_t ProgramRunner::Start(const std::vector<std::string>& args, const std::string& name,
                           const std::vector<std::string>& extraEnv) {
  std::vector<std::string> argv{"--batch"};
  argv.insert(argv.end(), args.begin(), args.end());
  return StartWith(std::move(argv), extraEnv, name);
}

pid_t ProgramRunner::StartWindow(const std::vector<std::string>& args, const std::string& name) {
  return StartWith(args, {"QT_QPA_PLATFORM=offscreen"}, name);
}

int ProgramRunner::Wait(pid_t pid) {
  // WaitUntilServing may already have reaped this pid; its status is handed over once and then
  // erased, so a second Wait polls waitpid again.
  if (auto it = ended_.find(pid); it != ended_.end()) {
    const int status = it->second;
    ended_.erase(it);
    return status;
  }
  auto until = std::chrono::steady_clock::now() + kSafetyLimit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      std::erase(started_, pid);
      return ExitStatus(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On timeout the pid stays in started_, so the destructor still kills it.
  return -1;
}

int ProgramRunner::Run(const std::vector<std::string>& args, std::vector<std::string> extraEnv) {
  std::vector<std::string> argv{ProgramBinary()};
  argv.insert(argv.end(), args.begin(), args.end());
  // Every Run, and so every Exec, including those made inside WaitUntilServing, shares these two
  // files and overwrites lastStdout and lastStderr.
  std::string out = dir_.File("run.out"), err = dir_.File("run.err");
  pid_t pid = Spawn(argv, Environment(extraEnv), out, err, workingDirectory);
  if (pid <= 0) return -1;
  started_.push_back(pid);
  int status = Wait(pid);
  lastStdout = ReadFileBytes(out);
  lastStderr = ReadFileBytes(err);
  return status;
}

bool ProgramRunner::WaitUntilServing(pid_t pid) {
  auto until = std::chrono::steady_clock::now() + kSafetyLimit;
  while (std::chrono::steady_clock::now() < until) {
    // An empty execute string answered with 0 means an instance is serving; any other status, such
    // as 2 when there is no running instance, just means to poll again.
    if (Exec("") == 0) return true;
    int status = 0;
    // Reaping here ends the wait early for a process that died while starting, and its status is
    // kept for Wait.
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
      std::erase(started_, pid);
      ended_[pid] = ExitStatus(status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string ProgramRunner::Stderr(const std::string& name) const {
  return ReadFileBytes(dir_.File(name + ".err"));
}

std::vector<std::string> ProgramRunner::ScratchFiles() const {
  std::vector<std::string> out;
  if (DIR* d = opendir(home_.c_str())) {
    // Scratch files are names that begin with TF and contain no dot.
    while (dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "TF", 2) == 0 && !std::strchr(e->d_name, '.'))
        out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

std::vector<std::string> ProgramRunner::RecoveryFiles() const {
  std::vector<std::string> out;
  if (DIR* d = opendir(home_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The size check skips a name that is ".RCO" alone.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".RCO") == 0) out.push_back(name);
    }
    closedir(d);
  }
  return out;
}

}  // namespace codalith::testing
