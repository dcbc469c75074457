#pragma once
// The command socket: how other programs drive a running instance with execute strings such as
// [OPEN(a.c)][RUNCMD(Exit)]. One Unix-domain stream socket per program directory, in a private
// (0700) folder of the user's runtime directory.
//
// Wire protocol, one request per connection:
//
//   client -> server:  u32 length (little-endian), then `length` bytes of the execute string
//                      (length <= kMaxExecuteStringBytes; a longer length closes the connection)
//   server -> client:  i32 return code (little-endian), then the server closes the connection
//
// The server never answers before the main program has run the string, which may take a long
// time (requests run only while no command or modal prompt runs), so a client waits as long as
// it chose to (SendExecuteString's time limit). Bytes a client sends after its request are
// ignored.
//
// Slots: at most kMaxCommandConnections connections are held at once. A connection that sends
// nothing for kCommandIdleTimeoutMs while its request is incomplete (it never wrote, or stopped
// mid-frame) is closed, and when every slot is taken a new client makes the connection idle
// longest (one still sending its request) give up its slot. Requests that are complete and
// wait for their answer are never dropped.
//
// Who may connect: the folder is 0700 and the server checks every accepted peer with SO_PEERCRED;
// a peer running under another user id is closed at once, before anything is read from it.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace codalith {

inline constexpr uint32_t kMaxExecuteStringBytes = 1u << 20;  // 1 MiB
inline constexpr size_t kMaxCommandConnections = 64;
inline constexpr int kCommandIdleTimeoutMs = 5000;
// Connections the kernel queues before the server accepts them.
inline constexpr int kCommandListenBacklog = 128;

// The socket path for a program directory:
//   $XDG_RUNTIME_DIR/codalith/<16 hex digits of a hash of the absolute directory path>.sock
// or /tmp/codalith-<uid>/<same>.sock when XDG_RUNTIME_DIR is unset, not an absolute path to a
// directory, or too long for a socket address. The folder is created with mode 0700; an existing
// folder must pass EnsurePrivateDirectory. Two spellings of one directory ("/a/b", "/a/./b/",
// a symlink to it) give the same path. On failure returns nullopt and sets *error.
std::optional<std::string> CommandSocketPath(const std::string& programDir, std::string* error);

// Creates `dir` with mode 0700 when missing (its parent must exist). An existing `dir` must be a
// real directory (not a symlink), owned by the effective user, with no group or other permission
// bits; it is never chmod-ed. Returns false with *error set otherwise.
bool EnsurePrivateDirectory(const std::string& dir, std::string* error);

// True when the peer of the connected Unix socket `fd` runs under our effective user id. Fails
// closed: false when the credentials cannot be read (for example `fd` is not a socket).
bool PeerIsSameUser(int fd);

class CommandServer {
 public:
  struct Callbacks {
    // Called on the server's I/O thread once per complete request. The receiver only queues the
    // request and wakes its own loop; it answers later with Reply(requestId, code).
    std::function<void(uint64_t requestId, std::string text)> onRequest;
  };

  enum class StartFailure {
    None,
    AlreadyServed,  // a live instance answers on the path; run without a server
    Error,          // *error says why
  };

  // Binds and listens on `socketPath` and starts the I/O thread. An existing socket that nobody
  // answers (left by a crashed instance) is replaced; a path that exists but is not a socket is
  // left alone and refused. Starters are serialized by a flock on "<socketPath>.lock", so two
  // starters cannot both win. Returns nullptr on failure with *error and *failure set.
  // `idleTimeoutMs`: how long an incomplete request may stay silent (tests shorten it).
  static std::unique_ptr<CommandServer> Start(const std::string& socketPath, Callbacks callbacks,
                                              std::string* error, StartFailure* failure = nullptr,
                                              int idleTimeoutMs = kCommandIdleTimeoutMs);

  ~CommandServer();  // Stop()
  CommandServer(const CommandServer&) = delete;
  CommandServer& operator=(const CommandServer&) = delete;

  // Sends `code` to the client of `requestId` and closes its connection. Thread-safe. Harmless
  // when the client has gone, the id is unknown, or the server has stopped.
  void Reply(uint64_t requestId, int32_t code);

  // Joins the I/O thread, closes every connection (pending requests get no answer) and removes
  // the socket file if it is still the one this server created. Idempotent.
  void Stop();

  const std::string& SocketPath() const;

  struct State;  // internal; public only so that the implementation file can name it

 private:
  explicit CommandServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

struct ExecResult {
  enum class Status {
    Replied,     // `code` holds the instance's return code
    NoInstance,  // no socket, or nobody answers on it
    Failed,      // `error` says why (for example the connection dropped before the answer)
    TimedOut,    // no answer within the time limit
  };
  Status status = Status::Failed;
  int32_t code = 0;
  std::string error;
};

// Client side of the protocol: sends one execute string and waits for the answer or for the
// connection to drop; with `timeoutMs`, at most that long in all (connecting, sending and
// waiting), then TimedOut.
ExecResult SendExecuteString(const std::string& socketPath, std::string_view text,
                             std::optional<int> timeoutMs = std::nullopt);

}  // namespace codalith
