/*
 * Reads the monotonic clock and converts seconds and nanoseconds into whole milliseconds.
 */
#include "platform/clock.h"

#include <time.h>

namespace codalith {

uint64_t SteadyClock::NowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000u;
}

}  // namespace codalith
