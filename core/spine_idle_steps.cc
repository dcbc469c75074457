#include "core/spine_idle_steps.h"

#include <algorithm>

#include "base/command_numbers.h"
#include "base/frontend.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/scratch_file.h"

namespace codalith {
namespace {

constexpr uint64_t kCheckpointIdleMs = 500;
constexpr uint64_t kReloadCheckEveryMs = 15000;
constexpr uint64_t kSyncIdleMs = 2000;

IdleResult RecoveryCheckpoint(App& app, const IdlePass& pass) {
  uint64_t now = app.clock.NowMs();
  uint64_t interval =
      static_cast<uint64_t>(std::max<uint32_t>(app.options.checkpointSeconds, 1)) * 1000u;
  if (pass.idleMs > kCheckpointIdleMs && app.options.recoveryCheckpoints &&
      now - app.lastCheckpointMs >= interval) {
    app.session->WriteCheckpoint(app);
    app.lastCheckpointMs = now;
  }
  return IdleResult::Continue;
}

// "Save all files when Codalith is deactivated": while the program is in the background,
// Save All Quietly keeps the files saved. It is idle work, not input: the idle clock keeps
// running, so the loop still goes to sleep.
IdleResult SaveAllWhenDeactivated(App& app, const IdlePass&) {
  if (app.frontend.IsActive() || !app.options.Has(opt::kSaveAllOnDeactivate) ||
      !app.dispatcher.IsCommandEnabled(app, kCmdSaveAllQuietly))
    return IdleResult::Continue;
  const uint64_t lastInput = app.lastInputMs;
  RunCommand(app, kCmdSaveAllQuietly);
  app.lastInputMs = lastInput;
  return IdleResult::Continue;
}

// "Sleep when Codalith is in background": in the background the cache is written out and the
// rest of the pass (outside changes, re-parsing, synchronization) waits until the program is
// active again.
IdleResult SleepInBackground(App& app, const IdlePass&) {
  if (app.frontend.IsActive() || !app.options.Has(opt::kSleepInBackground))
    return IdleResult::Continue;
  FlushLineStoreCache(app);
  return IdleResult::Stop;
}

IdleResult ReloadCheck(App& app, const IdlePass&) {
  uint64_t now = app.clock.NowMs();
  if (app.frontend.IsActive() && app.options.Has(opt::kLetOthersOverwrite) &&
      app.options.Has(opt::kReloadInBackground) &&
      now - app.lastReloadCheckMs >= kReloadCheckEveryMs) {
    app.documents->CheckOutsideChanges(app);
    app.lastReloadCheckMs = now;
  }
  return IdleResult::Continue;
}

IdleResult BackgroundSync(App& app, const IdlePass& pass) {
  if (pass.idleMs <= kSyncIdleMs || !app.options.Has(opt::kBackgroundSync))
    return IdleResult::Continue;
  if (!(app.projects->IsOpen(app))) return IdleResult::Continue;
  uint64_t now = app.clock.NowMs();
  uint64_t every = std::max<uint64_t>(app.options.syncIntervalMinutes * 60000ull, 60000ull);
  if (now - app.lastSyncMs >= every) {
    app.projects->CheckTimeStamps(app, app.options.Has(opt::kAddNewFilesAutomatically));
    app.lastSyncMs = now;
  }
  app.projects->SynchronizeOutOfDateFiles(app);
  return IdleResult::Continue;
}

}  // namespace

void ScheduleBackgroundCheck(App& app, bool atOnce) {
  const uint64_t now = app.clock.NowMs();
  if (!atOnce) {
    app.lastSyncMs = now;
    return;
  }
  const uint64_t back = (static_cast<uint64_t>(app.options.syncIntervalMinutes) + 1) * 60000u;
  app.lastSyncMs = now > back ? now - back : 0;
}

void RegisterSpineIdleSteps(App& app) {
  app.idle.Register(idle_step::kRecoveryCheckpoint, /*pollFirst=*/true, "recovery checkpoint",
                    RecoveryCheckpoint);
  app.idle.Register(idle_step::kStatusBarAndWindows, /*pollFirst=*/true,
                    "save all when deactivated", SaveAllWhenDeactivated);
  app.idle.Register(idle_step::kPrinterSleepCustomCommands, /*pollFirst=*/false,
                    "sleep in background", SleepInBackground);
  app.idle.Register(idle_step::kReloadCheck, /*pollFirst=*/true, "outside changes", ReloadCheck);
  app.idle.Register(idle_step::kBackgroundSync, /*pollFirst=*/false, "background synchronization",
                    BackgroundSync);
}

}  // namespace codalith
