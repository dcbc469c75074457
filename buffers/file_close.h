#pragma once
// Closing buffers, asking to save them, and the buffer-level parts of New and Revert.

#include <functional>
#include <string>

#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/file_options.h"
#include "buffers/file_save.h"

namespace codalith {

inline constexpr const char* kMsgSaveChanges = "Save changes to %s?";
inline constexpr const char* kMsgRetainClip = "Do you want to retain %s in the Clip Window?";
inline constexpr const char* kMsgCannotClose =
    "Out of disk space.  Unable to close \"%s\".  Try closing other files first.";
inline constexpr const char* kMsgNotSavedYet = "%s has not been saved yet.";
inline constexpr const char* kMsgRevertAsk =
    "%s has been changed.\nOK to revert to previously saved version?";
inline constexpr const char* kNewFileFormat = "New%04d%s";

// What closing needs from the windows and lists, which live elsewhere. Every hook may be empty.
struct CloseHooks {
  std::function<void(FileBuffer&)> bringToFront;  // before "Save changes to %s?"
  SaveAsDialog saveAsDialog;                      // for a buffer that needs a name to be saved
  // Takes the buffer out of windows, lists, the project's open files and source links.
  std::function<void(FileBuffer&)> beforeFree;
};

// Done when nothing needs saving or the user said No, Cancelled when cancelled, else SaveFile's
// status.
CommandStatus QuerySave(FileBuffer& buffer, const FileOptions& options, const CloseHooks& hooks);

// Whether closing a buffer asks the user first: about saving a dirty buffer, and about keeping
// a clip that has a source.
enum class CloseQuestion { Ask, DontAsk };

// Closes the buffer: true when closed (or kept at the user's request), false when cancelled or
// impossible. The Clipboard and Scratch buffers are only hidden. While closes are deferred the
// buffer is queued and true is returned.
bool CloseFileBuffer(FileBuffer& buffer, CloseQuestion question, const FileOptions& options,
                     const CloseHooks& hooks);

// During a multi-file operation: closes are queued until the outermost EndDeferCloses, which
// closes the queued buffers (without asking).
void BeginDeferCloses();
void EndDeferCloses(const FileOptions& options, const CloseHooks& hooks);

// The next new file's name, "New%04d%s" with the extension of `currentName` (the current
// buffer's name, or empty). The counter restarts when the last buffer is closed.
std::string NextNewFileName(const std::string& currentName);
// Makes an empty buffer named `name` with no backing file (new files get LF line ends).
FileBuffer* NewFile(const std::string& name);

// Revert: refuses a buffer without a backing file ("%s has not been saved yet."), asks about a
// dirty one, then closes the buffer without saving and opens the file again. The result is
// the reopened buffer (status Done), or the status (Failed or Cancelled).
OpenResult RevertBuffer(FileBuffer& buffer, const FileOptions& options, const CloseHooks& hooks);

}  // namespace codalith
