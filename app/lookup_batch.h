#pragma once
// The project queries of the command line, answered from the database alone (no window, no
// open files, no start-up):
//
//   codalith --batch -p NAME --lookup SYMBOL   the definitions Jump To Definition would offer,
//                                              one a line: NAME TAB TYPE TAB FILE TAB LINE
//                                              (the full path, the name's line from 1); exit
//                                              0 when found, 1 when not
//   codalith --batch -p NAME --symbol-list     the symbol list file's lines for every symbol
//                                              of the project's index
//   codalith --batch -p NAME --check           every stored invariant of the project's files
//                                              checked, each problem a line; exit 0 when
//                                              sound, 1 when damaged
//
// The lookup searches the project, then the projects of the symbol path and the Base project
// in the program directory, quietly. Exit 2 when the arguments or the project are wrong, or
// when a lookup or the list found the project's files damaged (said on stderr).

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace codalith {

// nullopt when the arguments ask for neither query; otherwise the exit status.
std::optional<int> RunProjectQueryMode(const std::vector<std::string>& args, std::FILE* out,
                                       std::FILE* err);

}  // namespace codalith
