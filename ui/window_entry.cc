#include "app/window_module.h"

#include <QApplication>
#include <QGuiApplication>
#include <string>

#include "app/program.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "core/app.h"
#include "ui/frame_window.h"
#include "ui/qt_frontend.h"
#include "ui/qt_print_surface.h"

// A PDF surface for a run without a window: the drawing library needs an application object,
// made here once (offscreen unless a platform is named) and kept until the process ends.
extern "C" __attribute__((visibility("default"))) codalith::PrintSurface* codalith_open_pdf_surface(
    const codalith::PrintRequest* request, std::string* reason) {
  static int argc = 1;
  static char name[] = "codalith";
  static char* argv[] = {name, nullptr};
  if (!QGuiApplication::instance()) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: taking it down among the exit handlers would run after Qt's own. Kept in
    // a static so that it stays reachable.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
  }
  return codalith::OpenPdfPrintSurface(*request, reason).release();
}

extern "C" __attribute__((visibility("default"))) int codalith_run_window(
    int argc, char** argv, codalith::WindowRunContext* context) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Codalith");
  codalith::QtFrontend frontend(*context->queue);
  codalith::App app(frontend, *context->clock, *context->queue);
  codalith::ProgramScope program(app);
  frontend.AttachWindows(&app.windows);
  codalith::SetFrontend(&frontend);
  codalith::SetPdfSurfaceFactory(codalith::OpenPdfPrintSurface);
  const int code = codalith::RunProgram(app, *context->args);
  codalith::SetPdfSurfaceFactory(nullptr);
  codalith::SetFrontend(nullptr);
  frontend.AttachWindows(nullptr);
  return code;
}
