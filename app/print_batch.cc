/*
 * Runs a windowless print to PDF. RunPrintToPdf pulls --print and --pdf with their values out of
 * the arguments, starts the program with the rest, prints, then requests exit and cleans up.
 * CleanUp follows StartUp whether it succeeds or fails.
 */
#include "app/print_batch.h"

#include "app/shutdown.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "base/last_error.h"
#include "editor/print_job.h"

namespace codalith {

bool HasPrintOptions(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--print") return true;
  return false;
}

int RunPrintToPdf(App& app, const std::vector<std::string>& args) {
  std::string file, pdf;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A repeated option keeps its last value. Either option as the final argument is a malformed
    // command line and gives status 2.
    if ((a == "--print" || a == "--pdf") && i + 1 < args.size()) {
      (a == "--print" ? file : pdf) = args[++i];
    } else if (a == "--print" || a == "--pdf") {
      AlertF(AlertKind::Error, "%s needs a file name.", a);
      return 2;
    } else {
      rest.push_back(a);
    }
  }
  if (file.empty() || pdf.empty()) {
    Alert(AlertKind::Error, "--print FILE needs --pdf OUT.pdf without a window.");
    return 2;
  }
  if (!StartUp(app, rest)) {
    if (HasLastError())
      AlertF(AlertKind::Error, "Codalith cannot initialize: %s", GetLastError().text);
    CleanUp(app);
    return 1;
  }
  std::string reason;
  const bool ok = PrintFileToPdf(app, file, pdf, &reason);
  if (!ok) AlertF(AlertKind::Error, "Cannot print %s: %s.", file, reason);
  RequestExit(app);
  CleanUp(app);
  return ok ? 0 : 1;
}

}  // namespace codalith
