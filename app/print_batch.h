#pragma once
// Printing a file to a PDF from the command line, without a window:
//
//   codalith --batch --print FILE --pdf OUT.pdf
//
// starts up as a batch run does (the page setup of the configuration, the document type's tab
// width), prints FILE into OUT.pdf as "Print..." lays it out, and ends. Exit status 0 when the
// PDF was written; 1 with a message when not; 2 for a malformed command line.

#include <string>
#include <vector>

namespace codalith {

struct App;

// Whether the arguments ask for printing (--print anywhere).
bool HasPrintOptions(const std::vector<std::string>& args);
int RunPrintToPdf(App& app, const std::vector<std::string>& args);

}  // namespace codalith
