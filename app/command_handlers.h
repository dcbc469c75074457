#pragma once
// Handlers of the command table that belong to the application core. Feature folders declare
// their own handlers in their own headers; the table (command_table.cc) names them all.

#include "base/command_row.h"

namespace codalith {

CommandStatus HandleExit(App& app, CommandNumber command);                // Exit
CommandStatus HandleExitAndSuspend(App& app, CommandNumber command);      // Exit and Suspend
CommandStatus HandleEndPlatformSession(App& app, CommandNumber command);  // Exit/Restart Windows
CommandStatus HandleNotImplemented(App& app, CommandNumber command);      // placeholders
CommandStatus HandleRunByName(App& app, CommandNumber command);           // custom command or macro

}  // namespace codalith
