#pragma once
// The commands that search and replace in the current file, and the operations other features
// share with them: one search in the current window, the word at the cursor as a pattern.
//
// The Search and Replace dialogs (search_dialog.h) are shown through the front end; what they
// answer is carried out in search_dialog_commands.cc: the pattern becomes current, the options
// are stored, and the search, the listing of all matches into the results buffer, the replace
// run or the multi-file command follows. The strings typed into them, and the words Search for
// Selection and Load Search String take, go into the edit history (edit_history.h); the
// pattern field starts with the latest one when no pattern is current.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/command_row.h"

namespace codalith {

struct App;
struct DocumentWindow;

inline constexpr char kPatternNotFound[] = "Pattern not Found";
inline constexpr char kNoSearchPattern[] = "No search pattern specified";
inline constexpr std::size_t kMaxSelectedWordLength = 2047;
inline constexpr std::size_t kMaxDialogWordLength = 59;

// One search in the current window with the current options (direction, wrap, case, regular
// expressions, whole words, select when found). Uses and clears the one-shot line range.
// True when found; otherwise "Pattern not Found" (not after a cancel or a bad pattern).
bool SearchCurrent(App& app, std::string_view pattern);

// The selected text when the selection lies within one line and is not empty (widened to whole
// words when `widen`), otherwise the word at the cursor (or, when the character at the cursor
// is not a word character, the word ending just before it). Trailing blanks and tabs are
// dropped and the text is cut to `maxLength` bytes at a character boundary. With `select`,
// the text found is selected in the window. False (and `out` empty) when there is none.
bool GetSelectedWord(DocumentWindow& window, std::string& out, bool select, bool widen,
                     std::size_t maxLength);

// Whether the Search and Replace dialogs start with "Selection" checked for this window.
bool SelectionScopeApplies(const DocumentWindow& window);

// Search Forward (42), Search Backward (150).
CommandStatus HandleSearchAgain(App& app, CommandNumber command);
// Search Forward for Selection (277), Search Backward for Selection (278), Load Search String
// (279).
CommandStatus HandleSearchForSelection(App& app, CommandNumber command);
// Search... (62).
CommandStatus HandleSearchDialog(App& app, CommandNumber command);
// Replace... (63).
CommandStatus HandleReplaceDialog(App& app, CommandNumber command);
// Renumber... (100).
CommandStatus HandleRenumber(App& app, CommandNumber command);
// Go To Line... (66).
CommandStatus HandleGoToLine(App& app, CommandNumber command);

}  // namespace codalith
