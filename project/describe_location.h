#pragma once
// One line of text that says what and where a found symbol is, as the Multiple Definitions
// list, Symbol Info and the context window show it:
//
//   Global Variable in main.c (src) at line 12
//   Method inside CFoo in foo.cpp (src) at line 40 (12 lines)
//   Parameter inside f in main.c at line 3

#include <cstdint>
#include <optional>
#include <string>

#include "project/project_db.h"
#include "project/symbol_location.h"

namespace codalith {

// "Parameter", "Local TYPE" (other nested symbols but Member and Label), "Global Variable" (a
// file-level Variable), otherwise the type's name.
std::string LocationTypeText(const SymbolLocation& location);
// An open buffer's display name; for the current project the path relative to its folder in
// the form NAME (DIR); otherwise the full path in that form.
std::string LocationFileText(const SymbolLocation& location);
std::string DescribeLocation(const SymbolLocation& location);

// The record of the file's chain whose extent holds the line, preferring one of more than one
// line (the innermost such); `exclude` is left out. nullopt when none.
std::optional<SymbolRecord> SymbolAtLine(ProjectHandle h, int32_t fileRecord, int32_t line,
                                         int32_t exclude = -1);

}  // namespace codalith
