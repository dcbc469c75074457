#pragma once
// An application record for tests: a recording headless front end whose waits advance a fake
// clock, so that idle delays pass instantly and exactly.

#include <memory>

#include "app/batch_frontend.h"
#include "app/program.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "core/app.h"
#include "platform/clock.h"
#include "test_hooks.h"

namespace codalith::testing {

class TestFrontend : public BatchFrontend {
 public:
  explicit TestFrontend(FakeClock& clock) : BatchFrontend(Output::Record), clock_(clock) {}
  void Pump(int waitMs) override {
    ++pumps;
    if (waitMs > 0) {
      lastWaitMs = waitMs;
      clock_.Advance(static_cast<uint64_t>(waitMs));
    }
    if (onPump) onPump();
  }
  bool IsActive() const override { return active; }
  uint32_t HeldModifiers() const override { return heldModifiers; }
  uint64_t CtrlHold() const override { return ctrlHold; }
  void ArrangeDocumentWindows(WindowArrangement how,
                              const std::vector<WindowId>& windows) override {
    arranged.push_back({how, windows});
  }
  int pumps = 0;
  uint32_t heldModifiers = 0;
  uint64_t ctrlHold = 0;
  struct Arrangement {
    WindowArrangement how;
    std::vector<WindowId> windows;
  };
  std::vector<Arrangement> arranged;
  int lastWaitMs = 0;
  bool active = true;  // false: another application has the focus
  std::function<void()> onPump;

 private:
  FakeClock& clock_;
};

struct AppFixture {
  AppFixture() : frontend(clock), app(frontend, clock, queue), program(app) {
    SetFrontend(&frontend);
    ClearErrorState();
  }
  ~AppFixture() { SetFrontend(nullptr); }

  FakeClock clock;
  MessageQueue queue;
  TestFrontend frontend;
  App app;
  ProgramScope program;
};

}  // namespace codalith::testing
