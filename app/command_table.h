#pragma once
// The fixed table of built-in commands: 422 rows, row number = command number. It names the
// handler of every feature, so it lives in the composition root.

#include "base/command_row.h"

namespace codalith {

// Row `row` of the table; row must be below kBuiltinCommandCount.
const CommandRow& CommandTableRow(CommandNumber row);

}  // namespace codalith
