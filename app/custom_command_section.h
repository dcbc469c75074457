#pragma once
// The custom commands' section of the configuration file: the program's set written and read
// through the set's own stored form (editor/custom_command_set.h).

namespace codalith {

void RegisterCustomCommandSection();

}  // namespace codalith
