#pragma once
// The option dialogs of the general and display option words: "General Options...",
// "File Options...", "Display Options..." with its "Character Spacing Options", and the
// configuration commands "Load Configuration..." and "Save Configuration...".

#include "base/command_row.h"

namespace codalith {

CommandStatus HandleGeneralOptions(App& app, CommandNumber command);
CommandStatus HandleFileOptions(App& app, CommandNumber command);
CommandStatus HandleDisplayOptions(App& app, CommandNumber command);
// "Status Bar": shows or hides the status bar (display option bit 2).
CommandStatus HandleStatusBar(App& app, CommandNumber command);
CommandStatus HandleLoadConfiguration(App& app, CommandNumber command);
CommandStatus HandleSaveConfiguration(App& app, CommandNumber command);

// "Character Spacing Options" on its own (the Display Options dialog opens it): true after OK.
bool RunCharacterSpacingDialog(App& app);

}  // namespace codalith
