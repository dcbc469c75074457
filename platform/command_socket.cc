#include "platform/command_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/lock_file.h"
#include "platform/unique_fd.h"

namespace codalith {
namespace {

// More connections than this wait in the listen backlog until one closes or is made to give
// up its slot, so that a flood of half-sent requests cannot exhaust the program's descriptors.
constexpr size_t kMaxConnections = kMaxCommandConnections;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ErrnoText(int err) {
  return strerror(err);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// 64-bit FNV-1a: stable across runs and builds, which std::hash is not required to be.
uint64_t StableHash(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex16(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 15];
  return s;
}

// An absolute path with "." and ".." resolved, symlinks of the existing part resolved, and no
// trailing slash, so that every spelling of one directory hashes alike.
std::string CanonicalDirectory(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(dir.empty() ? "." : dir), ec);
  if (ec) p = fs::path(dir);
  fs::path c = fs::weakly_canonical(p, ec);
  if (ec) c = p.lexically_normal();
  std::string s = c.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool FitsSocketAddress(const std::string& path) {
  return path.size() < sizeof(sockaddr_un{}.sun_path);
}

bool MakeAddress(const std::string& path, sockaddr_un* addr, std::string* error) {
  if (!FitsSocketAddress(path)) {
    SetError(error, "The command socket path is too long: " + path);
    return false;
  }
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

// Whether something listens on `path`: a non-blocking connect either succeeds, or finds the
// backlog full (EAGAIN), when an instance lives; a socket left by a dead process refuses.
enum class Probe { Alive, Refused, Gone, Error };
Probe ProbeSocket(const sockaddr_un& addr, int* err) {
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) {
    *err = errno;
    return Probe::Error;
  }
  int r;
  do {
    r = connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  if (r == 0 || errno == EAGAIN || errno == EINPROGRESS) return Probe::Alive;
  *err = errno;
  if (errno == ECONNREFUSED) return Probe::Refused;
  if (errno == ENOENT) return Probe::Gone;
  return Probe::Error;
}

}  // namespace

bool EnsurePrivateDirectory(const std::string& dir, std::string* error) {
  if (mkdir(dir.c_str(), 0700) == 0) {
    // The umask may have taken bits away; the folder is new and ours, so set them exactly.
    if (chmod(dir.c_str(), 0700) != 0) {
      SetError(error, "Cannot set the mode of " + dir + ": " + ErrnoText(errno));
      return false;
    }
  } else if (errno != EEXIST) {
    SetError(error, "Cannot create the folder " + dir + ": " + ErrnoText(errno));
    return false;
  }
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    SetError(error, "Cannot examine the folder " + dir + ": " + ErrnoText(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, dir + " is not a directory (or is a symbolic link); refusing to use it");
    return false;
  }
  if (st.st_uid != geteuid()) {
    SetError(error, dir + " belongs to another user; refusing to use it");
    return false;
  }
  if ((st.st_mode & 077) != 0 || (st.st_mode & 0700) != 0700) {
    SetError(error, dir + " must have mode 0700 (it is " + std::to_string((st.st_mode >> 6) & 7) +
                        std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) +
                        "); refusing to use it");
    return false;
  }
  return true;
}

std::optional<std::string> CommandSocketPath(const std::string& programDir, std::string* error) {
  const std::string name = Hex16(StableHash(CanonicalDirectory(programDir))) + ".sock";
  std::string folder;
  if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/') {
    struct stat st;
    std::string candidate = std::string(xdg) + "/codalith";
    if (stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && FitsSocketAddress(candidate + "/" + name)) {
      folder = std::move(candidate);
    }
  }
  if (folder.empty()) folder = "/tmp/codalith-" + std::to_string(geteuid());
  if (!EnsurePrivateDirectory(folder, error)) return std::nullopt;
  return folder + "/" + name;
}

bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  return cred.uid == geteuid();
}

// ---------------------------------------------------------------------------------------------
// Server

namespace {

struct Connection {
  enum class Phase { Reading, Waiting, Writing, Closed };
  UniqueFd fd;
  Phase phase = Phase::Reading;
  int64_t lastActivityMs = 0;  // accepted, or last bytes moved (Reading and Writing)
  unsigned char header[4] = {};
  size_t headerGot = 0;
  uint32_t length = 0;
  std::string body;
  uint64_t requestId = 0;
  unsigned char reply[4] = {};
  size_t replySent = 0;
};

}  // namespace

struct CommandServer::State {
  std::string path;
  Callbacks callbacks;
  int idleTimeoutMs = kCommandIdleTimeoutMs;
  UniqueFd listenFd;
  dev_t socketDev = 0;
  ino_t socketIno = 0;
  std::thread thread;

  std::mutex mutex;  // guards wakeFd, stopping, replies
  UniqueFd wakeFd;
  bool stopping = false;
  std::vector<std::pair<uint64_t, int32_t>> replies;

  // Owned by the I/O thread.
  std::vector<std::unique_ptr<Connection>> connections;
  uint64_t nextRequestId = 1;

  void Run();
  void AcceptAll(bool* pauseAccept);
  // Closes connections whose request stayed incomplete and silent too long; the time until
  // the next one would expire (-1: none can).
  int ExpireIdle();
  // Whether a connection could give up its slot: one still sending its request.
  bool CanEvict() const;
  // Frees a slot for a new client: the connection idle longest among those still sending
  // their request is closed.
  void EvictOldestIdle();
  void ReadFrom(Connection& c);
  void WriteTo(Connection& c);
  void ApplyReplies();
};

int CommandServer::State::ExpireIdle() {
  const int64_t now = NowMs();
  int64_t next = -1;
  for (auto& c : connections) {
    if (c->phase != Connection::Phase::Reading && c->phase != Connection::Phase::Writing) continue;
    const int64_t left = c->lastActivityMs + idleTimeoutMs - now;
    if (left <= 0) {
      c->phase = Connection::Phase::Closed;
    } else if (next < 0 || left < next) {
      next = left;
    }
  }
  std::erase_if(connections, [](const auto& c) { return c->phase == Connection::Phase::Closed; });
  return static_cast<int>(next);
}

bool CommandServer::State::CanEvict() const {
  return std::any_of(connections.begin(), connections.end(),
                     [](const auto& c) { return c->phase == Connection::Phase::Reading; });
}

void CommandServer::State::EvictOldestIdle() {
  Connection* oldest = nullptr;
  for (auto& c : connections) {
    if (c->phase != Connection::Phase::Reading) continue;
    if (!oldest || c->lastActivityMs < oldest->lastActivityMs) oldest = c.get();
  }
  if (!oldest) return;
  oldest->phase = Connection::Phase::Closed;
  std::erase_if(connections, [](const auto& c) { return c->phase == Connection::Phase::Closed; });
}

void CommandServer::State::AcceptAll(bool* pauseAccept) {
  for (;;) {
    // Full of complete requests: new clients wait in the backlog.
    if (connections.size() >= kMaxConnections && !CanEvict()) return;
    int fd = accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors: leave the backlog alone for a moment instead of spinning on it.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        *pauseAccept = true;
      }
      return;
    }
    UniqueFd conn(fd);
    if (!PeerIsSameUser(fd)) continue;  // closed unread
    if (connections.size() >= kMaxConnections) EvictOldestIdle();
    auto c = std::make_unique<Connection>();
    c->fd = std::move(conn);
    c->lastActivityMs = NowMs();
    connections.push_back(std::move(c));
  }
}

void CommandServer::State::ReadFrom(Connection& c) {
  char buf[64 * 1024];
  while (c.phase == Connection::Phase::Reading) {
    if (c.headerGot == 4 && c.body.size() == c.length) {
      c.phase = Connection::Phase::Waiting;
      c.requestId = nextRequestId++;
      if (callbacks.onRequest) callbacks.onRequest(c.requestId, std::move(c.body));
      c.body = std::string();
      return;
    }
    // Read no further than the request, and grow the body only as bytes arrive, so that a
    // length alone cannot make the server allocate.
    const bool inHeader = c.headerGot < 4;
    const size_t want = inHeader
                            ? 4 - c.headerGot
                            : std::min(sizeof buf, static_cast<size_t>(c.length) - c.body.size());
    char* into = inHeader ? reinterpret_cast<char*>(c.header) + c.headerGot : buf;
    const ssize_t n = recv(c.fd.get(), into, want, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.phase = Connection::Phase::Closed;
      return;
    }
    if (n == 0) {  // the client left before completing its request
      c.phase = Connection::Phase::Closed;
      return;
    }
    c.lastActivityMs = NowMs();
    if (!inHeader) {
      c.body.append(buf, static_cast<size_t>(n));
    } else if ((c.headerGot += static_cast<size_t>(n)) == 4) {
      c.length = LoadU32(c.header);
      if (c.length > kMaxExecuteStringBytes) c.phase = Connection::Phase::Closed;
    }
  }
}

void CommandServer::State::WriteTo(Connection& c) {
  while (c.replySent < sizeof c.reply) {
    ssize_t n = send(c.fd.get(), c.reply + c.replySent, sizeof c.reply - c.replySent,
                     MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.phase = Connection::Phase::Closed;
      return;
    }
    c.replySent += static_cast<size_t>(n);
    c.lastActivityMs = NowMs();
  }
  c.phase = Connection::Phase::Closed;  // one request per connection
}

void CommandServer::State::ApplyReplies() {
  std::vector<std::pair<uint64_t, int32_t>> ready;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ready.swap(replies);
  }
  for (const auto& [id, code] : ready) {
    for (auto& c : connections) {
      if (c->phase != Connection::Phase::Waiting || c->requestId != id) continue;
      StoreU32(c->reply, static_cast<uint32_t>(code));
      c->phase = Connection::Phase::Writing;
      c->lastActivityMs = NowMs();
      WriteTo(*c);
      break;
    }  // no match: the client has gone; the answer is dropped
  }
}

void CommandServer::State::Run() {
  std::vector<pollfd> fds;
  bool pauseAccept = false;
  for (;;) {
    const int idleLeftMs = ExpireIdle();
    fds.clear();
    fds.push_back({wakeFd.get(), POLLIN, 0});
    // With every slot taken the listener is still watched while some connection could give up
    // its slot; when all hold complete requests, new clients wait in the backlog.
    const bool listening = !pauseAccept && (connections.size() < kMaxConnections || CanEvict());
    fds.push_back({listening ? listenFd.get() : -1, POLLIN, 0});
    for (const auto& c : connections) {
      short events = c->phase == Connection::Phase::Reading   ? POLLIN
                     : c->phase == Connection::Phase::Writing ? POLLOUT
                                                              : 0;  // Waiting: hang-ups only
      fds.push_back({c->fd.get(), events, 0});
    }
    int timeoutMs = pauseAccept ? 100 : -1;
    if (idleLeftMs >= 0 && (timeoutMs < 0 || idleLeftMs < timeoutMs)) timeoutMs = idleLeftMs;
    pauseAccept = false;
    int r = poll(fds.data(), fds.size(), timeoutMs);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ENOMEM) continue;
      return;  // EFAULT/EINVAL: a programming error; stop serving rather than spin
    }
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      while (read(wakeFd.get(), &count, sizeof count) < 0 && errno == EINTR) {
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) return;
    }
    // Connections first (their slots in fds match `connections` before accepting adds any).
    for (size_t i = 0; i < connections.size(); ++i) {
      Connection& c = *connections[i];
      const short rev = fds[i + 2].revents;
      if (rev == 0) continue;
      if (c.phase == Connection::Phase::Reading && (rev & (POLLIN | POLLHUP | POLLERR))) {
        ReadFrom(c);
      } else if (c.phase == Connection::Phase::Writing && (rev & POLLOUT)) {
        WriteTo(c);
      }
      if (c.phase != Connection::Phase::Reading && (rev & (POLLHUP | POLLERR | POLLNVAL))) {
        c.phase = Connection::Phase::Closed;  // the client left; a later Reply finds no one
      }
    }
    ApplyReplies();
    std::erase_if(connections, [](const auto& c) { return c->phase == Connection::Phase::Closed; });
    if (fds[1].revents & POLLIN) AcceptAll(&pauseAccept);
  }
}

CommandServer::CommandServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

CommandServer::~CommandServer() {
  Stop();
}

const std::string& CommandServer::SocketPath() const {
  return state_->path;
}

std::unique_ptr<CommandServer> CommandServer::Start(const std::string& socketPath,
                                                    Callbacks callbacks, std::string* error,
                                                    StartFailure* failure, int idleTimeoutMs) {
  StartFailure dummy;
  if (!failure) failure = &dummy;
  *failure = StartFailure::Error;
  sockaddr_un addr;
  if (!MakeAddress(socketPath, &addr, error)) return nullptr;

  // Serialize starters: the stale check below (probe, unlink, bind) must not interleave with
  // another starter's, or both could unlink each other's fresh socket and both believe they won.
  const std::string lockPath = socketPath + ".lock";
  LockFile starters;
  if (int rc = starters.Open(lockPath, LockFile::Access::Private); rc != 0) {
    SetError(error, "Cannot open " + lockPath + ": " + ErrnoText(-rc));
    return nullptr;
  }
  if (int rc = starters.Lock(LockHow::Exclusive, LockWait::UntilFree); rc != 0) {
    SetError(error, "Cannot lock " + lockPath + ": " + ErrnoText(-rc));
    return nullptr;
  }

  auto state = std::make_unique<State>();
  state->path = socketPath;
  state->callbacks = std::move(callbacks);
  state->idleTimeoutMs = idleTimeoutMs;
  state->listenFd = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (state->listenFd.get() < 0) {
    SetError(error, "Cannot create the command socket: " + ErrnoText(errno));
    return nullptr;
  }
  const sockaddr* sa = reinterpret_cast<const sockaddr*>(&addr);
  if (bind(state->listenFd.get(), sa, sizeof addr) != 0) {
    if (errno != EADDRINUSE) {
      SetError(error, "Cannot bind the command socket " + socketPath + ": " + ErrnoText(errno));
      return nullptr;
    }
    struct stat st;
    if (lstat(socketPath.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
      SetError(error, socketPath + " exists and is not a socket; refusing to replace it");
      return nullptr;
    }
    int err = 0;
    switch (ProbeSocket(addr, &err)) {
      case Probe::Alive:
        *failure = StartFailure::AlreadyServed;
        SetError(error, "Another instance already serves " + socketPath);
        return nullptr;
      case Probe::Refused:  // left by an instance that died
        if (unlink(socketPath.c_str()) != 0 && errno != ENOENT) {
          SetError(error, "Cannot remove the stale socket " + socketPath + ": " + ErrnoText(errno));
          return nullptr;
        }
        break;
      case Probe::Gone:
        break;
      case Probe::Error:
        SetError(error, "Cannot check the existing socket " + socketPath + ": " + ErrnoText(err));
        return nullptr;
    }
    if (bind(state->listenFd.get(), sa, sizeof addr) != 0) {
      SetError(error, "Cannot bind the command socket " + socketPath + ": " + ErrnoText(errno));
      return nullptr;
    }
  }
  // The folder already keeps others out; the socket's own mode is a second fence.
  struct stat st;
  if (chmod(socketPath.c_str(), 0600) != 0 || stat(socketPath.c_str(), &st) != 0 ||
      listen(state->listenFd.get(), kCommandListenBacklog) != 0) {
    SetError(error, "Cannot listen on the command socket " + socketPath + ": " + ErrnoText(errno));
    unlink(socketPath.c_str());
    return nullptr;
  }
  state->socketDev = st.st_dev;
  state->socketIno = st.st_ino;
  state->wakeFd = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (state->wakeFd.get() < 0) {
    SetError(error, "Cannot create the command server's wake-up descriptor: " + ErrnoText(errno));
    unlink(socketPath.c_str());
    return nullptr;
  }
  State* raw = state.get();
  try {
    state->thread = std::thread([raw] { raw->Run(); });
  } catch (const std::system_error& e) {
    SetError(error, std::string("Cannot start the command server thread: ") + e.what());
    unlink(socketPath.c_str());
    return nullptr;
  }
  *failure = StartFailure::None;
  return std::unique_ptr<CommandServer>(new CommandServer(std::move(state)));
}

void CommandServer::Reply(uint64_t requestId, int32_t code) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->stopping) return;
  state_->replies.emplace_back(requestId, code);
  const uint64_t one = 1;
  // A full counter (EAGAIN) still wakes the thread; nothing else can fail on a valid eventfd.
  while (write(state_->wakeFd.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CommandServer::Stop() {
  State& s = *state_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.stopping) return;
    s.stopping = true;
    const uint64_t one = 1;
    while (write(s.wakeFd.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  if (s.thread.joinable()) s.thread.join();
  // Answers given before the stop still go out: an "[EXIT()]" is answered although the
  // program ends right after it. Four bytes always fit a fresh socket's buffer.
  s.ApplyReplies();
  s.connections.clear();
  s.listenFd.Close();
  // Remove the socket only if it is still ours: never another instance's that replaced it.
  struct stat st;
  if (lstat(s.path.c_str(), &st) == 0 && st.st_dev == s.socketDev && st.st_ino == s.socketIno) {
    unlink(s.path.c_str());
  }
}

// ---------------------------------------------------------------------------------------------
// Client

namespace {

// Waits until `fd` is ready for `events` or the deadline (-1: none) passes. 0 when ready,
// ETIMEDOUT, or an errno.
int WaitFor(int fd, short events, int64_t deadlineMs) {
  for (;;) {
    int wait = -1;
    if (deadlineMs >= 0) {
      const int64_t left = deadlineMs - NowMs();
      if (left <= 0) return ETIMEDOUT;
      wait = static_cast<int>(std::min<int64_t>(left, 1 << 30));
    }
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) return ETIMEDOUT;
    return 0;
  }
}

// Full write or read on a non-blocking socket before the deadline: 0, ETIMEDOUT, EPIPE (the
// peer closed) or an errno.
int SendBefore(int fd, const void* data, size_t size, int64_t deadlineMs) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      if (int err = WaitFor(fd, POLLOUT, deadlineMs); err != 0) return err;
      continue;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int RecvBefore(int fd, void* data, size_t size, int64_t deadlineMs) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      if (int err = WaitFor(fd, POLLIN, deadlineMs); err != 0) return err;
      continue;
    }
    if (n == 0) return EPIPE;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Connects before the deadline: 0, ETIMEDOUT or an errno. A full backlog (EAGAIN) is retried
// until the deadline; without one it is waited out too.
int ConnectBefore(int fd, const sockaddr_un& addr, int64_t deadlineMs) {
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return 0;
    if (errno == EISCONN) return 0;
    if (errno == EAGAIN) {
      if (deadlineMs >= 0 && NowMs() >= deadlineMs) return ETIMEDOUT;
      usleep(10 * 1000);
      continue;
    }
    if (errno != EINPROGRESS && errno != EINTR && errno != EALREADY) return errno;
    if (int err = WaitFor(fd, POLLOUT, deadlineMs); err != 0) return err;
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
  }
}

}  // namespace

ExecResult SendExecuteString(const std::string& socketPath, std::string_view text,
                             std::optional<int> timeoutMs) {
  ExecResult result;
  if (text.size() > kMaxExecuteStringBytes) {
    result.error =
        "The execute string is longer than " + std::to_string(kMaxExecuteStringBytes) + " bytes";
    return result;
  }
  const int64_t deadline = timeoutMs ? NowMs() + std::max(*timeoutMs, 0) : -1;
  auto timedOut = [&result, &timeoutMs] {
    result.status = ExecResult::Status::TimedOut;
    result.error = "No answer within " + std::to_string(*timeoutMs / 1000) + " seconds";
    return result;
  };
  sockaddr_un addr;
  if (!MakeAddress(socketPath, &addr, &result.error)) return result;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) {
    result.error = "Cannot create a socket: " + ErrnoText(errno);
    return result;
  }
  if (int err = ConnectBefore(fd.get(), addr, deadline); err != 0) {
    if (err == ETIMEDOUT && timeoutMs) return timedOut();
    if (err == ENOENT || err == ECONNREFUSED) {
      result.status = ExecResult::Status::NoInstance;
      result.error = "No running instance serves " + socketPath;
    } else {
      result.error = "Cannot connect to " + socketPath + ": " + ErrnoText(err);
    }
    return result;
  }
  unsigned char header[4];
  StoreU32(header, static_cast<uint32_t>(text.size()));
  int err = SendBefore(fd.get(), header, sizeof header, deadline);
  if (err == 0) err = SendBefore(fd.get(), text.data(), text.size(), deadline);
  if (err == ETIMEDOUT && timeoutMs) return timedOut();
  if (err != 0) {
    result.error = "The running instance closed the connection: " + ErrnoText(err);
    return result;
  }
  unsigned char answer[4];
  err = RecvBefore(fd.get(), answer, sizeof answer, deadline);
  if (err == ETIMEDOUT && timeoutMs) return timedOut();
  if (err != 0) {
    result.error = "The running instance closed the connection before answering";
    return result;
  }
  result.status = ExecResult::Status::Replied;
  result.code = static_cast<int32_t>(LoadU32(answer));
  return result;
}

}  // namespace codalith
