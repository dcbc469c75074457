/*
 * Brings the program up in a fixed order and runs it. StartUp opens the settings stores, picks the
 * directories and start-up flags, creates the frame and starts the termination watcher. It then
 * calls InitializeApplication, which sets up the disk files, modules, scratch file, instance lock,
 * project, configuration, recovery and command line. RunProgram wraps StartUp with the main loop
 * and with CleanUp, which also runs after a failed start. SaveFramePlacement writes the frame
 * settings that StartUp reads back on the next run, and FirstRunSetup asks its questions once,
 * guarded by a marker file.
 */
#include "app/startup.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/command_server.h"
#include "app/shutdown.h"
#include "app/termination_signals.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "base/status_bar.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "core/scratch_file.h"
#include "core/spine_idle_steps.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"
#include "platform/process_exit.h"

namespace codalith {
namespace {

// Insets the screen by 30 on each side: a 0,0,1920,1080 screen gives 30,30,1890,1050.
FrameRect DefaultFrameRect(App& app) {
  FrameRect screen = app.frontend.ScreenRect();
  return {screen.left + 30, screen.top + 30, screen.right - 30, screen.bottom - 30};
}

// Application initialization: everything between creating the frame and the main loop.
bool InitializeApplication(App& app, const std::vector<std::string>& args) {
  // A usage request ends the process here with status 0, before any file or module is set up.
  if (WantsUsage(args)) ExitProcessNow(0);

  if (!InitializeDiskFiles(app)) return false;
  if (!app.session->InitModules(app)) return false;

  if (!CreateScratchFile(app)) {
    Alert(AlertKind::Error,
          "Cannot create Scratch File; possibly not enough space on disk for temporary files.");
    return false;
  }

  bool first = true;
  // When the lock cannot be acquired, this instance counts as the first and still reopens the last
  // project.
  if (!app.instanceLock.Acquire(JoinPath(app.dirs.program, "instance.lock"), &first)) first = true;
  app.firstInstance = first;
  StartCommandServer(app);

  // A project on the command line takes the place of the last one, and only the first instance
  // reopens the last project.
  if (!HasProjectOption(args) && app.firstInstance) app.projects->OpenLast(app);

  // With no project open, Load reads the global configuration and workspace files in the program
  // directory.
  if (!(app.projects->IsOpen(app))) {
    app.dirs.configFile = JoinPath(app.dirs.program, "GLOBAL.CF");
    app.dirs.workspaceFile = JoinPath(app.dirs.program, "GLOBAL.WK");
  }
  app.configuration->Load(app);

  if (!app.session->ConsultRecovery(app)) {
    // RunProgram recognizes this text and shows no alert for it.
    RecordError("Recovery Aborted", "Recovery Aborted");
    return false;
  }
  if (!CreateSpecialBuffers(app.specialBuffers)) return false;
  app.session->CreateSpecialBuffers(app);
  app.state = AppState::Running;

  bool recovered = app.session->RestoreRecoveredSession(app);
  // A restored recovery session replaces the command line, whose arguments are then not processed.
  if (!recovered) ProcessCommandLine(app, args);

  app.projects->EnsureBaseProject(app);
  if (!app.firstInstance) ShowStatus("Note: other Codalith instances are running.");
  return true;
}

}  // namespace

void SaveFramePlacement(App& app) {
  FrameShow show = app.frontend.FrameShowState();
  // A minimized frame leaves the WindowRect saved earlier in place; only WindowShow is updated.
  if (show != FrameShow::Minimized) {
    FrameRect r = app.frontend.FrameNormalRect();
    app.settings.Set("WindowRect", Format("%d, %d, %d, %d", r.left, r.top, r.right, r.bottom));
  }
  app.settings.Set("WindowShow", std::to_string(static_cast<int>(show)));
}

void FirstRunSetup(App& app) {
  std::string marker = JoinPath(app.dirs.program, "newsetup.ini");
  if (!PathExists(marker)) return;
  // The marker is deleted before the first question, so the questions come on one start only, even
  // when they are declined.
  CurrentFileSystem().Unlink(marker);
  if (Alert(AlertKind::YesNo,
            "Codalith can search for symbols defined in commonly used include files, such as "
            "Win*.h from the Microsoft Windows SDK.\n\nWould you like to create common projects "
            "for include files?  If not, you can always create them later.") == AlertButton::Yes) {
    GeneralOptions saved = app.options;
    // Background synchronization stays off while the projects are created and is restored from
    // saved afterwards.
    app.options.word &= ~opt::kBackgroundSync;
    for (int n = 1;; ++n) {
      auto name = app.frontend.Prompt("Create Header File Project",
                                      Format("New name for common header project #%d:", n),
                                      n == 1 ? "WinSDK" : "");
      // An empty or cancelled name, or a failed creation, ends the loop.
      if (!name || name->empty()) break;
      if (!app.projects->CreateNamed(app, *name)) break;
      if (Alert(AlertKind::YesNo,
                "Do you want your other projects to be able to lookup symbols in this "
                "project?") == AlertButton::Yes) {
        // Names build up in saved, so each SaveAll writes every project accepted so far. Starting
        // from an empty path, WinSDK and then Foo give "WinSDK;Foo". The path is copied back after
        // the loop, so the additions stay.
        std::string& path = saved.projectSymbolPath;
        if (!path.empty()) path += ";";
        path += *name;
        app.options.projectSymbolPath = path;
        app.configuration->SaveAll(app);
        Alert(AlertKind::Info,
              "The project name was added to the Project Symbol Path which is defined using the "
              "General Options command.");
      }
    }
    uint32_t syncBit = saved.word & opt::kBackgroundSync;
    app.options.word = (app.options.word & ~opt::kBackgroundSync) | syncBit;
    app.options.projectSymbolPath = saved.projectSymbolPath;
  }
  if (Alert(AlertKind::YesNo, "Would you like to create a new source code project now?") ==
      AlertButton::Yes) {
    // Posted rather than run: the New Project command waits until the main loop runs.
    CoreMessage m{MessageKind::Command};
    m.command = kCmdNewProject;
    app.queue.Post(std::move(m));
  }
}

bool StartUp(App& app, const std::vector<std::string>& args) {
  // 1. The two settings stores.
  std::string error;
  if (!app.settings.Open(SettingsStore::DefaultUserFile(), SettingsStore::DefaultMachineFile(),
                         &error)) {
    RecordError("Cannot access registry keys", "Cannot access registry keys");
    return false;
  }
  // 4. Settings and directories.
  if (!ChooseDirectories(app.settings, app.dirs)) return false;
  // Only bit 0 counts: HeapStatus=3 sets the flag, HeapStatus=2 does not.
  app.startupFlags.heapStatus = (app.settings.GetNumber("HeapStatus").value_or(0) & 1) != 0;
  app.startupFlags.searchInfo = (app.settings.GetNumber("SearchInfo").value_or(0) & 1) != 0;
  app.startupFlags.lowColor = (app.settings.GetNumber("LowColor").value_or(0) & 1) != 0;
  app.startupFlags.noSplash = (app.settings.GetNumber("NoSplash").value_or(0) & 1) != 0;
  // Seconds between recovery checkpoints while the user is idle (at least 1).
  if (std::optional<long> every = app.settings.GetNumber("CheckpointSeconds"))
    app.options.checkpointSeconds = static_cast<uint32_t>(std::clamp<long>(*every, 1, 86400));

  // 6. The frame, at the saved rectangle.
  FrameRect rect = DefaultFrameRect(app);
  if (auto v = app.settings.Get("WindowRect")) {
    FrameRect r;
    // All four numbers must parse; otherwise the default rectangle is kept.
    if (sscanf(v->c_str(), "%d, %d, %d, %d", &r.left, &r.top, &r.right, &r.bottom) == 4) rect = r;
  }
  long show = app.settings.GetNumber("WindowShow").value_or(1);
  // A missing WindowShow counts as 1, so the frame opens maximized; any other value opens it
  // normal.
  FrameShow frameShow = show == 1 ? FrameShow::Maximized : FrameShow::Normal;
  if (!app.frontend.CreateFrame(rect, frameShow)) {
    RecordError("Can't create application window", "Can't create application window");
    return false;
  }
  app.frontend.SetTitle("Codalith");
  // From here on a termination signal ends the program, also while a question of the start-up
  // waits for an answer (the front end dismisses it); before, it would wait for the answer.
  StartTerminationWatcher(app);
  // On failure the watcher is still running; the caller's CleanUp stops it.
  if (!InitializeApplication(app, args)) return false;
  app.session->LoadClips(app);
  app.session->CopySystemClipboard(app);
  RefreshStatusPosition();
  app.frontend.RefreshWindows();

  // 7. First run.
  FirstRunSetup(app);

  // 8. Timers, then the loop.
  ScheduleBackgroundCheck(app, app.options.Has(opt::kSynchronizeOnStartup));
  // The checkpoint, input and action times all start from the end of start-up, so idle time is
  // measured from here.
  uint64_t now = app.clock.NowMs();
  app.lastCheckpointMs = now;
  app.lastInputMs = now;
  app.lastActionMs = now;
  return true;
}

int RunProgram(App& app, const std::vector<std::string>& args) {
  // An App that already has a loop keeps it; one is made only when there is none.
  if (!app.loop) app.loop = std::make_unique<MainLoop>(app);
  if (!StartUp(app, args)) {
    if (HasLastError() && GetLastError().text != "Recovery Aborted")
      AlertF(AlertKind::Error, "Codalith cannot initialize: %s", GetLastError().text);
    // CleanUp runs on failure too, taking down whatever start-up had created.
    CleanUp(app);
    return 1;
  }
  int code = app.loop->Run();
  CleanUp(app);
  return code;
}

}  // namespace codalith
