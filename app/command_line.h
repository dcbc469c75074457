#pragma once
// The editor's command line: file names with +line, +file, and the options -f symbol,
// -p project, -pc, -pt, -u, -ub, plus .CF and .WK files. On Linux an argument that starts with
// '/' is a path, so options are accepted only in their '-x' form.

#include <string>
#include <vector>

namespace codalith {

struct App;

struct CommandLineResult {
  bool namedFileOrSymbol = false;  // a file or a -f symbol was named (workspace windows stay shut)
  bool synchronize = false;        // -u or -ub
  bool exitAfterSync = false;      // -ub
  bool projectOption = false;      // a -p option was given (the last project is not reopened)
};

// Whether the arguments ask for the usage text (-?): the program then ends at once.
bool WantsUsage(const std::vector<std::string>& args);
// Whether any argument is a -p option (-p, -pt; not -pc).
bool HasProjectOption(const std::vector<std::string>& args);

// Handles the arguments left to right and then the steps after the last one (configuration,
// workspace, the -f jump, the +file activation, -u and -ub).
CommandLineResult ProcessCommandLine(App& app, const std::vector<std::string>& args);

}  // namespace codalith
