#pragma once
// The symbol lookup commands: Jump To Definition, Symbol Info..., the two symbol browsers,
// Complete Symbol, and the symbol list file SYMLIST.TXT; plus the command line's lookups: the
// -f SYMBOL jump (JumpToSymbolNamed) and a bare name with a project open
// (OpenSymbolOrProjectFile).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/command_row.h"
#include "project/lookup_request.h"
#include "project/symbol_browser.h"
#include "project/symbol_info_dialog.h"
#include "project/symbol_location.h"

namespace codalith {

struct App;

inline constexpr char kMultipleDefinitions[] = "Multiple Definitions";
inline constexpr char kMsgNotSetupToParse[] =
    "The current file is not setup to be parsed.  See Document Options.";
inline constexpr char kMsgUnableToParse[] = "Unable to parse symbols from %s";
inline constexpr char kSymbolListName[] = "SYMLIST.TXT";
inline constexpr char kCreatingSymbolList[] = "Creating Symbol List File...";

// Jumps to the definition of `symbol` (the command line's -f): open files first, then the
// projects; nothing happens when it is not found.
void JumpToSymbolNamed(App& app, const std::string& symbol);
// A bare name on the command line, with a project open, that is not a file of the start-up
// folder: a project file of that name is opened at `line`, a symbol is jumped to.
void OpenSymbolOrProjectFile(App& app, const std::string& name, int line);

CommandStatus HandleJumpToDefinition(App& app, CommandNumber command);  // 86
CommandStatus HandleSymbolInfo(App& app, CommandNumber command);        // 82
CommandStatus HandleBrowseSymbols(App& app, CommandNumber command);     // 61, 105
CommandStatus HandleCompleteSymbol(App& app, CommandNumber command);    // 411

// Find definitions, then one of them: the only one; among several the first for a quiet call
// (marked kLocFirstOfSeveral), else the one chosen in "Multiple Definitions" (Select, Info..,
// Cancel). nullopt when nothing was found or the choice was cancelled (`cancelled` tells).
std::optional<SymbolLocation> FindOneDefinition(App& app, const LookupRequest& request,
                                                uint32_t flags, bool* cancelled = nullptr);

// Look Up References for a name, with the stored "Touch files and cause recompile" choice.
CommandStatus LookUpReferences(App& app, const std::string& name);

// After Symbol Info on an opened location: Jump goes there, References looks the name up, and
// otherwise (and before References) the buffer opened for the location is released unless
// Leave File Open was checked. Cancelled for Close.
CommandStatus FinishSymbolInfo(App& app, SymbolLocation& location, InfoChoice choice);

// The heading and one line per row, in the file's fixed columns.
std::string SymbolListHeading();
std::string SymbolListLine(const SymbolListRow& row);
// Every symbol of a project's index, in index order.
std::vector<SymbolListRow> ProjectSymbolRows(ProjectHandle h);
// Writes the rows into the buffer SYMLIST.TXT (cleared first, or made) and shows it. False
// when cancelled or the buffer cannot be made.
bool WriteSymbolListFile(App& app, const std::vector<SymbolListRow>& rows);

}  // namespace codalith
