#pragma once
// Ending the process at once, for the command-line answers that end a run before anything of
// the program has started (usage): standard output and error are flushed, and nothing else
// runs, neither static destructors nor exit handlers.

namespace codalith {

[[noreturn]] void ExitProcessNow(int status);

}  // namespace codalith
