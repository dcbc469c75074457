/*
 * Builds the list of assignable commands and turns it into text lines for a key list or a command
 * list, which HandleCreateKeyList hands to a new document. Built-in rows come first, then named
 * commands looked up without creating user commands. A stable case-blind sort by name merges the
 * two groups.
 */
#include "app/key_lists.h"

#include <algorithm>
#include <cctype>

#include "base/command_numbers.h"
#include "base/format.h"
#include "base/key_code.h"
#include "core/app.h"
#include "core/key_table.h"

namespace codalith {
namespace {

// Compares byte by byte after std::tolower, so "abc" sorts before "ABD", and names equal ignoring
// case keep their input order under the stable sort.
bool NameLess(const CommandListEntry& a, const CommandListEntry& b) {
  return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                      [](char x, char y) {
                                        return std::tolower(static_cast<unsigned char>(x)) <
                                               std::tolower(static_cast<unsigned char>(y));
                                      });
}

// The existing user command that calls `name`, without creating one.
CommandNumber ExistingNamedCommand(const UserCommandList& list, const std::string& name) {
  // Slots are numbered from kFirstUserCommand; an empty slot is skipped, and 0 means the name has
  // no user command yet.
  for (size_t i = 0; i < list.SlotCount(); ++i) {
    CommandNumber number = kFirstUserCommand + static_cast<CommandNumber>(i);
    const UserCommand* c = list.Get(number);
    if (c && c->baseRow == kBaseNamedCommand && c->name == name) return number;
  }
  return 0;
}

std::vector<std::string> ListLines(const char* header, const std::vector<CommandListEntry>& cmds,
                                   const KeyTable* keys) {
  std::vector<std::string> lines;
  lines.push_back(Format(header, "Commands"));
  lines.emplace_back();
  for (const CommandListEntry& c : cmds) {
    // The name is padded or cut to 28 characters so the ":" column lines up with the header's
    // "%-28s"; a command without a number lists no keys.
    std::string line = Format("%-28.28s  :  ", c.name);
    if (keys) {
      std::vector<uint32_t> codes =
          c.command != 0 ? keys->KeysForCommand(c.command) : std::vector<uint32_t>{};
      for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) line += ", ";
        line += KeyName(codes[i]);
      }
    } else {
      line += c.description;
    }
    lines.push_back(std::move(line));
  }
  lines.emplace_back();
  return lines;
}

}  // namespace

std::vector<CommandListEntry> AssignableCommands(App& app) {
  std::vector<CommandListEntry> list;
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = app.dispatcher.rowLookup(row);
    if (r.windowKind != WindowKind::General || r.hidden || r.name[0] == '\0') continue;
    list.push_back({row, r.name, r.description});
  }
  // Every named command shares the description of the kBaseNamedCommand row.
  const char* description = app.dispatcher.rowLookup(kBaseNamedCommand).description;
  for (const std::string& name : app.namedCommands->Names(app))
    list.push_back({ExistingNamedCommand(app.dispatcher.userCommands, name), name, description});
  std::stable_sort(list.begin(), list.end(), NameLess);
  return list;
}

std::vector<std::string> KeyListLines(const std::vector<CommandListEntry>& commands,
                                      const KeyTable& keys) {
  return ListLines("%-28s  :  Key Assignments", commands, &keys);
}

std::vector<std::string> CommandListLines(const std::vector<CommandListEntry>& commands) {
  return ListLines("%-28s  :  Description", commands, nullptr);
}

CommandStatus HandleCreateKeyList(App& app, CommandNumber command) {
  // Any command number other than kCmdCreateKeyList makes the command list.
  const bool keyList = command == kCmdCreateKeyList;
  std::vector<CommandListEntry> commands = AssignableCommands(app);
  std::vector<std::string> lines =
      keyList ? KeyListLines(commands, app.keys) : CommandListLines(commands);
  return app.documents->NewDocumentWithLines(app, keyList ? "KEYLIST.TXT" : "Command List", lines)
             ? CommandStatus::Done
             : CommandStatus::Failed;
}

}  // namespace codalith
