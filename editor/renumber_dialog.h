#pragma once
// The Renumber dialog: the radix, and how the numbers run (Auto, Start at N, Offset N). OK with
// a field that holds no number says so and keeps the dialog open.

#include "search/renumber.h"

namespace codalith {

// True when confirmed; `settings` receives the choices.
bool RunRenumberDialog(RenumberSettings& settings);

}  // namespace codalith
