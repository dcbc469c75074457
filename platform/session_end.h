#pragma once
// Asking the desktop session to end: log the user off, or restart the machine. Best effort:
// the request goes to the session manager and nothing waits for it.

namespace codalith {

enum class SessionEnd { LogOff, Restart };

// False when no session manager could be asked.
bool RequestPlatformSessionEnd(SessionEnd what);

}  // namespace codalith
