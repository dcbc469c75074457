// Saving buffers. The order of the steps, and why a failure at any of them leaves the file on
// disk and the buffer as they were, is drawn in file_save.h.

#include "buffers/file_save.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/failure_reason.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "buffers/save_journal.h"
#include "buffers/undo.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/fs_util.h"
#include "storage/disk_file_table.h"

namespace codalith {
namespace {

constexpr size_t kWriteChunk = 64 * 1024;

// The file a save really replaces: a symbolic link is followed, so that the link stays a link.
// A path that does not resolve (a new file) is replaced as it is.
std::string RealTarget(const std::string& path) {
  std::string resolved;
  return CurrentFileSystem().RealPath(path, &resolved) == 0 ? resolved : path;
}

// Free bytes on the file system of `folder`; nullopt when the file system cannot tell. An
// unknown amount counts as enough: the save writes a temporary file first, so a disk that
// really is full fails the save there and leaves the file as it was.
std::optional<uint64_t> FreeBytes(const std::string& folder) {
  uint64_t bytes = 0;
  if (CurrentFileSystem().FreeSpace(folder, &bytes) != 0) return std::nullopt;
  return bytes;
}

}  // namespace

SaveFormat EffectiveFormat(const FileBuffer& b, SaveFormat format) {
  if (format == SaveFormat::kAsLoaded || format == SaveFormat::kByStyle)
    return b.lineEndStyle == kStyleLf ? SaveFormat::kLf : SaveFormat::kAsLoaded;
  return format;
}

uint64_t BytesToSave(const FileBuffer& b) {
  uint64_t sum = 0;
  for (int32_t i = 0; i < b.lineCount; ++i) sum += b.lengths[static_cast<size_t>(i)];
  return sum;
}

bool WriteLines(FileBuffer& b, int file, SaveFormat format) {
  if (PendingLineOwner() == &b) {
    QuietEditFailures quiet;
    if (!WritePendingLine()) return false;
  }
  format = EffectiveFormat(b, format);
  const bool lastTerminated = b.flags & kBufLastLineTerminated;
  const uint32_t count = static_cast<uint32_t>(b.lineCount);
  if (format == SaveFormat::kAsLoaded) {
    // Run by run: each run's lines lie back to back in its file, terminators included.
    for (size_t i = 0; i + 1 < b.runs.size(); ++i) {
      const LineRun& run = b.runs[i];
      const uint32_t end = std::min(b.runs.RunEnd(i), count);
      uint64_t bytes = 0;
      for (uint32_t l = run.firstLine; l < end; ++l) bytes += b.lengths[l];
      if (end == count && !lastTerminated && end > run.firstLine)
        bytes -= LineEndBytes(b.lineEnds[end - 1]);
      if (bytes > UINT32_MAX || run.pending()) return false;
      if (!DiskFiles().CopyBytes(run.file(), run.offset, file, static_cast<uint32_t>(bytes)))
        return false;
    }
    return true;
  }
  const std::string_view terminator = LineEndText(format == SaveFormat::kCrLf ? LineEnd::kCrLf
                                                  : format == SaveFormat::kCr ? LineEnd::kCr
                                                                              : LineEnd::kLf);
  std::string out, line;
  auto flush = [&]() {
    if (out.empty()) return true;
    if (out.size() > UINT32_MAX) return false;
    bool ok = DiskFiles().WriteBytes(file, out.data(), static_cast<uint32_t>(out.size())) ==
              static_cast<int64_t>(out.size());
    out.clear();
    return ok;
  };
  for (uint32_t i = 0; i < count; ++i) {
    // The whole stored line: a line that cannot be read fails the save, it is never replaced
    // by placeholder characters in the user's file.
    if (!GetStoredBytes(b, static_cast<int32_t>(i), line)) return false;
    line.resize(line.size() - std::min<size_t>(line.size(), LineEndBytes(b.lineEnds[i])));
    out += line;
    if (i + 1 < count || lastTerminated) out += terminator;
    if (out.size() >= kWriteChunk && !flush()) return false;
  }
  return flush();
}

namespace {

// The errno of the failure recorded last (the disk-file table records every failure it meets),
// or `fallback` when none was.
int RecordedReason(int fallback = EIO) {
  const int code = GetLastError().code;
  return code != 0 ? code : fallback;
}

void ForgetRecordedReason() {
  RecordError("", "", 0);
}

// A backup copy written and synced under a temporary name in the backup folder; it takes the
// backup's name only once the save has replaced the file (or, in place, just before the file
// is written), so that a failed save leaves an older backup alone. file == kNoDiskFile: no
// backup is to be made.
struct PendingBackup {
  int file = kNoDiskFile;
  std::string path;
};

// 0, or -errno when the copy cannot be made.
int PrepareBackup(const std::string& path, const std::string& backupDir,
                  const std::string& workingDir, SaveJournal& journal, PendingBackup* out) {
  *out = PendingBackup{};
  if (backupDir.empty()) return 0;
  if (AbsolutePath(backupDir, workingDir) == AbsolutePath(workingDir, "/")) return 0;
  const std::string backupPath = JoinPath(backupDir, BaseName(path));
  if (backupPath == path || DiskFileHoldingPath(backupPath) != kNoDiskFile) return 0;
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return 0;  // nothing to keep
  AlertSuppression quiet;  // the caller reports the failure with its reason
  ForgetRecordedReason();
  int source = DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/true);
  if (source == kNoDiskFile) return -RecordedReason();
  int copy = journal.NewTemporary(backupDir);
  bool ok = copy != kNoDiskFile &&
            DiskFiles().CopyBytes(source, 0, copy, DiskFiles().fileSize(source)) &&
            DiskFiles().FlushDiskFile(copy, /*sync=*/true);
  const int reason = ok ? 0 : -RecordedReason();
  DiskFiles().CloseDiskFile(source);
  if (!ok) {
    if (copy != kNoDiskFile) DiskFiles().DiscardDiskFile(copy);
    return reason;
  }
  out->file = copy;
  out->path = backupPath;
  return 0;
}

int CommitBackup(PendingBackup& backup) {
  if (backup.file == kNoDiskFile) return 0;
  ForgetRecordedReason();
  const bool ok = DiskFiles().RenameDiskFile(backup.file, backup.path);
  const int reason = ok ? 0 : -RecordedReason();
  if (ok) {
    DiskFiles().CloseDiskFile(backup.file);
    CurrentFileSystem().SyncDirectory(DirName(backup.path));
  } else {
    DiskFiles().DiscardDiskFile(backup.file);
  }
  backup.file = kNoDiskFile;
  return reason;
}

void DropBackup(PendingBackup& backup) {
  if (backup.file != kNoDiskFile) DiskFiles().DiscardDiskFile(backup.file);
  backup.file = kNoDiskFile;
}

// Gives the new file `written` what the file it replaces has: owner and group, extended
// attributes (POSIX ACLs among them) and mode. 0, or -errno when any of them cannot be given.
int CopyOwnership(int written, const std::string& target, const FileStat& st) {
  FileSystem& fs = CurrentFileSystem();
  const DiskFile* w = DiskFiles().Get(written);
  if (!w) return -EBADF;
  const int fd = w->fd.get();
  FileStat mine;
  int rc = fs.FStat(fd, &mine);
  if (rc == 0 && (mine.owner != st.owner || mine.group != st.group))
    rc = fs.SetOwner(fd, st.owner, st.group);
  if (rc != 0) return rc;
  UniqueFd source = fs.OpenOwned(target, OpenHow::Read, &rc);
  if (!source.valid()) return rc;
  if ((rc = fs.CopyAttributes(source.get(), fd)) != 0) return rc;
  // Last: a change of owner clears the set-user and set-group bits.
  return fs.SetMode(fd, st.mode & 07777);
}

// The written text copied into the program's temporary folder, so that an in-place save does
// not leave the file it writes from beside the user's; the original when no copy can be made.
int MoveToTempFolder(int written) {
  const int moved = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
  if (moved == kNoDiskFile) return written;
  if (!DiskFiles().CopyBytes(written, 0, moved, DiskFiles().fileSize(written)) ||
      !DiskFiles().FlushDiskFile(moved, /*sync=*/false)) {
    DiskFiles().DiscardDiskFile(moved);
    return written;
  }
  DiskFiles().DiscardDiskFile(written);
  return moved;
}

// Writes `size` bytes that `read` gives into the file at `target` itself, from its start, then
// cuts the file to that length and fsyncs it. 0 or -errno.
int WriteIntoFile(const std::string& target, uint64_t size,
                  const std::function<bool(uint64_t at, char* into, size_t n)>& read) {
  FileSystem& fs = CurrentFileSystem();
  int rc = 0;
  UniqueFd fd = fs.OpenOwned(target, OpenHow::ReadWrite, &rc);
  if (!fd.valid()) return rc;
  std::string chunk(kWriteChunk, '\0');
  for (uint64_t at = 0; at < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kWriteChunk, size - at));
    if (!read(at, chunk.data(), n)) return -RecordedReason();
    const int64_t put = fs.WriteAt(fd.get(), chunk.data(), n, at);
    if (put < 0) return static_cast<int>(put);
    if (put == 0) return -ENOSPC;
    at += static_cast<uint64_t>(put);
  }
  if ((rc = fs.Truncate(fd.get(), size)) != 0) return rc;
  if ((rc = fs.Sync(fd.get())) != 0) return rc;
  return fd.Close();
}

// The written text copied into the file's own inode; when that fails part way, the bytes the
// file held before (`before`) are written back. 0 or -errno; *restored says whether the file
// holds its previous bytes after a failure.
int SaveInPlace(int written, const std::string& target, const std::string& before, bool* restored) {
  *restored = true;
  ForgetRecordedReason();
  const int rc = WriteIntoFile(
      target, DiskFiles().fileSize(written), [written](uint64_t at, char* into, size_t n) {
        return DiskFiles().SeekDiskFile(written, static_cast<uint32_t>(at)) &&
               DiskFiles().ReadBytes(written, into, static_cast<uint32_t>(n)) ==
                   static_cast<int64_t>(n);
      });
  if (rc == 0) return 0;
  *restored = WriteIntoFile(target, before.size(), [&before](uint64_t at, char* into, size_t n) {
                std::memcpy(into, before.data() + at, n);
                return true;
              }) == 0;
  return rc;
}

}  // namespace

int MakeBackup(const std::string& path, const std::string& backupDir,
               const std::string& workingDir) {
  SaveJournal journal(SaveJournalFolder());
  PendingBackup backup;
  if (int rc = PrepareBackup(path, backupDir, workingDir, journal, &backup); rc != 0) return rc;
  return CommitBackup(backup);
}

SavePath PlannedSavePath(const std::string& target, const FileStat& st) {
  if (st.links > 1) return SavePath::InPlace;
  if (CurrentFileSystem().CheckWritable(DirName(target)) != 0) return SavePath::InPlace;
  const uint32_t me = ProcessUserId();
  if (me != 0 && st.owner != me) return SavePath::InPlace;
  return SavePath::Replace;
}

void RefreshReadOnly(FileBuffer& b) {
  if (b.backingFile == kNoDiskFile) return;
  if (IsWritablePath(b.name))
    b.flags &= ~kBufReadOnly;
  else
    b.flags |= kBufReadOnly;
}

CommandStatus WriteBufferToFile(FileBuffer& b, const std::string& path, SaveFormat format,
                                const FileOptions& options) {
  format = EffectiveFormat(b, format);
  if (FileBuffer* other = FindFileBuffer(path); other && other != &b) {
    AlertF(AlertKind::Error, kMsgSaveTargetOpen, path);
    return CommandStatus::Failed;
  }
  ForgetLineCursor();
  const int previous = b.backingFile;
  const bool hadBacking = previous != kNoDiskFile && previous != ScratchFile();
  const bool privateCopy = b.flags & kBufPrivateCopy;
  const bool inPlace = hadBacking && path == b.name;
  if (hadBacking) {
    QuietEditFailures quiet;
    AlertSuppression quietAlerts;
    ForgetRecordedReason();
    if (!DetachDiskFile(previous, &b)) {
      AlertF(AlertKind::Error, kMsgSaveError, path, FailureReason(RecordedReason()));
      return CommandStatus::Failed;
    }
  }
  bool acquired = false;
  if (inPlace && !privateCopy) {
    // The runs read the user's file itself: its bytes must still be the ones loaded.
    std::optional<FileStamp> held = DiskFiles().GetFileStamp(previous);
    const DiskFile* heldFile = DiskFiles().Get(previous);
    FileStat heldStat;
    const bool heldSame =
        held && *held == b.copyStamp && heldFile &&
        CurrentFileSystem().FStat(heldFile->fd.get(), &heldStat) == 0 &&
        (b.copyIdentity.inode == 0 || FileIdentityFromStat(heldStat) == b.copyIdentity);
    if (!heldSame) {
      AlertF(AlertKind::Error, kMsgRewrittenInPlace, path);
      return CommandStatus::Failed;
    }
    if (!SameVersionAsLoaded(b, path)) {
      // Replaced or removed by another program; the open file still holds the loaded text.
      PlaySound(kSoundWarning);
      if (AlertF(AlertKind::YesNo, kMsgChangedOutsideOverwrite, path) != AlertButton::Yes)
        return CommandStatus::Failed;
    } else {
      if (!DiskFiles().AcquireWriteAccess(previous)) {
        AlertF(AlertKind::Error, kMsgBusy, path);
        return CommandStatus::Failed;
      }
      acquired = true;
    }
  } else if (inPlace) {
    if (GetFileStamp(path)) {
      const int rc = CurrentFileSystem().CheckWritable(path);
      int probe = rc == 0 ? DiskFiles().OpenDiskFile(path, /*create=*/false, /*readOnly=*/false)
                          : kNoDiskFile;
      bool writable = probe != kNoDiskFile && !(DiskFiles().fileFlags(probe) & kDfReadOnly);
      if (probe != kNoDiskFile) DiskFiles().CloseDiskFile(probe);
      if (rc != 0) {
        AlertF(AlertKind::Error, kMsgCannotSaveTo, path, FailureReason(rc));
        return CommandStatus::Failed;
      }
      if (!writable) {
        AlertF(AlertKind::Error, kMsgBusy, path);
        return CommandStatus::Failed;
      }
    }
    if (!SameVersionAsLoaded(b, path)) {
      PlaySound(kSoundWarning);
      if (AlertF(AlertKind::YesNo, kMsgChangedOutsideOverwrite, path) != AlertButton::Yes)
        return CommandStatus::Failed;
    }
  }
  auto fail = [&](int reason) {
    if (acquired) DiskFiles().ReleaseWriteAccess(previous);
    ShowStatus("");
    AlertF(AlertKind::Error, kMsgSaveError, path, FailureReason(reason));
    return CommandStatus::Failed;
  };

  const std::string target = RealTarget(path);
  FileStat targetStat;
  const bool exists = CurrentFileSystem().Stat(target, &targetStat) == 0;
  if (exists && !targetStat.regular) return fail(kErrNotRegularFile);
  SavePath how = exists ? PlannedSavePath(target, targetStat) : SavePath::Replace;

  ShowStatusF(kMsgSaving, path);
  // Notes every temporary made beside the user's files, so that a crash leaves nothing that
  // the next start cannot prove ours and remove.
  SaveJournal journal(SaveJournalFolder());
  int written = kNoDiskFile;
  PendingBackup backup;
  FileBuffer fresh;
  bool ok = false;
  int reason = 0;
  std::string before;  // in place: the file's bytes, written back if the write fails
  bool restored = true;
  std::string backupPath;  // in place: the backup made before the file was written
  {
    // Failures are reported once, below, as the save's own error with its reason.
    AlertSuppression quiet;
    QuietEditFailures quietEdits;
    ForgetRecordedReason();
    try {
      // In place the temporary file is only the source of the bytes: it goes to the program's
      // temporary folder, or the target's when that one cannot take it.
      const std::string folder = DirName(target);
      if (how == SavePath::InPlace) {
        written = DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, TempDirectory(), nullptr);
        if (written == kNoDiskFile && CurrentFileSystem().CheckWritable(folder) == 0)
          written = journal.NewTemporary(folder);
      } else {
        written = journal.NewTemporary(folder);
      }
      ok = written != kNoDiskFile && WriteLines(b, written, format) &&
           DiskFiles().FlushDiskFile(written, /*sync=*/true);
      if (!ok) reason = RecordedReason();
      if (ok && how == SavePath::Replace) {
        // A new file takes the mode a new file gets; a replacing one what the old one had.
        const int rc =
            exists ? CopyOwnership(written, target, targetStat)
                   : CurrentFileSystem().SetMode(DiskFiles().Get(written)->fd.get(), NewFileMode());
        if (rc != 0 && exists) {
          how = SavePath::InPlace;  // a new file would not be what the old one was
          written = MoveToTempFolder(written);
        } else if (rc != 0) {
          ok = false;
          reason = rc;
        }
      }
      // The buffer's future lines, indexed from the written file before anything is replaced.
      fresh.name = path;
      if (ok && !(ok = LoadLines(fresh, written, -1, -1))) reason = RecordedReason(ENOMEM);
      if (ok && how == SavePath::InPlace) {
        if (const int rc = ReadFileContents(target, &before); rc != 0) {
          ok = false;
          reason = rc;
        }
      }
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
      ok = false;
      reason = ENOMEM;
    }
  }

  // The previous version goes to the backup folder. When no copy can be made there (a full
  // or missing backup folder), the user decides whether the save goes on without one.
  if (ok && inPlace && exists) {
    if (int rc = PrepareBackup(target, options.backupDir, options.workingDir, journal, &backup);
        rc != 0) {
      PlaySound(kSoundWarning);
      if (AlertF(AlertKind::YesNo, kMsgBackupFailed, path, FailureReason(rc)) != AlertButton::Yes) {
        DiskFiles().DiscardDiskFile(written);
        if (acquired) DiskFiles().ReleaseWriteAccess(previous);
        ShowStatus("");
        return CommandStatus::Cancelled;
      }
    }
  }

  if (ok) {
    AlertSuppression quiet;
    QuietEditFailures quietEdits;
    if (how == SavePath::Replace) {
      const int holder = DiskFileHoldingPath(target);
      ForgetRecordedReason();
      ok = holder == previous && holder != kNoDiskFile
               ? DiskFiles().RenameDiskFileOver(written, holder)
               : DiskFiles().RenameDiskFile(written, target);
      if (!ok) reason = RecordedReason();
    } else {
      // The backup takes its name before the file's own bytes are overwritten.
      if (backup.file != kNoDiskFile && CommitBackup(backup) == 0) backupPath = backup.path;
      if (const int rc = SaveInPlace(written, target, before, &restored); rc != 0) {
        ok = false;
        reason = rc;
      }
    }
  }
  if (!ok) {
    DropBackup(backup);
    if (written != kNoDiskFile) DiskFiles().DiscardDiskFile(written);
    if (!restored) {
      if (acquired) DiskFiles().ReleaseWriteAccess(previous);
      ShowStatus("");
      if (backupPath.empty())
        AlertF(AlertKind::Error, kMsgSaveIncomplete, path, FailureReason(reason));
      else
        AlertF(AlertKind::Error, kMsgSaveDamaged, path, FailureReason(reason), backupPath);
      return CommandStatus::Failed;
    }
    return fail(reason);
  }

  // The file on disk is the new text: from here nothing fails that the buffer depends on.
  // The folder is synced so that the rename survives a power cut; a backup that cannot take
  // its name is left out, the save itself has succeeded.
  if (how == SavePath::Replace) {
    CurrentFileSystem().SyncDirectory(DirName(target));
    AlertSuppression quiet;
    CommitBackup(backup);
  }
  AdoptLoadedText(b, fresh);
  if (hadBacking) {
    if (privateCopy)
      DiscardOwnFile(previous);
    else
      DiskFiles().CloseDiskFile(previous);
  }
  b.backingFile = written;
  DiskFiles().ReleaseWriteAccess(written);  // the backing file is kept open for reading only
  if (how == SavePath::InPlace) {
    // The written temporary file holds the saved text: it is the buffer's private copy.
    b.flags |= kBufPrivateCopy;
  } else {
    b.flags &= ~kBufPrivateCopy;
  }
  if (b.name != path) {
    b.name = path;
    b.project = -1;
    b.projectFile = -1;
  }
  b.flags &= ~(kBufReadOnly | kBufDirty);
  TakeCopyStamp(b, path);
  b.askedStamp = FileStamp{};
  // On failure the buffer reads the file itself (or, in place, the written copy).
  if (options.privateCopy && !(b.flags & kBufPrivateCopy)) MakePrivateCopy(b);
  SetSomethingChanged(true);
  ShowStatus("");
  CheckInvariants(b);
  return CommandStatus::Done;
}

namespace {

struct SavedListeners {
  std::vector<std::pair<int, BufferSavedListener>> list;
  int nextKey = 1;
};

SavedListeners& Listeners() {
  static SavedListeners listeners;
  return listeners;
}

}  // namespace

CommandStatus SaveFile(FileBuffer& b, SaveKind kind, const std::optional<std::string>& name,
                       const FileOptions& options, const SaveAsDialog& dialog) {
  const bool saveAs = kind == SaveKind::SaveAs;
  if (saveAs) b.flags &= ~kBufReplacedAcrossFiles;
  RefreshReadOnly(b);
  const std::string& cwd = options.workingDir;
  std::string target = b.name;
  SaveFormat format = SaveFormat::kByStyle;
  if (saveAs && name) {
    target = AbsolutePath(*name, cwd);
    if (!IsWritablePath(target)) {
      AlertF(AlertKind::Error, kMsgReadOnlyCannotSave, target);
      return CommandStatus::Failed;
    }
  }
  std::string initial = target;
  // A file never saved needs a name from the dialog, unless Save As was given one.
  bool needDialog = (saveAs && !name) || (b.flags & kBufReadOnly) || (b.flags & kBufCapture) ||
                    (b.backingFile == kNoDiskFile && !(saveAs && name));
  if ((b.flags & kBufCapture) && !b.displayName.empty()) initial.clear();
  if ((b.flags & kBufReadOnly) && !saveAs) {
    // Say why the file's own name is not offered before asking for another one.
    const int rc = CurrentFileSystem().CheckWritable(b.name);
    AlertF(AlertKind::Info, kMsgReadOnlySaveAs, b.name, FailureReason(rc != 0 ? rc : EACCES));
  }
  if (needDialog) {
    std::optional<SaveAsChoice> choice = dialog ? dialog(b, initial) : std::nullopt;
    if (!choice) return CommandStatus::Cancelled;
    target = AbsolutePath(choice->path, cwd);
    format = choice->format;
    if (!IsWritablePath(target)) {
      AlertF(AlertKind::Error, kMsgReadOnlyCannotSave, target);
      return CommandStatus::Failed;
    }
  }
  const uint64_t needed = BytesToSave(b);
  if (std::optional<uint64_t> free = FreeBytes(DirName(target)); free && *free < needed) {
    AlertF(AlertKind::Error, kMsgNoDiskSpace, target, static_cast<int64_t>(needed - *free));
    return CommandStatus::Failed;
  }
  CommandStatus status = WriteBufferToFile(b, target, format, options);
  if (status == CommandStatus::Done) {
    b.flags &= ~kBufCapture;
    // A copy: a listener may add or remove listeners.
    const auto listeners = Listeners().list;
    for (const auto& [key, listener] : listeners) listener(b);
  }
  return status;
}

int AddBufferSavedListener(BufferSavedListener listener) {
  SavedListeners& l = Listeners();
  l.list.emplace_back(l.nextKey, std::move(listener));
  return l.nextKey++;
}

void RemoveBufferSavedListener(int key) {
  std::erase_if(Listeners().list, [key](const auto& entry) { return entry.first == key; });
}

}  // namespace codalith
