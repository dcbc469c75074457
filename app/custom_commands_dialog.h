#pragma once
// The Custom Commands dialog (row 55): the list of custom commands, the fields and boxes of the
// selected one, and the buttons that add, change, remove and run it or take it to the key and
// menu assignments.

#include "base/command_row.h"

namespace codalith {

struct App;

CommandStatus HandleCustomCommands(App& app, CommandNumber command);

}  // namespace codalith
