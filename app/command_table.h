#pragma once
// The fixed table of built-in commands: 422 rows, row number = command number. Each row
// carries its masks (tested against the context flags of command_context.h), its name and
// description, its window kind, the hidden flag, its handler (absent for rows whose feature
// has none) and, for macro-language rows, the argument signature.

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

inline constexpr CommandNumber kBuiltinCommandCount = 422;
inline constexpr CommandNumber kFirstUserCommand = 2000;
inline constexpr CommandNumber kMenuSeparator = 0xFFFFFFFFu;

// Row `row` of the table; row must be below kBuiltinCommandCount.
const CommandRow& CommandTableRow(CommandNumber row);

}  // namespace codalith
