// Runs arbitrary text as macro source ("Run Macro" from its first line) with a step limit, in
// an application record with a line store. The macro may call the interpreter's keywords and
// operators, the string functions and the functions that read and change buffer lines; rows
// that reach files, projects, the environment or editor commands are refused. Checks that
// every run ends, that failures come out as messages (never a crash or a sanitizer report),
// and that nothing is left marked or bracketed afterwards.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

#include "app/batch_frontend.h"
#include "app/program.h"
#include "base/alerts.h"
#include "base/message_queue.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "macro/macro_commands.h"
#include "macro/macro_interpreter.h"
#include "platform/clock.h"
#include "storage/disk_file_table.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Allowed(const codalith::App& app, codalith::CommandNumber row) {
  static const char* const kAllowed[] = {
      "STRLEN",       "STRTRUNC",         "STRMID",        "TOUPPER",       "TOLOWER",
      "ISUPPER",      "ISLOWER",          "ASCIIFROMCHAR", "CHARFROMASCII", "ISNUMBER",
      "CHARFROMKEY",  "FUNCFROMKEY",      "ISCTRLKEYDOWN", "ISALTKEYDOWN",  "ISSHIFTKEYDOWN",
      "ISFUNCKEY",    "ICACHE",           "NEWBUF",        "GETCURRENTBUF", "GETBUFLINECOUNT",
      "GETBUFLINE",   "GETBUFLINELENGTH", "PUTBUFLINE",    "INSBUFLINE",    "APPENDBUFLINE",
      "DELBUFLINE",   "CLEARBUF",         "GETBUFNAME",    "SEARCHINBUF",   "GETBUFSYMCOUNT",
      "GETBUFSYMNAME"};
  const std::string_view name = app.dispatcher.rowLookup(row).name;
  for (const char* a : kAllowed)
    if (name == a) return true;
  return false;
}

struct Environment {
  Environment() : frontend(codalith::BatchFrontend::Output::Silent), app(frontend, clock, queue) {
    char dir[] = "/tmp/fuzz_macro_XXXXXX";
    Check(mkdtemp(dir) != nullptr);
    Check(codalith::InitDiskFiles(16));
    codalith::SetFrontend(&frontend);
    const int scratch = codalith::DiskFiles().NewTempFile("TFXXXXXX", std::nullopt, dir, nullptr);
    Check(scratch >= 0);
    Check(codalith::InitLineStore(scratch));
    Check(codalith::CreateSpecialBuffers(app.specialBuffers));
    app.batch = true;
    program = std::make_unique<codalith::ProgramScope>(app);
    interpreter = codalith::ProgramMacroInterpreter(app);
    interpreter->SetStepLimit(2000);
    interpreter->SetRowFilter([this](codalith::CommandNumber row) { return Allowed(app, row); });
  }

  codalith::FakeClock clock;
  codalith::MessageQueue queue;
  codalith::BatchFrontend frontend;
  codalith::App app;
  std::unique_ptr<codalith::ProgramScope> program;
  codalith::MacroInterpreter* interpreter = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Environment env;
  codalith::FileBuffer* b = codalith::NewFileBuffer("fuzz.em", /*ownFile=*/false);
  Check(b != nullptr);
  {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    codalith::EditBracket bracket(*b);
    std::size_t start = 0;
    int32_t line = 0;
    while (start <= text.size() && line < 2000) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      if (line == 0) {
        codalith::ReplaceLine(*b, 0, text.substr(start, std::min<std::size_t>(end - start, 2000)));
      } else {
        codalith::InsertLine(*b, line,
                             text.substr(start, std::min<std::size_t>(end - start, 2000)));
      }
      ++line;
      start = end + 1;
    }
    bracket.End();
  }
  env.interpreter->RunMacro(*b, 0, 0, codalith::MacroEntry::AtCursor);
  Check(!env.interpreter->running());
  Check(codalith::OpenEditBrackets() == 0);
  // Every buffer the run made goes, and the macro's own.
  for (codalith::FileBuffer* other :
       std::vector<codalith::FileBuffer*>(codalith::AllFileBuffers())) {
    Check(!other->macroRunning);
    if (!other->special()) codalith::FreeFileBuffer(other, /*deleteFile=*/true);
  }
  return 0;
}
