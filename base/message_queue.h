#pragma once
// The core message queue. Posting is thread-safe (the command socket's thread posts Execute
// messages, the signal watcher posts EndSession); taking and inspecting happen on the main
// thread. A poster from another thread wakes the front end's Pump through the wake callback.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "base/core_message.h"

namespace codalith {

class MessageQueue {
 public:
  void Post(CoreMessage message);
  std::optional<CoreMessage> Take();
  bool Empty() const;
  // True when any queued message satisfies `pred`.
  bool Any(const std::function<bool(const CoreMessage&)>& pred) const;
  // Removes the first message that satisfies `pred` and returns it.
  std::optional<CoreMessage> TakeIf(const std::function<bool(const CoreMessage&)>& pred);
  void Clear();
  // Called after every Post (from whatever thread posted).
  void SetWakeCallback(std::function<void()> wake);
  // The sequence number the next posted message will get.
  uint64_t NextSequence() const;

 private:
  mutable std::mutex mutex_;
  std::deque<CoreMessage> queue_;
  std::function<void()> wake_;
  uint64_t nextSequence_ = 1;
};

}  // namespace codalith
