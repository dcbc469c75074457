/*
 * Holds the single installed PDF surface factory in a function-local static, created on first use.
 * OpenPdfSurface fails with a reason when no factory is installed.
 */
#include "base/print_surface.h"

#include <utility>

namespace codalith {

namespace {

PdfSurfaceFactory& Factory() {
  static PdfSurfaceFactory factory;
  return factory;
}

}  // namespace

void SetPdfSurfaceFactory(PdfSurfaceFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<PrintSurface> OpenPdfSurface(const PrintRequest& request, std::string* reason) {
  if (!Factory()) {
    // `reason` may be null, in which case no text is written.
    if (reason) *reason = "PDF output is not available";
    return nullptr;
  }
  return Factory()(request, reason);
}

}  // namespace codalith
