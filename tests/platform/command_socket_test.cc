#include "platform/command_socket.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "test_support.h"

namespace codalith {
namespace {

using testing::ScopedTempDir;
using Status = ExecResult::Status;

// A running server whose requests land in a queue that the test drains, as the main loop would.
class Served {
 public:
  explicit Served(const std::string& path, int idleTimeoutMs = kCommandIdleTimeoutMs) {
    CommandServer::Callbacks callbacks;
    callbacks.onRequest = [this](uint64_t id, std::string text) {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back(id, std::move(text));
      ++received_;
      cv_.notify_all();
    };
    server = CommandServer::Start(path, std::move(callbacks), &error, &failure, idleTimeoutMs);
  }
  ~Served() {
    if (server) server->Stop();  // no callback may outlive the queue
  }

  // The next request. The wait limit only keeps a broken server from hanging the run.
  std::pair<uint64_t, std::string> Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return !queue_.empty(); })) {
      ADD_FAILURE() << "no request arrived";
      return {0, ""};
    }
    auto r = std::move(queue_.front());
    queue_.pop_front();
    return r;
  }
  size_t Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  std::unique_ptr<CommandServer> server;
  std::string error;
  CommandServer::StartFailure failure = CommandServer::StartFailure::None;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::pair<uint64_t, std::string>> queue_;
  size_t received_ = 0;
};

std::future<ExecResult> ExecAsync(const std::string& path, std::string text) {
  return std::async(std::launch::async,
                    [path, text = std::move(text)] { return SendExecuteString(path, text); });
}

int RawConnect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << strerror(errno);
  // Only so that a server that wrongly keeps waiting fails the test instead of hanging it.
  timeval limit{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

void RawSend(int fd, std::string_view bytes) {
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

std::string LengthPrefix(uint32_t n) {
  return {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
          static_cast<char>(n >> 24)};
}

// Everything the server sends until it closes the connection.
std::string ReadToEnd(int fd) {
  std::string all;
  char buf[64];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
  // A server that closes with our bytes unread resets the connection: also an end.
  if (n < 0 && errno != ECONNRESET) {
    ADD_FAILURE() << "the server kept the connection open: " << strerror(errno);
  }
  return all;
}

// A socket file that nobody listens on, as a crashed instance leaves it.
void MakeStaleSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

class CommandSocketTest : public ::testing::Test {
 protected:
  ScopedTempDir dir;
  std::string path = dir.File("s.sock");

  // One request answered by the "main loop" with `code`; checks what the server received.
  void RoundTrip(Served& s, const std::string& text, int32_t code) {
    auto result = ExecAsync(path, text);
    auto [id, received] = s.Next();
    EXPECT_EQ(received, text);
    s.server->Reply(id, code);
    ExecResult r = result.get();
    EXPECT_EQ(r.status, Status::Replied) << r.error;
    EXPECT_EQ(r.code, code);
  }
};

TEST_F(CommandSocketTest, RoundTripsTextsAndReturnCodes) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  const struct {
    std::string text;
    int32_t code;
  } cases[] = {
      {"[OPEN(a.c)][RUNCMD(Exit)]", 0},
      {"[OPEN(a.c]", 1},
      {"", 0},
      {std::string("[OPEN(\"a b.c\")]\0tail", 20), -7},        // bytes, not C strings
      {std::string(kMaxExecuteStringBytes, 'x'), 0x7fffffff},  // the largest accepted
  };
  for (const auto& c : cases) RoundTrip(s, c.text, c.code);

  ExecResult tooLong = SendExecuteString(path, std::string(kMaxExecuteStringBytes + 1, 'x'));
  EXPECT_EQ(tooLong.status, Status::Failed);
  EXPECT_FALSE(tooLong.error.empty());
}

TEST_F(CommandSocketTest, ManyClientsAtOnceEachGetTheirOwnAnswer) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  constexpr int kClients = 12;
  std::vector<std::future<ExecResult>> results;
  for (int i = 0; i < kClients; ++i) results.push_back(ExecAsync(path, std::to_string(i)));
  // Hold every request before answering, in reverse order, so all connections are open at once
  // and answers must be routed by request id.
  std::vector<std::pair<uint64_t, std::string>> requests;
  for (int i = 0; i < kClients; ++i) requests.push_back(s.Next());
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    s.server->Reply(it->first, 100 + std::stoi(it->second));
  }
  for (int i = 0; i < kClients; ++i) {
    ExecResult r = results[static_cast<size_t>(i)].get();
    EXPECT_EQ(r.status, Status::Replied) << r.error;
    EXPECT_EQ(r.code, 100 + i);
  }
}

TEST_F(CommandSocketTest, SlowClientSendingInPiecesIsServed) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  const std::string text = "[OPEN(a.c)][OPEN(b.c)]";
  const std::string wire = LengthPrefix(static_cast<uint32_t>(text.size())) + text;
  int fd = RawConnect(path);
  // Header byte by byte, then the body in uneven pieces, pausing so each is a separate read.
  for (size_t at = 0, piece = 1; at < wire.size(); at += piece, piece = at < 4 ? 1 : 7) {
    RawSend(fd, wire.substr(at, piece));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto [id, received] = s.Next();
  EXPECT_EQ(received, text);
  s.server->Reply(id, 1);
  EXPECT_EQ(ReadToEnd(fd), LengthPrefix(1));
  close(fd);
}

TEST_F(CommandSocketTest, MalformedClientsNeitherCrashNorBlockTheServer) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  const struct {
    const char* what;
    std::string bytes;
    bool serverCloses;  // else the client gives up and closes first
  } cases[] = {
      {"length over the limit", LengthPrefix(kMaxExecuteStringBytes + 1) + "abc", true},
      {"largest length", LengthPrefix(0xffffffffu), true},
      {"nothing sent", "", false},
      {"half a header", std::string("\x05\x00", 2), false},
      {"body shorter than its length", LengthPrefix(10) + "abc", false},
  };
  std::vector<int> idle;  // clients that stay connected without finishing, to the end
  for (const auto& c : cases) {
    int fd = RawConnect(path);
    if (!c.bytes.empty()) RawSend(fd, c.bytes);
    if (c.serverCloses) {
      EXPECT_EQ(ReadToEnd(fd), "") << c.what;
    }
    close(fd);
    idle.push_back(RawConnect(path));
    RawSend(idle.back(), LengthPrefix(4) + "ab");
  }
  // The server still answers, and nothing partial or refused was ever delivered.
  RoundTrip(s, "[EXIT()]", 0);
  EXPECT_EQ(s.Received(), 1u);
  for (int fd : idle) close(fd);
}

// Clients that never finish their request cannot keep the slots: a silent or half-sent one is
// closed after the idle time, and with every slot taken a new client is still served, the
// connection idle longest making room for it.
TEST_F(CommandSocketTest, IdleAndHalfSentConnectionsGiveUpTheirSlots) {
  Served s(path, /*idleTimeoutMs=*/300);
  ASSERT_TRUE(s.server) << s.error;
  const struct {
    const char* what;
    std::string bytes;
  } stalled[] = {
      {"nothing sent", ""},
      {"half a header", std::string("\x05\x00", 2)},
      {"stopped mid-frame", LengthPrefix(10) + "abc"},
  };
  for (const auto& c : stalled) {
    int fd = RawConnect(path);
    if (!c.bytes.empty()) RawSend(fd, c.bytes);
    EXPECT_EQ(ReadToEnd(fd), "") << c.what;  // returns once the server closes it
    close(fd);
  }
  // Every slot taken by a silent client (the long idle time keeps them all alive).
  Served full(dir.File("full.sock"), /*idleTimeoutMs=*/600'000);
  ASSERT_TRUE(full.server) << full.error;
  std::vector<int> idle;
  for (size_t i = 0; i < kMaxCommandConnections; ++i)
    idle.push_back(RawConnect(full.server->SocketPath()));
  auto result = std::async(std::launch::async, [&] {
    return SendExecuteString(full.server->SocketPath(), "[EXIT()]", 60'000);
  });
  auto [id, text] = full.Next();
  EXPECT_EQ(text, "[EXIT()]");
  full.server->Reply(id, 0);
  ExecResult r = result.get();
  EXPECT_EQ(r.status, Status::Replied) << r.error;
  // The first silent client gave up its slot.
  EXPECT_EQ(ReadToEnd(idle.front()), "");
  for (int fd : idle) close(fd);
}

// A client with a time limit gives up when no answer comes; without one it would wait.
TEST_F(CommandSocketTest, ClientWithATimeLimitGivesUp) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  ExecResult r = SendExecuteString(path, "[RUNCMD(Save)]", 200);
  EXPECT_EQ(r.status, Status::TimedOut);
  EXPECT_EQ(s.Next().second, "[RUNCMD(Save)]");  // it was delivered, only never answered
}

TEST_F(CommandSocketTest, AnswersToGoneClientsAndUnknownIdsAreHarmless) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  int fd = RawConnect(path);
  RawSend(fd, LengthPrefix(3) + "abc");
  auto [id, text] = s.Next();
  EXPECT_EQ(text, "abc");
  close(fd);
  s.server->Reply(id, 0);
  s.server->Reply(id, 0);
  s.server->Reply(987654321, 1);
  RoundTrip(s, "next", 4);
}

TEST_F(CommandSocketTest, ClientReturnsWhenTheInstanceStopsBeforeAnswering) {
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  auto result = ExecAsync(path, "[RUNCMD(Exit)]");
  s.Next();
  s.server->Stop();
  ExecResult r = result.get();
  EXPECT_EQ(r.status, Status::Failed);
  EXPECT_FALSE(r.error.empty());
  EXPECT_FALSE(testing::PathExists(path)) << "Stop removes the socket it created";
  s.server->Reply(1, 0);  // after Stop: ignored
}

TEST_F(CommandSocketTest, AnAnswerGivenJustBeforeStopStillArrives) {
  // The program answers "[EXIT()]" and stops serving right after: the client must get it.
  for (int i = 0; i < 20; ++i) {
    Served s(path);
    ASSERT_TRUE(s.server) << s.error;
    auto result = ExecAsync(path, "[EXIT()]");
    auto [id, text] = s.Next();
    s.server->Reply(id, 0);
    s.server->Stop();
    ExecResult r = result.get();
    ASSERT_EQ(r.status, Status::Replied) << "run " << i << ": " << r.error;
    EXPECT_EQ(r.code, 0);
  }
}

TEST_F(CommandSocketTest, NoInstanceWhenNothingListens) {
  EXPECT_EQ(SendExecuteString(path, "[EXIT()]").status, Status::NoInstance);
  MakeStaleSocket(path);
  EXPECT_EQ(SendExecuteString(path, "[EXIT()]").status, Status::NoInstance);
}

TEST_F(CommandSocketTest, StaleSocketIsReplaced) {
  MakeStaleSocket(path);
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  RoundTrip(s, "[OPEN(a.c)]", 0);
}

TEST_F(CommandSocketTest, SecondServerIsRefusedWhileTheFirstLives) {
  auto first = std::make_unique<Served>(path);
  ASSERT_TRUE(first->server) << first->error;
  {
    Served second(path);
    EXPECT_FALSE(second.server);
    EXPECT_EQ(second.failure, CommandServer::StartFailure::AlreadyServed);
    EXPECT_FALSE(second.error.empty());
  }
  RoundTrip(*first, "still here", 0);  // the refused starter left the first one's socket alone
  first.reset();
  EXPECT_FALSE(testing::PathExists(path));
  Served third(path);
  EXPECT_TRUE(third.server) << third.error;
}

TEST_F(CommandSocketTest, ConcurrentStartersOverAStaleSocketHaveOneWinner) {
  MakeStaleSocket(path);
  std::vector<std::unique_ptr<Served>> servers(6);
  {
    std::vector<std::thread> starters;
    for (auto& s : servers) starters.emplace_back([&] { s = std::make_unique<Served>(path); });
    for (auto& t : starters) t.join();
  }
  Served* winner = nullptr;
  for (auto& s : servers) {
    if (s->server) {
      EXPECT_EQ(winner, nullptr) << "two servers started";
      winner = s.get();
    } else {
      EXPECT_EQ(s->failure, CommandServer::StartFailure::AlreadyServed) << s->error;
    }
  }
  ASSERT_NE(winner, nullptr);
  RoundTrip(*winner, "one", 0);
}

TEST_F(CommandSocketTest, PathThatIsNotASocketIsLeftAlone) {
  testing::WriteFileBytes(path, "keep me");
  Served s(path);
  EXPECT_FALSE(s.server);
  EXPECT_EQ(s.failure, CommandServer::StartFailure::Error);
  EXPECT_EQ(testing::ReadFileBytes(path), "keep me");
}

TEST(CommandSocketPeer, OnlyOurOwnUserPasses) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(PeerIsSameUser(pair[0]));
  close(pair[0]);
  close(pair[1]);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(PeerIsSameUser(pipeFds[0])) << "unreadable credentials fail closed";
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// Needs root to connect as another user; the folder's 0700 mode is the first fence, so this test
// opens it up to reach the second one, the peer check at accept.
TEST_F(CommandSocketTest, PeerOfAnotherUserIsClosedUnread) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Served s(path);
  ASSERT_TRUE(s.server) << s.error;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls here: the parent has threads.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(11);
    timeval limit{60, 0};  // a server that read the request would keep us waiting
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const char request[] =
        "\x03\x00\x00\x00"
        "abc";
    (void)!send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    char reply[4];
    const ssize_t n = recv(fd, reply, sizeof reply, 0);
    _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 12);  // 0: closed without an answer
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child waited for an answer until its limit, so a request read from it has arrived.
  ASSERT_EQ(s.Received(), 0u) << "the other user's request was read";
  RoundTrip(s, "ours", 0);  // and the server goes on serving its own user
}

// ---------------------------------------------------------------------------------------------

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(CommandSocketPath, OneStablePathPerDirectoryInAPrivateFolder) {
  ScopedTempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  ScopedTempDir program;
  ASSERT_EQ(mkdir(program.File("sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink(program.path().c_str(), runtime.File("link").c_str()), 0);
  std::string error;

  auto path = CommandSocketPath(program.path(), &error);
  ASSERT_TRUE(path) << error;
  const std::string folder = runtime.path() + "/codalith";
  ASSERT_EQ(path->substr(0, folder.size() + 1), folder + "/");
  EXPECT_EQ(path->size(), folder.size() + 1 + 16 + 5);
  EXPECT_EQ(path->substr(path->size() - 5), ".sock");
  EXPECT_EQ(ModeOf(folder), 0700u);

  for (const std::string& spelling : {program.path() + "/", program.path() + "/./",
                                      program.path() + "/sub/..", runtime.File("link")}) {
    EXPECT_EQ(CommandSocketPath(spelling, &error), path) << spelling;
  }
  EXPECT_NE(CommandSocketPath(program.File("sub"), &error), path);
  // The name must not change between builds, or a new client would miss an older instance.
  EXPECT_EQ(CommandSocketPath("/work/prog", &error), folder + "/38dd6d70bf4c8d28.sock");
}

TEST(CommandSocketPath, FallsBackToTmpWhenTheRuntimeDirIsUnusable) {
  ScopedTempDir deep;
  std::string longDir = deep.path();
  while (longDir.size() < 100) {
    longDir += "/dddddddddddddddddddd";
    ASSERT_EQ(mkdir(longDir.c_str(), 0700), 0);
  }
  const std::string tmpFolder = "/tmp/codalith-" + std::to_string(geteuid()) + "/";
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir",
                            "/nonexistent/runtime", longDir.c_str()}) {
    ScopedEnv xdg("XDG_RUNTIME_DIR", value);
    std::string error;
    auto path = CommandSocketPath("/work/prog", &error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->substr(0, tmpFolder.size()), tmpFolder) << (value ? value : "(unset)");
    EXPECT_LT(path->size(), sizeof(sockaddr_un{}.sun_path));
  }
}

TEST(CommandSocketPath, RefusesAnUnsafeExistingFolderWithoutChangingIt) {
  ScopedTempDir runtime;
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.path().c_str());
  const std::string folder = runtime.File("codalith");
  const std::string elsewhere = runtime.File("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::function<void()> make;
    mode_t modeAfter;  // 0: not checked
  } cases[] = {
      {"group and other access",
       [&] {
         mkdir(folder.c_str(), 0700);
         chmod(folder.c_str(), 0755);
       },
       0755},
      {"group write only",
       [&] {
         mkdir(folder.c_str(), 0700);
         chmod(folder.c_str(), 0720);
       },
       0720},
      {"symbolic link to a private folder",
       [&] { (void)!symlink(elsewhere.c_str(), folder.c_str()); }, 0},
      {"regular file", [&] { testing::WriteFileBytes(folder, ""); }, 0},
      {"another user's folder (root only)",
       [&] {
         mkdir(folder.c_str(), 0700);
         if (geteuid() == 0) (void)!chown(folder.c_str(), 65534, 65534);
       },
       0700},
  };
  for (const auto& c : cases) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    c.make();
    if (std::string(c.what).find("root") != std::string::npos && geteuid() != 0) continue;
    std::string error;
    EXPECT_FALSE(CommandSocketPath("/work/prog", &error)) << c.what;
    EXPECT_NE(error.find(folder), std::string::npos) << c.what << ": " << error;
    if (c.modeAfter) {
      EXPECT_EQ(ModeOf(folder), c.modeAfter) << c.what;
    }
  }
  EXPECT_EQ(ModeOf(elsewhere), 0700u);
}

}  // namespace
}  // namespace codalith
