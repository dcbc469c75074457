#pragma once
// Project Report...: a text listing the project's files (and optionally their stored symbols)
// with chosen columns and totals, opened as a new buffer N.RPT.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_row.h"
#include "project/project_db.h"

namespace codalith {

struct App;

struct ReportOptions {
  // Files group.
  bool size = true;
  bool objSize = false;
  bool lineCount = true;
  bool date = true;
  bool normalizeNames = true;  // NAME (DIR) instead of the full path
  // Symbols group.
  bool includeSymbols = false;
  bool lineNumbers = true;
  bool parameters = false;  // kept with the options, not used by the report
  bool sortByName = true;   // else Occurence: chain order
  // Bit t for SymbolType t, bit 31 for All.
  uint32_t criteria = kReportAllKinds;
  static constexpr uint32_t kReportAllKinds = 1u << 31;

  bool operator==(const ReportOptions&) const = default;
};

// The options kept for the next report (with the configuration, once it stores them).
ReportOptions& CurrentReportOptions();

// The report's lines for project `h`.
std::vector<std::string> ProjectReportLines(App& app, ProjectHandle h,
                                            const ReportOptions& options);

// The command: the options dialog, the synchronization question, the report buffer.
CommandStatus RunProjectReport(App& app);

}  // namespace codalith
