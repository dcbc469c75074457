#pragma once
// What printing draws on: a printer, a PDF writer or a test's recorder, in device pixels with
// one font at a time. The front end makes one for a print request (Frontend::OpenPrintSurface);
// the page layout (editor/print_job.h) draws on it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace codalith {

inline constexpr int32_t kUnknownLastPage = 0x7FFFFFFE;

struct PrintRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// A printer, a PDF writer or a recorder: device pixels, one font at a time.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  // The whole sheet, in device pixels.
  virtual int32_t PageWidth() const = 0;
  virtual int32_t PageHeight() const = 0;
  virtual int32_t LineHeight() const = 0;
  virtual int32_t TextWidth(std::string_view text) const = 0;
  virtual void SetStyle(bool bold, bool italic, bool underline) = 0;
  // Sheets: the first BeginSheet starts the document.
  virtual void BeginSheet() = 0;
  virtual void EndSheet() = 0;
  // Text with its top left corner at (x, y), clipped to `clip`.
  virtual void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect& clip) = 0;
  virtual void DrawFrame(const PrintRect& rect) = 0;
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // The user asked to stop (the progress box's Cancel).
  virtual bool Cancelled() { return false; }
};

// What a front end needs to make a surface: the job's name and orientation, the print dialog
// or not, and a PDF file to write instead of a printer.
struct PrintRequest {
  std::string jobName;
  bool landscape = false;
  bool dialog = true;
  std::string pdfPath;
  // Filled by the dialog: copies, the page range (first, last from 0), two-sided.
  int32_t copies = 1;
  int32_t firstPage = 0;
  int32_t lastPage = kUnknownLastPage;
  bool twoSided = false;
};

// Makes a surface writing the PDF file of a request. The program installs one where its drawing
// library can be reached (the window module); without one, no PDF can be written.
using PdfSurfaceFactory =
    std::function<std::unique_ptr<PrintSurface>(const PrintRequest& request, std::string* reason)>;
void SetPdfSurfaceFactory(PdfSurfaceFactory factory);
std::unique_ptr<PrintSurface> OpenPdfSurface(const PrintRequest& request, std::string* reason);

}  // namespace codalith
