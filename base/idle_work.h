#pragma once
// Idle work: the steps the main loop runs between messages once the user has been idle for a
// moment. Modules register their step under its place in the pass (idle_step below); a step that
// is marked `pollFirst` only runs when no input is pending, and when input is pending the rest
// of the pass is skipped. A step may also end the pass itself (IdleResult::Stop).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace codalith {

struct App;

enum class IdleResult { Continue, Stop };

struct IdlePass {
  uint64_t idleMs = 0;  // now minus the last action time
};

// Places in the order of a pass: the number of the step in a pass, lowest first (the gaps are
// steps that belong to no module yet).
namespace idle_step {
constexpr int kFocusedToolWindows = 2;
constexpr int kWaitingForCustomCommand = 3;
constexpr int kDeferredCloseAndRefresh = 5;
constexpr int kFlushProjects = 6;
constexpr int kRecoveryCheckpoint = 7;
constexpr int kStatusBarAndWindows = 8;
constexpr int kRecorderOrLowMemory = 9;
constexpr int kPrinterSleepCustomCommands = 10;
constexpr int kReloadCheck = 11;
constexpr int kReparse = 12;
constexpr int kBackgroundSync = 13;
}  // namespace idle_step

class IdleWork {
 public:
  using Step = std::function<IdleResult(App&, const IdlePass&)>;
  // Steps of the same place run in the order they were registered.
  void Register(int place, bool pollFirst, std::string name, Step step);
  // Runs one pass. `inputPending` is the interruption poll. Returns true when the pass ran
  // to its end.
  bool RunPass(App& app, const IdlePass& pass, const std::function<bool()>& inputPending);
  size_t size() const { return steps_.size(); }

 private:
  struct Entry {
    int place;
    bool pollFirst;
    std::string name;
    Step step;
  };
  std::vector<Entry> steps_;
};

}  // namespace codalith
