#include "platform/signal_watcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace codalith {
namespace {

TEST(SignalWatcher, DeliversEachTerminationSignalToTheCallback) {
  // As main does, before any thread of the watcher exists.
  std::string error;
  ASSERT_TRUE(BlockTerminationSignals(&error)) << error;
  struct sigaction pipeAction {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &pipeAction), 0);
  EXPECT_EQ(pipeAction.sa_handler, SIG_IGN);

  std::mutex mutex;
  std::condition_variable cv;
  std::deque<int> seen;
  auto watcher = SignalWatcher::Start(
      [&](int signo) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(signo);
        cv.notify_all();
      },
      &error);
  ASSERT_TRUE(watcher) << error;

  for (int signo : {SIGHUP, SIGTERM, SIGINT}) {
    ASSERT_EQ(kill(getpid(), signo), 0);
    std::unique_lock<std::mutex> lock(mutex);
    // The limit only keeps a lost signal from hanging the run.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return !seen.empty(); }))
        << "signal " << signo << " never arrived";
    EXPECT_EQ(seen.front(), signo);
    seen.pop_front();
  }
  watcher->Stop();
  watcher->Stop();
  watcher.reset();

  // After the watcher has gone, a signal stays pending instead of ending the process.
  ASSERT_EQ(kill(getpid(), SIGHUP), 0);
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGHUP), 1);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace codalith
