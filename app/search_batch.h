#pragma once
// Multi-file searches of the command line, answered without a window, open files or start-up:
//
//   codalith --batch -p NAME --search PATTERN [--word] [--regex] [--case]
//       the lines of the project's files that Search Files lists: with --word whole words
//       only, with --regex PATTERN is a regular expression, with --case letter case counts
//       (without it, case is ignored); --no-index leaves the Quick Search Index unasked
//   codalith --batch -p NAME --references SYMBOL
//       the lines Look Up References lists: SYMBOL as a plain, case-sensitive whole word
//
// One line per line found, as `grep -n` prints them: FILE:LINE:TEXT, the file's full path
// and the line counted from 1. Files are searched in the project's file-index order; a
// whole-word search for one plain word asks the project's Quick Search Index first and skips
// the files that cannot hold the word. A file that cannot be read is named on stderr ("Can't
// search FILE.").
//
// Exit status: 0 when a line was found, 1 when none was, 2 when the arguments or the project
// are wrong, the pattern does not compile, or a file could not be read.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace codalith {

// nullopt when the arguments ask for neither search; otherwise the exit status.
std::optional<int> RunSearchQueryMode(const std::vector<std::string>& args, std::FILE* out,
                                      std::FILE* err);

}  // namespace codalith
