#pragma once
// "Create Key List" and "Create Command List": a new, unsaved document listing every command
// the user can assign, with its keys or its description.

#include <string>
#include <vector>

#include "base/command_row.h"

namespace codalith {

struct App;
class KeyTable;

struct CommandListEntry {
  CommandNumber command = 0;  // 0: a custom command or macro that has no command number yet
  std::string name;
  std::string description;
};

// The commands the user can assign keys to: built-in commands of window kind 0 that are not
// hidden and have a name, then the custom commands and macros (`app.namedCommands`),
// all sorted by name ignoring case.
std::vector<CommandListEntry> AssignableCommands(App& app);

// The lines of the key list: the header, an empty line, one line per command with its key
// names in table order joined with ", ", an empty line.
std::vector<std::string> KeyListLines(const std::vector<CommandListEntry>& commands,
                                      const KeyTable& keys);
// The same with each command's description instead of its keys.
std::vector<std::string> CommandListLines(const std::vector<CommandListEntry>& commands);

// Rows 144 ("KEYLIST.TXT") and 418 ("Command List"): hands the lines to
// `app.documents`; fails when documents cannot be made.
CommandStatus HandleCreateKeyList(App& app, CommandNumber command);

}  // namespace codalith
