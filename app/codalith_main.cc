// The codalith executable: picks the front end (a window, or none with --batch), hands the
// command line to the core, and serves --exec as a small client of a running instance.
//
// The executable itself holds no Qt: the window front end is a module (libcodalith_window.so,
// next to the executable) loaded only when a window is wanted. Batch runs, --exec, --symbols
// and the project queries then start in a few milliseconds instead of paying for loading and
// relocating the Qt libraries, which dominated short runs such as one --lookup.

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/batch_frontend.h"
#include "app/lookup_batch.h"
#include "app/print_batch.h"
#include "app/program.h"
#include "app/project_build.h"
#include "app/search_batch.h"
#include "app/startup.h"
#include "app/test_crash_point.h"
#include "app/window_module.h"
#include "base/alerts.h"
#include "base/directories.h"
#include "base/print_surface.h"
#include "core/app.h"
#include "parse/parse_driver.h"
#include "platform/clock.h"
#include "platform/command_socket.h"
#include "platform/fs_util.h"
#include "platform/module_loader.h"
#include "platform/signal_watcher.h"

namespace {

const char kUsage[] =
    "usage: codalith [--batch] [options] [+LINE] [FILE]...\n"
    "       codalith --exec 'STRING' [--timeout SECONDS]\n"
    "       codalith --symbols FILE...\n"
    "       codalith --batch -p PROJECT --lookup SYMBOL | --symbol-list | --check\n"
    "       codalith --batch -p PROJECT --search PATTERN [--word] [--regex] [--case]\n"
    "       codalith --batch -p PROJECT --references SYMBOL\n"
    "\n"
    "  --batch        run without a window: messages go to stderr, questions take their\n"
    "                 default answer; the command socket and idle work run as usual\n"
    "  --exec STRING  send an execute string such as '[OPEN(a.c)][RUNCMD(Save)]' to the\n"
    "                 instance running on the same program directory; the exit status is\n"
    "                 its answer (0, 1 after a syntax error), 2 when no instance runs, or 3\n"
    "                 when --timeout SECONDS passed without an answer\n"
    "  --symbols      parse the files by their document types and print their symbols,\n"
    "                 one a line: NAME, TYPE, FILE and LINE separated by tabs\n"
    "  --lookup SYMBOL  print the definitions of SYMBOL in PROJECT, its symbol path and the\n"
    "                 Base project, one a line: NAME, TYPE, FILE and LINE separated by tabs;\n"
    "                 the exit status is 0 when found, 1 when not\n"
    "  --symbol-list  print the symbol list file of PROJECT (every symbol of its index)\n"
    "  --check        check every stored invariant of PROJECT's database files and print what\n"
    "                 is wrong; exit status 0 when sound, 1 when damaged\n"
    "  --search PATTERN  print the lines of PROJECT's files that hold PATTERN, as FILE:LINE:TEXT;\n"
    "                 --word: whole words only, --regex: a regular expression, --case: letter\n"
    "                 case counts; exit status 0 when found, 1 when not, 2 on an error\n"
    "  --references SYMBOL  the same for SYMBOL as a case-sensitive whole word\n"
    "  +LINE FILE     open FILE at line LINE\n"
    "  -f SYMBOL      jump to the definition of SYMBOL\n"
    "  -p PROJECT     open PROJECT (-pt: without marking option changes; -pc: close it)\n"
    "  -u, -ub        synchronize the project (-ub: then exit; with --batch the exit\n"
    "                 status is 0 when the project is up to date)\n"
    "  --answers FILE (with --batch) answer the questions, prompts and lists from FILE, one\n"
    "                 answer a line: yes, no, ok, cancel, prompt TEXT or list BUTTON ROW\n"
    "  --print FILE --pdf OUT.pdf\n"
    "                 (with --batch) print FILE into OUT.pdf with the page setup, and exit\n"
    "  --new-project PATH [--add-tree DIR]... [--add-list FILE]...\n"
    "                 (with --batch) create the project PATH, add every eligible file of\n"
    "                 each folder tree and every file named in each list file, synchronize\n"
    "                 and exit (status 0 on success)\n"
    "\n"
    "The program directory is $CODALITH_HOME, else $XDG_DATA_HOME/codalith.\n";

// The exit status of --exec when no answer came within --timeout.
constexpr int kExecTimedOut = 3;

int RunExec(const std::string& text, std::optional<int> timeoutMs) {
  std::string error;
  auto path = codalith::CommandSocketPath(codalith::ProgramDirectoryPath(), &error);
  if (!path) {
    fprintf(stderr, "codalith: %s\n", error.c_str());
    return 2;
  }
  codalith::ExecResult r = codalith::SendExecuteString(*path, text, timeoutMs);
  switch (r.status) {
    case codalith::ExecResult::Status::Replied:
      return r.code;
    case codalith::ExecResult::Status::NoInstance:
      fprintf(stderr, "codalith: no running instance serves %s\n",
              codalith::ProgramDirectoryPath().c_str());
      return 2;
    case codalith::ExecResult::Status::Failed:
      fprintf(stderr, "codalith: %s\n", r.error.c_str());
      return 2;
    case codalith::ExecResult::Status::TimedOut:
      fprintf(stderr, "codalith: %s\n", r.error.c_str());
      return kExecTimedOut;
  }
  return 2;
}

// "--timeout SECONDS" in milliseconds: a whole or decimal number of seconds, at most a day.
std::optional<int> TimeoutMs(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(seconds >= 0) || seconds > 86400)
    return std::nullopt;
  return static_cast<int>(seconds * 1000);
}

// The folder of the running executable.
std::string ExecutableFolder() {
  const std::string folder = codalith::DirName(codalith::ExecutablePath());
  return folder.empty() ? "." : folder;
}

int RunWindow(int argc, char** argv, codalith::WindowRunContext& context) {
  const std::string module = ExecutableFolder() + "/" + codalith::kWindowModuleName;
  const codalith::ModuleSymbol entry =
      codalith::LoadModuleSymbol(module, codalith::kRunWindowSymbol);
  if (!entry.moduleLoaded) {
    fprintf(stderr, "codalith: cannot load the window module: %s\n", entry.error.c_str());
    return 1;
  }
  auto run = reinterpret_cast<codalith::RunWindowFunction>(entry.address);
  if (run == nullptr) {
    fprintf(stderr, "codalith: %s has no window entry: %s\n", module.c_str(), entry.error.c_str());
    return 1;
  }
  // The module stays loaded until the process ends: Qt's own exit handlers live in it.
  return run(argc, argv, &context);
}

// A PDF surface from the window module, which holds the drawing library; the module stays
// loaded until the process ends.
std::unique_ptr<codalith::PrintSurface> OpenPdfThroughWindowModule(
    const codalith::PrintRequest& request, std::string* reason) {
  const std::string module = ExecutableFolder() + "/" + codalith::kWindowModuleName;
  const codalith::ModuleSymbol entry =
      codalith::LoadModuleSymbol(module, codalith::kOpenPdfSurfaceSymbol);
  auto open = reinterpret_cast<codalith::OpenPdfSurfaceFunction>(entry.address);
  if (!open) {
    if (reason) *reason = "cannot load the window module: " + entry.error;
    return nullptr;
  }
  return std::unique_ptr<codalith::PrintSurface>(open(&request, reason));
}

bool HaveDisplay() {
  auto set = [](const char* name) {
    const char* v = getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  // Crash tests only: ends the process at a chosen write (CODALITH_TEST_CRASH_AFTER_WRITES).
  codalith::InstallTestCrashPoint();
  // A mode of its own: no window, no project, no start-up.
  if (argc >= 2 && std::string(argv[1]) == "--symbols")
    return codalith::RunSymbolsMode(std::vector<std::string>(argv + 2, argv + argc), stdout);
  // Searches of the project's files (--search, --references), read straight from the disk.
  if (auto code = codalith::RunSearchQueryMode(std::vector<std::string>(argv + 1, argv + argc),
                                               stdout, stderr))
    return *code;
  // Project queries answered from the database alone (--lookup, --symbol-list).
  if (auto code = codalith::RunProjectQueryMode(std::vector<std::string>(argv + 1, argv + argc),
                                                stdout, stderr))
    return *code;
  bool batch = false;
  std::string answersFile;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--batch") {
      batch = true;
    } else if (a == "--exec") {
      if (i + 1 >= argc) {
        fprintf(stderr, "codalith: --exec needs an execute string\n");
        return 2;
      }
      std::optional<int> timeoutMs;
      for (int j = 1; j < argc; ++j) {
        if (std::string(argv[j]) != "--timeout" || j == i + 1) continue;
        timeoutMs = j + 1 < argc ? TimeoutMs(argv[j + 1]) : std::nullopt;
        if (!timeoutMs) {
          fprintf(stderr, "codalith: --timeout needs a number of seconds\n");
          return 2;
        }
      }
      return RunExec(argv[i + 1], timeoutMs);
    } else if (a == "--answers" && i + 1 < argc) {
      answersFile = argv[++i];
    } else if (a == "--help") {
      fputs(kUsage, stdout);
      return 0;
    } else {
      args.push_back(std::move(a));
    }
  }

  // Before any thread starts, so that every thread inherits the mask and the watcher alone
  // receives the termination signals.
  std::string signalError;
  if (!codalith::BlockTerminationSignals(&signalError))
    fprintf(stderr, "codalith: %s\n", signalError.c_str());

  codalith::SteadyClock clock;
  codalith::MessageQueue queue;
  if (batch) {
    codalith::BatchFrontend frontend(codalith::BatchFrontend::Output::Stderr);
    std::string answersError;
    if (!answersFile.empty() && !frontend.LoadAnswers(answersFile, &answersError)) {
      fprintf(stderr, "codalith: %s\n", answersError.c_str());
      return 2;
    }
    codalith::App app(frontend, clock, queue);
    codalith::ProgramScope program(app);
    app.batch = true;
    codalith::SetFrontend(&frontend);
    int code = 0;
    if (codalith::HasPrintOptions(args)) {
      codalith::SetPdfSurfaceFactory(OpenPdfThroughWindowModule);
      code = codalith::RunPrintToPdf(app, args);
      codalith::SetPdfSurfaceFactory(nullptr);
    } else {
      code = codalith::HasProjectBuildOptions(args) ? codalith::RunProjectBuild(app, args)
                                                    : codalith::RunProgram(app, args);
    }
    codalith::SetFrontend(nullptr);
    return code;
  }

  if (!HaveDisplay()) {
    fprintf(stderr,
            "codalith: no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
            "use --batch to run without a window\n");
    return 1;
  }
  codalith::WindowRunContext context{&clock, &queue, &args};
  return RunWindow(argc, argv, context);
}
