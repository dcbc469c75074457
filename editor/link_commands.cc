/*
 * Implements the commands that follow source links, which are marks tying a line in one buffer to
 * a line in another file. Jump To Link resolves the link on the caret line. Next, First and
 * Previous Link walk the link sources of the current link's buffer from an index. Parse Source
 * Links rebuilds a buffer's links from a regular expression and then walks to the first one.
 * Before each jump and again after it, the position is recorded in the jump history. Opening a
 * destination file connects waiting links into it, so resolution is repeated after the open.
 */
#include "editor/link_commands.h"

#include <algorithm>
#include <memory>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/main_loop.h"
#include "editor/caret_placement.h"
#include "editor/file_commands.h"
#include "editor/jump_history.h"
#include "editor/result_edits.h"
#include "editor/results_buffer.h"
#include "platform/fs_util.h"
#include "search/pattern.h"
#include "search/source_links.h"
#include "view/document_window.h"

namespace codalith {

namespace {

using CT = ControlType;
namespace cf = control_flag;

constexpr int32_t kOrderId = 110;
constexpr int32_t kPatternId = 111;

void SelectLine(DocumentWindow& w, int32_t line) {
  const int32_t last = std::max<int32_t>(LineCount(w.Buffer()) - 1, 0);
  line = std::clamp(line, 0, last);
  MoveCaret(w, line, 0, CaretMove::Place);
  if (LineCount(w.Buffer()) > line + 1)
    MoveCaret(w, line + 1, 0, CaretMove::Extend);
  else
    MoveCaret(w, line, LineLength(w.Buffer(), line), CaretMove::Extend);
  MakeLineVisible(w, line);
}

// The destination's buffer, opened without a window when it is not open (reported when it
// cannot be); links made while it was closed connect to it at once.
FileBuffer* OpenLinkFile(App& app, const std::string& path) {
  if (FileBuffer* open = FindFileBuffer(path)) return open;
  OpenResult r = OpenFileBuffer(path, CurrentFileOptions(app), MissingFile::Report);
  if (r.buffer) ConnectLinksInto(*r.buffer);
  return r.buffer;
}

// Shows `buffer` at `line` with the line selected.
DocumentWindow* ShowLine(App& app, FileBuffer& buffer, int32_t line) {
  DocumentWindow* w = ShowBuffer(app, buffer, line);
  if (w) SelectLine(*w, line);
  return w;
}

// The line of the link mark `name` in the current link's buffer, made current.
bool WalkFrom(App& app, FileBuffer& source, int32_t start) {
  CurrentLink& current = TheCurrentLink();
  const int32_t count = LinkSourceCount(source);
  // Tries sources in order from start; a negative start is treated as 0.
  for (int32_t i = std::max(start, 0); i < count; ++i) {
    const std::optional<Mark> link = LinkSourceAt(source, i);
    if (!link) break;
    // The current link moves to each source as it is tried, even one that fails, so a later Next
    // continues past a link that could not be followed.
    current = {&source, link->name};
    if (!OpenLinkFile(app, link->file)) continue;
    const ResolvedLink r = ResolveLink(source, link->line);
    // Links whose file cannot be opened, that do not resolve, or whose destination buffer is not
    // found are skipped rather than ending the walk.
    if (r.answer != LinkAnswer::Found) continue;
    FileBuffer* dest = FindFileBuffer(r.file);
    if (!dest) continue;
    RecordCurrentPosition(app);
    // The link's line is selected where the source is shown; the destination comes to the front.
    for (DocumentWindow* sw : app.windows.OfBuffer(source)) SelectLine(*sw, link->line);
    DocumentWindow* dw = ShowLine(app, *dest, r.line);
    if (!dw) return false;
    app.frontend.RefreshWindows();
    RecordCurrentPosition(app);
    return true;
  }
  // Reached when no source from start onward could be followed.
  ShowStatus(kMsgNoLinks);
  PlaySound(kSoundWarning);
  return false;
}

}  // namespace

std::string LinkTargetPath(App& app, const std::string& name) {
  // A name starting with '/' is made absolute against the root as it stands.
  if (!name.empty() && name.front() == '/') return AbsolutePath(name, "/");
  if (app.projects->IsOpen(app)) {
    for (const std::string& f : app.projects->FilePaths(app)) {
      // The project file must end with the name on a path boundary: "util.c" matches "/src/util.c"
      // but not "/src/myutil.c". The first such file in the project's order wins.
      if (f.size() >= name.size() && f.compare(f.size() - name.size(), name.size(), name) == 0 &&
          (f.size() == name.size() || f[f.size() - name.size() - 1] == '/'))
        return f;
    }
  }
  std::string folder = app.projects->Directory(app);
  // Without a project folder, the name is taken relative to the working folder.
  if (folder.empty()) folder = app.dirs.workingFolder();
  return AbsolutePath(name, folder);
}

CommandStatus HandleJumpToLink(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  FileBuffer& b = w->Buffer();
  const int32_t line = w->selection.range.lnFirst;
  ResolvedLink r = ResolveLink(b, line);
  if (r.answer == LinkAnswer::Found) {
    SelectLine(*w, line);
    RecordCurrentPosition(app);
    FileBuffer* dest = OpenLinkFile(app, r.file);
    if (!dest) return CommandStatus::Failed;
    // Only a link found as a source becomes the current link, which Next and Previous then walk
    // from.
    if (r.fromSource) TheCurrentLink() = {&b, r.name};
    // Opening the file connected the link: the line is the target mark's from now on.
    const ResolvedLink now = ResolveLink(b, line);
    if (now.answer == LinkAnswer::Found) r = now;
    if (!ShowLine(app, *dest, r.line)) return CommandStatus::Failed;
    app.frontend.RefreshWindows();
    RecordCurrentPosition(app);
    return CommandStatus::Done;
  }
  // With no link on this line, the jump goes to the buffer holding the current links, provided
  // that is another buffer, so the list the links came from can be returned to.
  if (r.answer == LinkAnswer::None) {
    if (FileBuffer* links = CurrentLinkBuffer(); links && links != &b) {
      ShowBuffer(app, *links, -1);
      return CommandStatus::Done;
    }
  }
  Alert(AlertKind::Error, kMsgNoLink);
  return CommandStatus::Failed;
}

CommandStatus HandleLinkWalk(App& app, CommandNumber command) {
  CurrentLink& current = TheCurrentLink();
  if (DocumentWindow* w = app.windows.current()) {
    if (std::optional<Mark> here = LinkSourceOnLine(w->Buffer(), w->selection.range.lnFirst))
      current = {&w->Buffer(), here->name};
  }
  FileBuffer* source = CurrentLinkBuffer();
  if (!source) {
    ShowStatus(kMsgNoLinks);
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // at is the current link's index in the source buffer, or negative when it is not found there.
  const int32_t at = LinkSourceIndex(*source, current.name);
  int32_t start = 0;
  // Next starts one past the current link, or at 0 when it is not found; Previous starts one
  // before it, floored at 0; First keeps 0. With the current link at index 3, Next tries from 4
  // and Previous from 2, walking forward from there.
  if (command == kCmdGoToNextLink)
    start = at < 0 ? 0 : at + 1;
  else if (command == kCmdGoToPreviousLink)
    start = std::max(at - 1, 0);
  return WalkFrom(app, *source, start) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleParseSourceLinks(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  if (!w) return CommandStatus::Failed;
  LinkPatternSetting& setting = TheLinkPattern();
  DialogTemplate t;
  t.title = "Parse Source Links";
  t.height = 7;
  t.width = 62;
  t.controls = {
      {0, 1, 350, 28, "Order", CT::GroupBox},
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kOrderId},
      {1, 2, 1, 25, "File, then Line", CT::RadioButton},
      {2, 2, 1, 25, "Line, then File", CT::RadioButton},
      {4, 1, 1, 10, "Pattern", CT::StaticText},
      {4, 10, 1, 50, "", CT::Edit, 0, kPatternId, 0, 256},
      {1, 36, 1, 10, "OK", CT::PushButton, cf::kOk, kOkId},
      {1, 48, 1, 10, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      {0, 0, 0, 0, nullptr, CT::End},
  };
  t.callback = [](Dialog& d, DialogEvent event, DialogEventArgs&) -> int32_t {
    // Validation runs only when the dialog is about to close with OK; Cancel always closes.
    if (event != DialogEvent::CloseQuestion || d.result() != kOkId) return 0;
    std::unique_ptr<CompiledPattern> p;
    if (CompilePattern(d.GetControlText(kPatternId), {.regularExpression = true}, p) !=
        PatternStatus::Ok) {
      d.RefuseClose();
    } else if (p->groupCount < 1 || p->groupCount > 2) {
      Alert(AlertKind::Error, kMsgNoLinkGroup);
      d.RefuseClose();
    }
    return 0;
  };
  int32_t order = static_cast<int32_t>(setting.order);
  std::string pattern = setting.pattern;
  if (RunDialog(app.frontend, t, {&order, &pattern}) != kOkId) return CommandStatus::Cancelled;
  // Radio index 1 is "Line, then File"; any other value means file first. The setting is kept even
  // when parsing finds no links.
  setting.order = order == 1 ? LinkOrder::LineThenFile : LinkOrder::FileThenLine;
  setting.pattern = pattern;

  FileBuffer& b = w->Buffer();
  // Old links are deleted first, so reparsing replaces the buffer's links instead of adding to
  // them.
  DeleteSourceLinks(b);
  ParseLinksRequest request;
  request.order = setting.order;
  request.fullPath = [&app](const std::string& name) { return LinkTargetPath(app, name); };
  // Parsing stops early when the main loop reports a user break; with no loop it never stops
  // early.
  request.cancelled = [&app] { return app.loop != nullptr && app.loop->UserBreakPressed(); };
  ParseSourceLinks(b, setting.pattern, request);
  app.frontend.RefreshWindows();
  if (LinkSourceCount(b) == 0) {
    ShowStatus(kMsgNoLinks);
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // Jumps to the first link that can be followed, making the parsed buffer the current link
  // buffer.
  return WalkFrom(app, b, 0) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleActivateSearchResults(App& app, CommandNumber) {
  const std::string path = ResultsBufferPath(app);
  FileBuffer* b = FindFileBuffer(path);
  // The results file is opened only when it exists on disk; otherwise the command reports that
  // there are no search results.
  if (!b && PathExists(path)) b = OpenLinkFile(app, path);
  if (!b) {
    ShowStatus(kMsgNoSearchResults);
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  return ShowBuffer(app, *b, -1) ? CommandStatus::Done : CommandStatus::Failed;
}

// Links into the closing buffer, its jump-history positions and its result lines are all dropped.
void ForgetMarksOf(const FileBuffer& closing) {
  ForgetLinksOf(closing);
  ForgetBufferHistory(closing);
  ForgetResultLines(closing);
}

void RegisterMarks(App& app) {
  InstallMarkStore();
  // The first margin test shows link icons and the second shows bookmark icons, both asked per
  // buffer line.
  app.windows.SetMarginMarks(
      {[](const FileBuffer& b, int32_t line) { return HasLinkOnLine(b, line); },
       [](const FileBuffer& b, int32_t line) {
         return MarkOnLine(b, MarkListKind::Bookmarks, line) != nullptr;
       }});
}

}  // namespace codalith
