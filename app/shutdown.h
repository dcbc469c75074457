#pragma once
// Ending the program: "Exit" (with the save questions), "Exit and Suspend" (a last recovery
// checkpoint instead of questions; scratch and recovery files are kept), the end of the
// platform session (SIGTERM, SIGHUP: as Exit and Suspend, without questions), and the clean-up
// after the main loop.

namespace codalith {

struct App;

// Ends the session with saving. False when the user cancelled (the program keeps running).
bool RequestExit(App& app);
// Exit and Suspend; `ask` shows the OK/Cancel question first. False when cancelled.
bool ExitAndSuspend(App& app, bool ask);
// The platform session ends: suspend without questions.
void EndSessionWithoutQuestions(App& app);
// After the loop: deletes the scratch and recovery files unless suspended, shuts the modules
// down in the reverse order of start-up and releases the platform resources.
void CleanUp(App& app);

}  // namespace codalith
