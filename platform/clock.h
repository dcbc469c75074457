#pragma once
// Time for the main loop, idle work and timers. Tests drive a FakeClock so that idle
// delays (251 ms, 1001 ms, checkpoint intervals) are exact and instant.

#include <atomic>
#include <cstdint>

namespace codalith {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a monotonic scale (the program's tick count).
  virtual uint64_t NowMs() const = 0;
};

class SteadyClock final : public Clock {
 public:
  uint64_t NowMs() const override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(uint64_t start = 1'000'000) : now_(start) {}
  uint64_t NowMs() const override { return now_.load(); }
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t ms) { now_ = ms; }

 private:
  std::atomic<uint64_t> now_;
};

}  // namespace codalith
