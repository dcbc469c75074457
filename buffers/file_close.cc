/*
 * Closes buffers, asks whether to save them, and holds closes back during multi-file operations.
 * It also numbers new files and reverts buffers. CloseFileBuffer checks its cases in order:
 * special buffers are only hidden, and while closes are deferred the buffer is queued. A clip with
 * a source may be kept hidden at the user's request, and a running macro or an open edit bracket
 * refuses the close. Only then come QuerySave, detaching the backing file and freeing.
 * BeginDeferCloses and EndDeferCloses nest through a depth counter, and only the outermost End
 * closes the queue.
 */
#include "buffers/file_close.h"

#include "buffers/edit_bracket.h"

#include <algorithm>
#include <vector>

#include "base/alerts.h"
#include "buffers/line_store.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// Counts names handed out by NextNewFileName; CloseFileBuffer resets it when no non-special buffer
// remains.
int g_newFileCounter = 0;
int g_deferDepth = 0;
std::vector<FileBuffer*> g_deferred;

// Buffers the user sees as files: not the special ones, not hidden.
bool AnyOrdinaryBuffer() {
  return std::any_of(AllFileBuffers().begin(), AllFileBuffers().end(),
                     [](const FileBuffer* b) { return !b->special(); });
}

}  // namespace

CommandStatus QuerySave(FileBuffer& b, const FileOptions& options, const CloseHooks& hooks) {
  // A clean buffer needs no question, and neither does one marked for discard (RevertBuffer sets
  // that mark).
  if (!(b.flags & kBufDirty) || (b.flags & kBufDiscard)) return CommandStatus::Done;
  // With kBufReplacedAcrossFiles set, the question is skipped and the buffer is saved straight
  // away.
  if (!(b.flags & kBufReplacedAcrossFiles)) {
    if (hooks.bringToFront) hooks.bringToFront(b);
    AlertButton answer = AlertF(AlertKind::YesNoCancel, kMsgSaveChanges, b.name);
    if (answer == AlertButton::Cancel) return CommandStatus::Cancelled;
    if (answer == AlertButton::No) return CommandStatus::Done;
  }
  // SaveFile's status passes through, and anything but Done makes CloseFileBuffer stop without
  // closing.
  return SaveFile(b, SaveKind::Save, std::nullopt, options, hooks.saveAsDialog);
}

bool CloseFileBuffer(FileBuffer& b, CloseQuestion question, const FileOptions& options,
                     const CloseHooks& hooks) {
  const bool ask = question == CloseQuestion::Ask;
  if (b.special()) {
    b.flags |= kBufHidden;
    return true;
  }
  if (g_deferDepth > 0) {
    // A buffer closed several times while deferred is still queued only once.
    if (std::find(g_deferred.begin(), g_deferred.end(), &b) == g_deferred.end())
      g_deferred.push_back(&b);
    return true;
  }
  // Yes keeps the buffer, hidden, instead of closing it; No goes on to a normal close.
  if ((b.flags & kBufHasSource) && ask &&
      AlertF(AlertKind::YesNo, kMsgRetainClip, b.name) == AlertButton::Yes) {
    b.flags |= kBufHidden;
    return true;
  }
  if (b.macroRunning) return false;
  // A buffer inside an open edit bracket would leave the bracket on freed memory.
  if (b.editDepth > 0) {
    AlertF(AlertKind::Error, "Operation failed: %s", EditFailureText(kEditNotAllowed));
    return false;
  }
  // With DontAsk, QuerySave is skipped and unsaved changes are dropped.
  if (ask && QuerySave(b, options, hooks) != CommandStatus::Done) return false;
  if (b.backingFile != kNoDiskFile && b.backingFile != ScratchFile()) {
    AlertSuppression quiet;
    // Alerts are suppressed during the detach, so a failure is reported only by the message below,
    // and the buffer stays open.
    if (!DetachDiskFile(b.backingFile, &b)) {
      AlertF(AlertKind::Error, kMsgCannotClose, b.name);
      return false;
    }
  } else if (PendingLineOwner() == &b) {
    WritePendingLine();  // the scratch file keeps it for lines copied elsewhere
  }
  // Read now, because the buffer is freed two lines below.
  const bool copiedOut = b.flags & kBufLinesCopiedOut;
  if (hooks.beforeFree) hooks.beforeFree(b);
  // A capture buffer's backing file is deleted, not just closed.
  FreeFileBuffer(&b, (b.flags & kBufCapture) != 0);
  if (!AnyOrdinaryBuffer()) g_newFileCounter = 0;
  if (copiedOut) SetSomethingChanged(true);  // the recovery file must be written again
  return true;
}

void BeginDeferCloses() {
  ++g_deferDepth;
}

void EndDeferCloses(const FileOptions& options, const CloseHooks& hooks) {
  // An End without a matching Begin does nothing, and an inner End only lowers the depth.
  if (g_deferDepth == 0 || --g_deferDepth > 0) return;
  std::vector<FileBuffer*> queued;
  // Swapping empties g_deferred before any close runs, since the depth is now 0 and closes happen
  // at once.
  queued.swap(g_deferred);
  for (FileBuffer* b : queued) {
    const auto& all = AllFileBuffers();
    // A queued buffer may have been freed since it was queued, so only pointers still found in the
    // list are closed.
    if (std::find(all.begin(), all.end(), b) != all.end())
      CloseFileBuffer(*b, CloseQuestion::DontAsk, options, hooks);
  }
}

std::string NextNewFileName(const std::string& currentName) {
  std::string base = BaseName(currentName);
  // rfind takes the last dot: "notes.tar.gz" gives ".gz", and with the counter at 2 the name
  // becomes "New0003.gz". A name without a dot gives no extension.
  size_t dot = base.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : base.substr(dot);
  return Format(kNewFileFormat, ++g_newFileCounter, extension);
}

FileBuffer* NewFile(const std::string& name) {
  FileBuffer* b = NewFileBuffer(name, /*ownFile=*/false);
  if (b) b->flags |= kBufLastLineTerminated;  // a new file's lines all end with a line feed
  return b;
}

OpenResult RevertBuffer(FileBuffer& b, const FileOptions& options, const CloseHooks& hooks) {
  OpenResult result;
  // With no backing file, or only the shared scratch file, there is nothing on disk to revert to.
  if (b.backingFile == kNoDiskFile || b.backingFile == ScratchFile()) {
    AlertF(AlertKind::Error, kMsgNotSavedYet, b.name);
    result.status = CommandStatus::Failed;
    return result;
  }
  if ((b.flags & kBufDirty) &&
      AlertF(AlertKind::OkCancel, kMsgRevertAsk, b.name) != AlertButton::Ok) {
    result.status = CommandStatus::Cancelled;
    return result;
  }
  const std::string name = b.name;
  // kBufDiscard makes QuerySave return Done without asking; it is cleared again if the close
  // fails, so later closes still ask.
  b.flags |= kBufDiscard;
  if (!CloseFileBuffer(b, CloseQuestion::DontAsk, options, hooks)) {
    b.flags &= ~kBufDiscard;
    result.status = CommandStatus::Failed;
    return result;
  }
  // The name was copied above because the buffer is freed by now; a missing file is reported, not
  // offered for creation.
  return OpenFileBuffer(name, options, MissingFile::Report);
}

}  // namespace codalith
