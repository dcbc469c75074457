#pragma once
// Apply Result Edits: the user edits the text of result lines in SEARCH.OUT (the part after
// the "NAME:NUMBER:" pieces) and the command writes each changed line back to the line its
// link leads to. Each result line's pieces and found text are noted when the line is made, so
// that the command can tell what the user changed and whether the file's line still holds the
// text the search found:
//
//   - unchanged result lines, and lines whose pieces were edited, are left alone;
//   - a line whose target no longer holds the found text (or whose link is gone) is refused
//     and named in the report, and nothing is written to it;
//   - open files are edited in place, one undo step per file; files that are not open are
//     opened without a window, changed, saved and closed again.

#include <cstdint>
#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

// The command's row: 140, the one general row the first table left empty.
inline constexpr CommandNumber kCmdApplyResultEdits = 140;

inline constexpr char kMsgResultEditsApplied[] = "%d result edits applied";
inline constexpr char kMsgResultEditsRefused[] =
    "%d result edits applied.  These lines were not changed, because their files changed "
    "since the search:\n%s";

// The result line `line` of `results` (which has a link there) lists `text` after `pieces`.
void NoteResultLine(const FileBuffer& results, int32_t line, std::string pieces, std::string text);
// Forgets what was noted for the results buffer (it is emptied or closed).
void ForgetResultLines(const FileBuffer& results);

// Apply Result Edits: the current buffer when it is a results buffer, else the open SEARCH.OUT.
CommandStatus HandleApplyResultEdits(App& app, CommandNumber command);

}  // namespace codalith
