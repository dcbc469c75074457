#pragma once
// The FileBuffer record: one text held as a run table over disk files plus one stored length
// and one line-end kind per line, and the program-wide list of buffers (newest first).
//
// In memory, per buffer:
//
//   runs:     RunTable (see run_table.h)          12 bytes per run
//   lines:    LineTable (see line_table.h)        per line: the bytes it takes in its disk
//                                                 file, its terminator included, and which
//                                                 terminator those bytes end with; about one
//                                                 byte per line
//
// Every line in the store ends with a real terminator in its disk file: LF, CR LF or CR, as
// the line table says, so a line's text is its stored bytes less 1 or 2 terminator bytes. Whether
// the text's very last line has a terminator is buffer flag kBufLastLineTerminated: when it is
// clear, saving leaves the last line's terminator out. (A file that ends without a line feed
// has its last line copied to the scratch file with a terminator added when it is loaded.)
// Lengths are 32 bits wide: a line may be as long as any file the disk-file layer can hold;
// the 2040-byte limit applies only to the truncating readers (GetLine) and to typing.
//
// A buffer is reached through a FileBuffer* that stays valid until FreeFileBuffer; the list
// owns every buffer. Everything that changes the text goes through the line store
// (line_store.h) inside an edit bracket (edit_bracket.h).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffers/line_table.h"
#include "buffers/run_table.h"
#include "platform/file_stamp.h"

namespace codalith {

std::string_view LineEndText(LineEnd e);

// FileBuffer::flags.
inline constexpr uint32_t kBufDirty = 1;
inline constexpr uint32_t kBufLastLineTerminated = 2;
inline constexpr uint32_t kBufReplacedAcrossFiles = 4;
inline constexpr uint32_t kBufHighBytes = 8;
inline constexpr uint32_t kBufDiscard = 16;
inline constexpr uint32_t kBufHasSource = 64;
inline constexpr uint32_t kBufFromDocType = 128;
inline constexpr uint32_t kBufHidden = 0x200;
inline constexpr uint32_t kBufCapture = 0x800;
inline constexpr uint32_t kBufSearchResults = 0x1000;
inline constexpr uint32_t kBufForeignRuns = 0x2000;  // runs into files other than scratch/backing
inline constexpr uint32_t kBufLinesCopiedOut = 0x4000;
inline constexpr uint32_t kBufPrivateCopy = 0x8000;
inline constexpr uint32_t kBufReadOnly = 0x20000;
inline constexpr uint32_t kBufColumnBlock = 0x40000;

// Line-end styles.
inline constexpr int kStyleCrLf = 0;
inline constexpr int kStyleLf = 2;

// State that other modules hang on a buffer and that is freed with it.
struct BufferAttachment {
  virtual ~BufferAttachment() = default;
};

// One undo record (undo.h).
struct UndoRecord {
  uint32_t flags = 0;
  uint32_t snapshotOffset = 0;
  uint32_t linkOffset = 0;
};

// What a buffer is for. The Clipboard and Scratch buffers are the special ones: neither takes
// undo checkpoints, and a failed edit empties them instead of rolling back.
enum class BufferRole : uint8_t { Ordinary, Clipboard, Scratch };

struct FileBuffer {
  int32_t lineCount = 0;
  int backingFile = -1;
  std::string name;
  uint32_t flags = 0;
  RunTable runs;
  LineTable lines;
  std::unique_ptr<BufferAttachment> parseState;
  int32_t project = -1;
  int32_t projectFile = -1;
  std::array<int32_t, 3> documentType{};
  std::unique_ptr<BufferAttachment> capture;
  std::string displayName;
  std::array<std::unique_ptr<BufferAttachment>, 3> markLists;  // kinds 1, 2, 3
  int undoFile = -1;
  std::vector<UndoRecord> undoList;
  bool hasUndoList = false;
  int32_t undoPosition = 0;
  int32_t undoSuspend = 0;
  std::string sourceName;
  std::string sourceDetail;
  FileStamp copyStamp;
  // The user's file as it was when copyStamp was taken: inode and change time as well, so that
  // a rewrite that restores the size and modification time is still an outside change.
  FileIdentity copyIdentity;
  FileStamp askedStamp;
  int32_t editDepth = 0;
  int lineEndStyle = kStyleLf;
  // The terminator new lines get. Loading sets it from what the file held; new buffers use LF.
  LineEnd newLineEnd = LineEnd::kLf;
  BufferRole role = BufferRole::Ordinary;
  // Set while a macro from this buffer runs: failure 5 refuses edits to it.
  bool macroRunning = false;

  bool special() const { return role != BufferRole::Ordinary; }
};

// The buffers, newest first.
const std::vector<FileBuffer*>& AllFileBuffers();

// A buffer with one empty line and no backing file; the empty line goes to the scratch file.
// With `ownFile` a new temporary file (in the undo/temp folder) becomes the backing file and
// receives the empty line instead. nullptr when a file cannot be made or written.
FileBuffer* NewFileBuffer(std::string_view name, bool ownFile);
// Releases everything the buffer owns: its undo list and file, its backing file (closed, or
// discarded when `deleteFile` is set or it is a private copy). The pending line, when it is
// this buffer's, is forgotten.
void FreeFileBuffer(FileBuffer* buffer, bool deleteFile);
FileBuffer* FindFileBuffer(std::string_view name);

// The special buffers of one run of the program, held by the application record
// (App::specialBuffers). They live in the buffer list like any other buffer, hidden, and go
// with the line store (ShutdownLineStore); closing a file never frees them.
struct SpecialBuffers {
  FileBuffer* clipboard = nullptr;
  FileBuffer* scratch = nullptr;
  // The system clipboard's text as this program last put it there or read it: a paste imports
  // the system clipboard only when it holds something else.
  std::string publishedClipboard;
};
// Makes the special buffers that `special` does not have yet (start-up, after InitLineStore);
// false when one cannot be made.
bool CreateSpecialBuffers(SpecialBuffers& special);

// A buffer's own file (a private copy, a new buffer's temporary file) that the buffer gives up.
// While a recovery file may still name it (SetKeepDiscardedFiles(true)), it is only closed
// and its path kept until the next checkpoint has been written (TakeDiscardedFiles);
// otherwise it is deleted at once.
void DiscardOwnFile(int file);
void SetKeepDiscardedFiles(bool keep);
std::vector<std::string> TakeDiscardedFiles();
// Puts a path back on the list (a checkpoint that failed still needs it).
void KeepDiscardedFile(std::string path);

// Raised by LinesChanged for every buffer but the special ones; the recovery file update
// watches it and clears it.
bool SomethingChanged();
void SetSomethingChanged(bool value);
// Raised by a failed edit; cleared at the start of every command.
bool CommandFailed();
void SetCommandFailed(bool value);

}  // namespace codalith
