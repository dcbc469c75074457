#include "platform/ready_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace codalith {
namespace {

void Signal(int fd) {
  const uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Drain(int fd) {
  uint64_t count;
  [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);
}

}  // namespace

ReadyWatcher::ReadyWatcher(std::function<void()> onReady)
    : onReady_(std::move(onReady)), interrupt_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  thread_ = std::thread([this] { Loop(); });
}

ReadyWatcher::~ReadyWatcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (interrupt_.valid()) Signal(interrupt_.get());
  thread_.join();
}

void ReadyWatcher::Watch(std::vector<int> fds) {
  {
    std::lock_guard lock(mutex_);
    fds_ = std::move(fds);
    armed_ = !fds_.empty();
  }
  changed_.notify_all();
  if (interrupt_.valid()) Signal(interrupt_.get());
}

void ReadyWatcher::Loop() {
  for (;;) {
    std::vector<int> fds;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || armed_; });
      if (stop_) return;
      fds = fds_;
    }
    // The interrupt is polled with the descriptors: a change of the set (or the end) ends the
    // wait without a report, and the loop looks at the set again. Without an eventfd, the
    // wait is cut into short slices instead.
    std::vector<pollfd> polls;
    polls.push_back({interrupt_.get(), POLLIN, 0});
    for (int fd : fds) polls.push_back({fd, POLLIN, 0});
    const int n = poll(polls.data(), polls.size(), interrupt_.valid() ? -1 : 100);
    if (n <= 0) continue;
    if (polls[0].revents) {
      Drain(interrupt_.get());
      continue;
    }
    bool report = false;
    {
      std::lock_guard lock(mutex_);
      if (armed_ && fds == fds_) {
        armed_ = false;
        report = true;
      }
    }
    if (report) onReady_();
  }
}

}  // namespace codalith
