#pragma once
// The Base project: BASE in the program directory, a project every installation has so that
// lookups can fall back to it through the project symbol path. Start-up makes sure it exists.

#include <string>

namespace codalith {

struct App;

// The Base project's name N (the program directory's BASE).
std::string BaseProjectName(const App& app);

// Creates the Base project when the project directory file has no record of it ("Creating the
// Base project..." in the status bar) and closes it again. False when it had to be created
// and could not be.
bool EnsureBaseProject(App& app);

}  // namespace codalith
