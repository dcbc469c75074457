#pragma once
// Document Options...: edits the table of document types one type at a time. A drop-down list
// picks the type; its name, file filter, editing and status-bar options, parsing choices and
// fonts fill the fields; "Change" stores them over the type of that name, or "Add"s a type
// under a new name; "Remove" takes a type out. Leaving an edited type asks whether to store it.
// When a type changed, the configuration is marked changed, every open file takes its type
// again (its symbols are read again) and the windows are redrawn.

#include "base/command_row.h"

namespace codalith {

struct App;

CommandStatus HandleDocumentOptions(App& app, CommandNumber command);

}  // namespace codalith
