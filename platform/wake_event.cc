/*
 * Wraps a non-blocking eventfd: Signal adds one to its counter, which makes it readable, and Wait
 * polls for that and then reads the counter back to zero.
 */
#include "platform/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace codalith {

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeEvent::Wait(int timeoutMs) {
  if (!fd_.valid()) return;
  pollfd p{fd_.get(), POLLIN, 0};
  // A negative timeout becomes poll's -1, an endless wait.
  if (poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs) > 0) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(fd_.get(), &count, sizeof count);
  }
}

void WakeEvent::Signal() {
  if (!fd_.valid()) return;
  const uint64_t one = 1;
  // A full counter (EAGAIN) still wakes the waiter.
  while (write(fd_.get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

}  // namespace codalith
