#pragma once
// A wake-up one side of the program signals and the other waits for (an eventfd): the
// headless front end's main-loop wait, which a posted core message or the command server ends.
// Signals that arrive while nobody waits are kept until the next wait, which they end at once.

#include "platform/unique_fd.h"

namespace codalith {

class WakeEvent {
 public:
  WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // False when the system refused the descriptor: Wait then returns at once and Signal does
  // nothing.
  bool valid() const { return fd_.valid(); }
  // Waits until signalled or `timeoutMs` milliseconds passed (-1: no limit) and takes the
  // signals that came.
  void Wait(int timeoutMs);
  // Safe from any thread.
  void Signal();

 private:
  UniqueFd fd_;
};

}  // namespace codalith
