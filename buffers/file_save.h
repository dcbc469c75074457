#pragma once
// Saving buffers: the four formats, writing a buffer to a file (in place or under a new name),
// backups, and the checks of the Save command.
//
// Every save writes the text into a temporary file first (in the target's folder, or in the
// program's temporary folder when the target's folder may not be written), flushes and fsyncs
// it, and indexes it as the buffer's future lines; nothing in the buffer changes yet. With
// backups on and the target present, a copy of the target is written under a temporary name in
// the backup folder and fsynced. Then one of two paths replaces the text:
//
//   Replace (the usual one): the temporary file takes the target's owner and group, its mode
//   and its extended attributes (which carry POSIX ACLs), is renamed over the target in one
//   atomic step, and the folder is fsynced so that the rename survives a power cut.
//
//   In place, when that would change what the file is: the file has more than one name (hard
//   links), its folder may not be written, or its owner, group, mode or attributes cannot all
//   be given to a new file. The backup takes its name first (through its temporary and a
//   rename), then the new bytes are written into the file's own inode, which is truncated to
//   the new length and fsynced. The file keeps its inode, links, owner and attributes.
//
// Only then does the buffer take the new lines; its undo list is dropped and the previous
// backing file is released. A failure before the replacement removes the temporary file and
// leaves the file on disk, the backup and the buffer exactly as they were; an in-place write
// that fails part way writes the previous bytes back. Every failure message gives its reason.
//
// When the backup copy cannot be made, the user is told why and asked whether to save without
// one: the save of the user's file never depends on free space in another folder.
//
// Round trip: saving an unchanged buffer in the format it was loaded with gives back the bytes
// of the file, for any line ends, line lengths and byte values. Lines are read whole
// (GetStoredBytes, CopyBytes), never through the truncating readers; a line that cannot be
// read fails the save.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/command_row.h"
#include "buffers/file_buffer.h"
#include "buffers/file_options.h"
#include "platform/file_io.h"

namespace codalith {

inline constexpr const char* kMsgSaving = "Saving %s";
inline constexpr const char* kMsgReadOnlyCannotSave = "\"%s\" is Read-Only.  Cannot save.";
inline constexpr const char* kMsgCannotSaveTo = "Cannot save to \"%s\": %s.";
inline constexpr const char* kMsgSaveTargetOpen = "Cannot save to %s because it is already open.";
inline constexpr const char* kMsgFileAlreadyOpen = "File is already open: %s";
inline constexpr const char* kMsgNoDiskSpace =
    "Not enough disk space to save \"%s\".  %ld more bytes are required.";
inline constexpr const char* kMsgBusy = "\"%s\" is busy.\nIt's not available for write access.";
inline constexpr const char* kMsgSaveError =
    "There was an error saving \"%s\": %s.\nThe file is not saved.";
// An in-place write failed part way and the previous bytes could not be written back either.
inline constexpr const char* kMsgSaveDamaged =
    "There was an error saving \"%s\": %s.\nThe file may be incomplete; its previous version "
    "is in \"%s\".";
inline constexpr const char* kMsgSaveIncomplete =
    "There was an error saving \"%s\": %s.\nThe file may be incomplete; the text is still "
    "here and is not saved.";
inline constexpr const char* kMsgBackupFailed =
    "The backup copy of \"%s\" cannot be made: %s.\n\nSave the file without a backup?";
inline constexpr const char* kMsgReadOnlySaveAs =
    "\"%s\" cannot be written: %s.  Choose another name to save it under.";
inline constexpr const char* kMsgChangedOutsideOverwrite =
    "%s has been changed outside of Codalith since it was loaded.\n\nDo you want to continue and "
    "overwrite it?";
// Without a private copy the buffer reads the user's file itself; when another program has
// rewritten it in place, the lines that were not changed here are gone.
inline constexpr const char* kMsgRewrittenInPlace =
    "%s was rewritten by another program while it was open here; its unchanged lines can no "
    "longer be read.  The file is not saved.";

enum class SaveFormat : int {
  kAsLoaded = 0,  // every line's stored bytes as they are
  kCrLf = 1,
  kLf = 2,
  kCr = 3,
  kByStyle = 4,  // the configuration's "as the buffer's line-end style says"
};

// The format a save uses: kAsLoaded and kByStyle follow the buffer's line-end style (as
// loaded for a file with carriage returns, line feeds only for one without).
SaveFormat EffectiveFormat(const FileBuffer& buffer, SaveFormat format);

// Writes every line of `buffer` at the current position of disk file `file` in `format`
// (kAsLoaded..kCr). The buffer is not changed (its pending line is written out first).
// False when a line cannot be read or a write fails.
bool WriteLines(FileBuffer& buffer, int file, SaveFormat format);

// The bytes a save needs: the sum of the stored lengths.
uint64_t BytesToSave(const FileBuffer& buffer);

// Writes the buffer to `path` (absolute) and makes the written file its backing file and
// `path` its name; in place when `path` is the buffer's own name and it has a backing file.
// Shows its own messages (busy, already open, the outside-change question, the save error).
// Done, or Failed (its message shown), or Cancelled (the user declined the outside-change
// question).
CommandStatus WriteBufferToFile(FileBuffer& buffer, const std::string& path, SaveFormat format,
                                const FileOptions& options);

// Copies the file at `path` into `backupDir` under its own file name (a temporary file there,
// fsynced, renamed over an older backup of that name, the folder fsynced). 0 when the backup
// was made or none is to be made (no folder, the working folder, the file missing, the backup
// path open), else -errno.
int MakeBackup(const std::string& path, const std::string& backupDir,
               const std::string& workingDir);

// Which way a save replaces an existing file (see the top of this file).
enum class SavePath { Replace, InPlace };
// The path a save of the existing regular file `target` (stat `st`) takes before it tries to
// give a new file the target's owner and attributes: in place for a file with hard links, a
// folder that may not be written, or an owner other than the process (unless it is root).
SavePath PlannedSavePath(const std::string& target, const FileStat& st);

// What the Save As dialog returns.
struct SaveAsChoice {
  std::string path;
  SaveFormat format = SaveFormat::kByStyle;
};
// Runs the Save As dialog for the buffer with an initial name; nullopt: cancelled. The dialog
// itself refuses names of other open buffers ("File is already open: %s").
using SaveAsDialog =
    std::function<std::optional<SaveAsChoice>(FileBuffer& buffer, const std::string& initial)>;

enum class SaveKind {
  Save,    // under the buffer's own name, unless it needs one chosen
  SaveAs,  // under `name`, or one chosen in the dialog
};

// The Save and Save As commands on one buffer: SaveAs with `name` saves under that name;
// the dialog is asked when needed (Save As without a name, read-only, command output, no
// backing file). Free space is checked first. Failed means its message was shown.
CommandStatus SaveFile(FileBuffer& buffer, SaveKind kind, const std::optional<std::string>& name,
                       const FileOptions& options, const SaveAsDialog& dialog);

// Called after every successful Save or Save As of a buffer, with the buffer under its new
// name, whichever command saved it (the save commands, the close questions, Replace Files, a
// macro). A project stores the saved file's symbols from here ("Updating Symbol Database..."),
// the recovery file is brought up to date; buffers/ itself knows nothing of either. Listeners
// run in the order they were added; the answer of Add is the key Remove takes.
using BufferSavedListener = std::function<void(FileBuffer& buffer)>;
int AddBufferSavedListener(BufferSavedListener listener);
void RemoveBufferSavedListener(int key);

// The buffer's read-only flag brought up to date with the file system.
void RefreshReadOnly(FileBuffer& buffer);

}  // namespace codalith
