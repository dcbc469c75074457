#pragma once
// Syntax Color... (408): the colour of each colour style and the "Syntax Coloring" switch.
// Every change applies at once (the windows are redrawn and the configuration marked
// changed); Cancel puts back the style table and the switch as they were when it opened.

#include "base/command_row.h"

namespace codalith {

struct App;

inline constexpr char kSyntaxColorTitle[] = "Syntax Color";
inline constexpr char kResetStylesQuestion[] =
    "Are you sure you want to return to the default style settings?";

CommandStatus HandleSyntaxColor(App& app, CommandNumber command);

}  // namespace codalith
