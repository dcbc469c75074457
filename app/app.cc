/*
 * Builds the application record and wires it to its services: the queue wakes the front end, the
 * main loop and idle steps are created, the standard key layout is loaded, and each feature module
 * registers its commands and hooks. Several of these registrations are process-wide callbacks that
 * capture this App, so the destructor clears them again.
 */
#include "app/app.h"

#include "app/command_server.h"
#include "app/frontend.h"
#include "app/key_message.h"
#include "app/main_loop.h"
#include "app/spine_idle_steps.h"
#include "buffers/edit_options.h"
#include "buffers/editing_commands.h"
#include "buffers/file_buffer.h"
#include "buffers/file_commands.h"
#include "buffers/undo.h"
#include "buffers/view/mouse_actions.h"
#include "parse/buffer_parse.h"
#include "platform/command_socket.h"
#include "platform/signal_watcher.h"
#include "project/lookup_commands.h"
#include "project/project_commands.h"

namespace codalith {

App::App(Frontend& frontendIn, Clock& clockIn, MessageQueue& queueIn)
    : frontend(frontendIn), clock(clockIn), queue(queueIn) {
  // The queue outlives the App, so this callback capturing this is removed again in the
  // destructor.
  queue.SetWakeCallback([this] { frontend.Wake(); });
  loop = std::make_unique<MainLoop>(*this);
  RegisterSpineIdleSteps(*this);
  keys.ResetKeys(kStandardKeyLayout);
  hooks.keyMessage = [](App& app, uint32_t keyCode, int window, const std::string& text) {
    return HandleKeyMessage(app, keyCode, window, text);
  };
  // A deleted user command loses its key bindings, so no key is left pointing at a command number
  // that is gone.
  dispatcher.userCommands.AddDeleteListener([this](CommandNumber c) { keys.UnbindCommand(c); });
  docTypes.InitDefaults();
  // A process-wide provider capturing this; reset to nullptr in the destructor before the App goes
  // away.
  SetEditOptionsProvider([this](const FileBuffer& buffer) {
    return docTypes.CurrentOptions(docTypes.TypeForFile(buffer.name));
  });
  // After every command the windows show what it did.
  dispatcher.hooks.refreshMarkedWindows = [this] { frontend.RefreshWindows(); };
  // The feature modules register after the dispatcher hooks and the edit-options provider are in
  // place.
  RegisterEditing(*this);
  RegisterMouseActions(*this);
  RegisterFileCommands(*this);
  RegisterParsing(*this);
  RegisterProjectOperations(*this);
  RegisterLookupCommands(*this);
}

App::~App() {
  UnregisterProjectOperations(*this);
  SetEditOptionsProvider(nullptr);
  SetUndoLevelsSource(nullptr);
  queue.SetWakeCallback(nullptr);
}

}  // namespace codalith
