// Saving buffers. The order of the steps, and why a failure at any of them leaves the file on
// disk and the buffer as they were, is drawn in file_save.h.

#include "buffers/file_save.h"

#include <climits>
#include <new>

#include "base/alerts.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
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

// Permission bits the new file takes: those of the file it replaces, or what a newly created
// file would get under the process's umask.
uint32_t TargetMode(const std::string& target) {
  FileStat st;
  if (CurrentFileSystem().Stat(target, &st) == 0) return st.mode & 07777;
  return NewFileMode();
}

bool SetMode(int file, uint32_t mode) {
  const DiskFile* f = DiskFiles().Get(file);
  return f && CurrentFileSystem().SetMode(f->fd.get(), mode) == 0;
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
      if (!CopyBytes(run.file(), run.offset, file, static_cast<uint32_t>(bytes))) return false;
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
    bool ok = WriteBytes(file, out.data(), static_cast<uint32_t>(out.size())) ==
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

// A backup copy written and synced under a temporary name in the backup folder; it takes the
// backup's name only once the save has replaced the file, so that a failed save leaves an
// older backup alone. file == kNoDiskFile: no backup is to be made.
struct PendingBackup {
  int file = kNoDiskFile;
  std::string path;
};

bool PrepareBackup(const std::string& path, const std::string& backupDir,
                   const std::string& workingDir, PendingBackup* out) {
  *out = PendingBackup{};
  if (backupDir.empty()) return true;
  if (AbsolutePath(backupDir, workingDir) == AbsolutePath(workingDir, "/")) return true;
  const std::string backupPath = JoinPath(backupDir, BaseName(path));
  if (backupPath == path || DiskFileHoldingPath(backupPath) != kNoDiskFile) return true;
  FileStat st;
  if (CurrentFileSystem().Stat(path, &st) != 0) return true;  // nothing to keep
  int source = OpenDiskFile(path, false, true);
  if (source == kNoDiskFile) return false;
  int copy = NewTempFile("TFXXXXXX", std::nullopt, backupDir, nullptr);
  bool ok = copy != kNoDiskFile && CopyBytes(source, 0, copy, DiskFileSize(source)) &&
            FlushDiskFile(copy, true);
  CloseDiskFile(source);
  if (!ok) {
    if (copy != kNoDiskFile) DiscardDiskFile(copy);
    return false;
  }
  out->file = copy;
  out->path = backupPath;
  return true;
}

bool CommitBackup(PendingBackup& backup) {
  if (backup.file == kNoDiskFile) return true;
  bool ok = RenameDiskFile(backup.file, backup.path);
  if (ok)
    CloseDiskFile(backup.file);
  else
    DiscardDiskFile(backup.file);
  backup.file = kNoDiskFile;
  return ok;
}

void DropBackup(PendingBackup& backup) {
  if (backup.file != kNoDiskFile) DiscardDiskFile(backup.file);
  backup.file = kNoDiskFile;
}

}  // namespace

bool MakeBackup(const std::string& path, const std::string& backupDir,
                const std::string& workingDir) {
  PendingBackup backup;
  return PrepareBackup(path, backupDir, workingDir, &backup) && CommitBackup(backup);
}

void RefreshReadOnly(FileBuffer& b) {
  if (b.backingFile == kNoDiskFile) return;
  if (IsWritablePath(b.name))
    b.flags &= ~kBufReadOnly;
  else
    b.flags |= kBufReadOnly;
}

int WriteBufferToFile(FileBuffer& b, const std::string& path, SaveFormat format,
                      const FileOptions& options) {
  format = EffectiveFormat(b, format);
  if (FileBuffer* other = FindFileBuffer(path); other && other != &b) {
    AlertF(AlertKind::Error, kMsgSaveTargetOpen, path);
    return kSaveFailed;
  }
  ForgetLineCursor();
  const int previous = b.backingFile;
  const bool hadBacking = previous != kNoDiskFile && previous != ScratchFile();
  const bool privateCopy = b.flags & kBufPrivateCopy;
  const bool inPlace = hadBacking && path == b.name;
  if (hadBacking) {
    QuietEditFailures quiet;
    AlertSuppression quietAlerts;
    if (!DetachDiskFile(previous, &b)) {
      AlertF(AlertKind::Error, kMsgSaveError, path);
      return kSaveFailed;
    }
  }
  bool acquired = false;
  if (inPlace && !privateCopy) {
    // The runs read the user's file itself: its bytes must still be the ones loaded.
    std::optional<FileStamp> held = GetFileStamp(previous);
    if (!held || *held != b.copyStamp) {
      AlertF(AlertKind::Error, kMsgRewrittenInPlace, path);
      return kSaveFailed;
    }
    std::optional<FileStamp> now = GetFileStamp(path);
    if (now != b.copyStamp) {
      // Replaced or removed by another program; the open file still holds the loaded text.
      PlaySound(kSoundWarning);
      if (AlertF(AlertKind::YesNo, kMsgChangedOutsideOverwrite, path) != AlertButton::Yes)
        return kSaveFailed;
    } else {
      if (!AcquireWriteAccess(previous)) {
        AlertF(AlertKind::Error, kMsgBusy, path);
        return kSaveFailed;
      }
      acquired = true;
    }
  } else if (inPlace) {
    std::optional<FileStamp> now = GetFileStamp(path);
    if (now) {
      int probe = OpenDiskFile(path, false, false);
      bool writable = probe != kNoDiskFile && !(DiskFileFlags(probe) & kDfReadOnly);
      if (probe != kNoDiskFile) CloseDiskFile(probe);
      if (!writable) {
        AlertF(AlertKind::Error, kMsgBusy, path);
        return kSaveFailed;
      }
    }
    if (now != b.copyStamp) {
      PlaySound(kSoundWarning);
      if (AlertF(AlertKind::YesNo, kMsgChangedOutsideOverwrite, path) != AlertButton::Yes)
        return kSaveFailed;
    }
  }

  ShowStatusF(kMsgSaving, path);
  const std::string target = RealTarget(path);
  int written = kNoDiskFile;
  PendingBackup backup;
  FileBuffer fresh;
  bool ok = false;
  {
    // Failures are reported once, below, as the save's own error.
    AlertSuppression quiet;
    QuietEditFailures quietEdits;
    try {
      const uint32_t mode = TargetMode(target);
      written = NewTempFile("TFXXXXXX", std::nullopt, DirName(target), nullptr);
      ok = written != kNoDiskFile && WriteLines(b, written, format) &&
           FlushDiskFile(written, true) && SetMode(written, mode);
      // The buffer's future lines, indexed from the written file before anything is replaced.
      fresh.name = path;
      if (ok) ok = LoadLines(fresh, written, -1, -1);
      if (ok && inPlace) ok = PrepareBackup(target, options.backupDir, options.workingDir, &backup);
      if (ok) {
        int holder = DiskFileHoldingPath(target);
        ok = holder == previous && holder != kNoDiskFile ? RenameDiskFileOver(written, holder)
                                                         : RenameDiskFile(written, target);
      }
    } catch (const std::bad_alloc&) {
      RaiseLowMemory();
      ok = false;
    }
  }
  if (!ok) {
    DropBackup(backup);
    if (written != kNoDiskFile) DiscardDiskFile(written);
    if (acquired) ReleaseWriteAccess(previous);
    ShowStatus("");
    AlertF(AlertKind::Error, kMsgSaveError, path);
    return kSaveFailed;
  }

  // The file on disk is the new text: from here nothing fails that the buffer depends on.
  // A backup that cannot take its name is left out; the save itself has succeeded.
  {
    AlertSuppression quiet;
    CommitBackup(backup);
  }
  AdoptLoadedText(b, fresh);
  if (hadBacking) {
    if (privateCopy)
      DiscardDiskFile(previous);
    else
      CloseDiskFile(previous);
  }
  b.backingFile = written;
  ReleaseWriteAccess(written);  // the backing file is kept open for reading only
  if (b.name != path) {
    b.name = path;
    b.project = -1;
    b.projectFile = -1;
  }
  b.flags &= ~(kBufPrivateCopy | kBufReadOnly | kBufDirty);
  if (std::optional<FileStamp> stamp = GetFileStamp(written)) b.copyStamp = *stamp;
  b.askedStamp = FileStamp{};
  if (options.privateCopy) MakePrivateCopy(b);  // on failure the buffer reads the file itself
  SetSomethingChanged(true);
  ShowStatus("");
  CheckInvariants(b);
  return kSaveDone;
}

namespace {

BufferSavedListener& SavedListener() {
  static BufferSavedListener listener;
  return listener;
}

}  // namespace

int SaveFile(FileBuffer& b, bool saveAs, const std::optional<std::string>& name,
             const FileOptions& options, const SaveAsDialog& dialog) {
  if (saveAs) b.flags &= ~kBufReplacedAcrossFiles;
  RefreshReadOnly(b);
  const std::string& cwd = options.workingDir;
  std::string target = b.name;
  SaveFormat format = SaveFormat::kByStyle;
  if (saveAs && name) {
    target = AbsolutePath(*name, cwd);
    if (!IsWritablePath(target)) {
      AlertF(AlertKind::Error, kMsgReadOnlyCannotSave, target);
      return kSaveFailed;
    }
  }
  std::string initial = target;
  bool needDialog = (saveAs && !name) || (b.flags & kBufReadOnly) || (b.flags & kBufCapture) ||
                    b.backingFile == kNoDiskFile;
  if ((b.flags & kBufCapture) && !b.displayName.empty()) initial.clear();
  if (needDialog) {
    std::optional<SaveAsChoice> choice = dialog ? dialog(b, initial) : std::nullopt;
    if (!choice) return kSaveCancelled;
    target = AbsolutePath(choice->path, cwd);
    format = choice->format;
    if (!IsWritablePath(target)) {
      AlertF(AlertKind::Error, kMsgReadOnlyCannotSave, target);
      return kSaveFailed;
    }
  }
  const uint64_t needed = BytesToSave(b);
  if (std::optional<uint64_t> free = FreeBytes(DirName(target)); free && *free < needed) {
    AlertF(AlertKind::Error, kMsgNoDiskSpace, target, static_cast<int64_t>(needed - *free));
    return kSaveFailed;
  }
  int status = WriteBufferToFile(b, target, format, options);
  if (status == kSaveDone) {
    b.flags &= ~kBufCapture;
    if (SavedListener()) SavedListener()(b);
  }
  return status;
}

void SetBufferSavedListener(BufferSavedListener listener) {
  SavedListener() = std::move(listener);
}

}  // namespace codalith
