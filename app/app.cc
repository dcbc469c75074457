#include "app/app.h"

#include "app/command_server.h"
#include "app/frontend.h"
#include "app/main_loop.h"

namespace codalith {

App::App(Frontend& frontendIn, Clock& clockIn, MessageQueue& queueIn)
    : frontend(frontendIn), clock(clockIn), queue(queueIn) {
  queue.SetWakeCallback([this] { frontend.Wake(); });
  loop = std::make_unique<MainLoop>(*this);
}

App::~App() { queue.SetWakeCallback(nullptr); }

}  // namespace codalith
