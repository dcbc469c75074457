/*
 * Lets tests replace single service calls of an App with their own functions. Each Hooked class
 * wraps one service and owns the original through inner_. In each overridden method it calls the
 * matching TestHooks function when that is set, and otherwise forwards the call unchanged. All
 * seven wrappers share one TestHooks object through a shared_ptr, so a field set on the reference
 * returned by TestHooksOf takes effect in whichever service reads it. TestHooksOf installs the
 * wrappers on its first call for an App and hands back the same hooks on later calls, so tests
 * call it before setting any hook.
 */
#include "test_hooks.h"

#include <memory>
#include <utility>

namespace codalith::testing {
namespace {

using Hooks = std::shared_ptr<TestHooks>;

// Only OpenFile, NewDocumentWithLines, ContextFlags, TypeKey, TypeText and OpenFileCommandName
// consult a hook; the rest always forward. When a hook is set, the inner service is not called at
// all for that method, so the test's function supplies the whole result.
class HookedDocuments final : public DocumentService {
 public:
  HookedDocuments(Hooks hooks, std::unique_ptr<DocumentService> inner)
      : hooks(std::move(hooks)), inner_(std::move(inner)) {}
  bool OpenFile(App& a, const std::string& p, int line) override {
    return hooks->openFile ? hooks->openFile(a, p, line) : inner_->OpenFile(a, p, line);
  }
  bool OpenFileDropped(App& a, const std::string& p) override {
    return inner_->OpenFileDropped(a, p);
  }
  bool NewFile(App& a, const std::string& p) override { return inner_->NewFile(a, p); }
  bool InsertFile(App& a, const std::string& p) override { return inner_->InsertFile(a, p); }
  bool NewDocumentWithLines(App& a, const std::string& n,
                            const std::vector<std::string>& lines) override {
    return hooks->newDocumentWithLines ? hooks->newDocumentWithLines(a, n, lines)
                                       : inner_->NewDocumentWithLines(a, n, lines);
  }
  void ActivateFile(App& a, const std::string& p) override { inner_->ActivateFile(a, p); }
  bool HasCurrentFile(App& a) override { return inner_->HasCurrentFile(a); }
  uint32_t ContextFlags(App& a) override {
    return hooks->contextFlags ? hooks->contextFlags(a) : inner_->ContextFlags(a);
  }
  bool TypeKey(App& a, uint32_t k) override {
    return hooks->typeKey ? hooks->typeKey(a, k) : inner_->TypeKey(a, k);
  }
  bool TypeText(App& a, const std::string& t) override {
    return hooks->typeText ? hooks->typeText(a, t) : inner_->TypeText(a, t);
  }
  void EndTypingRun(App& a) override { inner_->EndTypingRun(a); }
  void MouseMessage(App& a, const CoreMessage& m) override { inner_->MouseMessage(a, m); }
  void WindowFocus(App& a, WindowId w) override { inner_->WindowFocus(a, w); }
  void CheckOutsideChanges(App& a) override { inner_->CheckOutsideChanges(a); }
  std::string OpenFileCommandName(App& a, uint32_t key) override {
    // This hook takes only the key; the App is not passed on to it.
    return hooks->openFileCommandName ? hooks->openFileCommandName(key)
                                      : inner_->OpenFileCommandName(a, key);
  }
  void ClearStatusMessage(App& a) override { inner_->ClearStatusMessage(a); }

  // Public so TestHooksOf can reach the shared hooks through a dynamic_cast on app.documents and
  // return the same object on a later call.
  Hooks hooks;

 private:
  std::unique_ptr<DocumentService> inner_;
};

// The hookable methods are IsOpen, Directory, OpenByName, CreateNamed, FileRenamed, FileDeleted,
// CheckTimeStamps, JumpToSymbol and OpenSymbolOrProjectFile; every other method goes straight to
// inner_.
class HookedProjects final : public ProjectService {
 public:
  HookedProjects(Hooks hooks, std::unique_ptr<ProjectService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  bool IsOpen(App& a) override {
    return hooks_->isProjectOpen ? hooks_->isProjectOpen(a) : inner_->IsOpen(a);
  }
  bool IsReadOnly(App& a) override { return inner_->IsReadOnly(a); }
  std::vector<std::string> FilePaths(App& a) override { return inner_->FilePaths(a); }
  bool HasQuickSearchIndex(App& a) override { return inner_->HasQuickSearchIndex(a); }
  std::vector<uint8_t> QuickSearchCandidates(App& a, std::string_view word) override {
    return inner_->QuickSearchCandidates(a, word);
  }
  std::string Directory(App& a) override {
    return hooks_->projectDirectory ? hooks_->projectDirectory(a) : inner_->Directory(a);
  }
  void OpenLast(App& a) override { inner_->OpenLast(a); }
  bool OpenByName(App& a, const std::string& n) override {
    return hooks_->openProjectByName ? hooks_->openProjectByName(a, n) : inner_->OpenByName(a, n);
  }
  void Close(App& a) override { inner_->Close(a); }
  void EnsureBaseProject(App& a) override { inner_->EnsureBaseProject(a); }
  bool CreateNamed(App& a, const std::string& n) override {
    return hooks_->createProjectNamed ? hooks_->createProjectNamed(a, n)
                                      : inner_->CreateNamed(a, n);
  }
  bool AddFile(App& a, const std::string& p) override { return inner_->AddFile(a, p); }
  bool RemoveFile(App& a, const std::string& p) override { return inner_->RemoveFile(a, p); }
  void FileRenamed(App& a, const std::string& o, const std::string& n) override {
    // Both arms yield void, so the conditional operator only picks which call runs; a set hook
    // fully replaces the inner notification.
    hooks_->projectFileRenamed ? hooks_->projectFileRenamed(a, o, n) : inner_->FileRenamed(a, o, n);
  }
  void FileDeleted(App& a, const std::string& p) override {
    hooks_->projectFileDeleted ? hooks_->projectFileDeleted(a, p) : inner_->FileDeleted(a, p);
  }
  void CheckTimeStamps(App& a, bool look) override {
    hooks_->checkProjectTimeStamps ? hooks_->checkProjectTimeStamps(a, look)
                                   : inner_->CheckTimeStamps(a, look);
  }
  void SynchronizeOutOfDateFiles(App& a) override { inner_->SynchronizeOutOfDateFiles(a); }
  void JumpToSymbol(App& a, const std::string& s) override {
    hooks_->jumpToSymbol ? hooks_->jumpToSymbol(a, s) : inner_->JumpToSymbol(a, s);
  }
  void OpenSymbolOrProjectFile(App& a, const std::string& n, int line) override {
    hooks_->openSymbolOrProjectFile ? hooks_->openSymbolOrProjectFile(a, n, line)
                                    : inner_->OpenSymbolOrProjectFile(a, n, line);
  }

 private:
  Hooks hooks_;
  std::unique_ptr<ProjectService> inner_;
};

// LoadFrom, OpenFile, SaveAll and MarkChanged can be intercepted; Load and SaveIfChanged always
// reach the wrapped service.
class HookedConfiguration final : public ConfigurationService {
 public:
  HookedConfiguration(Hooks hooks, std::unique_ptr<ConfigurationService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  void Load(App& a) override { inner_->Load(a); }
  bool LoadFrom(App& a, const std::string& p) override {
    return hooks_->loadConfigurationFrom ? hooks_->loadConfigurationFrom(a, p)
                                         : inner_->LoadFrom(a, p);
  }
  // OpenFile shares the loadConfigurationFrom hook with LoadFrom, so a test that sets it
  // intercepts both ways of loading a configuration file.
  bool OpenFile(App& a, const std::string& p) override {
    return hooks_->loadConfigurationFrom ? hooks_->loadConfigurationFrom(a, p)
                                         : inner_->OpenFile(a, p);
  }
  void SaveIfChanged(App& a) override { inner_->SaveIfChanged(a); }
  bool SaveAll(App& a) override {
    return hooks_->saveConfigurationAll ? hooks_->saveConfigurationAll(a) : inner_->SaveAll(a);
  }
  void MarkChanged(App& a) override {
    hooks_->markConfigChanged ? hooks_->markConfigChanged(a) : inner_->MarkChanged(a);
  }

 private:
  Hooks hooks_;
  std::unique_ptr<ConfigurationService> inner_;
};

// CopySystemClipboard, WriteCheckpoint, RestoreWorkspace and LoadWorkspace can be replaced by
// hooks; WritesCheckpoints also looks at the writeCheckpoint hook, and all other calls forward.
class HookedSession final : public SessionService {
 public:
  HookedSession(Hooks hooks, std::unique_ptr<SessionService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  bool InitModules(App& a) override { return inner_->InitModules(a); }
  void ShutdownModules(App& a) override { inner_->ShutdownModules(a); }
  void CreateSpecialBuffers(App& a) override { inner_->CreateSpecialBuffers(a); }
  void CopySystemClipboard(App& a) override {
    hooks_->copySystemClipboard ? hooks_->copySystemClipboard(a) : inner_->CopySystemClipboard(a);
  }
  void LoadClips(App& a) override { inner_->LoadClips(a); }
  bool SaveClips(App& a) override { return inner_->SaveClips(a); }
  bool LoadClip(App& a, const std::string& p) override { return inner_->LoadClip(a, p); }
  // Reports true whenever the writeCheckpoint hook is set, whatever the inner service says, so
  // setting that one hook also makes checkpoint writing appear enabled; inner_ is asked only when
  // the hook is empty.
  bool WritesCheckpoints() override {
    return hooks_->writeCheckpoint || inner_->WritesCheckpoints();
  }
  bool ConsultRecovery(App& a) override { return inner_->ConsultRecovery(a); }
  bool RestoreRecoveredSession(App& a) override { return inner_->RestoreRecoveredSession(a); }
  void WriteCheckpoint(App& a) override {
    hooks_->writeCheckpoint ? hooks_->writeCheckpoint(a) : inner_->WriteCheckpoint(a);
  }
  void DiscardRecoveryFile(App& a) override { inner_->DiscardRecoveryFile(a); }
  bool CloseSession(App& a) override { return inner_->CloseSession(a); }
  void RestoreWorkspace(App& a, bool w) override {
    hooks_->restoreWorkspace ? hooks_->restoreWorkspace(a, w) : inner_->RestoreWorkspace(a, w);
  }
  bool LoadWorkspace(App& a, const std::string& p) override {
    return hooks_->loadWorkspace ? hooks_->loadWorkspace(a, p) : inner_->LoadWorkspace(a, p);
  }
  bool RequestExit(App& a) override { return inner_->RequestExit(a); }
  void EndSessionWithoutQuestions(App& a) override { inner_->EndSessionWithoutQuestions(a); }

 private:
  Hooks hooks_;
  std::unique_ptr<SessionService> inner_;
};

// Recorder methods take no App, and the isRecording, record, dropLastRecorded and stopRecording
// hooks match that; RecordingExists is never intercepted.
class HookedRecorder final : public RecorderService {
 public:
  HookedRecorder(Hooks hooks, std::unique_ptr<RecorderService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  bool IsRecording() override {
    return hooks_->isRecording ? hooks_->isRecording() : inner_->IsRecording();
  }
  bool RecordingExists() override { return inner_->RecordingExists(); }
  void Record(CommandNumber c) override { hooks_->record ? hooks_->record(c) : inner_->Record(c); }
  void DropLastRecorded() override {
    hooks_->dropLastRecorded ? hooks_->dropLastRecorded() : inner_->DropLastRecorded();
  }
  void StopRecording() override {
    hooks_->stopRecording ? hooks_->stopRecording() : inner_->StopRecording();
  }

 private:
  Hooks hooks_;
  std::unique_ptr<RecorderService> inner_;
};

// Only Names and CustomCommandExists can be hooked; Run, RunStatementsAtCursor and Interpreter
// always reach the wrapped service.
class HookedNamedCommands final : public NamedCommandService {
 public:
  HookedNamedCommands(Hooks hooks, std::unique_ptr<NamedCommandService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  std::vector<std::string> Names(App& a) override {
    return hooks_->namedCommandNames ? hooks_->namedCommandNames(a) : inner_->Names(a);
  }
  bool CustomCommandExists(std::string_view n) override {
    return hooks_->customCommandExists ? hooks_->customCommandExists(n)
                                       : inner_->CustomCommandExists(n);
  }
  std::optional<CommandStatus> Run(App& a, const std::string& n) override {
    return inner_->Run(a, n);
  }
  CommandStatus RunStatementsAtCursor(App& a) override { return inner_->RunStatementsAtCursor(a); }
  MacroInterpreter* Interpreter() override { return inner_->Interpreter(); }

 private:
  Hooks hooks_;
  std::unique_ptr<NamedCommandService> inner_;
};

// ShowTopic can be replaced by showHelpTopic; DismissTip always forwards.
class HookedHelp final : public HelpService {
 public:
  HookedHelp(Hooks hooks, std::unique_ptr<HelpService> inner)
      : hooks_(std::move(hooks)), inner_(std::move(inner)) {}
  void ShowTopic(std::string_view t) override {
    hooks_->showHelpTopic ? hooks_->showHelpTopic(t) : inner_->ShowTopic(t);
  }
  void DismissTip() override { inner_->DismissTip(); }

 private:
  Hooks hooks_;
  std::unique_ptr<HelpService> inner_;
};

}  // namespace

// Returns the hooks shared by the App's wrapped services, installing the wrappers the first time.
// Whether the App is already wrapped is judged from app.documents alone. If documents is later
// replaced by an unwrapped service, the next call wraps all seven again, with a new TestHooks.
TestHooks& TestHooksOf(App& app) {
  // Returning here keeps a second call from nesting a second layer of wrappers around the first.
  if (auto* hooked = dynamic_cast<HookedDocuments*>(app.documents.get())) return *hooked->hooks;
  // Each wrapper holds a copy of this shared_ptr, so the returned reference stays valid as long as
  // the App keeps any of the wrappers, not just for this call.
  Hooks hooks = std::make_shared<TestHooks>();
  // The wrapper takes ownership of the current service, and the assignment then puts the wrapper
  // where the service was; the same pattern repeats for the six services below.
  app.documents = std::make_unique<HookedDocuments>(hooks, std::move(app.documents));
  app.projects = std::make_unique<HookedProjects>(hooks, std::move(app.projects));
  app.configuration = std::make_unique<HookedConfiguration>(hooks, std::move(app.configuration));
  app.session = std::make_unique<HookedSession>(hooks, std::move(app.session));
  app.recorder = std::make_unique<HookedRecorder>(hooks, std::move(app.recorder));
  app.namedCommands = std::make_unique<HookedNamedCommands>(hooks, std::move(app.namedCommands));
  app.help = std::make_unique<HookedHelp>(hooks, std::move(app.help));
  return *hooks;
}

}  // namespace codalith::testing
