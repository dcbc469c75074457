/*
 * Builds print surfaces that draw with a QPainter on a paged device: a PDF writer, or a printer
 * picked in the print dialog. Both openers set up the device and pass its ownership to
 * PaintedSurface, which begins the painter at the first BeginSheet, asks for a new page at each
 * later one, and ends the painter when it is destroyed. Sizes and text metrics are in the device's
 * pixels, with the font measured on the device itself.
 */
#include "ui/qt_print_surface.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace codalith {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Draws on any paged device: a QPdfWriter or a QPrinter that the surface owns.
class PaintedSurface final : public PrintSurface {
 public:
  explicit PaintedSurface(std::unique_ptr<QPagedPaintDevice> device)
      : device_(std::move(device)), font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    // Only the size is set here; SetStyle later changes bold, italic and underline but keeps the 9
    // points.
    font_.setPointSize(9);
  }
  ~PaintedSurface() override {
    // Ending the active painter closes the document on the device; a surface destroyed before any
    // BeginSheet never began one.
    if (painter_.isActive()) painter_.end();
  }

  int32_t DpiX() const override { return device_->logicalDpiX(); }
  int32_t DpiY() const override { return device_->logicalDpiY(); }
  int32_t PageWidth() const override { return PageRect().width(); }
  int32_t PageHeight() const override { return PageRect().height(); }
  int32_t LineHeight() const override { return Metrics().height(); }
  int32_t TextWidth(std::string_view text) const override {
    return Metrics().horizontalAdvance(FromUtf8(text));
  }
  void SetStyle(bool bold, bool italic, bool underline) override {
    font_.setBold(bold);
    font_.setItalic(italic);
    font_.setUnderline(underline);
    // Style set before the first sheet stays in font_ and reaches the painter when BeginSheet
    // starts it.
    if (painter_.isActive()) painter_.setFont(font_);
  }
  void BeginSheet() override {
    // Starting the painter already opens the first page, so only the second and later sheets call
    // newPage.
    if (!painter_.isActive()) {
      painter_.begin(device_.get());
      painter_.setFont(font_);
    } else {
      device_->newPage();
    }
  }
  void EndSheet() override {}
  void DrawText(int32_t x, int32_t y, std::string_view text, const PrintRect& clip) override {
    // Calls made before the first BeginSheet draw nothing.
    if (!painter_.isActive()) return;
    painter_.save();
    painter_.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
    // y is the top of the line, so the baseline is y plus the ascent: with an ascent of 30, text
    // at y 100 is drawn on baseline 130.
    painter_.drawText(QPoint(x, y + Metrics().ascent()), FromUtf8(text));
    painter_.restore();
  }
  void DrawFrame(const PrintRect& r) override {
    if (painter_.isActive()) painter_.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
  }
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (painter_.isActive()) painter_.drawLine(x1, y1, x2, y2);
  }

 private:
  // The whole sheet in device pixels (the printable area of the device starts at 0, 0 here).
  QRect PageRect() const { return device_->pageLayout().fullRectPixels(device_->logicalDpiX()); }
  // Measured on the device, not the screen, so widths and heights agree with what the painter
  // draws.
  QFontMetrics Metrics() const { return QFontMetrics(font_, device_.get()); }

  std::unique_ptr<QPagedPaintDevice> device_;
  QFont font_;
  QPainter painter_;
};

QPageLayout::Orientation Orientation(bool landscape) {
  return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

}  // namespace

std::unique_ptr<PrintSurface> OpenPdfPrintSurface(const PrintRequest& request,
                                                  std::string* reason) {
  const QString path = FromUtf8(request.pdfPath);
  QFileInfo folder(QFileInfo(path).absolutePath());
  // Checking the folder first gives the caller a reason instead of a writer that fails later.
  if (!folder.isDir() || !folder.isWritable()) {
    if (reason) *reason = "cannot write " + request.pdfPath;
    return nullptr;
  }
  auto writer = std::make_unique<QPdfWriter>(path);
  writer->setTitle(FromUtf8(request.jobName));
  writer->setCreator(QStringLiteral("Codalith"));
  // At 300 dpi an A4 sheet is about 2480 pixels wide in portrait.
  writer->setResolution(300);
  // The page's margins are the page setup's: the device's own are none.
  writer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), Orientation(request.landscape), QMarginsF(0, 0, 0, 0)));
  return std::make_unique<PaintedSurface>(std::move(writer));
}

std::unique_ptr<PrintSurface> OpenPrinterSurface(PrintRequest& request, QWidget* parent) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(FromUtf8(request.jobName));
  printer->setPageOrientation(Orientation(request.landscape));
  // A full-page printer puts 0, 0 at the paper's corner, as the PDF surface does.
  printer->setFullPage(true);
  if (request.dialog) {
    QPrintDialog dialog(printer.get(), parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    if (printer->printRange() == QPrinter::PageRange) {
      // The dialog counts pages from 1 and the request from 0: pages 3 to 5 become firstPage 2 and
      // lastPage 4, and lastPage is never below firstPage.
      request.firstPage = std::max(printer->fromPage() - 1, 0);
      request.lastPage = std::max(printer->toPage() - 1, request.firstPage);
    }
    request.copies = printer->copyCount();
    request.twoSided = printer->duplex() != QPrinter::DuplexNone;
    request.landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    // Copies are made by the print loop.
    printer->setCopyCount(1);
  }
  // An unusable printer gives nullptr, just as a cancelled dialog does.
  if (!printer->isValid()) return nullptr;
  return std::make_unique<PaintedSurface>(std::move(printer));
}

}  // namespace codalith
