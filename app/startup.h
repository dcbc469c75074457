#pragma once
// Start-up in its fixed order, the frame placement, the first-run questions, and the whole
// life of the program (start-up, main loop, clean-up).

#include <string>
#include <vector>

namespace codalith {

struct App;

// Runs the program with its command-line arguments (without the program name) and returns the
// exit code. A start-up failure shows its message and returns 1.
int RunProgram(App& app, const std::vector<std::string>& args);

// The start-up steps up to the main loop. False when start-up failed (message shown).
bool StartUp(App& app, const std::vector<std::string>& args);

// WindowRect and WindowShow: read at start, written at exit.
void SaveFramePlacement(App& app);

// The first-run questions, when newsetup.ini exists in the program directory.
void FirstRunSetup(App& app);

}  // namespace codalith
