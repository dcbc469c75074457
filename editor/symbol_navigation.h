#pragma once
// Cursor commands that follow the current buffer's symbol list: Function Up and Function Down
// step between functions and methods, Select Function or Symbol selects the symbol around the
// caret together with the comment lines above it, and Select Block falls back to it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;
class SymbolList;

// The symbol extent of element `index`: whole lines from its start line to its last line. The
// start is the line after the nearest preceding symbol's end (the greatest lnFirst + line count
// not past this symbol's lnFirst) when no other symbol starts between there and this symbol;
// otherwise the symbol's own lnFirst. Comment lines between two symbols thus travel with the
// symbol that follows them.
std::pair<std::size_t, std::size_t> SymbolExtent(const SymbolList& list, std::size_t index);

// The extent of the innermost symbol containing `line` (the one with the greatest lnFirst
// whose lines hold it); failing that, of the symbol whose extent (with its comment lines)
// holds it. nullopt when there is none.
std::optional<std::pair<std::size_t, std::size_t>> SymbolExtentAtLine(const SymbolList& list,
                                                                      std::size_t line);

// Function Up (158), Function Down (159).
CommandStatus HandleFunctionStep(App& app, CommandNumber command);
// Select Function or Symbol (133).
CommandStatus HandleSelectFunctionOrSymbol(App& app, CommandNumber command);
// Select Block (131): the enclosing brackets, else the function or symbol.
CommandStatus HandleSelectBlock(App& app, CommandNumber command);

// The extent around `line` in the buffer's symbol list as it stands (no parse), in the form the
// mouse's symbol selection mode asks for.
std::optional<std::pair<int32_t, int32_t>> BufferSymbolExtentAtLine(FileBuffer& buffer,
                                                                    int32_t line);

}  // namespace codalith
