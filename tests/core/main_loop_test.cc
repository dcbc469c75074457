/*
 * Drives MainLoop against a fake clock, message queue and frontend: single passes, idle steps and
 * their order, the input-pending poll, sleeping on the timer, quitting, input timestamps and the
 * user-break check. LoopTest marks the app Running and sets every timestamp to now, so quiet time
 * starts at zero and moves only through clock.Advance or the frontend's wait. The second block
 * tests the checkpoint and background-sync idle steps, with hooks that only count their calls.
 */
#include "core/main_loop.h"

#include <gtest/gtest.h>

#include "core/app_fixture.h"

namespace codalith {
namespace {

using testing::AppFixture;

struct LoopTest : ::testing::Test, AppFixture {
  LoopTest() {
    app.state = AppState::Running;
    app.lastInputMs = app.lastActionMs = app.lastCheckpointMs = clock.NowMs();
  }
  // The fixture's app owns the loop; this returns a reference to it.
  MainLoop& loop() { return *app.loop; }
  void Post(MessageKind kind) { queue.Post(CoreMessage{kind}); }
};

TEST_F(LoopTest, IdleWorkWaitsForQuietThenRunsStepsInPlaceOrder) {
  std::vector<std::string> ran;
  // The two steps are registered in reverse of their place order. Both have pollFirst false, so
  // neither checks for input before it runs.
  app.idle.Register(idle_step::kReparse, /*pollFirst=*/false, "late", [&](App&, const IdlePass&) {
    ran.push_back("late");
    return IdleResult::Continue;
  });
  app.idle.Register(idle_step::kFlushProjects, /*pollFirst=*/false, "early",
                    [&](App&, const IdlePass& p) {
                      ran.push_back("early@" + std::to_string(p.idleMs));
                      return IdleResult::Continue;
                    });

  // Fresh input: the loop only waits for the idle deadline (no busy spinning).
  ASSERT_TRUE(loop().Pass());
  EXPECT_TRUE(ran.empty());
  // The second pass sees 251 ms of quiet with no Advance in between, so the fake wait moves the
  // clock by the time it was asked to wait.
  EXPECT_EQ(frontend.lastWaitMs, 251);

  // Now 251 ms have passed: the next pass runs the idle work, in place order, then waits a
  // short slice for input before the next pass.
  ASSERT_TRUE(loop().Pass());
  EXPECT_EQ(ran, (std::vector<std::string>{"early@251", "late"}));
  EXPECT_EQ(frontend.lastWaitMs, static_cast<int>(MainLoop::kIdleSliceMs));
  ASSERT_TRUE(loop().Pass());
  EXPECT_EQ(ran.size(), 4u) << "idle work runs again in the first second of quiet";
}

TEST_F(LoopTest, PendingInputSkipsTheRestOfAnIdlePass) {
  int polled = 0, after = 0;
  // Posts a key and then advances by one poll interval, so the next input check is allowed to look
  // at the queue.
  app.idle.Register(1, /*pollFirst=*/false, "input arrives", [&](App&, const IdlePass&) {
    ++polled;
    CoreMessage key{MessageKind::Key};
    key.keyCode = 'A';
    queue.Post(key);
    clock.Advance(MainLoop::kPollIntervalMs);  // the poll may look again
    return IdleResult::Continue;
  });
  // pollFirst true makes this step check for pending input before it runs, and the key posted by
  // the earlier step makes it give way.
  app.idle.Register(idle_step::kFlushProjects, /*pollFirst=*/true, "gives way",
                    [&](App&, const IdlePass&) {
                      ++after;
                      return IdleResult::Continue;
                    });
  // 300 ms of quiet passes the 251 ms idle deadline, so RunIdleWork starts its steps.
  clock.Advance(300);
  loop().RunIdleWork();
  EXPECT_EQ(polled, 1);
  EXPECT_EQ(after, 0);
}

TEST_F(LoopTest, InputPendingIsThrottledStickyAndSelective) {
  // ResetPoll opens a 125 ms window in which the queue is not examined at all.
  loop().ResetPoll();
  CoreMessage move{MessageKind::MouseMove};
  queue.Post(move);
  EXPECT_FALSE(loop().InputPending());  // within 125 ms of the reset: not even looked at
  clock.Advance(125);
  PollOptions ignoreMoves;
  ignoreMoves.ignoreMouseMoves = true;
  // At 125 ms the queue is examined, but the only message is a mouse move and this poll ignores
  // those.
  EXPECT_FALSE(loop().InputPending(ignoreMoves));
  clock.Advance(125);
  EXPECT_TRUE(loop().InputPending());
  queue.Clear();
  EXPECT_TRUE(loop().InputPending()) << "a true answer holds until the next reset";
  loop().ResetPoll();
  clock.Advance(200);
  EXPECT_FALSE(loop().InputPending());

  // Execute requests are not user input; a time limit is.
  loop().ResetPoll();
  queue.Post(CoreMessage{MessageKind::Execute});
  clock.Advance(130);
  EXPECT_FALSE(loop().InputPending());
  PollOptions limit;
  limit.timeLimitMs = 200;
  clock.Advance(130);
  // 260 ms since the reset exceeds the 200 ms limit, so the poll answers true with only an Execute
  // queued.
  EXPECT_TRUE(loop().InputPending(limit));
}

TEST_F(LoopTest, SleepsAfterASecondOfQuietAndCheckpointsOnTheTimer) {
  int checkpoints = 0;
  codalith::testing::TestHooksOf(app).writeCheckpoint = [&](App&) {
    ++checkpoints;
    return true;
  };
  app.options.checkpointSeconds = 2;
  // More than a second of quiet, so after the idle work the pass sleeps on the timer instead of a
  // short slice.
  clock.Advance(1001);
  ASSERT_TRUE(loop().Pass());  // idle work, then sleep on timer 1
  EXPECT_EQ(frontend.lastWaitMs, MainLoop::kTimerMs);
  EXPECT_EQ(checkpoints, 1) << "2 s since the last action when the timer fired";

  // With recovery checkpoints off, the next timer pass writes none, even though more time has gone
  // by.
  app.options.recoveryCheckpoints = false;
  ASSERT_TRUE(loop().Pass());
  EXPECT_EQ(checkpoints, 1);
}

TEST_F(LoopTest, InTheBackgroundIdleWorkSleepsWhenAsked) {
  int later = 0;
  app.idle.Register(idle_step::kReloadCheck, /*pollFirst=*/false, "after the sleep",
                    [&](App&, const IdlePass&) {
                      ++later;
                      return IdleResult::Continue;
                    });
  // Only an inactive app with the sleep-in-background option skips the step. The option bit is
  // cleared before it is set, so each case starts from a known word.
  const struct {
    bool active, option;
    int runs;
  } cases[] = {{true, true, 1}, {false, false, 1}, {false, true, 0}};
  for (const auto& c : cases) {
    later = 0;
    frontend.active = c.active;
    app.options.word &= ~opt::kSleepInBackground;
    if (c.option) app.options.word |= opt::kSleepInBackground;
    clock.Advance(300);
    loop().RunIdleWork();
    EXPECT_EQ(later, c.runs) << "active " << c.active << ", option " << c.option;
  }
}

TEST_F(LoopTest, NoIdleWorkWhileStartingOrExiting) {
  int runs = 0;
  app.idle.Register(1, /*pollFirst=*/false, "count", [&](App&, const IdlePass&) {
    ++runs;
    return IdleResult::Continue;
  });
  clock.Advance(5000);
  // Both states are tried after 5 s of quiet, well past every idle deadline, so no step may run in
  // either.
  for (AppState s : {AppState::Starting, AppState::Exiting}) {
    app.state = s;
    loop().RunIdleWork();
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(LoopTest, QuitEndsTheLoopWithItsCode) {
  CoreMessage quit{MessageKind::Quit};
  quit.argument = 3;
  queue.Post(quit);
  // Run returns the Quit message's argument as its result.
  EXPECT_EQ(loop().Run(), 3);
}

TEST_F(LoopTest, InputUpdatesTheInputAndActionTimes) {
  clock.Advance(5000);
  uint64_t before = app.lastActionMs;
  Post(MessageKind::MouseMove);
  ASSERT_TRUE(loop().Pass());
  EXPECT_EQ(app.lastInputMs, clock.NowMs());
  // A mouse move only updates lastInputMs; a key updates lastActionMs as well.
  EXPECT_EQ(app.lastActionMs, before) << "a mouse move is not an action";
  CoreMessage key{MessageKind::Key};
  key.keyCode = 'x';
  queue.Post(key);
  ASSERT_TRUE(loop().Pass());
  EXPECT_EQ(app.lastActionMs, clock.NowMs());
}

TEST_F(LoopTest, UserBreakTakesOnlyNewEscapesOffTheQueue) {
  CoreMessage esc{MessageKind::Key};
  esc.keyCode = 0x1B;
  queue.Post(CoreMessage{MessageKind::Paint});
  // The pass takes only the Paint; this Escape stays queued and counts as older than the pass.
  queue.Post(esc);  // pressed before the pass that handles the Paint began
  ASSERT_TRUE(loop().Pass());
  EXPECT_FALSE(loop().UserBreakPressed()) << "an older press is the loop's, not an interruption";
  CoreMessage other{MessageKind::Key};
  other.keyCode = 'q';
  queue.Post(other);
  EXPECT_FALSE(loop().UserBreakPressed());
  queue.Post(esc);
  // Only an Escape posted after the current pass began counts. It is taken off the queue, and
  // "Canceled" is shown on the status line, so an immediate second call finds nothing.
  EXPECT_TRUE(loop().UserBreakPressed());
  EXPECT_EQ(frontend.lines.back(), "status: Canceled");
  EXPECT_FALSE(loop().UserBreakPressed());
  std::vector<uint32_t> left;
  while (auto m = queue.Take()) left.push_back(m->keyCode);
  EXPECT_EQ(left, (std::vector<uint32_t>{0x1B, 'q'})) << "other keys and old presses stay queued";
}

}  // namespace
}  // namespace codalith

namespace codalith {
namespace {

// isProjectOpen returns true so the sync step has a project to check. Both hooks count calls
// instead of doing work, and lastSyncMs also starts at now.
struct SpineStepsTest : ::testing::Test, testing::AppFixture {
  SpineStepsTest() {
    app.state = AppState::Running;
    app.lastInputMs = app.lastActionMs = app.lastCheckpointMs = app.lastSyncMs = clock.NowMs();
    codalith::testing::TestHooksOf(app).writeCheckpoint = [this](App&) {
      ++checkpoints;
      return true;
    };
    codalith::testing::TestHooksOf(app).isProjectOpen = [](App&) { return true; };
    codalith::testing::TestHooksOf(app).checkProjectTimeStamps = [this](App&, bool) {
      ++stampChecks;
    };
  }
  int checkpoints = 0, stampChecks = 0;
};

TEST_F(SpineStepsTest, CheckpointNeedsIdlenessAndTheInterval) {
  // A checkpoint needs both 500 ms of quiet and 15 s since the last one; 400 ms meets neither.
  app.options.checkpointSeconds = 15;
  clock.Advance(400);
  app.loop->RunIdleWork();
  EXPECT_EQ(checkpoints, 0) << "not idle for 500 ms yet, nor 15 s since the last checkpoint";
  clock.Advance(15000);
  app.loop->RunIdleWork();
  EXPECT_EQ(checkpoints, 1);
  // The checkpoint reset lastCheckpointMs, so a second run straight after it finds the interval
  // unmet.
  app.loop->RunIdleWork();
  EXPECT_EQ(checkpoints, 1) << "the interval starts again";
}

TEST_F(SpineStepsTest, BackgroundSyncWaitsForItsIntervalOfAtLeastAMinute) {
  app.options.syncIntervalMinutes = 0;  // still at most once a minute
  clock.Advance(2500);
  app.loop->RunIdleWork();
  EXPECT_EQ(stampChecks, 0);
  // 62.5 s in total passes the one-minute floor, so the time stamps are checked once.
  clock.Advance(60000);
  app.loop->RunIdleWork();
  EXPECT_EQ(stampChecks, 1);
  // With kBackgroundSync cleared, even two more minutes bring no check.
  app.options.word &= ~opt::kBackgroundSync;
  clock.Advance(120000);
  app.loop->RunIdleWork();
  EXPECT_EQ(stampChecks, 1);
}

}  // namespace
}  // namespace codalith
