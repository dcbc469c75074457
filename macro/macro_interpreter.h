#pragma once
// The macro interpreter. It reads a macro's source straight from its file buffer, compiles one
// statement at a time into a code list (statement_compiler.h), evaluates it at once and moves
// on; loops and branches move the reading position, and the statement cache keeps compiled
// statements by position.
//
// Running contexts form a stack, one per macro invocation (the innermost last). A call of a
// user macro pushes a context and the caller's evaluation waits in its own context until the
// callee returns, so a chain of calls uses no C++ stack: the depth of calls is bounded by
// kMaxCallDepth, and runs started from inside a run (a macro that runs a command that runs a
// macro) by kMaxNestedRuns.
//
// While a macro runs, every buffer a running context reads from is marked: edits to it are
// refused. The run holds one edit bracket on the buffer that was current when it started, so
// that its changes to that buffer are undone as one step; the bracket is ended before that
// buffer may be closed (EndBracketOn), never left on a freed buffer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/command_row.h"
#include "macro/code_list.h"
#include "macro/macro_function.h"
#include "macro/macro_handles.h"
#include "macro/macro_value.h"
#include "macro/name_table.h"
#include "macro/statement_cache.h"
#include "macro/statement_compiler.h"

namespace codalith {

struct App;
struct FileBuffer;
struct MacroContext;

enum class MacroEntry {
  Named,     // a macro called by name: the text starts with its MACRO header
  AtCursor,  // "Run Macro": from a line inside a block to the `}` that closes it
};

class MacroInterpreter {
 public:
  static constexpr std::size_t kMaxCallDepth = 256;
  static constexpr int kMaxNestedRuns = 8;
  static constexpr int kBreakCheckInterval = 50;

  explicit MacroInterpreter(App& app);
  ~MacroInterpreter();
  MacroInterpreter(const MacroInterpreter&) = delete;
  MacroInterpreter& operator=(const MacroInterpreter&) = delete;

  // Runs statements from the position. True when the run reached its end; an error has then
  // not been shown. A failure is shown once, in the "Macro Error" box.
  bool RunMacro(FileBuffer& buffer, int32_t line, int32_t column, MacroEntry entry);
  // A user command by name: the Editor Macro of that name, run from its header; nullopt when
  // there is no such macro.
  std::optional<CommandStatus> RunByName(const std::string& name);
  // "Run Macro": the statements of the current buffer from the first line of the selection.
  CommandStatus RunAtCursor();

  // The macro of that name as the symbol lookup finds it, or null.
  std::shared_ptr<const MacroTarget> FindMacro(std::string_view name);

  // --- for the built-in functions ---
  App& app() { return app_; }
  MacroHandles& handles() { return handles_; }
  StatementCache& cache() { return cache_; }
  bool running() const { return runDepth_ > 0; }
  // Sets the error of the run (a "syntax" does not replace an error already set); false.
  bool SetError(std::string_view message);
  const std::string& error() const { return error_; }
  // Ends the run's edit bracket when it is on this buffer (before the buffer is closed).
  void EndBracketOn(FileBuffer& buffer);
  // Whether the buffer is the file of a running macro.
  bool IsRunningFrom(const FileBuffer& buffer) const;
  // Messages opened by STARTMSG and not yet ended.
  int openMessages = 0;

  // --- for tests and fuzzing ---
  // The cancel key poll; by default the main loop's UserBreakPressed.
  void SetBreakPoll(std::function<bool()> poll) { breakPoll_ = std::move(poll); }
  // Ends a run quietly with "step limit" after that many statements (0: no limit).
  void SetStepLimit(uint64_t statements) { stepLimit_ = statements; }
  // Which rows a run may call besides the interpreter's own (keywords, operators, variables);
  // a row refused here behaves as a function without an action. Empty: every row.
  void SetRowFilter(std::function<bool(CommandNumber)> allowed) { rowFilter_ = std::move(allowed); }
  // A variable of the outermost context of the last run, kept after it ended.
  std::optional<MacroValue> LastRunVariable(std::string_view name) const;

 private:
  enum class Flow { Next, Call, Return, Stop, Fail };

  MacroContext& Top() { return *contexts_.back(); }
  bool PushContext(FileBuffer& buffer, int32_t line, int32_t column, int blockDepth,
                   std::vector<MacroValue> arguments, bool called);
  void PopContext();
  void MarkBuffer(FileBuffer& buffer);
  // The open buffer of a macro file, or the file opened for the run (closed when it ends).
  FileBuffer* MacroFileBuffer(const std::string& path);

  CompileResult NextStatement(MacroContext& c, std::shared_ptr<const CodeList>& code);
  bool SkipStatement(MacroContext& c, int depth);
  bool SkipGoverned(MacroContext& c, const CodeList& statement, int depth);
  bool TakeElse(MacroContext& c);
  void ApplyLoopRule(MacroContext& c);

  Flow Evaluate(MacroContext& c);
  Flow Operate(MacroContext& c, const CodeEntry& e);
  Flow Keyword(MacroContext& c, const CodeEntry& e, std::size_t first);
  Flow CallFunction(const CodeEntry& e, std::vector<MacroValue>& args, MacroValue& result);
  Flow CallMacro(MacroContext& c, const CodeEntry& e, std::vector<MacroValue> args);
  bool Resolve(MacroContext& c, const std::string& word, MacroValue& out);
  bool ExpandLiteral(MacroContext& c, std::string_view literal, std::string& out);
  bool BreakPressed();
  void ShowError();
  void BuildFunctionTable();

  App& app_;
  MacroNameTable names_;
  StatementCache cache_;
  MacroHandles handles_;
  std::vector<std::unique_ptr<MacroContext>> contexts_;
  std::vector<MacroFunction> functions_;  // by row
  std::unordered_map<std::string, std::shared_ptr<const MacroTarget>> macros_;
  std::vector<FileBuffer*> openedForCalls_;
  FileBuffer* bracket_ = nullptr;
  int runDepth_ = 0;
  std::function<bool()> breakPoll_;
  std::function<bool(CommandNumber)> rowFilter_;
  uint64_t stepLimit_ = 0;
  static constexpr std::chrono::milliseconds kBreakPollPeriod{20};
  std::chrono::steady_clock::time_point lastBreakPoll_;
  std::vector<std::vector<MacroValue>> spareArgs_;
  uint64_t steps_ = 0;

  MacroValue returnValue_;  // what the context being left returns

  std::string error_;
  std::string errorFile_;
  int32_t errorLine_ = 0;
  std::string errorText_;
  std::map<std::string, MacroValue, std::less<>> lastVariables_;
};

}  // namespace codalith
