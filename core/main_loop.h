#pragma once
// The program's own message loop. The front end only turns its events into core messages;
// this loop takes them one at a time, runs the idle work between them, and sleeps only after a
// second of quiet. The interruption poll (InputPending) lets long operations give way to the
// user without running anything: it pumps the front end and looks at the core queue.

#include <cstdint>
#include <functional>

#include "base/core_message.h"

namespace codalith {

struct App;

struct PollOptions {
  bool ignoreMouseMoves = false;
  bool ignorePaint = false;
  uint64_t timeLimitMs = 0;  // when non-zero: true once this much time has passed since reset
};

class MainLoop {
 public:
  static constexpr uint64_t kIdleAfterMs = 251;    // idle work starts after this much quiet
  static constexpr uint64_t kSleepAfterMs = 1001;  // the loop sleeps after this much quiet
  static constexpr uint64_t kPollIntervalMs = 125;
  static constexpr uint64_t kIdleSliceMs = 20;  // between idle passes in the first second
  static constexpr int kTimerMs = 1000;         // timer 1 while sleeping

  explicit MainLoop(App& app);

  // Runs until a Quit message; returns its exit code.
  int Run();
  // One pass of the loop. False when the loop should end (exit code in app.exitCode).
  bool Pass();

  // The interruption poll. True when the user wants control back.
  bool InputPending(const PollOptions& options = {});
  // Starts a new poll period: the poll may answer true only after 125 ms, and forgets an
  // earlier true answer.
  void ResetPoll();
  // Critical sections suspend the poll (it answers false) while the guard lives.
  class SuspendGuard {
   public:
    explicit SuspendGuard(MainLoop& loop) : loop_(loop) { ++loop_.pollSuspended_; }
    ~SuspendGuard() { --loop_.pollSuspended_; }

   private:
    MainLoop& loop_;
  };
  // True when Escape or Ctrl+Break was pressed since the current main-loop pass began (the
  // key is taken off the queue); presses from before the pass are left to the loop.
  bool UserBreakPressed();

  // Runs the idle work once (tests call it directly).
  void RunIdleWork();

  // Handles one core message (step 6 and 7 of a pass).
  void Dispatch(CoreMessage message);

  // Execute strings go to this runner; it returns the code to answer with.
  std::function<int(App&, const std::string&)> executeRunner;
  // Called with (replyId, code) once an execute string has run.
  std::function<void(uint64_t, int)> executeReply;

 private:
  void NoteInput(const CoreMessage& m);
  void TimerTick();

  App& app_;
  uint64_t lastPollMs_ = 0;
  bool pollAnsweredTrue_ = false;
  int pollSuspended_ = 0;
  uint64_t pollPeriodStartMs_ = 0;
  uint64_t breakBaseline_ = 0;  // first message sequence that counts as a new press
};

}  // namespace codalith
