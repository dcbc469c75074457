#pragma once
// A symbol list in one line for parser tests: "NAME first-last;" per symbol, in list order.

#include <string>

#include "parse/symbol_list.h"

namespace codalith {

inline std::string SymbolExtents(const SymbolList& list) {
  std::string out;
  for (const ParsedSymbol& s : list.elements()) {
    out += s.name + " " + std::to_string(s.lnFirst) + "-" + std::to_string(s.LnLast()) + ";";
  }
  return out;
}

}  // namespace codalith
