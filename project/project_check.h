#pragma once
// A full check of a project's files (--check): every stored invariant of N.PR, N.PS and N.PI,
// read without changing anything. What a normal open and the lookups verify is what they use;
// this reads every record, walks every chain and compares both indexes with the records.

#include <cstdint>
#include <string>
#include <vector>

namespace codalith {

struct ProjectCheck {
  bool opened = false;                // N.PR could be found at all
  std::vector<std::string> problems;  // one line each, naming the file they were found in
  uint64_t files = 0;                 // live FileRecords
  uint64_t symbols = 0;               // SymbolRecords the chains reach
};

// Checks the project named N (the full path without extension).
ProjectCheck CheckProject(const std::string& name);

}  // namespace codalith
