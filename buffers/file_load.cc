// Opening files into buffers. See file_load.h for the two ways a buffer holds a file.

#include "buffers/file_load.h"

#include <cerrno>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/failure_reason.h"
#include "buffers/line_store.h"
#include "buffers/private_copy.h"
#include "buffers/undo.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

// A private copy is retried this often when the file changes while it is being copied.
constexpr int kCopyAttempts = 3;

// Points every run (and the sentinel) into `from` at `to` instead: the two files hold the
// same bytes at the same offsets.
void RepointRuns(FileBuffer& b, int from, int to) {
  // Only the file index changes; the offsets stay valid because the copy holds the same bytes at
  // the same places.
  for (LineRun& r : b.runs.entries())
    if (r.file() == from) r.SetFile(to);
  // Runs have been rewritten, so no line position cached from the old ones may be used again.
  ForgetLineCursor();
}

}  // namespace

int DiskFileHoldingPath(const std::string& path) {
  // Every slot is scanned; an empty slot gives null, and an empty path never matches.
  for (int i = 0; i < kDiskFileSlots; ++i) {
    const DiskFile* f = DiskFiles().Get(i);
    if (f && !f->path.empty() && f->path == path) return i;
  }
  return kNoDiskFile;
}

bool IsWritablePath(const std::string& path) {
  const int rc = CurrentFileSystem().CheckWritable(path);
  // -ENOENT counts as writable, since a file that does not exist yet can be created.
  return rc == 0 || rc == -ENOENT;
}

std::optional<FileStamp> UserFileStamp(const FileBuffer& b) {
  return GetFileStamp(b.name);
}

namespace {

// The identity of an open disk file, through its descriptor.
std::optional<FileIdentity> DiskFileIdentity(int file) {
  const DiskFile* f = DiskFiles().Get(file);
  FileStat st;
  if (!f || CurrentFileSystem().FStat(f->fd.get(), &st) != 0) return std::nullopt;
  return FileIdentityFromStat(st);
}

}  // namespace

bool SameVersionAsLoaded(const FileBuffer& b, const std::string& path) {
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return false;
  // A different size or modification time alone already makes it a different version.
  if (FileStampFromStat(st) != b.copyStamp) return false;
  // A buffer loaded before identities were kept compares by stamp alone.
  return b.copyIdentity.inode == 0 || FileIdentityFromStat(st) == b.copyIdentity;
}

void TakeCopyStamp(FileBuffer& b, const std::string& path) {
  FileStat st;
  // When the file cannot be looked at, the old stamp and identity stay as they were.
  if (CurrentFileSystem().Stat(path, &st) != 0) return;
  b.copyStamp = FileStampFromStat(st);
  b.copyIdentity = FileIdentityFromStat(st);
}

bool MakePrivateCopy(FileBuffer& b) {
  const int user = b.backingFile;
  // No user's file to copy from, or the buffer already has a private copy.
  if (user == kNoDiskFile || user == ScratchFile() || (b.flags & kBufPrivateCopy)) return false;
  for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
    // Stamp and identity are taken before copying and again after, so that a write during the copy
    // is noticed.
    std::optional<FileStamp> before = DiskFiles().GetFileStamp(user);
    std::optional<FileIdentity> identity = DiskFileIdentity(user);
    if (!before || !identity) return false;
    int copy = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
    if (copy == kNoDiskFile) return false;
    const uint32_t size = DiskFiles().fileSize(user);
    const int64_t copied = CurrentFileSystem().CopyRange(DiskFiles().Get(user)->fd.get(),
                                                         DiskFiles().Get(copy)->fd.get(), size);
    // A negative result is taken as a negated errno and recorded, so the caller finds the reason
    // in the last-error record.
    if (copied < 0) RecordError("", "", static_cast<int>(-copied));
    // The copy counts only when every byte arrived and the disk layer accepted the written size.
    const bool ok =
        copied == static_cast<int64_t>(size) && DiskFiles().NoteWrittenBehindCache(copy, size);
    std::optional<FileStamp> after = DiskFiles().GetFileStamp(user);
    std::optional<FileIdentity> identityAfter = DiskFileIdentity(user);
    // A failed copy gives up at once; only a change to the user's file retries, up to
    // kCopyAttempts times, and after that the result is false with nothing changed.
    if (!ok) {
      DiskFiles().DiscardDiskFile(copy);
      return false;
    }
    if (after != before || identityAfter != identity) {  // written to while being copied
      DiskFiles().DiscardDiskFile(copy);
      continue;
    }
    // Runs move to the copy before the user's file is closed, so no run ever points at a closed
    // file.
    RepointRuns(b, user, copy);
    DiskFiles().CloseDiskFile(user);
    b.backingFile = copy;
    // The stamp from before the copy is the one the copy matches.
    b.copyStamp = *before;
    b.copyIdentity = *identity;
    b.flags |= kBufPrivateCopy;
    return true;
  }
  return false;
}

FileBuffer* LoadFileBuffer(const std::string& path, const FileOptions& options, bool readOnly,
                           LoadFailure* failure, int* reason) {
  *failure = LoadFailure::kOther;
  int ignored = 0;
  if (!reason) reason = &ignored;
  *reason = 0;
  // Clearing first means a zero code later says the reason is unknown, not that an old error is
  // the reason.
  RecordError("", "", 0);  // the reason of a failure below is the error recorded after this
  // Only a switch to low memory during this load counts as a failure; low memory from before does
  // not.
  const bool memoryLowBefore = IsMemoryLow();
  // Masking with ~errorsBefore below keeps only the error bits this open raised.
  const uint32_t errorsBefore = DiskFiles().errors();
  FileBuffer* b = nullptr;
  try {
    b = NewFileBuffer(path, /*ownFile=*/false);
    if (!b) return nullptr;
    int file = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
    if (file == kNoDiskFile) {
      // A not-found bit gives kNotFound. A set of bits without kDiskErrOpen means the disk layer
      // reported the error itself (kReported). Otherwise kOther stays.
      uint32_t errors = DiskFiles().errors() & ~errorsBefore;
      if (errors & kDiskErrNotFound)
        *failure = LoadFailure::kNotFound;
      else if (!(errors & kDiskErrOpen))
        *failure = LoadFailure::kReported;  // the disk layer said why (a file of 4 GB or more)
      *reason = GetLastError().code;
      FreeFileBuffer(b, /*deleteFile=*/false);
      return nullptr;
    }
    b->backingFile = file;
    std::optional<FileStamp> stamp = DiskFiles().GetFileStamp(file);
    std::optional<FileIdentity> identity = DiskFileIdentity(file);
    if (stamp) b->copyStamp = *stamp;
    if (identity) b->copyIdentity = *identity;
    // Without stamp and identity, ok is false: the copy and the load are skipped and the failure
    // path below runs with kOther.
    bool ok = stamp.has_value() && identity.has_value();
    // Files at or above copyBehindFrom are copied after loading; smaller ones are copied first, so
    // that LoadLines reads from the copy.
    const bool copyBehind =
        options.privateCopy && DiskFiles().fileSize(file) >= options.copyBehindFrom;
    if (ok && options.privateCopy && !copyBehind && !MakePrivateCopy(*b)) {
      *failure = LoadFailure::kNoPrivateCopy;
      *reason = GetLastError().code;
      FreeFileBuffer(b, /*deleteFile=*/false);
      return nullptr;
    }
    if (ok) {
      AlertSuppression quiet;  // read errors are reported once, as errors opening the file
      // Reads from backingFile, which is the private copy when one was made above.
      ok = LoadLines(*b, b->backingFile, -1, -1);
    }
    // A large file's copy is made behind the window (private_copy.h); the identity taken
    // above, before the load, is what the copy is checked against.
    if (ok && copyBehind && !StartPrivateCopy(*b)) {
      *failure = LoadFailure::kNoPrivateCopy;
      *reason = GetLastError().code;
      FreeFileBuffer(b, /*deleteFile=*/false);
      return nullptr;
    }
    if (!ok || (!memoryLowBefore && IsMemoryLow())) {
      *reason = GetLastError().code;
      // kNoMemory only when memory became low during the load; a plain read failure stays kOther.
      if (!memoryLowBefore && IsMemoryLow()) *failure = LoadFailure::kNoMemory;
      FreeFileBuffer(b, /*deleteFile=*/false);
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    // A bad_alloc anywhere above lands here; the buffer is freed if it was already made.
    RaiseLowMemory();
    *failure = LoadFailure::kNoMemory;
    if (b) FreeFileBuffer(b, /*deleteFile=*/false);
    return nullptr;
  }
  // A fresh load starts clean, with no stamp yet asked about.
  b->flags &= ~kBufDirty;
  // A path this process cannot write makes the buffer read-only even when readOnly is false.
  if (readOnly || !IsWritablePath(path)) b->flags |= kBufReadOnly;
  b->askedStamp = FileStamp{};
  *failure = LoadFailure::kNone;
  return b;
}

namespace {

BufferOpenedListener& OpenedListener() {
  static BufferOpenedListener listener;
  return listener;
}

void NotifyOpened(FileBuffer& buffer) {
  if (OpenedListener()) OpenedListener()(buffer);
}

}  // namespace

void SetBufferOpenedListener(BufferOpenedListener listener) {
  OpenedListener() = std::move(listener);
}

OpenResult OpenFileBuffer(const std::string& path, const FileOptions& options, MissingFile missing,
                          bool readOnly) {
  // Clearing the disk errors starts this open with none recorded.
  DiskFiles().ClearErrors();
  OpenResult result;
  // An open buffer is returned as it is: created stays false and the listener is not called.
  if (FileBuffer* open = FindFileBuffer(path)) {
    result.buffer = open;
    return result;
  }
  ShowStatusF(kMsgOpening, path);
  // No buffer has this name, so a disk file holding the path belongs to something else.
  if (DiskFileHoldingPath(path) != kNoDiskFile) {
    AlertF(AlertKind::Error, kMsgOpenForOtherPurpose, path);
    ShowStatus("");
    result.status = CommandStatus::Failed;
    return result;
  }
  FileStat st;
  const bool exists = CurrentFileSystem().Stat(path, &st) == 0;
  if (missing == MissingFile::OfferToCreate && !exists) {
    PlaySound(kSoundWarning);
    if (AlertF(AlertKind::YesNo, kMsgCreateIt, path) != AlertButton::Yes) {
      ShowStatus("");
      result.status = CommandStatus::Cancelled;
      return result;
    }
    // The created buffer has no backing file until it is saved.
    result.buffer = NewFileBuffer(path, /*ownFile=*/false);  // new files get LF line ends
    if (result.buffer) result.buffer->flags |= kBufLastLineTerminated;
    ShowStatus("");
    if (!result.buffer) {
      AlertF(AlertKind::Error, kMsgNoMemoryToOpen, path);
      result.status = CommandStatus::Failed;
      return result;
    }
    result.created = true;
    NotifyOpened(*result.buffer);
    return result;
  }
  LoadFailure failure;
  int reason = 0;
  result.buffer = LoadFileBuffer(path, options, readOnly, &failure, &reason);
  // Yes retries once without the copy; a second failure goes on to the report below.
  if (!result.buffer && failure == LoadFailure::kNoPrivateCopy) {
    PlaySound(kSoundWarning);
    if (AlertF(AlertKind::YesNo, kMsgNoPrivateCopy, path, FailureReason(reason)) !=
        AlertButton::Yes) {
      ShowStatus("");
      result.status = CommandStatus::Cancelled;
      return result;
    }
    FileOptions withoutCopy = options;
    withoutCopy.privateCopy = false;
    result.buffer = LoadFileBuffer(path, withoutCopy, readOnly, &failure, &reason);
  }
  ShowStatus("");
  // An existing path that is not a regular file gets EISDIR as its reason, so the message says
  // "Not a regular file".
  if (!result.buffer && exists && !st.regular) reason = kErrNotRegularFile;
  if (result.buffer) {
    result.created = true;
    NotifyOpened(*result.buffer);
    return result;
  }
  switch (failure) {
    case LoadFailure::kNotFound:
      AlertF(AlertKind::Error, kMsgDoesNotExist, path);
      break;
    case LoadFailure::kNoMemory:
      AlertF(AlertKind::Error, kMsgNoMemoryToOpen, path);
      break;
    // The disk layer has already shown its own message.
    case LoadFailure::kReported:
      break;
    default:
      if (reason != 0)
        AlertF(AlertKind::Error, kMsgErrorsOpeningReason, path, FailureReason(reason));
      else
        AlertF(AlertKind::Error, kMsgErrorsOpening, path);
      break;
  }
  // Every failure path that reaches this point raises CommandFailed.
  SetCommandFailed(true);
  result.status = CommandStatus::Failed;
  return result;
}

std::string ResolveOpenPath(const std::string& path, const std::string& workingDir) {
  std::string absolute = AbsolutePath(path, workingDir);
  std::string folder = DirName(absolute);
  // An empty folder part skips the check.
  if (!folder.empty() && !IsDirectory(folder)) {
    AlertF(AlertKind::Error, kMsgDirectoryMissing, absolute);
    return {};
  }
  return absolute;
}

void AdoptLoadedText(FileBuffer& b, FileBuffer& fresh) {
  DropUndoList(b);
  ForgetLineCursor();
  b.runs = std::move(fresh.runs);
  b.lines = std::move(fresh.lines);
  b.lineCount = fresh.lineCount;
  b.lineEndStyle = fresh.lineEndStyle;
  b.newLineEnd = fresh.newLineEnd;
  // kBufLastLineTerminated is taken from fresh and kBufForeignRuns is cleared. kBufHighBytes is
  // only added: a buffer that had it keeps it even when fresh lacks it.
  b.flags = (b.flags & ~(kBufLastLineTerminated | kBufForeignRuns)) |
            (fresh.flags & (kBufLastLineTerminated | kBufHighBytes));
}

}  // namespace codalith
