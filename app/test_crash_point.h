#pragma once
// A test seam for crash tests: with CODALITH_TEST_CRASH_AFTER_WRITES=N in the environment the
// process ends at once, as a kill would, when it is about to make write N + 1 (every write of
// any file through the program-wide FileSystem counts, each page the cache hands to the disk
// among them). Whatever reached the disk until then stays; nothing after it is written. The
// number of writes made is printed to stderr at a normal exit, so that a script can spread
// its kill points over a whole run. Without the variable nothing changes.

namespace codalith {

// The exit status of a process ended by the crash point.
inline constexpr int kTestCrashStatus = 86;

// Installs the counting file system when the variable is set; call before any file is
// written.
void InstallTestCrashPoint();

}  // namespace codalith
