#pragma once
// The program as a benchmark runs it: started inside the benchmark's own process as
// `codalith --batch ARGS...` would start, with nothing printed, so that a benchmark times one
// step of the running program without the start and the end around it.

#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "app/program.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "base/message_queue.h"
#include "core/app.h"
#include "platform/clock.h"

namespace codalith {

struct BenchProgram {
  BatchFrontend frontend{BatchFrontend::Output::Silent};
  SteadyClock clock;
  MessageQueue queue;
  App app{frontend, clock, queue};
  ProgramScope program{app};

  // Starts the program with its command-line arguments; false when it could not start.
  bool Start(const std::vector<std::string>& args) {
    app.batch = true;
    SetFrontend(&frontend);
    return StartUp(app, args);
  }
};

}  // namespace codalith
