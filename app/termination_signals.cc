/*
 * Starts and stops the thread that turns a termination signal into an EndSession message for the
 * main loop plus an end-session request to the front end.
 */
#include "app/termination_signals.h"

#include "base/frontend.h"
#include "core/app.h"
#include "platform/signal_watcher.h"

namespace codalith {

void StartTerminationWatcher(App& app) {
  MessageQueue* queue = &app.queue;
  Frontend* frontend = &app.frontend;
  std::string error;
  app.signalWatcher = SignalWatcher::Start(
      [queue, frontend](int) {
        queue->Post(CoreMessage{MessageKind::EndSession});
        frontend->EndSessionRequested();
      },
      &error);
}

void StopTerminationWatcher(App& app) {
  app.signalWatcher.reset();
}

}  // namespace codalith
