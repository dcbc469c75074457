#include "app/program.h"

#include <memory>

#include "app/command_recorder.h"
#include "app/command_table.h"
#include "app/config_store.h"
#include "app/custom_command_section.h"
#include "app/display_options.h"
#include "app/page_setup_section.h"
#include "app/shutdown.h"
#include "base/alerts.h"
#include "base/idle_work.h"
#include "buffers/file_save.h"
#include "buffers/private_copy.h"
#include "buffers/undo.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/custom_command_run.h"
#include "editor/document_service.h"
#include "editor/edit_ops.h"
#include "editor/editing_commands.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/print_job.h"
#include "editor/recovery_file.h"
#include "editor/status_position.h"
#include "editor/workspace_file.h"
#include "macro/macro_commands.h"
#include "platform/file_io.h"
#include "project/open_location.h"
#include "project/project_commands.h"

namespace codalith {
namespace {

// The session as far as it is built: the exit questions and the clipboard import come from
// the editor, the end of the program from the spine.
class ProgramSession final : public SessionService {
 public:
  void CopySystemClipboard(App& app) override { ImportSystemClipboard(app.specialBuffers); }
  bool CloseSession(App& app) override { return codalith::CloseSession(app); }
  bool RequestExit(App& app) override { return codalith::RequestExit(app); }
  void EndSessionWithoutQuestions(App& app) override { codalith::EndSessionWithoutQuestions(app); }

  bool ConsultRecovery(App& app) override { return recovery_.OfferRecovery(app); }
  bool RestoreRecoveredSession(App& app) override { return recovery_.FinishRecovery(app); }
  bool WritesCheckpoints() override { return true; }
  void WriteCheckpoint(App& app) override { recovery_.IdleCheckpoint(app); }
  bool WriteLastCheckpoint(App& app) override {
    std::string reason;
    if (recovery_.Checkpoint(app, CheckpointWhen::Always, &reason) != CheckpointResult::kFailed)
      return true;
    AlertF(AlertKind::Error, kMsgSuspendFailed, reason);
    return false;
  }
  void DiscardRecoveryFile(App&) override { recovery_.Discard(); }
  void RestoreWorkspace(App& app, bool restoreWindows) override {
    FileStat st;
    const std::string& path = app.dirs.workspaceFile;
    if (path.empty() || CurrentFileSystem().Stat(path, &st) != 0) return;  // none yet
    ReadWorkspaceFile(app, path,
                      restoreWindows ? WorkspaceWindows::Restore : WorkspaceWindows::Skip);
  }
  bool LoadWorkspace(App& app, const std::string& path) override {
    return ReadWorkspaceFile(app, path, WorkspaceWindows::Restore, WorkspaceProject::Open);
  }

 private:
  RecoveryFile recovery_;
};

int savedListenerKey = 0;

// A save makes the recovery file out of date: the saved text is no longer an unsaved edit, and
// a crash before the next checkpoint would offer it as one. The checkpoint follows at the first
// idle pass after the command, once for however many files it saved. The listener and the step
// share only a flag, so neither outlives what it points at.
void CheckpointAfterSaves(App& app) {
  auto saved = std::make_shared<bool>(false);
  savedListenerKey = AddBufferSavedListener([saved](FileBuffer&) { *saved = true; });
  app.idle.Register(idle_step::kRecoveryCheckpoint, /*pollFirst=*/false, "checkpoint after save",
                    [saved](App& a, const IdlePass&) {
                      if (*saved && a.options.recoveryCheckpoints) {
                        *saved = false;
                        a.session->WriteCheckpoint(a);
                        a.lastCheckpointMs = a.clock.NowMs();
                      }
                      return IdleResult::Continue;
                    });
}

// Private copies made behind the window take their place at the first idle pass after they are
// done (buffers/private_copy.h).
void FinishCopiesWhenIdle(App& app) {
  app.idle.Register(idle_step::kReloadCheck, /*pollFirst=*/false, "private copies",
                    [](App& a, const IdlePass&) {
                      FinishPrivateCopies(/*wait=*/false, CurrentFileOptions(a));
                      return IdleResult::Continue;
                    });
}

}  // namespace

void InstallProgram(App& app) {
  app.dispatcher.rowLookup = CommandTableRow;
  app.documents = MakeEditorDocuments();
  app.projects = MakeProjectOperations();
  app.session = std::make_unique<ProgramSession>();
  CheckpointAfterSaves(app);
  FinishCopiesWhenIdle(app);
  app.configuration = MakeConfigurationStore();
  RegisterCustomCommandSection();
  RegisterPageSetupSection();
  app.namedCommands = MakeMacroCommands(app);
  app.recorder = MakeCommandRecorder(app);
  RegisterEditing(app);
  RegisterParsing(app);
  RegisterStatusPosition(app);
  RegisterProjectOperations(app);
  RegisterCustomCommands(app);
  RegisterJumpHistory(app);
  SetJumpRecorder(
      [](FileBuffer& b, int32_t line, uint32_t index) { RecordJumpPosition(b, line, index); });
}

void RemoveProgram(App& app) {
  UnregisterStatusPosition();
  UnregisterCustomCommands(app);
  RemoveBufferSavedListener(savedListenerKey);
  UnregisterProjectOperations(app);
  ResetConfigState();
  ResetDisplayOptions();
  ProgramPageSetup() = PageSetup();
  SetJumpRecorder({});
  UnregisterJumpHistory();
  SetUndoLevelsSource(nullptr);
}

}  // namespace codalith
