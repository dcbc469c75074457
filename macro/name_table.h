#pragma once
// The name table of the macro language: which command-table row a name in a macro calls.
// A hash table of 301 buckets over the rows of window kinds 0 (editor commands) and 1 (macro
// functions and keywords), chained per row, then the list of alternative spellings, and a
// one-entry cache of the last name looked up.
//
// A name's hash is the negated sum of its characters, each with its 0x20 bit set except `_`, a
// blank counting as `_`, stopping at "..". A row matches a name when the characters agree
// without regard to case, a blank in the row's name matching `_`, and the row's name may go
// on with ".." after the name ends (`Search` finds "Search..."). Hidden rows that are not
// macro rows never match, nor do rows without a name.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_row.h"

namespace codalith {

class MacroNameTable {
 public:
  static constexpr int kBuckets = 301;
  using RowLookup = const CommandRow& (*)(CommandNumber row);

  // Builds the table over the rows the lookup gives.
  void Build(RowLookup rows);
  bool built() const { return rows_ != nullptr; }

  std::optional<CommandNumber> Find(std::string_view name);

  static int32_t Hash(std::string_view name);

 private:
  bool Matches(CommandNumber row, std::string_view name) const;

  RowLookup rows_ = nullptr;
  std::array<int32_t, kBuckets> heads_{};
  std::vector<int32_t> links_;  // per row: the next row of its bucket, or -1
  std::string lastName_;
  std::optional<CommandNumber> lastRow_;
  bool lastValid_ = false;
};

}  // namespace codalith
