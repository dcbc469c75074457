/*
 * Starts, watches and ends external programs for ChildProcess. FindProgramOnPath resolves argv[0]
 * against the request's folder or PATH. Start spawns the program in a new process group with
 * standard input and output redirected. ReadAvailable drains the non-blocking output pipe, Poll
 * reaps without blocking, and Terminate followed by KillIfOverdue moves from SIGTERM to SIGKILL on
 * the caller's clock. pid_, ended_ and killAtMs_ are the shared state: running() holds from a
 * successful Start until Poll records the reap or Release lets go.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Handed to posix_spawn so the child gets the editor's environment.
extern char** environ;

namespace codalith {
namespace {

// A directory fails S_ISREG even though access with X_OK may pass it.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// posix_spawn's attributes and file actions, released however Start ends.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  // Only what was initialised is destroyed, since Start can return between the two init calls.
  bool attrMade = false, actionsMade = false;
  ~SpawnSetup() {
    if (attrMade) posix_spawnattr_destroy(&attr);
    if (actionsMade) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::string FindProgramOnPath(const std::string& name, const std::string& folder) {
  if (name.empty()) return {};
  // A name with a slash is not searched on PATH: "tools/gen" with folder "/w" gives
  // "/w/tools/gen", and "/bin/sh" stays as it is.
  if (name.find('/') != std::string::npos) {
    std::string path = name.front() == '/' || folder.empty() ? name : folder + "/" + name;
    return IsExecutableFile(path) ? path : std::string();
  }
  const char* env = getenv("PATH");
  std::string list = env ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = list.find(':', start);
    std::string dir =
        list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry means the current folder: the command's folder, never the editor's.
    if (dir.empty()) dir = folder;
    // An empty entry with an empty folder is passed over.
    if (!dir.empty()) {
      // Example: PATH "/usr/bin:" and name "make" try "/usr/bin/make", then folder + "/make" for
      // the empty entry.
      std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
      if (IsExecutableFile(path)) return path;
    }
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

ChildProcess::~ChildProcess() {
  if (!running()) return;
  // The negative pid addresses the whole group; waitpid is retried on EINTR so the child is
  // reaped.
  kill(-pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

int ChildProcess::Start(const SpawnRequest& request) {
  if (request.argv.empty()) return -EINVAL;
  const std::string program = FindProgramOnPath(request.argv[0], request.folder);
  if (program.empty()) return -ENOENT;
  int pipeFds[2] = {-1, -1};
  // O_CLOEXEC keeps both ends from being inherited across exec; the copies dup2 makes on 1 and 2
  // do not carry the flag.
  if (request.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0) return -errno;
  UniqueFd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

  SpawnSetup s;
  // The posix_spawn functions return an error number instead of setting errno, hence -rc.
  if (int rc = posix_spawnattr_init(&s.attr); rc != 0) return -rc;
  s.attrMade = true;
  if (int rc = posix_spawn_file_actions_init(&s.actions); rc != 0) return -rc;
  s.actionsMade = true;
  // Its own process group, so that ending it ends what it started; default signal handling
  // and no blocked signals, whatever the editor does with its own.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Group 0 makes the child's pid its group id, which kill(-pid_) later addresses.
  posix_spawnattr_setpgroup(&s.attr, 0);
  posix_spawnattr_setsigdefault(&s.attr, &all);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setflags(&s.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  if (request.captureOutput) {
    // Standard output and error share the one pipe, so their bytes interleave.
    posix_spawn_file_actions_adddup2(&s.actions, writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&s.actions, writeEnd.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&s.actions, 1, "/dev/null", O_WRONLY, 0);
    // File actions run in order, so 2 becomes a copy of the /dev/null just opened on 1.
    posix_spawn_file_actions_adddup2(&s.actions, 1, 2);
  }
  // The chdir happens in the child only; the program's path was already resolved against the same
  // folder.
  if (!request.folder.empty())
    posix_spawn_file_actions_addchdir_np(&s.actions, request.folder.c_str());

  std::vector<char*> argv;
  argv.reserve(request.argv.size() + 1);
  for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (int rc = posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ);
      rc != 0)
    return -rc;
  // State changes only after a successful spawn, so a failed Start leaves the object as it was.
  pid_ = pid;
  ended_ = false;
  killAtMs_ = 0;
  if (request.captureOutput) {
    // Non-blocking, so ReadAvailable never waits for the child.
    fcntl(readEnd.get(), F_SETFL, fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);
    // A larger pipe lets a fast tool write on while the editor is busy (best effort: the
    // system's limit may refuse it).
    fcntl(readEnd.get(), F_SETPIPE_SZ, 1 << 20);
    output_ = std::move(readEnd);
  }
  return 0;
}

ChildProcess::Read ChildProcess::ReadAvailable(std::string& out, size_t limit) {
  if (!output_.valid()) return Read::End;
  bool any = false;
  while (limit > 0) {
    const size_t old = out.size();
    // At most 64 KiB per read: out grows by the chunk, then shrinks to the bytes read. With a
    // limit of 100000 the second read asks for at most 34464.
    const size_t chunk = limit < 65536 ? limit : 65536;
    out.resize(old + chunk);
    const ssize_t n = read(output_.get(), out.data() + old, chunk);
    if (n > 0) {
      out.resize(old + static_cast<size_t>(n));
      limit -= static_cast<size_t>(n);
      any = true;
      continue;
    }
    out.resize(old);
    if (n < 0 && errno == EINTR) continue;
    // Nothing more for now: the pipe stays open.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    output_.Close();  // the end, or an error that ends it the same way
    return any ? Read::Data : Read::End;
  }
  return any ? Read::Data : Read::Nothing;
}

void ChildProcess::Reaped(int status) {
  ended_ = true;
  killAtMs_ = 0;
  if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    signal_ = WTERMSIG(status);
    // Example: SIGKILL (9) gives 137.
    exitCode_ = 128 + signal_;
  }
}

bool ChildProcess::Poll() {
  // Before Start or after Release, pid_ is -1, and the answer is ended_ without waiting.
  if (pid_ <= 0 || ended_) return ended_;
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == pid_) {
    Reaped(status);
  } else if (r < 0) {
    ended_ = true;  // reaped elsewhere (ECHILD): nothing is left to wait for
  }
  return ended_;
}

void ChildProcess::Terminate(uint64_t nowMs, uint64_t graceMs) {
  if (!running()) return;
  kill(-pid_, SIGTERM);
  killAtMs_ = nowMs + graceMs;
  // 0 means no SIGKILL is pending, so a deadline landing on 0 (now 0, grace 0) becomes 1.
  if (killAtMs_ == 0) killAtMs_ = 1;
}

void ChildProcess::Release() {
  output_.Close();
  // running() turns false, so the destructor, Terminate and KillIfOverdue leave the child alone.
  pid_ = -1;
  ended_ = false;
}

void ChildProcess::KillIfOverdue(uint64_t nowMs) {
  if (!running() || killAtMs_ == 0 || nowMs < killAtMs_) return;
  kill(-pid_, SIGKILL);
  // Cleared so the SIGKILL is sent once per Terminate.
  killAtMs_ = 0;
}

}  // namespace codalith
