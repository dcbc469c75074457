#include "app/program.h"

#include "app/command_table.h"
#include "app/shutdown.h"
#include "base/alerts.h"
#include "buffers/undo.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/document_service.h"
#include "editor/edit_ops.h"
#include "editor/editing_commands.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/recovery_file.h"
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
    return ReadWorkspaceFile(app, path, WorkspaceWindows::Restore);
  }

 private:
  RecoveryFile recovery_;
};

}  // namespace

void InstallProgram(App& app) {
  app.dispatcher.rowLookup = CommandTableRow;
  app.documents = MakeEditorDocuments();
  app.projects = MakeProjectOperations();
  app.session = std::make_unique<ProgramSession>();
  app.namedCommands = MakeMacroCommands(app);
  RegisterEditing(app);
  RegisterParsing(app);
  RegisterProjectOperations(app);
  RegisterJumpHistory(app);
  SetJumpRecorder(
      [](FileBuffer& b, int32_t line, uint32_t index) { RecordJumpPosition(b, line, index); });
}

void RemoveProgram(App& app) {
  UnregisterProjectOperations(app);
  SetJumpRecorder({});
  UnregisterJumpHistory();
  SetUndoLevelsSource(nullptr);
}

}  // namespace codalith
