#pragma once
// SIGTERM, SIGHUP and SIGINT end the program as "Exit and Suspend" would, without questions:
// the watcher thread only posts an EndSession message; the main loop does the rest.

namespace codalith {

struct App;

void StartTerminationWatcher(App& app);
void StopTerminationWatcher(App& app);

}  // namespace codalith
