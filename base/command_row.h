#pragma once
// One row of the command table: its masks (tested against the context flags of
// command_context.h), its name and description, its window kind, the hidden flag, its handler
// (absent for rows whose feature has none) and, for macro-language rows, the argument
// signature. The table itself (app/command_table.h) belongs to the composition root, which
// knows every feature; the dispatcher is handed a row lookup.

#include <cstdint>

namespace codalith {

struct App;

using CommandNumber = uint32_t;

enum class CommandStatus : int { Done = 0, Failed = 1, Cancelled = 2 };

using CommandHandler = CommandStatus (*)(App& app, CommandNumber command);

// Window kinds of a row.
enum class WindowKind : uint8_t {
  General = 0,        // may be found by name and listed
  MacroFunction = 1,  // a macro-language function or keyword
  ToolWindow = 2,     // any tool window's own menu
  ProjectWindow = 3,
  ClipWindow = 4,
  SymbolWindow = 5,
  ContextWindow = 6,
};

struct CommandRow {
  uint32_t disableMask = 0;
  uint32_t requireMask = 0;
  const char* name = "";         // never null
  const char* description = "";  // never null
  WindowKind windowKind = WindowKind::General;
  bool hidden = false;
  CommandHandler handler = nullptr;
  const char* signature = "";  // macro rows: one letter per argument (i, s, v)
};

inline constexpr CommandNumber kBuiltinCommandCount = 423;
inline constexpr CommandNumber kFirstUserCommand = 2000;
inline constexpr CommandNumber kMenuSeparator = 0xFFFFFFFFu;

}  // namespace codalith
