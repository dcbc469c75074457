#pragma once
// Private copies made behind the window. A file opened with the private-copy option is loaded
// from the user's file itself, in one pass, and shown at once; its copy is then made on a
// worker thread by the kernel (a shared-block clone where the file system has them, else an
// in-kernel copy), and swapped in as the backing file when it is done (at idle, or before the
// first edit, save or close of the buffer, which wait for it).
//
// The copy is trusted only when the user's file is the very version the buffer was loaded
// from both before and after it: the identity taken when the file was opened for loading
// (inode, size, modification and change times) is compared with the file's identity through
// the same descriptor once the copy is done. A file rewritten in the meantime gets no copy: the
// buffer is handled as any buffer whose file changed outside (reloaded, or the user asked), and
// a copy that fails leaves the buffer reading the user's file as without the option, after
// saying why.
//
// While the copy runs, the worker uses the descriptors of the two disk files (reads and writes
// at explicit offsets, so the main thread's use of the user's file is not disturbed); neither
// file is closed, reopened or written by the main thread until the job is finished or
// cancelled.

#include "buffers/file_buffer.h"
#include "buffers/file_options.h"

namespace codalith {

inline constexpr const char* kMsgPrivateCopyFailed =
    "A private copy of \"%s\" cannot be made: %s.\n\nThe file stays open without one (other "
    "programs' changes to it are then not protected against).";

enum class CopyOutcome {
  kNone,            // the buffer has no copy being made
  kRunning,         // not done yet (only when not waiting)
  kDone,            // the copy is the backing file now, flag kBufPrivateCopy set
  kFailed,          // no copy; the buffer reads the user's file; errno in the last error
  kChangedOutside,  // the file changed while it was copied; no copy
};

// Starts copying the buffer's backing file (the user's file it was just loaded from, whose
// identity is `copyIdentity`) into a new temporary file. False, with nothing changed and the
// errno in the last-error record, when the copy cannot be started.
bool StartPrivateCopy(FileBuffer& buffer);
bool PrivateCopyPending(const FileBuffer& buffer);
// Completes the buffer's copy: waits for it when `wait`, else answers kRunning while it runs.
CopyOutcome FinishPrivateCopy(FileBuffer& buffer, bool wait);
// Ends the copy of a buffer that is being freed: waits for the worker, discards the copy.
void CancelPrivateCopy(FileBuffer& buffer);
// The idle step: completes every copy that is done (all of them when `wait`); a failed copy is
// reported, a file changed while it was copied goes the outside-change way (ReloadModifiedFiles
// for that buffer, with `options`).
void FinishPrivateCopies(bool wait, const FileOptions& options);
// Before an edit, save or reload of the buffer: waits for its copy. A file that changed while
// it was copied is left for the idle step (see FinishPrivateCopies) and the result is false.
bool SettlePrivateCopy(FileBuffer& buffer);

}  // namespace codalith
