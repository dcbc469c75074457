#pragma once
// Wakes the main loop when one of a few descriptors has something to read (the output pipes of
// running commands). A thread of its own only waits in poll(2): it never reads. When a watched
// descriptor is ready it calls `onReady` once and then waits until the main loop, having read
// what was there, calls Watch again, so a busy pipe costs one wake-up per round of reading.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"

namespace codalith {

class ReadyWatcher {
 public:
  // `onReady` runs on the watcher's thread: it must be safe from any thread (posting a core
  // message is).
  explicit ReadyWatcher(std::function<void()> onReady);
  ~ReadyWatcher();
  ReadyWatcher(const ReadyWatcher&) = delete;
  ReadyWatcher& operator=(const ReadyWatcher&) = delete;

  // Watches these descriptors (replacing the earlier ones) until one is ready. Empty: none.
  void Watch(std::vector<int> fds);

 private:
  void Loop();

  std::function<void()> onReady_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> fds_;
  bool armed_ = false;
  bool stop_ = false;
  UniqueFd interrupt_;  // an eventfd: ends the thread's poll when the set changes
  std::thread thread_;
};

}  // namespace codalith
