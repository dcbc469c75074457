#include "app/shutdown.h"
#include "editor/custom_command_run.h"

#include "app/command_handlers.h"
#include "app/command_server.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/frontend.h"
#include "core/app.h"
#include "core/scratch_file.h"
#include "platform/session_end.h"

namespace codalith {
namespace {

// The steps every exit shares once the files are dealt with: close the project and the
// windows, save a changed configuration, remember the frame, destroy it (which ends the loop).
void FinishExit(App& app) {
  app.projects->Close(app);
  app.configuration->SaveIfChanged(app);
  SaveFramePlacement(app);
  app.frontend.DestroyFrame();
  // An exit code set before (a failed -ub synchronization) is the program's.
  CoreMessage quit{MessageKind::Quit};
  quit.argument = static_cast<uint32_t>(app.exitCode);
  app.queue.Post(std::move(quit));
}

}  // namespace

bool RequestExit(App& app) {
  if (app.state == AppState::Exiting) return true;
  app.state = AppState::Exiting;
  app.lastCommand = kCmdExit;
  bool ok = true;
  ok = app.session->SaveClips(app);
  if (ok) ok = app.session->CloseSession(app);
  if (!ok) {
    app.state = AppState::Running;
    return false;
  }
  StartExitCommand(app);
  FinishExit(app);
  return true;
}

bool ExitAndSuspend(App& app, bool ask) {
  if (app.state == AppState::Exiting) return true;
  if (ask && AlertF(AlertKind::OkCancel,
                    "%s will close, but files will not be saved.  You may recover your edits by "
                    "running %s again.",
                    "Codalith", "Codalith") != AlertButton::Ok)
    return false;
  // The edits survive only in the checkpoint: without it the program does not end.
  if (!app.session->WriteLastCheckpoint(app)) return false;
  app.state = AppState::Exiting;
  FinishExit(app);
  app.suspend = true;
  return true;
}

void CleanUp(App& app) {
  StopTerminationWatcher(app);
  StopCommandServer(app);
  if (!app.suspend) {
    DiscardScratchFile(app);
    app.session->DiscardRecoveryFile(app);
  }
  EndCustomCommands(app);
  app.session->ShutdownModules(app);
  ReleaseDiskFiles(app);
  app.instanceLock.Release();
}

void EndSessionWithoutQuestions(App& app) {
  ExitAndSuspend(app, /*ask=*/false);
}

CommandStatus HandleExit(App& app, CommandNumber) {
  return RequestExit(app) ? CommandStatus::Done : CommandStatus::Cancelled;
}

// Suspending keeps the edits only in a recovery checkpoint. A session that cannot write one
// (the null session of tests) would lose the edits and leave the scratch file behind, so there
// it ends as Exit does: with the save questions, and without keeping the scratch file.
CommandStatus HandleExitAndSuspend(App& app, CommandNumber command) {
  if (!app.session->WritesCheckpoints()) return HandleExit(app, command);
  return ExitAndSuspend(app, /*ask=*/true) ? CommandStatus::Done : CommandStatus::Cancelled;
}

// "Exit Windows" (285) and "Restart Windows" (286): after the question, the editor ends its
// own session with saving, then asks the desktop session to log out or the system to restart.
CommandStatus HandleEndPlatformSession(App& app, CommandNumber command) {
  if (Alert(AlertKind::YesNo, "OK to exit Windows?", /*defaultNo=*/true) != AlertButton::Yes)
    return CommandStatus::Cancelled;
  if (!RequestExit(app)) return CommandStatus::Cancelled;
  RequestPlatformSessionEnd(command == kCmdRestartWindows ? SessionEnd::Restart
                                                          : SessionEnd::LogOff);
  return CommandStatus::Done;
}

}  // namespace codalith
