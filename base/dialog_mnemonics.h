#pragma once
// Mnemonic letters of a dialog's controls: each control that can take one gets a letter or digit
// of its label that no other control of the dialog has. Labels that mark their own letter with
// '&' choose first, then shorter labels before longer ones.

#include <string>
#include <vector>

#include "base/dialog_template.h"

namespace codalith {

// For each control, the position of its mnemonic character in its label with the '&' removed,
// or -1.
std::vector<int> AssignMnemonics(const std::vector<ControlRecord>& controls);

// The label without its '&' marker.
std::string LabelWithoutMarker(const char* text);

}  // namespace codalith
