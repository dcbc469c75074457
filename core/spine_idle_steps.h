#pragma once
// The idle steps whose timing belongs to the spine: the recovery checkpoint, saving all files
// and sleeping while the program is in the background, the check for files changed outside
// the editor, and background synchronization of the project. What each step does is its
// module's hook or command; when it is due is decided here.

namespace codalith {

struct App;

void RegisterSpineIdleSteps(App& app);
// Starts the interval of the background time-stamp check: with `atOnce` the first idle pass
// finds it due (Synchronize on Startup, at start-up and when a project opens), otherwise it is
// a whole interval away.
void ScheduleBackgroundCheck(App& app, bool atOnce);

}  // namespace codalith
