#pragma once
// Files changed by other programs: detection by file stamp and reloading.
//
// A buffer's `copyStamp` is the stamp its user's file had when the buffer took its bytes
// (file_load.h). A different stamp on the path now is an outside change. Reloading reads the
// user's file into a new private copy by its path, never through the buffer's own open slot,
// so it works whether or not the buffer had a private copy, and the old backing file is
// detached (other buffers' runs into it move to the scratch file) before it is released.

#include <functional>
#include <string>

#include "buffers/file_buffer.h"
#include "buffers/file_options.h"

namespace codalith {

inline constexpr const char* kMsgReloadAsk =
    "%s has been changed outside of the editor.\n\nDo you want to reload the file again?";
inline constexpr const char* kMsgReloadDirtyAsk =
    "%s has been changed both inside AND outside of the editor.\n\nDo you want to reload the "
    "file again and lose changes made here?";

// True when the buffer's user file exists and is not the version it was loaded from: its
// stamp differs from `copyStamp`, or its inode or change time from `copyIdentity`.
bool ChangedOutside(const FileBuffer& buffer);

// Replaces the buffer's text by the user's file as it is now: a new private copy (also for a
// buffer that read the file itself: its old slot may hold other bytes by now), the old backing
// file detached and released, the undo list dropped, the dirty flag cleared. False, with the
// buffer unchanged, when the file cannot be read or copied.
bool ReloadBuffer(FileBuffer& buffer);

// Every open file buffer whose user file changed outside is reloaded or asked about, as the
// options say. In the background (`background`), stops with false as soon as `inputPending`
// says so; `remember` keeps each asked-about stamp so that the same change is asked about once.
// ReloadModifiedFiles for one buffer.
void HandleOutsideChange(FileBuffer& buffer, bool background, bool remember,
                         const FileOptions& options);

bool ReloadModifiedFiles(bool background, bool remember, const FileOptions& options,
                         const std::function<bool()>& inputPending = {});

}  // namespace codalith
