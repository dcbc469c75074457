/*
 * Holds the idle-time steps in order of their place number and runs them one pass at a time,
 * stopping early when a step asks to or when input is waiting.
 */
#include "base/idle_work.h"

#include <algorithm>

namespace codalith {

void IdleWork::Register(int place, bool pollFirst, std::string name, Step step) {
  Entry e{place, pollFirst, std::move(name), std::move(step)};
  // upper_bound puts a new step after every step with an equal place, so equal places run in the
  // order they were registered.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), place,
                             [](int p, const Entry& x) { return p < x.place; });
  steps_.insert(at, std::move(e));
}

bool IdleWork::RunPass(App& app, const IdlePass& pass, const std::function<bool()>& inputPending) {
  for (const Entry& e : steps_) {
    // Steps marked pollFirst give way to pending input. A false result means the pass ended before
    // its last step.
    if (e.pollFirst && inputPending()) return false;
    if (e.step(app, pass) == IdleResult::Stop) return false;
  }
  return true;
}

}  // namespace codalith
