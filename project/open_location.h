#pragma once
// Opening a found symbol: its file in a buffer, its positions checked against the text as it
// is now, and the jump that shows it in a window.
//
// A location found in the database carries the positions of the last synchronization. Before
// it is shown, a file flagged as needing symbols has them stored again, and the symbol is
// looked up again (by name and instance) in the buffer's fresh symbol list; a symbol that is
// gone is reported, never shown at a stale line.

#include <cstdint>
#include <functional>

#include "project/symbol_location.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr char kMsgUnableToOpen[] = "Unable to open \"%s\".";
inline constexpr char kMsgNoLongerExists[] = "%s no longer exists in %s.";

// Makes sure the location's file is open in a buffer and its positions are current. What it
// opens for the location (the buffer, the project) is noted in it for ReleaseLocation. False
// (reported unless the location is quiet) when the file cannot be opened or the symbol is
// gone.
bool OpenLocation(App& app, SymbolLocation& location);
// Closes what OpenLocation opened for the location, unless kLocLeaveFileOpen is set (or a
// window shows the buffer now).
void ReleaseLocation(App& app, SymbolLocation& location);
// OpenLocation, then the buffer in a window with the symbol's name selected (a file location:
// the caret at its line). The jump recorder hears the position before and after the jump.
bool JumpToLocation(App& app, SymbolLocation& location);

// The jump history's seam: called with the position a jump leaves and the one it reaches.
using JumpRecorder = std::function<void(FileBuffer& buffer, int32_t line, uint32_t index)>;
void SetJumpRecorder(JumpRecorder recorder);

}  // namespace codalith
