// Display timings inside the program: the whole program (core, Qt front end, document window)
// on one file, its window sized to 60 rows of 200 columns, then
//   1. paint of one full screen with syntax colouring (and without, for comparison), and the
//      core's share of it (laying out and colouring the 60 rows);
//   2. keystroke to paint: a key event sent to the document view, the main loop's pass that
//      types it, and the paint that follows, alternately typing a character and deleting it
//      in the middle of the file.
// Medians and 99th percentiles in microseconds. Run it under Xvfb or QT_QPA_PLATFORM=offscreen
// with CODALITH_HOME and the XDG folders pointing at temporary folders (display_time.sh).
//
// usage: display_time FILE [REPEATS]

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "parse/syntax_styles.h"
#include "platform/clock.h"
#include "ui/document_view.h"
#include "ui/frame_window.h"
#include "ui/qt_frontend.h"
#include "view/window_rows.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void Report(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const double median = us[us.size() / 2];
  const double p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  std::printf("%-44s median %8.1f us   p99 %8.1f us   (n=%zu)\n", what, median, p99, us.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: display_time FILE [REPEATS]\n");
    return 2;
  }
  const int repeats = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  QApplication qapp(argc, argv);
  codalith::SteadyClock clock;
  codalith::MessageQueue queue;
  codalith::QtFrontend frontend(queue);
  codalith::App app(frontend, clock, queue);
  codalith::ProgramScope program(app);
  frontend.AttachWindows(&app.windows);
  codalith::SetFrontend(&frontend);
  app.loop = std::make_unique<codalith::MainLoop>(app);
  if (!codalith::StartUp(app, {argv[1]})) {
    std::fprintf(stderr, "cannot start\n");
    return 1;
  }
  codalith::DocumentWindow* w = app.windows.current();
  auto* view = w ? static_cast<codalith::DocumentView*>(w->platformWindow) : nullptr;
  if (!view) {
    std::fprintf(stderr, "no document window\n");
    return 1;
  }
  // 60 rows of 200 columns: grow the frame by what the view lacks.
  const auto& metrics = static_cast<const codalith::QtWindowMetrics&>(app.windows.metrics());
  for (int round = 0; round < 4; ++round) {
    QApplication::processEvents();
    const int lh = metrics.lineHeight();
    const int wantW = w->textLeft + 200 * metrics.charWidth() + (view->width() - w->textRight);
    const int wantH = 60 * lh + (view->height() - w->Rows() * lh);
    QWidget* frame = frontend.frame();
    frame->resize(frame->width() + wantW - view->width(), frame->height() + wantH - view->height());
  }
  QApplication::processEvents();
  const int32_t lines = codalith::LineCount(w->Buffer());
  const int32_t middle = lines / 2;
  w->topLine = std::max(0, middle - 30);
  w->selection.range.SetCaret(middle, 0);
  w->AnchorAtSelectionStart();
  w->flags |= codalith::kWinRedrawAll;
  std::printf("%s: %d lines; window %d rows x %d columns of %d x %d px\n", argv[1], lines,
              w->Rows(), (w->textRight - w->textLeft) / metrics.charWidth(), metrics.charWidth(),
              metrics.lineHeight());

  std::vector<double> coloured, plain, core, image;
  QImage target(view->size(), QImage::Format_RGB32);
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = Clock::now();
    view->PaintAllNow();
    coloured.push_back(Micros(Clock::now() - t0));
  }
  // The same paint into an image: the widget's drawing without handing the pixels to the
  // window system.
  for (int i = 0; i < repeats; ++i) {
    w->flags |= codalith::kWinRedrawAll;
    const auto t0 = Clock::now();
    view->render(&target, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    image.push_back(Micros(Clock::now() - t0));
  }
  codalith::SetSyntaxColoring(false);
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = Clock::now();
    view->PaintAllNow();
    plain.push_back(Micros(Clock::now() - t0));
  }
  codalith::SetSyntaxColoring(true);
  codalith::RowPaint row;
  for (int i = 0; i < repeats; ++i) {
    codalith::DropCachedLayout();
    const auto t0 = Clock::now();
    for (int32_t r = 0; r < w->Rows(); ++r) codalith::PrepareRow(*w, r, row);
    core.push_back(Micros(Clock::now() - t0));
  }
  Report("full screen paint, coloured", coloured);
  Report("full screen paint into an image, coloured", image);
  Report("full screen paint, colouring off", plain);
  Report("core: lay out and colour 60 rows", core);

  // Keystrokes in the middle of the file: the key goes to the widget as the window system
  // would send it; the pass of the main loop types it and asks for the rows to paint; the
  // events that follow paint them.
  view->setFocus();
  QApplication::processEvents();
  std::vector<double> keys;
  for (int i = 0; i < repeats; ++i) {
    const bool type = i % 2 == 0;
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                    type ? QStringLiteral("x") : QString());
    const auto t0 = Clock::now();
    QCoreApplication::sendEvent(view, &press);
    while (!queue.Empty()) app.loop->Pass();
    QApplication::processEvents();
    keys.push_back(Micros(Clock::now() - t0));
  }
  Report("keystroke to paint (type and delete)", keys);
  codalith::SetFrontend(nullptr);
  frontend.AttachWindows(nullptr);
  std::fflush(stdout);
  std::_Exit(0);  // the session's own clean-up (workspace, questions) is not measured
}
