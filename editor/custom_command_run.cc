#include "editor/custom_command_run.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <vector>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/format.h"
#include "base/frontend.h"
#include "base/idle_work.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "buffers/undo.h"
#include "core/app.h"
#include "core/command_dispatch.h"
#include "core/services.h"
#include "editor/command_expansion.h"
#include "editor/custom_command_set.h"
#include "editor/edit_ops.h"
#include "editor/file_commands.h"
#include "editor/link_commands.h"
#include "editor/search_commands.h"
#include "platform/child_process.h"
#include "platform/fs_util.h"
#include "platform/ready_watcher.h"
#include "search/source_links.h"
#include "view/window_list.h"

namespace codalith {
namespace {

// What one idle pass reads of all commands' output at most, so that input never waits long.
constexpr size_t kReadBudget = 4u << 20;
constexpr uint64_t kReadTimeBudgetMs = 15;

struct RunningCommand {
  int index = -1;
  CustomCommand command;
  ChildProcess child;
  FileBuffer* output = nullptr;  // the output buffer, while it is open
  std::string partial;           // output after its last line feed
  uint64_t startMs = 0;
  uint64_t inputAtStart = 0;
  bool abandoned = false;  // the output is thrown away
};

// A command that runs when the program has ended ("Exit to Windows").
struct ExitCommand {
  std::vector<std::string> argv;
  std::string folder;
};

struct Runs {
  std::list<std::unique_ptr<RunningCommand>> list;  // newest first
  std::unique_ptr<ReadyWatcher> watcher;
  std::optional<ExitCommand> exitCommand;
  int savedListenerKey = 0;
  bool inPostSave = false;
  int waiting = 0;
};

Runs& State() {
  static Runs runs;
  return runs;
}

std::string Seconds(double s) {
  char text[32];
  snprintf(text, sizeof text, "%.2f", s);
  return text;
}

bool StillOpen(const FileBuffer* b) {
  if (!b) return false;
  const std::vector<FileBuffer*>& all = AllFileBuffers();
  return std::find(all.begin(), all.end(), b) != all.end();
}

bool HasFileName(const FileBuffer& b) {
  return !b.special() && !b.name.empty() && b.name.front() == '/';
}

std::string SelectionText(FileBuffer& b, const EditRange& r) {
  std::string out, line;
  for (int32_t ln = r.lnFirst; ln <= r.lnLast && ln < LineCount(b); ++ln) {
    if (!GetLineBytes(b, ln, line)) break;
    const size_t from = ln == r.lnFirst ? std::min<size_t>(r.ichFirst, line.size()) : 0;
    const size_t to = ln == r.lnLast ? std::min<size_t>(r.ichLim, line.size()) : line.size();
    if (to > from) out.append(line, from, to - from);
    if (ln != r.lnLast) out += '\n';
  }
  return out;
}

ExpansionContext MakeContext(App& app) {
  ExpansionContext c;
  c.now = std::time(nullptr);
  c.projectDir = app.projects->Directory(app);
  std::string projectFile = app.projects->FilePath(app);
  if (projectFile.size() > 3) c.projectName = projectFile.substr(0, projectFile.size() - 3);
  for (FileBuffer* b : AllFileBuffers()) {
    if (!HasFileName(*b) || (b->flags & (kBufHasSource | kBufDiscard | kBufCapture))) continue;
    c.openFiles.push_back(b->name);
    if (b->flags & kBufDirty) c.dirtyFiles.push_back(b->name);
  }
  DocumentWindow* w = app.windows.current();
  FileBuffer* b = w ? w->buffer : nullptr;
  if (b && HasFileName(*b)) {
    c.file = b->name;
    if (b->project >= 0) c.fileProjectDir = c.projectDir;
    c.firstLine = w->selection.range.lnFirst;
    GetSelectedWord(*w, c.word, false, false, kMaxSelectedWordLength);
    const EditRange range = w->selection.range;
    c.writeSelection = [&app, b, range]() -> std::optional<std::string> {
      std::string folder = app.projects->Directory(app);
      if (folder.empty()) folder = app.dirs.program;
      const std::string path = JoinPath(folder, "SELECT.OUT");
      if (int rc = WriteFileAtomically(path, SelectionText(*b, range), NewFileMode()); rc != 0) {
        AlertF(AlertKind::Error, "Cannot write %s: %s", path, std::string(strerror(-rc)));
        return std::nullopt;
      }
      return path;
    };
  }
  c.askArguments = [&app](const std::string& prompt) {
    return app.frontend.Prompt("Custom Command", prompt, "");
  };
  return c;
}

void WatchOutputs() {
  Runs& s = State();
  if (!s.watcher) return;
  std::vector<int> fds;
  for (auto& r : s.list)
    if (r->child.outputFd() >= 0) fds.push_back(r->child.outputFd());
  s.watcher->Watch(std::move(fds));
}

// The output buffer of this command: the one left by its last run (emptied), or a new one
// named after the command, shown in a window of its own while the current window stays current.
FileBuffer* OpenOutputBuffer(App& app, RunningCommand& r) {
  FileBuffer* b = nullptr;
  for (FileBuffer* candidate : AllFileBuffers())
    if ((candidate->flags & kBufCapture) && candidate->displayName == r.command.name &&
        !IsRunningCommandOutput(*candidate)) {
      b = candidate;
      break;
    }
  if (!b) {
    const std::string name =
        JoinPath(app.dirs.temp.empty() ? TempDirectory() : app.dirs.temp,
                 Format("CA%06d.OUT", static_cast<int>(app.clock.NowMs() % 1000000)));
    b = NewFile(name);
    if (!b) return nullptr;
  }
  if (!ClearBuffer(*b)) return nullptr;
  DropUndoList(*b);
  b->flags |= kBufCapture;
  b->flags &= ~kBufDirty;
  b->displayName = r.command.name;
  if ((r.command.flags & cc::kCaptureOutput) && app.windows.OfBuffer(*b).empty()) {
    DocumentWindow* current = app.windows.current();
    ShowBuffer(app, *b, 0);
    if (current) app.windows.Activate(current);
  }
  return b;
}

// Appends the whole lines of what was read (and, at the end, the rest) to the output buffer, as
// output that is not an edit: no undo, not modified. Windows whose caret was on the last line
// follow the output.
void AppendOutput(App& app, RunningCommand& r, bool final) {
  if (!StillOpen(r.output)) {
    r.output = nullptr;
    r.partial.clear();
    return;
  }
  FileBuffer& b = *r.output;
  size_t start = 0;
  std::vector<std::string_view> lines;
  for (size_t nl; (nl = r.partial.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string_view line(r.partial.data() + start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  if (final && start < r.partial.size()) {
    lines.emplace_back(r.partial.data() + start, r.partial.size() - start);
    start = r.partial.size();
  }
  if (lines.empty()) return;
  const int32_t lastBefore = LineCount(b) - 1;
  std::vector<DocumentWindow*> following;
  for (DocumentWindow* w : app.windows.OfBuffer(b))
    if (w->selection.range.lnFirst >= lastBefore) following.push_back(w);
  // An empty buffer holds one empty line: the output replaces it.
  const bool empty = LineCount(b) <= 1 && LineLength(b, 0) == 0;
  // Output is no edit: no undo snapshot of the whole buffer at every piece of it.
  SuspendUndo(b);
  if (empty) ClearBuffer(b);
  bool ok = BeginBulkAppend(b);
  for (std::string_view line : lines) ok = ok && BulkAppendLine(b, line);
  ok = EndBulkAppend(b) && ok;
  ResumeUndo(b);
  DropUndoList(b);
  b.flags |= kBufLastLineTerminated;
  b.flags &= ~kBufDirty;
  r.partial.erase(0, start);
  const int32_t last = std::max(LineCount(b) - 1, 0);
  for (DocumentWindow* w : following) {
    w->selection.range.Set(last, 0, last, 0);
    w->anchor = {last, 0};
    w->topLine = std::max(last - std::max(app.windows.metrics().Rows(*w) - 1, 0), 0);
  }
  if (!ok) r.output = nullptr;  // reported; the rest of the output is not kept
}

// Reads what the command wrote, at most `budget` bytes; true when anything came.
bool ReadOutput(App& app, RunningCommand& r, size_t budget) {
  if (r.child.outputFd() < 0) return false;
  // Read straight behind the rest of the last line, so that the bytes are copied once more
  // only into the buffer's store.
  const size_t before = r.partial.size();
  const ChildProcess::Read got = r.child.ReadAvailable(r.partial, budget);
  if (r.abandoned) {
    r.partial.clear();
  } else if (r.partial.size() > before) {
    AppendOutput(app, r, false);
  }
  return got == ChildProcess::Read::Data;
}

void PasteOutput(App& app, FileBuffer& output) {
  FileBuffer* clip = app.specialBuffers.clipboard;
  if (!clip || !app.windows.current()) return;
  std::string line;
  bool ok = ClearBuffer(*clip) && BeginBulkAppend(*clip);
  for (int32_t ln = 0; ok && ln < LineCount(output); ++ln)
    ok = GetLineBytes(output, ln, line) && BulkAppendLine(*clip, line);
  ok = EndBulkAppend(*clip) && ok;
  clip->flags |= kBufLastLineTerminated;
  clip->flags &= ~kBufColumnBlock;
  if (!ok) return;
  PublishClipboard(app.specialBuffers);
  RunCommand(app, kCmdPaste);
}

// "Parse Links in Output": the command's pattern over its output buffer, in the order its flags
// say. True when links were made.
bool ParseOutputLinks(App& app, FileBuffer& out, const CustomCommand& command) {
  ParseLinksRequest request;
  request.order =
      (command.flags & cc::kLineThenFile) ? LinkOrder::LineThenFile : LinkOrder::FileThenLine;
  request.fullPath = [&app](const std::string& name) { return LinkTargetPath(app, name); };
  DeleteSourceLinks(out);
  const std::string pattern = command.pattern.empty() ? kDefaultLinkPattern : command.pattern;
  return ParseSourceLinks(out, pattern, request) > 0;
}

// The end of a command whose output is all read: the last line, links, beep, paste.
void FinishCommand(App& app, RunningCommand& r) {
  const uint32_t flags = r.command.flags;
  AppendOutput(app, r, /*final=*/true);
  const double seconds = static_cast<double>(app.clock.NowMs() - r.startMs) / 1000.0;
  const std::string status =
      r.child.termSignal() != 0
          ? Format("killed by signal %d (%s s)", r.child.termSignal(), Seconds(seconds))
          : Format("exit status %d (%s s)", r.child.exitCode(), Seconds(seconds));
  if (r.abandoned || !StillOpen(r.output)) {
    ShowStatus(Format("%s: %s", r.command.name, status));
    return;
  }
  FileBuffer& out = *r.output;
  bool linked = false, noLinks = false;
  if (flags & cc::kPasteOutput) {
    PasteOutput(app, out);
    CloseFileBuffer(out, CloseQuestion::DontAsk, CurrentFileOptions(app), MakeFileCloseHooks(app));
    r.output = nullptr;
  } else {
    r.partial = status + "\n";
    AppendOutput(app, r, false);
    // Its messages become links, and the first one is shown; without any the output is.
    const bool parse = (flags & cc::kParseLinks) != 0;
    linked = parse && ParseOutputLinks(app, out, r.command);
    // Shown at its first line unless the user has been busy since the command started.
    if (!linked && (parse || app.lastInputMs <= r.inputAtStart)) ShowBuffer(app, out, 0);
    noLinks = parse && !linked;
  }
  ShowStatus(noLinks ? std::string(kMsgNoLinks) : Format("%s: %s", r.command.name, status));
  if (linked) RunCommand(app, kCmdGoToFirstLink);
  if (flags & cc::kBeepWhenDone) PlaySound(13);
}

// One round over the running commands: output read, ended ones finished and dropped.
void Service(App& app) {
  Runs& s = State();
  const uint64_t start = app.clock.NowMs();
  size_t budget = kReadBudget;
  for (auto it = s.list.begin(); it != s.list.end();) {
    RunningCommand& r = **it;
    while (budget > 0 && ReadOutput(app, r, std::min<size_t>(budget, 1u << 20))) {
      budget -= std::min<size_t>(budget, 1u << 20);
      if (app.clock.NowMs() - start > kReadTimeBudgetMs) break;
    }
    r.child.Poll();
    r.child.KillIfOverdue(app.clock.NowMs());
    if (r.child.ended() && r.child.outputFd() < 0) {
      std::unique_ptr<RunningCommand> done = std::move(*it);
      it = s.list.erase(it);
      FinishCommand(app, *done);
      continue;
    }
    ++it;
  }
  WatchOutputs();
  app.frontend.RefreshWindows();
}

// Waits in the modal box until the command ends; the user may stop waiting, which ends it.
void WaitForCommand(App& app, RunningCommand& r) {
  ++State().waiting;
  app.frontend.ProgressBegin("Custom Command");
  const std::string text = Format("Running: %s", r.command.name);
  for (;;) {
    if (r.child.outputFd() >= 0) {
      pollfd p{r.child.outputFd(), POLLIN, 0};
      poll(&p, 1, 50);
      ReadOutput(app, r, 1u << 20);
    } else {
      poll(nullptr, 0, 20);
    }
    if (r.child.Poll() && r.child.outputFd() < 0) break;
    if (!app.frontend.ProgressTick(text, -1)) {
      const bool keepsOutput =
          r.command.flags & (cc::kCaptureOutput | cc::kParseLinks | cc::kPasteOutput);
      if (keepsOutput &&
          AlertF(AlertKind::YesNo, kMsgCommandStillRunning, r.command.name) != AlertButton::Yes)
        continue;
      r.abandoned = true;
      r.child.Terminate(app.clock.NowMs(), kTerminateGraceMs);
      break;
    }
  }
  app.frontend.ProgressEnd();
  --State().waiting;
}

bool SaveFirst(App& app, uint32_t flags) {
  if (flags & cc::kShareFiles) return app.session->CloseSession(app);
  if (flags & cc::kSaveFilesFirst) return RunCommand(app, kCmdSaveAll);
  return true;
}

}  // namespace

CommandStatus RunCustomCommand(App& app, int index) {
  CustomCommandSet& set = ProgramCustomCommands();
  if (index < 0 || static_cast<size_t>(index) >= set.Count()) return CommandStatus::Failed;
  auto r = std::make_unique<RunningCommand>();
  r->index = index;
  r->command = set.Get(index);
  uint32_t flags = r->command.flags;
  if (flags & cc::kShareFiles) flags = (flags | cc::kWaitUntilDone) & ~cc::kExitFirst;
  if (flags & cc::kExitFirst)
    flags &= ~(cc::kCaptureOutput | cc::kPasteOutput | cc::kWaitUntilDone);
  r->command.flags = flags;

  const ExpandedCommand expanded = ExpandCommand(r->command.run, MakeContext(app));
  if (expanded.status == ExpandedCommand::Status::Cancelled) return CommandStatus::Cancelled;
  if (expanded.status == ExpandedCommand::Status::Error) {
    AlertF(AlertKind::Error, "%s", expanded.error);
    return CommandStatus::Failed;
  }
  const std::string folder = app.dirs.workingFolder();
  if (FindProgramOnPath(expanded.argv[0], folder).empty()) {
    AlertF(AlertKind::Error, kMsgCommandNotFound, expanded.argv[0]);
    return CommandStatus::Failed;
  }
  if (!SaveFirst(app, flags)) return CommandStatus::Cancelled;
  if (flags & cc::kExitFirst) {
    State().exitCommand = ExitCommand{expanded.argv, folder};
    QueueCommand(app, kCmdExit);
    return CommandStatus::Done;
  }
  const bool capture = flags & (cc::kCaptureOutput | cc::kPasteOutput);
  if (capture) {
    r->output = OpenOutputBuffer(app, *r);
    if (!r->output) return CommandStatus::Failed;
  }
  r->startMs = app.clock.NowMs();
  r->inputAtStart = app.lastInputMs;
  SpawnRequest request{expanded.argv, folder, capture};
  if (int rc = r->child.Start(request); rc != 0) {
    AlertF(AlertKind::Error, kMsgSpawnFailed, expanded.argv[0], std::string(strerror(-rc)));
    return CommandStatus::Failed;
  }
  ShowStatus(Format("Running: %s", r->command.name));
  RunningCommand& started = *r;
  State().list.push_front(std::move(r));
  WatchOutputs();
  if ((flags & (cc::kWaitUntilDone | cc::kPasteOutput)) || app.dispatcher.macroRunning) {
    WaitForCommand(app, started);
    Service(app);
    if (flags & cc::kShareFiles) app.session->RestoreWorkspace(app, true);
  }
  return CommandStatus::Done;
}

std::optional<CommandStatus> RunCustomCommandNamed(App& app, const std::string& name) {
  const int index = ProgramCustomCommands().Find(name);
  if (index < 0) return std::nullopt;
  return RunCustomCommand(app, index);
}

bool IsRunningCommandOutput(const FileBuffer& buffer) {
  for (auto& r : State().list)
    if (r->output == &buffer && !r->abandoned) return true;
  return false;
}

bool LetGoOfCommandOutput(const FileBuffer& buffer) {
  for (auto& r : State().list) {
    if (r->output != &buffer || r->abandoned) continue;
    if (AlertF(AlertKind::YesNo, kMsgCommandStillRunning, r->command.name) != AlertButton::Yes)
      return false;
    // The tool goes on; what it writes from now on is read and thrown away.
    r->abandoned = true;
    r->output = nullptr;
  }
  return true;
}

bool CapturedCommandsRunning() {
  for (auto& r : State().list)
    if (r->output && !r->abandoned) return true;
  return false;
}

void ServiceCustomCommands(App& app, int waitMs) {
  const uint64_t until = app.clock.NowMs() + static_cast<uint64_t>(std::max(waitMs, 0));
  for (;;) {
    Service(app);
    if (State().list.empty() || app.clock.NowMs() >= until) return;
    poll(nullptr, 0, 10);
  }
}

void EndCustomCommands(App&) {
  // Tools whose output nobody will read any more end with the program (their records kill
  // their groups); a tool that only runs beside the editor (a terminal) stays.
  for (auto& r : State().list)
    if (!(r->command.flags & (cc::kCaptureOutput | cc::kPasteOutput))) r->child.Release();
  State().list.clear();
}

void StartExitCommand(App&) {
  std::optional<ExitCommand> c = std::move(State().exitCommand);
  State().exitCommand.reset();
  if (!c) return;
  ChildProcess child;
  // Left to run on its own: the program is ending.
  if (child.Start({c->argv, c->folder, false}) == 0) child.Release();
}

void RegisterCustomCommands(App& app) {
  Runs& s = State();
  if (ProgramCustomCommands().Count() == 0) ProgramCustomCommands().InstallDefaults();
  MessageQueue* queue = &app.queue;
  s.watcher = std::make_unique<ReadyWatcher>([queue] { queue->Post(CoreMessage{}); });
  app.idle.Register(idle_step::kWaitingForCustomCommand, /*pollFirst=*/true, "custom commands",
                    [](App& a, const IdlePass&) {
                      if (!State().list.empty()) Service(a);
                      return IdleResult::Continue;
                    });
  // After a save, the command named AtPostSave runs with the saved buffer as its context.
  s.savedListenerKey = AddBufferSavedListener([&app](FileBuffer& saved) {
    Runs& st = State();
    if (st.inPostSave || ProgramCustomCommands().Find(kPostSaveCommandName) < 0) return;
    DocumentWindow* before = app.windows.current();
    std::vector<DocumentWindow*> windows = app.windows.OfBuffer(saved);
    st.inPostSave = true;
    if (!windows.empty()) app.windows.Activate(windows.front());
    RunCommand(app, app.dispatcher.userCommands.ForName(kPostSaveCommandName));
    if (before && StillOpen(before->buffer)) app.windows.Activate(before);
    st.inPostSave = false;
  });
}

void UnregisterCustomCommands(App&) {
  Runs& s = State();
  RemoveBufferSavedListener(s.savedListenerKey);
  s.savedListenerKey = 0;
  s.list.clear();
  s.watcher.reset();
  s.exitCommand.reset();
}

}  // namespace codalith
