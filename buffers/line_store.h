#pragma once
// The line store: reading and changing the lines of FileBuffers (file_buffer.h). Text stays
// in disk files; a buffer holds runs that point at it (run_table.h). Changed lines are
// appended to the scratch file, which only grows while the program runs.
//
// Line indexes start at 0. Operations that change a buffer return true or false; a false
// result has recorded its failure with EditFailure (edit_bracket.h): inside an edit bracket
// the outermost EndEdit rolls back and reports it, outside one it is reported at once.
// Every change sends the notifications of line_listener.h.
//
// Files that other programs may rewrite in place: runs hold byte offsets into whatever disk
// file they name, and the store trusts them. The loader makes that safe, either by working
// from a private copy of the user's file or by comparing file stamps before trusting old
// offsets; the store itself needs nothing more than runs that can point into any disk file.

#include <cstdint>
#include <string>
#include <string_view>

#include "buffers/file_buffer.h"

namespace codalith {

// Bytes of a line's text that GetLine returns; also the most typing will produce.
inline constexpr int32_t kMaxReadLine = 2040;
// Bytes of a line's text that GetLineShort returns.
inline constexpr int32_t kMaxShortLine = 250;
// Room of a LineText (a zero byte follows the text).
inline constexpr int32_t kLineTextRoom = 2048;
// The character index meaning "to the end of the line".
inline constexpr int32_t kEndOfLine = 2046;
inline constexpr int32_t kLinesPerLoadRun = 500;
inline constexpr int64_t kMaxLoadLines = 2'147'483'647;  // a load stops before reaching it
inline constexpr int64_t kMaxLinesAfterInsert = 2'147'483'637;
// The longest text of one stored line (its terminator must still fit in 32 bits).
inline constexpr uint64_t kMaxLineBytes = 0xFFFFFFFFull - 2;

// A line as the fixed-size callers hold it: a length, the characters and a zero byte.
struct LineText {
  int32_t length = 0;
  char text[kLineTextRoom + 1] = {};
  std::string_view view() const { return {text, static_cast<size_t>(length)}; }
  // Copies at most kLineTextRoom bytes; false when `s` had to be cut.
  bool Set(std::string_view s);
};

// --- Set-up ----------------------------------------------------------------------------------

// Makes `scratchFile` (an open disk file, made by start-up) the file that changed lines are
// appended to. Undo files and own backing files are made in `tempDirectory`, by default the
// scratch file's folder. Any buffers left from an earlier set-up are freed first.
bool InitLineStore(int scratchFile, std::string_view tempDirectory = {});
// Frees every buffer and forgets the pending line and the cursor (tests, the end of a run).
void ShutdownLineStore();
int ScratchFile();
const std::string& TempDirectory();

// --- Reading ---------------------------------------------------------------------------------

int32_t LineCount(const FileBuffer& buffer);
int32_t LastLineIndex(const FileBuffer& buffer);  // 0 for an empty buffer
// The line without its terminator, cut to kMaxReadLine bytes. A negative index, or one at or
// past the line count, gives an empty line. When the bytes cannot be read, `out` holds as many
// question marks as bytes arrived (for display only) and the result is false: code that
// writes a user's file must not go on with it.
bool GetLine(FileBuffer& buffer, int32_t line, LineText& out);
// The same, cut to kMaxShortLine bytes.
bool GetLineShort(FileBuffer& buffer, int32_t line, std::string& out);
// The whole text of the line, of any length; false (and `out` empty) when it cannot be read.
bool GetLineBytes(FileBuffer& buffer, int32_t line, std::string& out);
// The text plus its terminator, exactly the bytes stored; false when they cannot be read.
bool GetStoredBytes(FileBuffer& buffer, int32_t line, std::string& out);
// Bytes of the line's text (its terminator excluded); 0 outside the text.
uint32_t LineLength(const FileBuffer& buffer, int32_t line);
// Bytes the line takes in its disk file, terminator included; 0 outside the text.
uint32_t StoredLength(const FileBuffer& buffer, int32_t line);
LineEnd LineEndOf(const FileBuffer& buffer, int32_t line);
// The sum of the stored lengths of the lines before `line`.
uint64_t ByteOffsetOfLine(const FileBuffer& buffer, int32_t line);
struct LinePosition {
  int32_t line = 0;
  uint32_t offset = 0;  // within the line
};
// The line that holds byte `offset` of the text; past the end, the line count and 0.
LinePosition LineAtByteOffset(const FileBuffer& buffer, uint64_t offset);

// Where the bytes of a line lie (for saving and recovery): its disk file and offset. For the
// pending line, file is -1.
struct LineLocation {
  int file = -1;
  uint32_t offset = 0;
  bool changed = false;
};
LineLocation LocateLine(const FileBuffer& buffer, int32_t line);
// Forgets the sequential-read cursor and the run-search memory.
void ForgetLineCursor();

// --- Changing lines --------------------------------------------------------------------------

// Replaces the text of one line, keeping its terminator and the marks on it (opens a bracket).
bool ReplaceLine(FileBuffer& buffer, int32_t line, std::string_view text);
// Inserts before `index` (== line count appends); the new line ends with the buffer's
// newLineEnd, or with `end`.
bool InsertLine(FileBuffer& buffer, int32_t index, std::string_view text);
bool InsertLine(FileBuffer& buffer, int32_t index, std::string_view text, LineEnd end);
// Deletes `count` lines from `first`; 0 succeeds at once.
bool DeleteLines(FileBuffer& buffer, int32_t first, int32_t count);
// Copies `count` lines from `first` of `source` to `targetIndex` of `target`, after deleting
// `replace` lines there, inside a bracket on `target`. No text moves: the new runs point at
// the source's bytes, with the changed bit `changed`. The source lines are taken as they are
// before the call (source and target may be the same buffer).
bool CopyLines(FileBuffer& source, int32_t first, int32_t count, FileBuffer& target,
               int32_t targetIndex, int32_t replace, bool changed);
// Zero lines.
bool ClearBuffer(FileBuffer& buffer);

// Restore Lines at `line`: brings back the original lines of the changed block around it, or
// the lines deleted just before it.
bool RestoreOriginalLines(FileBuffer& buffer, int32_t line);
// Before disk file `file` is closed: every other buffer's runs (and, where needed, undo
// snapshots) that point into it are moved to copies in the scratch file.
bool DetachDiskFile(int file, FileBuffer* closing);

// Indexes bytes [start, end) of disk file `file` as the buffer's lines, replacing its runs
// (-1, -1: the whole file, a run every kLinesPerLoadRun lines). Lines end at a line feed
// (CR LF when a carriage return precedes it); a last line without one is copied to the
// scratch file with the buffer's newLineEnd added and flag kBufLastLineTerminated is cleared.
// On failure the buffer is left as it was.
bool LoadLines(FileBuffer& buffer, int file, int64_t start, int64_t end);

// Fast appending: BeginBulkAppend opens a bracket, BulkAppendLine writes each line to the
// scratch file, EndBulkAppend adds one run for them and closes the bracket.
bool BeginBulkAppend(FileBuffer& buffer);
bool BulkAppendLine(FileBuffer& buffer, std::string_view text);
bool EndBulkAppend(FileBuffer& buffer);

// --- The pending line (typing) ---------------------------------------------------------------

// Makes `line` the pending line and gives its text. False when it cannot be read.
bool BeginLineEdit(FileBuffer& buffer, int32_t line, std::string& text);
// New text for the pending line, kept in memory; sends LinesChanged.
bool SetPendingText(std::string_view text);
// Appends the pending line to the scratch file. False (the line stays pending) on failure.
bool WritePendingLine();
FileBuffer* PendingLineOwner();
int32_t PendingLineIndex();

// --- Checks ----------------------------------------------------------------------------------

// True when every invariant of file_buffer.h and run_table.h holds for the buffer (and the
// pending line). Debug builds assert it after every change.
bool CheckInvariants(const FileBuffer& buffer);

}  // namespace codalith
