#pragma once
// The commands that search and replace across files: Search Files..., Replace Files..., and
// the file side of Look Up References and Project-Wide Rename (whose dialogs and words come
// from the project's lookup commands).

#include <string>

#include "base/command_row.h"

namespace codalith {

struct App;
struct FileBuffer;

inline constexpr char kNamesAreSame[] = "Old and New names are the same.  Nothing was renamed.";

// Search Files... (125).
CommandStatus HandleSearchFiles(App& app, CommandNumber command);
// Replace Files... (126).
CommandStatus HandleReplaceFiles(App& app, CommandNumber command);

// Lists every line of the current project's files that holds `word` as a whole word (plain,
// case-sensitive) in a new result block. The word is trimmed (an empty one ends the command),
// entered in the edit history and made the current pattern; the search options are put back
// afterwards. With `touchFiles`, every file found is given the current time. With `into`, the
// block is written into that buffer instead of the results buffer, and not shown.
CommandStatus SearchReferences(App& app, std::string word, bool touchFiles,
                               FileBuffer* into = nullptr);

struct RenameRequest {
  std::string oldName;
  std::string newName;
  bool outputResults = true;
  bool confirmEachReplacement = false;
  bool confirmEachFile = false;
};

// Replaces the old name, as a literal case-sensitive whole word, by the new name (literally)
// in every file of the current project; with outputResults each changed line is first listed
// in a new result block.
CommandStatus RenameInProject(App& app, const RenameRequest& request);

}  // namespace codalith
