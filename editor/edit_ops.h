#pragma once
// The operations that change text at a position: deleting a range, copying a range of one
// buffer into another, splitting and joining lines, column blocks, cut/copy/paste through a
// buffer and the system clipboard, and indenting. Each opens its own edit bracket (nested in
// the caller's, when there is one) and returns false after a failure that the bracket rolls
// back and reports.
//
// Line lengths. The line store keeps lines of any length, but the readers that display and
// type cut a line at kMaxReadLine bytes. Operations that build a line out of shorter ones for
// the user (Join Lines, joins by Backspace and Delete Character, Indent Right, typing) refuse
// to make a line longer than kMaxJoinedLine; operations that move existing text (delete,
// paste, copy) keep every byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "buffers/selection.h"

namespace codalith {

struct FileBuffer;
struct DocumentWindow;
struct SpecialBuffers;

// The longest line that a join or an indent may produce.
inline constexpr uint32_t kMaxJoinedLine = 2040;

// Deletes the text of `range` (normalized first). A range end past its line's length includes
// the terminator; a range from index 0 through a terminator takes whole lines. The range
// becomes a caret at its start, clamped to the buffer.
bool DeleteRange(FileBuffer& buffer, EditRange& range);

// Replaces `target` range of `target` by the text of `source` range of `source`. Whole lines
// are copied as runs (CopyLines, marked changed). On return `targetRange` covers the inserted
// text. When the target was empty, its kBufLastLineTerminated flag tells whether the copied
// text ends with a terminator; a target that had lines keeps its own last-line flag.
bool CopyRange(FileBuffer& source, const EditRange& sourceRange, FileBuffer& target,
               EditRange& targetRange);

// The range covering the whole text of a buffer (through its last terminator when it has one).
EditRange WholeBufferRange(const FileBuffer& buffer);

// Whether the new line of a split takes the split line's indentation.
enum class SplitIndent : uint8_t { None, Copy };
// Copy when the window's buffer has "Auto Indenting" on.
SplitIndent SplitIndentOf(const DocumentWindow& window);

// Breaks `line` at `index`. With SplitIndent::Copy, the new line starts with the leading blanks
// of the split line and the blanks right after the split point are dropped. `newCaret`
// (optional) receives the index on the new line after the indentation.
bool SplitLine(FileBuffer& buffer, int32_t line, uint32_t index, SplitIndent indent,
               uint32_t* newCaret = nullptr);

// Joins `line` with the next line. With `tidy`, the trailing blanks of `line` become one space
// and the next line's leading blanks are dropped. Refused with "Join operation results in a
// line that exceeds the maximum length." when the result would pass kMaxJoinedLine (and its
// checkLimit is set). `joinPoint` receives the old length of `line`.
bool JoinLine(FileBuffer& buffer, int32_t line, bool tidy, uint32_t* joinPoint = nullptr,
              bool checkLimit = true);

// Column blocks: the indexes of a column selection's bounds on one line of its window.
struct ColumnSpan {
  uint32_t first = 0;
  uint32_t lim = 0;
};
ColumnSpan ColumnSpanOnLine(const DocumentWindow& window, int32_t line);
// Removes the column block of the window's selection; the caret ends at the first line's start.
bool DeleteColumns(DocumentWindow& window);
// Inserts the lines of `source` (a whole buffer) into consecutive lines of `target` from
// `line`, each at the pixel x of (line, index) converted per line; missing lines are added.
bool PasteColumns(FileBuffer& source, const DocumentWindow& window, FileBuffer& target,
                  int32_t line, uint32_t index);

// Deletes the window's selection (stream or column) inside a bracket; the selection becomes a
// caret at its start.
bool DeleteSelection(DocumentWindow& window);

// The target's text becomes the window's selected text. Refused with "Can't copy to the same
// file buffer." when the selection is in `target`. kBufColumnBlock records a column selection.
// A copy into the Clipboard buffer reaches the system clipboard once the caller publishes it
// (PublishClipboard).
bool CopyToBuffer(const DocumentWindow& window, FileBuffer& target);
// Replaces the window's selection by the whole text of `source` (a column block is pasted as
// columns). Refused with "Can't paste to the same file buffer." when the selection is in
// `source`. The window's selection becomes a caret after the pasted text.
bool PasteFromBuffer(FileBuffer& source, DocumentWindow& window);

// Drag and drop: the window's selection is copied into `scratch` (the Scratch buffer); when
// moving it is deleted (in the same buffer a drop position after it is corrected by the bytes
// removed, one inside it becomes its start); then the text is inserted at (line, index) of
// `target`. On success `dropped` covers the inserted text. Brackets on both buffers close
// before return.
bool MoveSelection(FileBuffer& scratch, DocumentWindow& window, FileBuffer& target, int32_t line,
                   uint32_t index, bool move, EditRange* dropped);

// The system clipboard's text for the Clipboard buffer: every line followed by CR LF, the last
// one only when the buffer's last line is terminated.
std::string RenderSystemClipboard(FileBuffer& clipboard);
// Hands the Clipboard buffer's text to the system clipboard.
void PublishClipboard(SpecialBuffers& special);
// Replaces the Clipboard buffer's text by the system clipboard's. Lines end at CR LF, CR or
// LF; a zero byte ends the text. False when the buffer could not be filled.
bool ImportSystemClipboard(SpecialBuffers& special);
// Imports the system clipboard when it holds text that this program did not put there.
void SyncClipboardFromSystem(SpecialBuffers& special);

// Indent Right / Indent Left on every non-empty line of the window's selection.
bool IndentLines(DocumentWindow& window, bool right);

// Reform Paragraph around the window's selection.
bool ReformParagraph(DocumentWindow& window);

// Reads a whole line; records a read failure with EditFailure.
bool ReadLine(FileBuffer& buffer, int32_t line, std::string& out);

}  // namespace codalith
