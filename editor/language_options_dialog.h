#pragma once
// Language Options... and the Language Keywords dialog: which words syntax colouring marks in
// each language, and in which colour style. The keywords dialog edits a sorted copy of the
// language's table; OK installs it, Cancel drops it. Words are added, deleted, reset to the
// built-in table, imported (replacing or merging) and exported as keyword files.

#include "base/command_row.h"
#include "parse/language.h"

namespace codalith {

struct App;

CommandStatus HandleLanguageOptions(App& app, CommandNumber command);

// The Language Keywords dialog for one language; true when OK installed the edited table.
bool RunLanguageKeywordsDialog(App& app, Language language);

}  // namespace codalith
