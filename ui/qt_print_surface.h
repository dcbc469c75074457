#pragma once
// Print surfaces drawn with Qt's painter: on a printer chosen in the print dialog, or into a
// PDF file. The document begins at the first sheet and ends when the surface is destroyed.

#include <memory>
#include <string>

#include "base/print_surface.h"

class QWidget;

namespace codalith {

// A surface writing the PDF file of the request; nullptr with the reason when it cannot be
// written. Needs a QGuiApplication.
std::unique_ptr<PrintSurface> OpenPdfPrintSurface(const PrintRequest& request, std::string* reason);
// The print dialog (owned by `parent`), then a surface on the chosen printer; the dialog's
// copies, range and two-sided choice go into the request. nullptr when cancelled.
std::unique_ptr<PrintSurface> OpenPrinterSurface(PrintRequest& request, QWidget* parent);

}  // namespace codalith
