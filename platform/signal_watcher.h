#pragma once
// Termination signals (SIGTERM, SIGHUP, SIGINT) arrive as ordinary callbacks on a watcher thread
// instead of interrupting whatever the program is doing: the main program turns each one into a
// core message that ends the program as "Exit and Suspend" does.
//
// Contract: BlockTerminationSignals() runs in main before any thread starts, so that every later
// thread inherits the blocked mask and the signals stay pending until the watcher's signalfd
// reads them. A thread that leaves them unblocked would receive them with their default action
// (ending the process without a checkpoint).

#include <functional>
#include <memory>
#include <string>

namespace codalith {

// Blocks SIGTERM, SIGHUP and SIGINT in the calling thread, and ignores SIGPIPE process-wide so
// that writing to a client that has gone is an error result rather than the end of the program.
bool BlockTerminationSignals(std::string* error);

class SignalWatcher {
 public:
  // Starts the watcher thread. `onSignal(signo)` runs on that thread once for each signal read.
  static std::unique_ptr<SignalWatcher> Start(std::function<void(int signo)> onSignal,
                                              std::string* error);
  ~SignalWatcher();  // Stop()
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  // Joins the watcher thread. Signals that arrive afterwards stay pending (still blocked).
  // Idempotent.
  void Stop();

  struct State;  // internal

 private:
  explicit SignalWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace codalith
