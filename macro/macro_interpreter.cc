/*
 * Runs macros statement by statement from a buffer's text: each statement is compiled into a
 * postfix code list, or taken from a cache keyed by buffer and position, and Evaluate runs that
 * list on a value stack. A stack of MacroContext objects, one per macro in progress, holds each
 * macro's reader position, variables, WHILE records and half-evaluated statement. A macro call
 * pushes a context and answers Flow::Call, so RunMacro's loop carries on in the callee, and the
 * callee's return value is pushed onto the caller's stack. IF, ELSE, WHILE, BREAK and CONTINUE
 * work by moving the reader and reading statements without running them. Errors are recorded by
 * SetError and shown by RunMacro, whose outermost run also brackets edits to the current buffer
 * and closes macro files it opened.
 */
#include "macro/macro_interpreter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/buffer_parse.h"
#include "editor/file_commands.h"
#include "macro/macro_record.h"
#include "macro/statement_compiler.h"
#include "parse/macro_file_parser.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "parse/tokenizer.h"
#include "project/find_definitions.h"
#include "project/lookup_request.h"
#include "view/document_window.h"

namespace codalith {

namespace {

// Bounds the recursion of SkipStatement and SkipGoverned, so skipping very deeply nested
// statements ends in a syntax error rather than recursing without limit.
constexpr int kMaxSkipDepth = 200;

// Contexts and the edit bracket keep raw buffer pointers that can outlive the buffer, so each use
// checks that the pointer is still in the list of open buffers.
bool BufferAlive(const FileBuffer* buffer) {
  const std::vector<FileBuffer*>& all = AllFileBuffers();
  return std::find(all.begin(), all.end(), buffer) != all.end();
}

// Rows whose behaviour the interpreter supplies itself: keywords, operators, variable access.
bool IsInterpreterRow(CommandNumber row) {
  // The keyword rows are taken as one contiguous range of row numbers; the field and index
  // assignment and field read rows are added one by one.
  return (row >= kCmdMacroKeyword && row <= kCmdMacroEnd) || row == kCmdMacroFieldRead ||
         row == kCmdMacroAssignField || row == kCmdMacroAssignIndex;
}

// Cuts a string to kMaxMacroString bytes, the length every macro string value is held to.
std::string Truncated(std::string s) {
  if (s.size() > kMaxMacroString) s.resize(kMaxMacroString);
  return s;
}

}  // namespace

// One active WHILE: where to go back to test its condition again, where to continue when it ends,
// and the block depth to restore in either case.
struct LoopRecord {
  SourcePosition whileStart;  // where the WHILE statement starts
  SourcePosition end;         // just after its body
  int depth = 0;              // the block depth at the WHILE
};

// Members are built in declaration order, so lines is built from the buffer before the reader that
// reads through it; the order of buffer, lines and reader must stay as it is.
struct MacroContext {
  MacroContext(FileBuffer& b) : buffer(&b), lines(b), reader(lines) { reader.SetMacroMode(); }

  SourcePosition Position() const { return {reader.Line(), reader.Column()}; }
  void MoveTo(SourcePosition p) { reader.SetPosition(p.line, p.column); }

  FileBuffer* buffer;
  FileBufferLines lines;
  Tokenizer reader;
  CompilerHooks hooks;
  SourcePosition statementStart;
  int blockDepth = 0;
  bool called = false;        // a macro called by another: its header binds the arguments
  bool expectHeader = false;  // the next statement must be the MACRO header
  std::vector<MacroValue> arguments;
  std::map<std::string, MacroValue, std::less<>> variables;
  std::vector<LoopRecord> loops;
  bool reentry = false;  // the WHILE statement is re-entered from the end of its body

  // The statement being evaluated (null between statements) and its evaluation state.
  std::shared_ptr<const CodeList> code;
  // Index of the next entry of code to run; a statement paused at a macro call resumes from here
  // after the callee returns.
  std::size_t next = 0;
  // The statement's operand stack; a callee's return value is pushed here before evaluation
  // resumes.
  std::vector<MacroValue> stack;
};

bool MacroCall::Fail(std::string_view message) {
  return interpreter.SetError(message);
}

MacroInterpreter::MacroInterpreter(App& app) : app_(app) {}

MacroInterpreter::~MacroInterpreter() = default;

// Always answers false, so callers can return its result. A "syntax" message never replaces one
// already set, so a more specific earlier error is the one shown. File, 1-based line and text come
// from the start of the statement in the innermost context.
bool MacroInterpreter::SetError(std::string_view message) {
  if (!error_.empty() && message == "syntax") return false;
  error_.assign(message);
  if (!contexts_.empty()) {
    MacroContext& c = Top();
    errorFile_ = c.buffer->name;
    errorLine_ = static_cast<int32_t>(c.statementStart.line) + 1;
    errorText_.clear();
    if (c.statementStart.line < static_cast<std::size_t>(LineCount(*c.buffer)))
      GetLineShort(*c.buffer, static_cast<int32_t>(c.statementStart.line), errorText_);
  }
  return false;
}

void MacroInterpreter::ShowError() {
  AlertF(AlertKind::Error, "Macro Error: %s\n%s on line %d:\n\n-> %s", error_, errorFile_,
         errorLine_, errorText_);
}

// A breakPoll_ hook, when set, replaces the event-loop check and its throttling entirely.
bool MacroInterpreter::BreakPressed() {
  if (breakPoll_) return breakPoll_();
  if (!app_.loop) return false;
  // Pumping the event loop costs far more than a statement: in a tight loop, look for the
  // cancel key a few dozen times a second rather than every kBreakCheckInterval statements.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastBreakPoll_ < kBreakPollPeriod) return false;
  lastBreakPoll_ = now;
  return app_.loop->UserBreakPressed();
}

// Pairs each row of window kind MacroFunction that has a name with the C++ function of the same
// name; rows with no function stay null and CallFunction reports them as not implemented, and a
// function whose name matches no row is ignored.
void MacroInterpreter::BuildFunctionTable() {
  functions_.assign(kBuiltinCommandCount, nullptr);
  std::unordered_map<std::string, CommandNumber> rowOf;
  for (CommandNumber row = 0; row < kBuiltinCommandCount; ++row) {
    const CommandRow& r = app_.dispatcher.rowLookup(row);
    if (r.windowKind == WindowKind::MacroFunction && r.name[0] != '\0') rowOf[r.name] = row;
  }
  for (auto group : {StringFunctions(), MessageFunctions(), CommandFunctions(), BufferFunctions(),
                     WindowFunctions(), SymbolFunctions(), ProjectFunctions()}) {
    for (const MacroFunctionEntry& f : group) {
      auto it = rowOf.find(f.name);
      if (it != rowOf.end()) functions_[it->second] = f.function;
    }
  }
}

bool MacroInterpreter::IsRunningFrom(const FileBuffer& buffer) const {
  for (const auto& c : contexts_) {
    if (c->buffer == &buffer) return true;
  }
  return false;
}

// The flag is recomputed on every push and pop, so a buffer run from by several nested contexts
// stays marked until the last of them is popped.
void MacroInterpreter::MarkBuffer(FileBuffer& buffer) {
  buffer.macroRunning = IsRunningFrom(buffer);
}

// Past kMaxCallDepth contexts this fails with an error. The hooks let the statement compiler
// resolve names; isVariable captures the context pointer, which stays valid because the context
// lives on the heap, owned by contexts_ until popped. Negative line or column are taken as 0.
bool MacroInterpreter::PushContext(FileBuffer& buffer, int32_t line, int32_t column, int blockDepth,
                                   std::vector<MacroValue> arguments, bool called) {
  if (contexts_.size() >= kMaxCallDepth) return SetError("macro calls nested too deeply");
  auto c = std::make_unique<MacroContext>(buffer);
  MacroContext* ctx = c.get();
  c->hooks.findRow = [this](std::string_view n) { return names_.Find(n); };
  c->hooks.row = [this](CommandNumber r) -> const CommandRow& {
    return app_.dispatcher.rowLookup(r);
  };
  c->hooks.findMacro = [this](std::string_view n) { return FindMacro(n); };
  c->hooks.isVariable = [ctx](std::string_view n) {
    return ctx->variables.find(n) != ctx->variables.end();
  };
  c->blockDepth = blockDepth;
  c->called = called;
  c->arguments = std::move(arguments);
  c->reader.SetPosition(static_cast<std::size_t>(std::max(line, 0)),
                        static_cast<std::size_t>(std::max(column, 0)));
  // Start at the first token, as every later statement does.
  Token t;
  // When no token can be read, the reader's error is cleared before the first statement is
  // compiled.
  if (c->reader.NextToken(t)) {
    c->reader.Unget(1);
  } else {
    c->reader.ClearError();
  }
  contexts_.push_back(std::move(c));
  MarkBuffer(buffer);
  return true;
}

// The context is taken out before popping so MarkBuffer sees only the remaining contexts; the
// buffer is checked first since the macro may have closed it. Only the variables of a context
// popped when no other remains are kept for LastRunVariable.
void MacroInterpreter::PopContext() {
  std::unique_ptr<MacroContext> c = std::move(contexts_.back());
  contexts_.pop_back();
  if (BufferAlive(c->buffer)) MarkBuffer(*c->buffer);
  if (contexts_.empty()) lastVariables_ = std::move(c->variables);
}

std::optional<MacroValue> MacroInterpreter::LastRunVariable(std::string_view name) const {
  auto it = lastVariables_.find(name);
  if (it == lastVariables_.end()) return std::nullopt;
  return it->second;
}

// Ends the outermost run's undo bracket now when it is on this buffer; RunMacro then finds
// bracket_ null and leaves the buffer alone at the end of the run.
void MacroInterpreter::EndBracketOn(FileBuffer& buffer) {
  if (bracket_ != &buffer) return;
  bracket_ = nullptr;
  EndEdit(buffer);
}

// Results, misses (null) included, are memoised in macros_ by exact name until the outermost run
// ends, or at once by RunByName outside a run. The search looks for Editor Macro definitions
// case-insensitively, quietly, with input polling and help topics turned off.
std::shared_ptr<const MacroTarget> MacroInterpreter::FindMacro(std::string_view name) {
  const std::string key(name);
  if (auto it = macros_.find(key); it != macros_.end()) return it->second;
  std::shared_ptr<const MacroTarget> found;
  if (!name.empty() && name.size() <= kMaxSymbolName) {
    LookupScope scope = LookupScopeOf(app_);
    scope.inputPending = nullptr;
    scope.showHelpTopic = nullptr;
    scope.tryHelpTopic = false;
    LookupRequest request = RequestForName(name);
    request.searchMask = request.preferredMask = TypeBit(SymbolType::EditorMacro);
    request.caseSensitive = false;
    for (const SymbolLocation& loc :
         FindDefinitions(scope, request, kLookupOpenBuffers | kLookupQuiet)) {
      // Only the first location that is a macro definition is used; failing to open or parse its
      // file ends the search with no result instead of trying another location.
      if (loc.IsFile() || loc.Type() != static_cast<uint8_t>(SymbolType::EditorMacro)) continue;
      // The file as it is now says where the definition starts and how many parameters it
      // takes (a project's database may be older than the file).
      const std::string path = loc.buffer ? loc.buffer->name : loc.file;
      FileBuffer* b = MacroFileBuffer(path);
      if (!b) break;
      if (SymbolsStale(*b)) ReparseBuffer(app_, *b, /*background=*/false);
      const SymbolList* list = SymbolsOf(*b).list.get();
      if (!list) break;
      const ParsedSymbol* best = nullptr;
      // Of the same-named macros in the file, the last one whose first line equals the location's
      // line is taken, else the first of that name.
      for (const ParsedSymbol& s : list->elements()) {
        if (s.Type() != static_cast<uint8_t>(SymbolType::EditorMacro) ||
            CompareSymbolNames(s.name, loc.name) != 0)
          continue;
        if (!best || s.lnFirst == static_cast<std::size_t>(loc.lnFirst)) best = &s;
      }
      if (!best) break;
      auto target = std::make_shared<MacroTarget>();
      target->name = best->name;
      target->file = path;
      target->line = static_cast<int32_t>(best->lnFirst);
      // The definition's column and parameter count are both packed in the symbol's extra field.
      target->column = static_cast<int32_t>(MacroColumnOf(best->extra));
      target->paramCount = static_cast<int32_t>(MacroParamCountOf(best->extra));
      found = std::move(target);
      break;
    }
  }
  macros_[key] = found;
  return found;
}

// --- running ---------------------------------------------------------------------------------

bool MacroInterpreter::RunMacro(FileBuffer& buffer, int32_t line, int32_t column,
                                MacroEntry entry) {
  // Nested runs, such as a function running a macro, share error_, steps_ and the bracket with the
  // outermost one, which alone clears them and does the end-of-run cleanup.
  const bool outermost = runDepth_ == 0;
  if (outermost) error_.clear();
  // This early return skips the error display at the end, so the error is shown and cleared here.
  if (runDepth_ >= kMaxNestedRuns) {
    SetError("macro calls nested too deeply");
    ShowError();
    error_.clear();
    return false;
  }
  // The name table and function table are built on the first run and kept afterwards.
  if (!names_.built()) {
    names_.Build(app_.dispatcher.rowLookup);
    BuildFunctionTable();
  }
  ++runDepth_;
  // The previous value is restored at the end, so a nested run does not clear the flag for the run
  // around it.
  const bool wasRunning = app_.dispatcher.macroRunning;
  app_.dispatcher.macroRunning = true;
  // Low memory is reported only when it began during this run.
  const bool lowBefore = IsMemoryLow();
  if (outermost) {
    steps_ = 0;
    // The run's changes to the current buffer undo as one step. The bracket opens before any
    // buffer is marked as a running macro's file, so that "Run Macro" in the macro's own file
    // is not refused.
    FileBuffer* current = app_.windows.currentBuffer();
    bracket_ = nullptr;
    if (current && !current->macroRunning && BeginEdit(*current)) bracket_ = current;
  }

  // Contexts of enclosing runs lie below base and are never touched; the loop runs until this
  // run's own contexts are all popped.
  const std::size_t base = contexts_.size();
  // A named macro starts at depth 0 and must open with its MACRO header; a run from the cursor
  // starts at depth 1, so a closing brace at that level ends it as a return.
  bool ok = PushContext(buffer, line, column, entry == MacroEntry::Named ? 0 : 1, {}, false);
  if (ok) Top().expectHeader = entry == MacroEntry::Named;
  int statements = 0;
  MacroValue returned;
  while (ok && contexts_.size() > base) {
    MacroContext& c = Top();
    Flow flow;
    // A null code means a new statement must be read; otherwise the statement was paused at a
    // macro call and resumes where it stopped.
    if (!c.code) {
      // The break key is checked only once every kBreakCheckInterval statements of this run.
      if (++statements % kBreakCheckInterval == 0 && BreakPressed()) {
        Alert(AlertKind::Info, "Macro cancelled.");
        ok = false;
        break;
      }
      // A stepLimit_ of 0 means no limit; steps_ counts statements of nested runs too, since only
      // the outermost run resets it.
      if (stepLimit_ != 0 && ++steps_ > stepLimit_) {
        ok = SetError("step limit");
        break;
      }
      // Must come before statementStart is set: a reader standing at the end of the innermost
      // WHILE's body is sent back to the WHILE, which then becomes the statement read.
      ApplyLoopRule(c);
      c.statementStart = c.Position();
      std::shared_ptr<const CodeList> code;
      const CompileResult r = NextStatement(c, code);
      if (r == CompileResult::Failed) {
        ok = false;
        break;
      }
      // Running off the end of the file ends the macro as if it returned an empty string.
      if (r == CompileResult::NoMore) {
        returnValue_ = MacroValue::Str("");
        flow = Flow::Return;
      } else {
        if (c.expectHeader) {
          c.expectHeader = false;
          // A macro reached by name must begin with its header; anything else fails as a syntax
          // error.
          if (code->empty() || code->back().form != StatementForm::Header) {
            ok = SetError("syntax");
            break;
          }
        }
        c.code = std::move(code);
        c.next = 0;
        c.stack.clear();
        flow = Evaluate(c);
      }
    } else {
      flow = Evaluate(c);
    }
    // Next ends the statement; Call leaves the caller's code in place to resume; Return puts the
    // value on the caller's stack unless the run's base context was popped; Stop pops every
    // context of this run but none of enclosing runs; Fail ends the run.
    switch (flow) {
      case Flow::Next:
        Top().code.reset();
        break;
      case Flow::Call:
        break;
      case Flow::Return: {
        MacroValue value = std::move(returnValue_);
        PopContext();
        if (contexts_.size() > base) Top().stack.push_back(std::move(value));
        break;
      }
      case Flow::Stop:
        while (contexts_.size() > base) PopContext();
        break;
      case Flow::Fail:
        ok = false;
        break;
    }
  }
  while (contexts_.size() > base) PopContext();

  --runDepth_;
  app_.dispatcher.macroRunning = wasRunning;
  if (outermost) {
    if (bracket_) {
      FileBuffer* b = bracket_;
      bracket_ = nullptr;
      // Ended only when the buffer still exists and still has an edit open.
      if (BufferAlive(b) && b->editDepth > 0) EndEdit(*b);
    }
    // Compiled statements and macro lookups last for one outermost run, so macro files edited
    // between runs are read afresh.
    cache_.Clear();
    macros_.clear();
    // Macro files opened only to run a macro from them go again.
    std::vector<FileBuffer*> opened = std::move(openedForCalls_);
    openedForCalls_.clear();
    // A buffer opened only for a call is closed without asking, and only when unchanged and shown
    // in no window.
    for (FileBuffer* b : opened) {
      if (!BufferAlive(b) || IsRunningFrom(*b) || (b->flags & kBufDirty) ||
          !app_.windows.OfBuffer(*b).empty())
        continue;
      CloseFileBuffer(*b, CloseQuestion::DontAsk, CurrentFileOptions(app_),
                      MakeFileCloseHooks(app_));
    }
  }
  if (!lowBefore && IsMemoryLow()) error_ = "Low Memory";
  // Each run, nested ones included, shows its own error and clears it, so an enclosing run does
  // not show it a second time.
  if (!error_.empty()) {
    ShowError();
    error_.clear();
    ok = false;
  }
  // The count drops by one for each outermost run, and the status text is emptied when it reaches
  // zero.
  if (outermost && openMessages > 0) {
    --openMessages;
    if (openMessages == 0) app_.frontend.SetStatusText("");
  }
  return ok;
}

// An already open buffer is used as it is; a buffer newly created by opening the file is
// remembered so the outermost run can close it.
FileBuffer* MacroInterpreter::MacroFileBuffer(const std::string& path) {
  if (FileBuffer* b = FindFileBuffer(path)) return b;
  OpenResult r = OpenFileBuffer(path, CurrentFileOptions(app_), MissingFile::Report);
  if (r.buffer && r.created) openedForCalls_.push_back(r.buffer);
  return r.buffer;
}

// Answers nullopt when no macro of that name is found, and Failed when one is found but its file
// cannot be opened or the run fails.
std::optional<CommandStatus> MacroInterpreter::RunByName(const std::string& name) {
  std::shared_ptr<const MacroTarget> target = FindMacro(name);
  if (!running()) macros_.clear();
  if (!target) return std::nullopt;
  FileBuffer* b = MacroFileBuffer(target->file);
  if (!b) return CommandStatus::Failed;
  return RunMacro(*b, target->line, target->column, MacroEntry::Named) ? CommandStatus::Done
                                                                       : CommandStatus::Failed;
}

// Runs from column 0 of the selection's first line.
CommandStatus MacroInterpreter::RunAtCursor() {
  DocumentWindow* w = app_.windows.current();
  if (!w || !w->buffer) return CommandStatus::Failed;
  const int32_t line = w->selection.range.lnFirst;
  return RunMacro(*w->buffer, line, 0, MacroEntry::AtCursor) ? CommandStatus::Done
                                                             : CommandStatus::Failed;
}

// --- statements ------------------------------------------------------------------------------

CompileResult MacroInterpreter::NextStatement(MacroContext& c,
                                              std::shared_ptr<const CodeList>& code) {
  // The cache is keyed by buffer and start position; a hit moves the reader past the statement, so
  // a loop body is compiled only once per run.
  const SourcePosition start = c.Position();
  if (const StatementCache::Hit* hit = cache_.Find(c.buffer, start)) {
    c.MoveTo(hit->after);
    code = hit->code;
    return CompileResult::Statement;
  }
  StatementCompiler compiler(c.reader, c.hooks);
  CodeList list;
  const CompileResult r = compiler.Compile(list);
  if (r == CompileResult::Failed) {
    SetError(compiler.error());
    return r;
  }
  // End of file is not cached; the next call at this position compiles again.
  if (r == CompileResult::NoMore) return r;
  code = std::make_shared<const CodeList>(std::move(list));
  cache_.Store(c.buffer, start, c.Position(), code);
  return r;
}

// Only the innermost loop is checked, and only on an exact position match; reentry tells the WHILE
// keyword that it is testing again rather than starting a new loop.
void MacroInterpreter::ApplyLoopRule(MacroContext& c) {
  if (c.loops.empty() || !(c.Position() == c.loops.back().end)) return;
  const LoopRecord& loop = c.loops.back();
  c.MoveTo(loop.whileStart);
  c.blockDepth = loop.depth;
  c.reentry = true;
}

// Reads one statement and all it governs without running any of it, leaving the reader after them.
// End of file, or a closing brace where a statement is expected, is an error.
bool MacroInterpreter::SkipStatement(MacroContext& c, int depth) {
  if (depth > kMaxSkipDepth) return SetError("syntax");
  c.statementStart = c.Position();
  std::shared_ptr<const CodeList> code;
  const CompileResult r = NextStatement(c, code);
  if (r == CompileResult::NoMore) return SetError("unexpected end of file");
  if (r == CompileResult::Failed) return false;
  if (code->back().form == StatementForm::BlockClose) return SetError("syntax");
  return SkipGoverned(c, *code, depth);
}

// Skips what a statement just read governs: a block's statements, an IF's branches, a WHILE's
// body, an ELSE's statement.
bool MacroInterpreter::SkipGoverned(MacroContext& c, const CodeList& statement, int depth) {
  const CodeEntry& last = statement.back();
  if (last.form == StatementForm::BlockOpen) {
    if (depth > kMaxSkipDepth) return SetError("syntax");
    for (;;) {
      c.statementStart = c.Position();
      std::shared_ptr<const CodeList> code;
      const CompileResult r = NextStatement(c, code);
      if (r == CompileResult::NoMore) return SetError("unexpected end of file");
      if (r == CompileResult::Failed) return false;
      if (code->back().form == StatementForm::BlockClose) return true;
      if (!SkipGoverned(c, *code, depth + 1)) return false;
    }
  }
  // Only IF, WHILE and ELSE govern the statements after them; any other statement is skipped once
  // read.
  if (last.form != StatementForm::Row || !last.macroRow) return true;
  switch (last.row) {
    case kCmdMacroIf:
      if (!SkipStatement(c, depth + 1)) return false;
      // An IF with no ELSE skips fine unless TakeElse stopped on an error.
      if (!TakeElse(c)) return error_.empty();
      return SkipStatement(c, depth + 1);
    case kCmdMacroWhile:
    case kCmdMacroElse:
      return SkipStatement(c, depth + 1);
    default:
      return true;
  }
}

// After an IF's branch: when the next statement is ELSE, reads it and answers true. False
// otherwise (with the error set when reading failed).
bool MacroInterpreter::TakeElse(MacroContext& c) {
  // Peeks one token: at end of file the reader's error is cleared and there is no ELSE. ELSE is
  // recognised by looking its word up in the name table; its statement is then read, leaving the
  // reader before the statement ELSE governs.
  Token t;
  if (!c.reader.NextToken(t)) {
    c.reader.ClearError();
    return false;
  }
  c.reader.Unget(1);
  if (!IsWordToken(t) || names_.Find(t.Text()) != kCmdMacroElse) return false;
  c.statementStart = c.Position();
  std::shared_ptr<const CodeList> code;
  return NextStatement(c, code) == CompileResult::Statement;
}

// --- evaluation ------------------------------------------------------------------------------

MacroInterpreter::Flow MacroInterpreter::Evaluate(MacroContext& c) {
  // Runs entries from c.next on; on Call the index already points past the call entry, so
  // evaluation resumes there once the callee's value is pushed.
  const CodeList& code = *c.code;
  while (c.next < code.size()) {
    const CodeEntry& e = code[c.next++];
    switch (e.kind) {
      case CodeKind::Word:
        // A word becomes a variable's value, a literal's expansion, or the word itself as a
        // string.
        if (!Resolve(c, e.text, c.stack.emplace_back())) return Flow::Fail;
        break;
      case CodeKind::String:
        c.stack.emplace_back().text = e.text;
        break;
      case CodeKind::Integer:
        c.stack.push_back(MacroValue::Int(e.number));
        break;
      case CodeKind::Operator: {
        const Flow f = Operate(c, e);
        if (f != Flow::Next) return f;
        break;
      }
    }
  }
  return Flow::Next;
}

// BlockOpen, BlockClose and Header act on the context alone; a Row entry takes the top argc stack
// values as its arguments, the first argument deepest.
MacroInterpreter::Flow MacroInterpreter::Operate(MacroContext& c, const CodeEntry& e) {
  switch (e.form) {
    case StatementForm::BlockOpen:
      ++c.blockDepth;
      return Flow::Next;
    case StatementForm::BlockClose:
      // A closing brace at depth 1 or below ends the macro with an empty result: a named macro's
      // body brace takes it from 0 to 1, so the matching close returns.
      if (c.blockDepth <= 1) {
        returnValue_ = MacroValue::Str("");
        return Flow::Return;
      }
      --c.blockDepth;
      return Flow::Next;
    case StatementForm::Header:
      if (c.called) {
        // Arguments are bound to the header's names by position; clearing called makes any later
        // header in the same context do nothing.
        if (e.params.size() != c.arguments.size()) {
          SetError("wrong number of arguments");
          return Flow::Fail;
        }
        for (std::size_t i = 0; i < e.params.size(); ++i)
          c.variables[e.params[i]] = std::move(c.arguments[i]);
        c.arguments.clear();
        c.called = false;
      }
      return Flow::Next;
    case StatementForm::Row:
      break;
  }
  if (c.stack.size() < e.argc) {
    SetError("syntax");
    return Flow::Fail;
  }
  const std::size_t first = c.stack.size() - e.argc;
  // The arguments are taken off the caller's stack now; the callee's value is pushed in their
  // place when it returns.
  if (e.row == kCmdMacroCall) {
    std::vector<MacroValue> args(std::make_move_iterator(c.stack.begin() + first),
                                 std::make_move_iterator(c.stack.end()));
    c.stack.resize(first);
    return CallMacro(c, e, std::move(args));
  }
  if (e.macroRow && IsInterpreterRow(e.row)) return Keyword(c, e, first);
  // A row refused by rowFilter_ stops the macro with a notice but sets no error.
  if (rowFilter_ && !rowFilter_(e.row)) {
    Alert(AlertKind::Info, "Macro procedure not implemented.");
    return Flow::Fail;
  }
  MacroValue result;
  Flow f;
  if (e.macroRow) {
    // Argument vectors are reused from call to call; a function may run a macro that calls
    // functions in turn, so each call in progress takes its own from the spare ones.
    std::vector<MacroValue> args;
    if (!spareArgs_.empty()) {
      args = std::move(spareArgs_.back());
      spareArgs_.pop_back();
    }
    args.assign(std::make_move_iterator(c.stack.begin() + first),
                std::make_move_iterator(c.stack.end()));
    c.stack.resize(first);
    f = CallFunction(e, args, result);
    args.clear();
    spareArgs_.push_back(std::move(args));
  } else {
    c.stack.resize(first);
    // A plain command row drops its arguments and gives 1 when it succeeds.
    f = RunCommand(app_, e.row) ? Flow::Next : Flow::Fail;
    result = MacroValue::Int(1);
  }
  // The result takes the place of the arguments on the statement's stack.
  if (f == Flow::Next) Top().stack.push_back(std::move(result));
  return f;
}

MacroInterpreter::Flow MacroInterpreter::CallFunction(const CodeEntry& e,
                                                      std::vector<MacroValue>& args,
                                                      MacroValue& result) {
  // A row beyond the table, or one without a function, is reported as not implemented.
  MacroFunction function = e.row < functions_.size() ? functions_[e.row] : nullptr;
  if (!function) {
    Alert(AlertKind::Info, "Macro procedure not implemented.");
    return Flow::Fail;
  }
  // Each argument is converted to what its signature letter asks for: 'i' to an integer via AsInt,
  // any other letter to a string; the signature must have a letter for every argument.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (e.signature[i] == 'i') {
      if (!args[i].isInteger) args[i] = MacroValue::Int(args[i].AsInt());
    } else if (args[i].isInteger) {
      args[i] = MacroValue::Str(args[i].AsString());
    }
  }
  // The result starts as the empty string, so a function that leaves nothing gives "".
  MacroCall call{app_, *this, e.row, args, MacroValue::Str("")};
  if (!function(call)) return Flow::Fail;
  result = std::move(call.result);
  return Flow::Next;
}

// The callee's file is opened if needed; the argument count is checked later, by the callee's
// header.
MacroInterpreter::Flow MacroInterpreter::CallMacro(MacroContext&, const CodeEntry& e,
                                                   std::vector<MacroValue> args) {
  const MacroTarget& target = *e.target;
  FileBuffer* b = MacroFileBuffer(target.file);
  if (!b) return Flow::Fail;
  if (!PushContext(*b, target.line, target.column, 0, std::move(args), /*called=*/true))
    return Flow::Fail;
  Top().expectHeader = true;
  return Flow::Call;
}

MacroInterpreter::Flow MacroInterpreter::Keyword(MacroContext& c, const CodeEntry& e,
                                                 std::size_t first) {
  // a points to the first argument in the stack; each case reads its arguments before give or
  // endStatement resizes the stack.
  MacroValue* a = c.stack.data() + first;
  // Variables are looked up by the argument's string form, an integer name being converted first.
  auto variable = [&c](const MacroValue& name) -> MacroValue* {
    auto it = name.isInteger ? c.variables.find(name.AsString())
                             : c.variables.find(std::string_view(name.text));
    return it == c.variables.end() ? nullptr : &it->second;
  };
  auto fail = [this](std::string_view message) {
    SetError(message);
    return Flow::Fail;
  };
  // Replaces the arguments by the result.
  auto give = [&c, first](MacroValue v) {
    if (c.stack.size() > first) {
      c.stack[first] = std::move(v);
      c.stack.resize(first + 1);
    } else {
      c.stack.push_back(std::move(v));
    }
    return Flow::Next;
  };
  // Drops the arguments and skips any entries left, so assignments, INC, DEC and jumps end their
  // statement leaving nothing on the stack.
  auto endStatement = [&c, first] {
    c.stack.resize(first);
    c.next = c.code->size();
    return Flow::Next;
  };
  switch (e.row) {
    case kCmdMacroAssign:
      // Assigning to an unknown name creates the variable.
      if (MacroValue* v = variable(a[0])) {
        *v = std::move(a[1]);
      } else {
        c.variables.emplace(a[0].AsString(), std::move(a[1]));
      }
      return endStatement();
    case kCmdMacroAssignIndex: {
      MacroValue* v = variable(a[0]);
      if (!v) return fail("unknown variable");
      std::string s = v->AsString();
      const int32_t i = a[1].AsInt();
      // Only existing positions can be assigned: for "abc", index 3 fails.
      if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return fail("subscript out of bounds");
      const std::string value = a[2].AsString();
      // Only the first character of the value is stored; an empty value stores a NUL byte, so the
      // length never changes.
      s[static_cast<std::size_t>(i)] = value.empty() ? '\0' : value[0];
      *v = MacroValue::Str(s);
      return endStatement();
    }
    case kCmdMacroAssignField: {
      MacroValue* v = variable(a[0]);
      // A missing variable starts as an empty record; a result over the string limit fails and
      // nothing is stored.
      std::string record = v ? v->AsString() : std::string();
      record = WithRecordField(record, a[1].AsString(), a[2].AsString());
      if (record.size() > kMaxMacroString) return fail("string is too large");
      c.variables[a[0].AsString()] = MacroValue::Str(record);
      return endStatement();
    }
    case kCmdMacroVariableRead: {
      MacroValue* v = variable(a[0]);
      if (!v) return fail("unknown variable");
      return give(*v);
    }
    case kCmdMacroIndexRead: {
      MacroValue* v = variable(a[1]);
      if (!v) return fail("unknown variable");
      const std::string s = v->AsString();
      const int32_t i = a[0].AsInt();
      // Reading allows the index equal to the length: "abc" at 3 gives "" because the substring
      // there is empty, while 4 fails. The index is a[0] and the variable a[1], the reverse of
      // assignment.
      if (i < 0 || static_cast<std::size_t>(i) > s.size()) return fail("subscript out of bounds");
      return give(MacroValue::Str(std::string_view(s).substr(static_cast<std::size_t>(i), 1)));
    }
    case kCmdMacroFieldRead: {
      MacroValue* v = variable(a[1]);
      if (!v) return fail("unknown variable");
      std::optional<std::string> field = RecordField(v->AsString(), a[0].AsString());
      if (!field) return fail("record field not found");
      // A missing field is an error; a found one is cut to the string limit.
      return give(MacroValue::Str(Truncated(std::move(*field))));
    }
    case kCmdMacroConcat: {
      // Built in place in the first operand's string.
      if (a[0].isInteger) a[0] = MacroValue::Str(a[0].AsString());
      if (a[1].isInteger) {
        a[0].text += a[1].AsString();
      } else {
        a[0].text += a[1].text;
      }
      if (a[0].text.size() > kMaxMacroString) a[0].text.resize(kMaxMacroString);
      // The first operand's slot already holds the result, so only the second is dropped.
      c.stack.resize(first + 1);
      return Flow::Next;
    }
    case kCmdMacroAdd:
      return give(MacroValue::Int(WrapAdd(a[0].AsInt(), a[1].AsInt())));
    case kCmdMacroSubtract:
      return give(MacroValue::Int(WrapSubtract(a[0].AsInt(), a[1].AsInt())));
    case kCmdMacroMultiply:
      return give(MacroValue::Int(WrapMultiply(a[0].AsInt(), a[1].AsInt())));
    case kCmdMacroDivide: {
      const int32_t divisor = a[1].AsInt();
      // A zero divisor is an error and nothing is pushed.
      if (divisor == 0) return fail("divide by zero");
      return give(MacroValue::Int(WrapDivide(a[0].AsInt(), divisor)));
    }
    case kCmdMacroEqual:
    case kCmdMacroNotEqual: {
      // Two integers compare as numbers; when either is a string both compare by their string
      // forms.
      const bool same = a[0].isInteger && a[1].isInteger ? a[0].integer == a[1].integer
                                                         : a[0].AsString() == a[1].AsString();
      return give(MacroValue::Int((same == (e.row == kCmdMacroEqual)) ? 1 : 0));
    }
    case kCmdMacroGreater:
      return give(MacroValue::Int(a[0].AsInt() > a[1].AsInt() ? 1 : 0));
    case kCmdMacroLess:
      return give(MacroValue::Int(a[0].AsInt() < a[1].AsInt() ? 1 : 0));
    case kCmdMacroLessOrEqual:
      return give(MacroValue::Int(a[0].AsInt() <= a[1].AsInt() ? 1 : 0));
    case kCmdMacroGreaterOrEqual:
      return give(MacroValue::Int(a[0].AsInt() >= a[1].AsInt() ? 1 : 0));
    case kCmdMacroAnd:
      return give(MacroValue::Int(a[0].AsInt() != 0 && a[1].AsInt() != 0 ? 1 : 0));
    case kCmdMacroOr:
      return give(MacroValue::Int(a[0].AsInt() != 0 || a[1].AsInt() != 0 ? 1 : 0));
    case kCmdMacroNot:
      return give(MacroValue::Int(a[0].AsInt() == 0 ? 1 : 0));
    case kCmdMacroInc:
    case kCmdMacroDec: {
      MacroValue* v = variable(a[0]);
      if (!v) return fail("unknown variable");
      const int32_t step = e.row == kCmdMacroInc ? 1 : -1;
      *v = MacroValue::Int(WrapAdd(v->AsInt(), step));
      return endStatement();
    }
    case kCmdMacroIf: {
      // A false IF skips its statement and then reads a following ELSE, so the ELSE's statement
      // runs next; a true IF skips nothing and its statement runs next.
      const bool condition = a[0].IsTrue();
      c.stack.resize(first);
      if (!condition) {
        if (!SkipStatement(c, 0)) return Flow::Fail;
        // Having no ELSE is fine unless TakeElse stopped on an error.
        if (!TakeElse(c) && !error_.empty()) return Flow::Fail;
      }
      return Flow::Next;
    }
    case kCmdMacroElse:
      // An ELSE is run only after a true IF's statement has run, so it skips the statement it
      // governs.
      c.stack.resize(first);
      return SkipStatement(c, 0) ? Flow::Next : Flow::Fail;
    // A WHILE entered anew skips its body to find its end, then goes back into the body and
    // records the loop when the condition holds. Re-entered from ApplyLoopRule or CONTINUE, it
    // finds the loop already recorded, and a false condition jumps past the body and drops the
    // record.
    case kCmdMacroWhile: {
      const bool condition = a[0].IsTrue();
      c.stack.resize(first);
      if (c.reentry) {
        c.reentry = false;
        if (c.loops.empty()) return fail("no enclosing while block");
        if (!condition) {
          const LoopRecord loop = c.loops.back();
          c.loops.pop_back();
          c.MoveTo(loop.end);
          c.blockDepth = loop.depth;
        }
        return Flow::Next;
      }
      LoopRecord loop{c.statementStart, {}, c.blockDepth};
      const SourcePosition body = c.Position();
      if (!SkipStatement(c, 0)) return Flow::Fail;
      // SkipStatement moved statementStart into the body; it is put back so an error still points
      // at the WHILE.
      c.statementStart = loop.whileStart;
      loop.end = c.Position();
      // A false condition on first entry leaves the reader after the body, with no record pushed.
      if (condition) {
        c.MoveTo(body);
        c.loops.push_back(loop);
      }
      return Flow::Next;
    }
    // BREAK jumps past the body and drops the loop; CONTINUE goes back to test the condition. Both
    // restore the WHILE's block depth, leaving any braces opened in the body.
    case kCmdMacroBreak:
    case kCmdMacroContinue: {
      c.stack.resize(first);
      if (c.loops.empty()) return fail("no enclosing while block");
      const LoopRecord loop = c.loops.back();
      c.blockDepth = loop.depth;
      if (e.row == kCmdMacroBreak) {
        c.loops.pop_back();
        c.MoveTo(loop.end);
        c.reentry = false;
      } else {
        c.MoveTo(loop.whileStart);
        c.reentry = true;
      }
      return endStatement();
    }
    // STOP pops every context of this run in RunMacro, not only the current macro's.
    case kCmdMacroStop:
      return Flow::Stop;
    case kCmdMacroReturn:
      // RETURN's value is its single argument.
      returnValue_ = std::move(a[0]);
      c.stack.resize(first);
      return Flow::Return;
    case kCmdMacroEnd:
      returnValue_ = MacroValue::Str("");
      return Flow::Return;
    default:  // MACRO outside a header, ENDIF and WEND do nothing
      return give(MacroValue::Str(""));
  }
}

// A word starting with a double quote is a literal; the name of a variable gives a copy of its
// value; any other word stands for itself as a string.
bool MacroInterpreter::Resolve(MacroContext& c, const std::string& word, MacroValue& out) {
  out.isInteger = false;
  out.integer = 0;
  if (!word.empty() && word[0] == '"') return ExpandLiteral(c, word, out.text);
  auto it = c.variables.find(word);
  if (it != c.variables.end()) {
    out = it->second;
  } else {
    out.text = word;
  }
  return true;
}

// A string literal: quotes removed, \t a tab, a backslash before any other character that
// character, @name@ the variable's value, @@ one @, a double quote inside dropped.
bool MacroInterpreter::ExpandLiteral(MacroContext& c, std::string_view literal, std::string& out) {
  // The literal must end with the quote that StringEnd finds closing it, else it is a syntax
  // error.
  if (literal.size() < 2 || StringEnd(literal) != literal.size() - 1) return SetError("syntax");
  const std::string_view inner = literal.substr(1, literal.size() - 2);
  out.clear();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char ch = inner[i];
    if (ch == '\\') {
      // A backslash at the very end is dropped.
      if (++i >= inner.size()) break;
      out += inner[i] == 't' ? '\t' : inner[i];
    } else if (ch == '@') {
      if (i + 1 < inner.size() && inner[i + 1] == '@') {
        out += '@';
        ++i;
        continue;
      }
      // An @ with no closing @ is kept as it is, so "a@b" gives a@b; "@x@" gives the value of x,
      // and an unknown name fails.
      const std::size_t close = inner.find('@', i + 1);
      if (close == std::string_view::npos) {
        out += '@';
        continue;
      }
      auto it = c.variables.find(inner.substr(i + 1, close - i - 1));
      if (it == c.variables.end()) return SetError("unknown variable");
      out += it->second.AsString();
      i = close;
    } else if (ch != '"') {
      out += ch;
    }
    // The length is checked after each character so an oversized expansion stops early.
    if (out.size() > kMaxMacroString) return SetError("string is too large");
  }
  if (out.size() > kMaxMacroString) return SetError("string is too large");
  return true;
}

}  // namespace codalith
