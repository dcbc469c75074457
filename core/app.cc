/*
 * Builds the application record. Queue wake-ups go to the front end, the main loop and idle steps
 * are set up, and the standard key layout is loaded. The window list gets option and display
 * queries that look up each buffer's document type from its name on every call, so a buffer that
 * changes name follows its new type.
 */
#include "core/app.h"

#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "core/main_loop.h"
#include "core/spine_idle_steps.h"
#include "platform/command_socket.h"
#include "platform/signal_watcher.h"

namespace codalith {

App::App(Frontend& frontendIn, Clock& clockIn, MessageQueue& queueIn)
    : frontend(frontendIn), clock(clockIn), queue(queueIn) {
  queue.SetWakeCallback([this] { frontend.Wake(); });
  loop = std::make_unique<MainLoop>(*this);
  RegisterSpineIdleSteps(*this);
  keys.ResetKeys(kStandardKeyLayout);
  dispatcher.userCommands.AddDeleteListener([this](CommandNumber c) { keys.UnbindCommand(c); });
  docTypes.InitDefaults();
  windows.SetOptionsProvider([this](const FileBuffer& buffer) {
    return docTypes.CurrentOptions(docTypes.TypeForFile(buffer.name));
  });
  DisplayQuery display;
  display.language = [this](const FileBuffer& buffer) {
    return docTypes.LanguageOf(docTypes.TypeForFile(buffer.name));
  };
  // Output and results buffers change as a whole: marks would say nothing there.
  display.revisionMarks = [this](const FileBuffer& buffer) {
    // Document types 1 and 2 get no revision marks either.
    if (buffer.flags & (kBufCapture | kBufSearchResults)) return false;
    const int type = docTypes.TypeForFile(buffer.name);
    return type != 1 && type != 2;
  };
  display.overstrike = [this] { return typing.overstrike; };
  windows.SetDisplayQuery(std::move(display));
}

App::~App() {
  // The queue outlives the App, so the wake callback that captures this is cleared before the App
  // goes.
  queue.SetWakeCallback(nullptr);
}

}  // namespace codalith
