#pragma once
// The jump history: the positions that jumps leave and reach (definitions, links, search
// results, Go To Line, ...), so that Go Back and Go Forward can return along the path.
//
// A circular list of at most 100 entries and a current index (-1 while empty). An entry names a
// buffer and the number of a selection-history mark in it (search/mark_lists.h): the position
// moves with the text and is gone once its line is deleted or its buffer closed; Go Back and
// Go Forward step over entries that are gone. Recording after going back overwrites the entry
// Go Forward would have reached next.
//
// The history is the program's, like the buffers its entries name; ResetJumpHistory empties
// it for tests.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr int32_t kJumpHistorySize = 100;

void RecordJumpPosition(FileBuffer& buffer, int32_t line, uint32_t column);
// The current window's selection start, when there is a current file.
void RecordCurrentPosition(App& app);
// Removes every entry of the buffer (it is being closed).
void ForgetBufferHistory(const FileBuffer& buffer);
void ResetJumpHistory();

// The number of entries, and the position of the current entry (false when there is none).
int32_t JumpHistorySize();
bool CurrentJumpPosition(FileBuffer** buffer, int32_t* line, uint32_t* column);

// The history as workspace and recovery files keep it ("selection history" section):
//
//   header (32 bytes): u32 entries n, i32 current index, i32 newest index, u32 toggle flag,
//                      u32 capacity (100), 12 zero bytes
//   n × entry:         i32 buffer identity (of the file's BufferEntry), u32 history mark number
//
// little-endian. Entries of buffers the file does not hold (identity 0) are left out.
std::string EncodeJumpHistory(const std::function<int32_t(const FileBuffer*)>& identityOf);
// Replaces the history by a stored one; entries whose buffer did not come back are dropped, and
// a section that does not parse leaves the history empty.
void RestoreJumpHistory(std::string_view bytes,
                        const std::function<FileBuffer*(int32_t)>& bufferOf);

// Every checkpoint of the current buffer (the start of an edit) records the position first.
// RegisterJumpHistory binds that to the application; UnregisterJumpHistory, before the
// application goes, unbinds it and empties the history.
void RegisterJumpHistory(App& app);
void UnregisterJumpHistory();

// Go Back (43), Go Forward (106), Go Back Toggle (107).
CommandStatus HandleJumpHistory(App& app, CommandNumber command);

}  // namespace codalith
