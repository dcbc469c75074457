#include "core/main_loop.h"

#include <algorithm>
#include <new>

#include "base/alerts.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "base/status_bar.h"
#include "core/app.h"
#include "core/key_message.h"

namespace codalith {
namespace {

constexpr uint32_t kVkCancel = 0x03;  // Ctrl+Break
constexpr uint32_t kVkEscape = 0x1B;

bool IsBreakKey(const CoreMessage& m) {
  if (m.kind != MessageKind::Key) return false;
  uint32_t key = m.keyCode & 0xFF;
  uint32_t mods = m.keyCode & 0xFF00;
  return (key == kVkEscape && mods == 0) || (key == kVkCancel && (mods & ~0x0400u) == 0);
}

}  // namespace

MainLoop::MainLoop(App& app) : app_(app) {}

int MainLoop::Run() {
  while (Pass()) {
  }
  return app_.exitCode;
}

bool MainLoop::Pass() {
  // 1. A new pass starts with a clean error state, and only keys pressed from now on can
  // interrupt what this pass starts.
  ClearErrorState();
  breakBaseline_ = app_.queue.NextSequence();

  // 2. One message, without waiting.
  app_.frontend.Pump(0);
  std::optional<CoreMessage> m = app_.queue.Take();
  if (!m) {
    uint64_t now = app_.clock.NowMs();
    uint64_t idle = now - app_.lastInputMs;
    if (idle < kIdleAfterMs) {
      // Nothing can happen before the idle deadline but a message, so wait for either.
      app_.frontend.Pump(static_cast<int>(kIdleAfterMs - idle));
      return true;
    }
    RunIdleWork();
    idle = app_.clock.NowMs() - app_.lastInputMs;
    if (idle < kSleepAfterMs) {
      // Idle work keeps running in short slices until the second of quiet is over; waiting
      // for a message between slices (never past the deadline) keeps this from spinning.
      if (app_.queue.Empty())
        app_.frontend.Pump(
            static_cast<int>(std::min<uint64_t>(kIdleSliceMs, kSleepAfterMs - idle)));
      return true;
    }
    // After a second of quiet: sleep until a message or timer 1.
    if (app_.queue.Empty()) {
      uint64_t before = app_.clock.NowMs();
      app_.frontend.Pump(kTimerMs);
      if (app_.queue.Empty() && app_.clock.NowMs() - before >= static_cast<uint64_t>(kTimerMs))
        TimerTick();
    }
    return true;
  }
  if (m->kind == MessageKind::Quit) {
    app_.exitCode = static_cast<int>(m->argument);
    return false;
  }
  NoteInput(*m);
  Dispatch(std::move(*m));
  // The status bar follows the caret after every message, not only when the user pauses.
  RefreshStatusPosition();
  return true;
}

void MainLoop::NoteInput(const CoreMessage& m) {
  uint64_t now = app_.clock.NowMs();
  switch (m.kind) {
    case MessageKind::Key:
    case MessageKind::Command:
    case MessageKind::MouseButton:
      app_.lastInputMs = now;
      app_.lastActionMs = now;
      break;
    case MessageKind::MouseMove:
    case MessageKind::Scroll:
      app_.lastInputMs = now;
      break;
    default:
      break;
  }
}

void MainLoop::Dispatch(CoreMessage m) {
  try {
    switch (m.kind) {
      case MessageKind::Key:
        HandleKeyMessage(app_, m.keyCode, m.window, m.text);
        break;
      case MessageKind::Command:
        RunCommand(app_, m.command, m.argument);
        break;
      case MessageKind::Execute: {
        int code = executeRunner ? executeRunner(app_, m.text) : 0;
        if (executeReply) executeReply(m.replyId, code);
        break;
      }
      case MessageKind::Close:
        app_.session->RequestExit(app_);
        break;
      case MessageKind::WindowFocus:
        app_.documents->WindowFocus(app_, m.window);
        break;
      case MessageKind::MouseButton:
      case MessageKind::MouseMove:
      case MessageKind::Scroll:
        app_.documents->MouseMessage(app_, m);
        break;
      case MessageKind::EndSession:
        app_.session->EndSessionWithoutQuestions(app_);
        break;
      case MessageKind::Activate:
      case MessageKind::Paint:
      case MessageKind::Empty:
      case MessageKind::Quit:
        break;
    }
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
    Alert(AlertKind::Error, "Not enough memory to complete operation.");
  }
}

void MainLoop::RunIdleWork() {
  if (app_.state != AppState::Running) return;
  ResetPoll();
  IdlePass pass;
  pass.idleMs = app_.clock.NowMs() - app_.lastActionMs;
  SetBackgroundWork(true);
  try {
    app_.idle.RunPass(app_, pass, [this] { return InputPending(); });
  } catch (const std::bad_alloc&) {
    RaiseLowMemory();
  }
  SetBackgroundWork(false);
}

void MainLoop::TimerTick() {
  // Timer 1: a checkpoint while the user is away, even when idle work found nothing to do.
  if (app_.state != AppState::Running || !app_.options.recoveryCheckpoints) return;
  uint64_t now = app_.clock.NowMs();
  uint64_t interval = static_cast<uint64_t>(app_.options.checkpointSeconds) * 1000u;
  if (now - app_.lastActionMs >= interval) {
    app_.session->WriteCheckpoint(app_);
    app_.lastCheckpointMs = now;
  }
}

void MainLoop::ResetPoll() {
  pollAnsweredTrue_ = false;
  lastPollMs_ = app_.clock.NowMs();
  pollPeriodStartMs_ = lastPollMs_;
}

bool MainLoop::InputPending(const PollOptions& options) {
  if (pollAnsweredTrue_) return true;
  if (pollSuspended_ > 0) return false;
  uint64_t now = app_.clock.NowMs();
  if (now - lastPollMs_ < kPollIntervalMs) return false;
  lastPollMs_ = now;
  if (options.timeLimitMs != 0 && now - pollPeriodStartMs_ >= options.timeLimitMs) {
    app_.queue.Post(CoreMessage{MessageKind::Empty});
    pollAnsweredTrue_ = true;
    return true;
  }
  app_.frontend.Pump(0);
  if (app_.queue.Any([&](const CoreMessage& m) {
        return IsInputMessage(m, options.ignoreMouseMoves, options.ignorePaint);
      })) {
    pollAnsweredTrue_ = true;
    return true;
  }
  return false;
}

bool MainLoop::UserBreakPressed() {
  app_.frontend.Pump(0);
  bool pressed = app_.queue
                     .TakeIf([this](const CoreMessage& m) {
                       return m.sequence >= breakBaseline_ && IsBreakKey(m);
                     })
                     .has_value();
  if (pressed) ShowStatus("Canceled");
  return pressed;
}

}  // namespace codalith
