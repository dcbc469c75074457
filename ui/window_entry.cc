#include "app/window_module.h"

#include <QApplication>

#include "app/program.h"
#include "app/startup.h"
#include "base/alerts.h"
#include "core/app.h"
#include "ui/frame_window.h"
#include "ui/qt_frontend.h"

extern "C" __attribute__((visibility("default"))) int codalith_run_window(
    int argc, char** argv, codalith::WindowRunContext* context) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("Codalith");
  codalith::QtFrontend frontend(*context->queue);
  codalith::App app(frontend, *context->clock, *context->queue);
  codalith::ProgramScope program(app);
  frontend.AttachWindows(&app.windows);
  codalith::SetFrontend(&frontend);
  const int code = codalith::RunProgram(app, *context->args);
  codalith::SetFrontend(nullptr);
  frontend.AttachWindows(nullptr);
  return code;
}
