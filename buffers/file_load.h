#pragma once
// Opening files into buffers: the buffer-level part of OpenFile (the window part belongs to
// the document windows), loading with or without a private copy, and the private copy itself.
//
// A loaded buffer's backing file is either the user's file, open for reading only, or (flag
// kBufPrivateCopy) a private temporary copy of it. In both cases `copyStamp` holds the stamp
// the user's file had when its bytes were taken: with a private copy it tells outside changes
// apart; without one it is compared with the open file before its old offsets are trusted
// for a save (another program may rewrite a file in place, and the runs would then read its
// bytes).

#include <cstdint>
#include <functional>
#include <string>

#include "base/command_row.h"
#include "buffers/file_buffer.h"
#include "buffers/file_options.h"

namespace codalith {

// The program's own messages.
inline constexpr const char* kMsgOpening = "Opening %s";
inline constexpr const char* kMsgDirectoryMissing = "Directory of %s does not exist.";
inline constexpr const char* kMsgOpenForOtherPurpose =
    "Cannot open \"%s\"; it is already open for another purpose.";
inline constexpr const char* kMsgDoesNotExist = "\"%s\" does not exist.";
inline constexpr const char* kMsgCreateIt = "\"%s\" does not exist.  Create it?";
inline constexpr const char* kMsgNoMemoryToOpen = "Not enough memory to open \"%s\".";
inline constexpr const char* kMsgErrorsOpening = "There were errors opening \"%s\".";
inline constexpr const char* kMsgErrorsOpeningReason = "There were errors opening \"%s\": %s.";
// The private copy lives in the program's temporary folder; a full disk there must not keep
// the user from opening a file. Without the copy the file is read in place: another program
// that rewrites it is then noticed before a save, but its unchanged lines cannot be kept.
inline constexpr const char* kMsgNoPrivateCopy =
    "A private copy of \"%s\" cannot be made: %s.\n\nOpen the file without a private copy "
    "(other programs' changes to it are then not protected against)?";

enum class LoadFailure { kNone, kNotFound, kNoMemory, kReported, kNoPrivateCopy, kOther };

// Loads `path` (an absolute path) into a new buffer named by it, with a private copy when
// `options.privateCopy`. `readOnly` (a read-only project) flags the buffer read-only. Shows
// nothing except what the disk layer itself reports (a file of 4 GB or more); on failure
// nothing is left behind (no buffer, no open file) and `failure` says why, with the errno in
// `*reason` when given (0 when unknown).
FileBuffer* LoadFileBuffer(const std::string& path, const FileOptions& options, bool readOnly,
                           LoadFailure* failure, int* reason = nullptr);

struct OpenResult {
  FileBuffer* buffer = nullptr;  // the buffer, already open or new; nullptr: see status
  CommandStatus status = CommandStatus::Done;  // Failed: reported already
  bool created = false;                        // a new buffer was made (loaded or "Create it?")
};

// What opening a file that does not exist does.
enum class MissingFile {
  Report,         // "%s does not exist." and Failed
  OfferToCreate,  // "Create it?": Yes gives an empty buffer with that name, No is Cancelled
};

// OpenFile without the window: the buffer that has this name, or a newly loaded one. With
// MissingFile::OfferToCreate a missing file is offered for creation ("Create it?"): Yes gives an
// empty buffer with that name and no backing file. A private copy that cannot be made is reported
// with its reason, and the file is opened without one when the user agrees. Every failure is
// reported here, once, with its reason, and changes nothing.
OpenResult OpenFileBuffer(const std::string& path, const FileOptions& options, MissingFile missing,
                          bool readOnly = false);

// Called for every buffer OpenFileBuffer makes (loaded, or created empty after "Create it?").
// Modules that hang state on buffers by their file name register here (a project gives the
// buffer its project and FileRecord); buffers/ itself knows nothing of them. Empty: none.
using BufferOpenedListener = std::function<void(FileBuffer& buffer)>;
void SetBufferOpenedListener(BufferOpenedListener listener);

// OpenPath's first step: `path` made absolute against `workingDir`; nullopt-like empty result
// after showing "Directory of %s does not exist." when its folder is missing.
std::string ResolveOpenPath(const std::string& path, const std::string& workingDir);

// Gives `buffer` the text of `fresh` (a buffer just loaded from the saved or reloaded file):
// its runs, lengths, line ends and terminator flag; the undo list is dropped, since neither a
// save nor a reload can be undone. `fresh` is left empty.
void AdoptLoadedText(FileBuffer& buffer, FileBuffer& fresh);

// Replaces the buffer's backing file (the user's file, open) by a private temporary copy of
// it: the runs move to the copy at the same offsets, the user's file is closed, its stamp
// becomes `copyStamp` (and its identity `copyIdentity`) and flag kBufPrivateCopy is set.
// False (nothing changed) on failure, with the errno in the last-error record.
bool MakePrivateCopy(FileBuffer& buffer);

// The open disk file whose path is `path` (byte for byte), or kNoDiskFile.
int DiskFileHoldingPath(const std::string& path);

// False when the file exists and this process may not write it.
bool IsWritablePath(const std::string& path);

// The stamp of the user's file now (by path), or nullopt when it cannot be looked at.
std::optional<FileStamp> UserFileStamp(const FileBuffer& buffer);

// Whether the file at `path` is still the version the buffer took its bytes from: the stamp
// and, where known, the inode and change time. False when it cannot be looked at.
bool SameVersionAsLoaded(const FileBuffer& buffer, const std::string& path);
// The buffer's copy stamp and identity taken from the file at `path` now.
void TakeCopyStamp(FileBuffer& buffer, const std::string& path);

}  // namespace codalith
