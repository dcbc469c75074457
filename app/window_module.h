#pragma once
// The contract of the window module: the Qt front end (ui/window_entry.cc), loaded by the
// executable only when a window is wanted (see app/codalith_main.cc). Declared without Qt
// types, so that the executable, which holds no Qt, can call it.

#include <string>
#include <vector>

namespace codalith {

class MessageQueue;
class PrintSurface;
struct PrintRequest;
class SteadyClock;

inline constexpr const char* kWindowModuleName = "libcodalith_window.so";
inline constexpr const char* kRunWindowSymbol = "codalith_run_window";

// What the executable has already made before the window starts.
struct WindowRunContext {
  SteadyClock* clock = nullptr;
  MessageQueue* queue = nullptr;
  const std::vector<std::string>* args = nullptr;  // the command line, front-end options removed
};

inline constexpr const char* kOpenPdfSurfaceSymbol = "codalith_open_pdf_surface";
// A PDF surface for a run without a window (the module brings the drawing library); null with
// the reason when the file cannot be written.
using OpenPdfSurfaceFunction = PrintSurface* (*)(const PrintRequest* request, std::string* reason);

// Runs the program in a window until it ends; the exit status.
using RunWindowFunction = int (*)(int argc, char** argv, WindowRunContext* context);

}  // namespace codalith

extern "C" int codalith_run_window(int argc, char** argv, codalith::WindowRunContext* context);
