#include "buffers/outside_changes.h"

#include <new>
#include <vector>

#include "buffers/file_load.h"

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/failure_reason.h"
#include "buffers/line_listener.h"
#include "buffers/line_store.h"
#include "buffers/private_copy.h"
#include "buffers/undo.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr int kCopyAttempts = 3;

// Copies the file at `path`, read through its own descriptor, into a new temporary file;
// `stamp` is its stamp, unchanged from before the copy to after it. kNoDiskFile on failure.
int CopyPathToTemp(const std::string& path, FileStamp* stamp, FileIdentity* identity) {
  FileSystem& fs = CurrentFileSystem();
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    int fd = fs.Open(path, OpenHow::Read);
    if (fd < 0) return kNoDiskFile;
    FileStat before, after;
    bool ok = fs.FStat(fd, &before) == 0 && before.regular && before.size <= UINT32_MAX;
    int copy = ok ? DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr)
                  : kNoDiskFile;
    ok = ok && copy != kNoDiskFile;
    // The kernel copies (or shares the blocks); nothing passes through this process.
    const int64_t copied = ok ? fs.CopyRange(fd, DiskFiles().Get(copy)->fd.get(), before.size) : 0;
    if (copied < 0) RecordError("", "", static_cast<int>(-copied));
    ok = ok && copied == static_cast<int64_t>(before.size) &&
         DiskFiles().NoteWrittenBehindCache(copy, static_cast<uint32_t>(before.size)) &&
         fs.FStat(fd, &after) == 0;
    fs.Close(fd);
    if (ok && FileIdentityFromStat(before) == FileIdentityFromStat(after)) {
      *stamp = FileStampFromStat(before);
      *identity = FileIdentityFromStat(before);
      return copy;
    }
    if (copy != kNoDiskFile) DiskFiles().DiscardDiskFile(copy);
    if (!ok) return kNoDiskFile;
  }
  return kNoDiskFile;
}

}  // namespace

bool ChangedOutside(const FileBuffer& b) {
  if (b.backingFile == kNoDiskFile || b.backingFile == ScratchFile()) return false;
  return PathExists(b.name) && !SameVersionAsLoaded(b, b.name);
}

bool ReloadBuffer(FileBuffer& b) {
  if (b.backingFile == kNoDiskFile || b.backingFile == ScratchFile()) return false;
  CancelPrivateCopy(b);  // the reload makes a copy of its own
  FileStamp stamp;
  FileIdentity identity;
  int copy;
  FileBuffer fresh;
  {
    AlertSuppression quiet;
    QuietEditFailures quietEdits;
    copy = CopyPathToTemp(b.name, &stamp, &identity);
    if (copy == kNoDiskFile) return false;
    bool ok = false;
    try {
      ok = LoadLines(fresh, copy, -1, -1);
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
    }
    // Other buffers may hold runs into the old backing file (lines copied from this one).
    if (!ok || !DetachDiskFile(b.backingFile, &b)) {
      DiskFiles().DiscardDiskFile(copy);
      return false;
    }
  }
  const int32_t oldCount = b.lineCount;
  const int previous = b.backingFile;
  AdoptLoadedText(b, fresh);
  if (b.flags & kBufPrivateCopy)
    DiskFiles().DiscardDiskFile(previous);
  else
    DiskFiles().CloseDiskFile(previous);
  b.backingFile = copy;
  b.flags |= kBufPrivateCopy;
  b.copyStamp = stamp;
  b.copyIdentity = identity;
  b.askedStamp = FileStamp{};
  CheckInvariants(b);
  // Redraw everything; the text is the file's again, so the buffer is not dirty.
  const int32_t last = std::max(oldCount, b.lineCount) - 1;
  if (last >= 0) NotifyLinesChanged(b, 0, last);
  NotifyBufferRestored(b);
  b.flags &= ~kBufDirty;
  return true;
}

void HandleOutsideChange(FileBuffer& b, bool background, bool remember,
                         const FileOptions& options) {
  if (b.special() || !ChangedOutside(b)) return;
  std::optional<FileStamp> now = GetFileStamp(b.name);
  if (!now) return;
  const bool askedBefore = remember && b.askedStamp == *now;
  bool reload = false;
  if (!(b.flags & kBufDirty)) {
    if (!options.askBeforeReload) {
      reload = true;
    } else if (!askedBefore) {
      if (remember) b.askedStamp = *now;
      reload = AlertF(AlertKind::YesNo, kMsgReloadAsk, b.name) == AlertButton::Yes;
    }
  } else if ((!background || options.askBeforeReload) && !askedBefore) {
    if (remember) b.askedStamp = *now;
    reload = AlertF(AlertKind::YesNo, kMsgReloadDirtyAsk, b.name) == AlertButton::Yes;
  }
  if (!reload) return;
  RecordError("", "", 0);  // the reason of a failure is the error recorded after this
  if (ReloadBuffer(b)) return;
  if (const int code = GetLastError().code; code != 0)
    AlertF(AlertKind::Error, kMsgErrorsOpeningReason, b.name, FailureReason(code));
  else
    AlertF(AlertKind::Error, kMsgErrorsOpening, b.name);
}

bool ReloadModifiedFiles(bool background, bool remember, const FileOptions& options,
                         const std::function<bool()>& inputPending) {
  std::vector<FileBuffer*> buffers = AllFileBuffers();
  for (FileBuffer* b : buffers) {
    if (background && inputPending && inputPending()) return false;
    HandleOutsideChange(*b, background, remember, options);
  }
  return true;
}

}  // namespace codalith
