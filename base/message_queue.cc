/*
 * Implements a mutex-guarded deque of CoreMessage, numbering posted messages in order from 1.
 * IsInputMessage decides which kinds count as user input for interruption polls. Every member
 * takes the same lock. Post runs the wake callback after releasing the lock.
 */
#include "base/message_queue.h"

namespace codalith {

// Execute and Empty never count as input. MouseMove and Paint count unless the caller asks to
// ignore them.
bool IsInputMessage(const CoreMessage& m, bool ignoreMouseMoves, bool ignorePaint) {
  switch (m.kind) {
    case MessageKind::Key:
    case MessageKind::MouseButton:
    case MessageKind::Activate:
    case MessageKind::Command:
    case MessageKind::Close:
    case MessageKind::WindowFocus:
    case MessageKind::EndSession:
    case MessageKind::Quit:
    case MessageKind::Scroll:
      return true;
    case MessageKind::MouseMove:
      return !ignoreMouseMoves;
    case MessageKind::Paint:
      return !ignorePaint;
    case MessageKind::Execute:
    case MessageKind::Empty:
      return false;
  }
  return false;
}

void MessageQueue::Post(CoreMessage message) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    // The sequence is assigned under the lock, so numbers follow queue order even across posting
    // threads.
    message.sequence = nextSequence_++;
    queue_.push_back(std::move(message));
    wake = wake_;
  }
  // Called outside the lock, so a wake callback that posts or takes does not block on the
  // non-recursive mutex.
  if (wake) wake();
}

std::optional<CoreMessage> MessageQueue::Take() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  CoreMessage m = std::move(queue_.front());
  queue_.pop_front();
  return m;
}

bool MessageQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return queue_.empty();
}

bool MessageQueue::Any(const std::function<bool(const CoreMessage&)>& pred) const {
  std::lock_guard lock(mutex_);
  // `pred` runs while the lock is held, so it must not call back into this queue.
  for (const auto& m : queue_)
    if (pred(m)) return true;
  return false;
}

std::optional<CoreMessage> MessageQueue::TakeIf(
    const std::function<bool(const CoreMessage&)>& pred) {
  std::lock_guard lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (pred(*it)) {
      CoreMessage m = std::move(*it);
      // Erasing from the middle keeps the order of the remaining messages.
      queue_.erase(it);
      return m;
    }
  }
  return std::nullopt;
}

void MessageQueue::Clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

uint64_t MessageQueue::NextSequence() const {
  std::lock_guard lock(mutex_);
  return nextSequence_;
}

void MessageQueue::SetWakeCallback(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

}  // namespace codalith
