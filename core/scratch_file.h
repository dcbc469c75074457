#pragma once
// The disk-file layer's place in start-up and shut-down: the page cache sized from the
// settings, and the scratch file, to which every changed line is appended while the program
// runs. A normal end deletes the scratch file; "Exit and Suspend" keeps it for recovery.

namespace codalith {

struct App;

bool InitializeDiskFiles(App& app);
// Creates the scratch file in the program directory (the name comes from "TFXXXXXX").
bool CreateScratchFile(App& app);
// Closes and deletes the scratch file.
void DiscardScratchFile(App& app);
// Closes every disk file and releases the cache.
void ReleaseDiskFiles(App& app);
// Writes the pending line and every dirty cache page to disk (when the program goes to sleep
// in the background). Nothing to do before the scratch file exists.
void FlushLineStoreCache(App& app);

}  // namespace codalith
