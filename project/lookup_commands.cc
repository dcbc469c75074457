/*
 * Implements the symbol lookup commands on top of FindDefinitions. Each command builds a
 * LookupRequest from the current window's cursor or from a given name, narrows the results to one
 * through FindOneDefinition, and then jumps, shows Symbol Info, inserts text or writes a list. A
 * location opened only to be looked at must be given back with ReleaseLocation unless it is jumped
 * to; ArgumentsOf, FinishSymbolInfo and the "Multiple Definitions" loop each keep that pairing.
 * The browsers and the symbol list file share SymbolListRow, which SymbolListHeading and
 * SymbolListLine write in fixed columns.
 */
#include "project/lookup_commands.h"

#include <algorithm>
#include <unordered_map>

#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/format.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "core/services.h"
#include "editor/buffer_parse.h"
#include "editor/file_commands.h"
#include "editor/multi_file_commands.h"
#include "editor/typing.h"
#include "project/current_project.h"
#include "project/describe_location.h"
#include "project/find_definitions.h"
#include "project/open_location.h"
#include "project/project_sync.h"
#include "project/symbol_browser.h"
#include "project/symbol_info_dialog.h"
#include "search/search_options.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// Progress is ticked once every this many rows written to the symbol list file, and a tick that
// returns false cancels the write.
constexpr int kSymbolListTickLines = 30;

// An #include request also asks for project files of that name, so a file can answer it as well as
// a symbol.
uint32_t CommandFlags(const LookupRequest& r) {
  // A local shadows the file-level symbols of its name, as it does in the language.
  return kLookupOpenBuffers | kLookupHelpTopic | kLookupStopAtLocal |
         (r.includeFile ? kLookupFilesByName : 0);
}

// The text goes in as one typing run, so it is one undo step; EndTyping runs even when BeginTyping
// fails, so the run is closed either way.
void InsertAtCaret(App& app, DocumentWindow& w, std::string_view text) {
  if (BeginTyping(app.typing, w)) TypeText(app.typing, w, text);
  EndTyping(app.typing);
}

// The parenthesized argument list after the symbol's name on its line, or empty.
std::string ArgumentsOf(App& app, SymbolLocation l) {
  // The location is taken by value and opened quietly, only to read its name line, then released
  // at once; the caller's location stays unopened.
  l.flags |= kLocQuiet;
  if (!OpenLocation(app, l)) return {};
  std::string text;
  GetLineBytes(*l.buffer, l.NameLine(), text);
  ReleaseLocation(app, l);
  // The search for '(' starts at the name's column, clamped to the line's length, so text before
  // the name is never taken.
  size_t open = text.find('(', std::min(text.size(), static_cast<size_t>(l.NameColumn())));
  if (open == std::string::npos) return {};
  // Depth counting skips nested lists: on "Foo(a, g(b)) {" it returns "(a, g(b))"; when the line
  // ends before the list closes, the rest of the line from '(' is returned.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open, i - open + 1);
  }
  return text.substr(open);
}

// The current buffer's symbol list, parsed when stale. Null (reported) when the file has no
// parser or its parse failed.
const SymbolList* LocalSymbolList(App& app, FileBuffer& b) {
  // A file can be parsed only when its document type has a language or a custom tag type; with
  // neither, the user gets an info message and no list.
  const int type = app.docTypes.TypeForFile(b.name);
  if (app.docTypes.LanguageOf(type) == Language::None && app.docTypes.CustomTagType(type) == 0) {
    Alert(AlertKind::Info, kMsgNotSetupToParse);
    return nullptr;
  }
  // Only a stale list is reparsed, in the foreground so the list is ready on return; a dropped
  // parse is reported as an error.
  if (SymbolsStale(b) && ReparseBuffer(app, b, /*background=*/false) == ParseOutcome::Dropped) {
    AlertF(AlertKind::Error, kMsgUnableToParse, b.name);
    return nullptr;
  }
  const SymbolList* list = SymbolsOf(b).list.get();
  // The list can still be absent after a parse; that is reported the same way.
  if (!list) AlertF(AlertKind::Error, kMsgUnableToParse, b.name);
  return list;
}

// The word the local browser starts on; empty when there is no window, buffer or word.
std::string WordAtCursor(App& app) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  return w && w->buffer && BuildLookupRequest(*w, false, &r) ? r.name : std::string();
}

}  // namespace

CommandStatus LookUpReferences(App& app, const std::string& name) {
  return SearchReferences(app, name, CurrentSearch().options.Has(kSearchTouchFiles));
}

// Jump keeps the location open for JumpToLocation; References releases it first, since only the
// name is needed.
CommandStatus FinishSymbolInfo(App& app, SymbolLocation& l, InfoChoice choice) {
  switch (choice) {
    case InfoChoice::Jump:
      return JumpToLocation(app, l) ? CommandStatus::Done : CommandStatus::Failed;
    case InfoChoice::References:
      ReleaseLocation(app, l);
      return LookUpReferences(app, l.name);
    case InfoChoice::Close:
      break;
  }
  ReleaseLocation(app, l);
  return CommandStatus::Cancelled;
}

std::optional<SymbolLocation> FindOneDefinition(App& app, const LookupRequest& request,
                                                uint32_t flags, bool* cancelled) {
  // Set true only when the dialog is left without a choice, so callers can tell a cancel from a
  // miss.
  if (cancelled) *cancelled = false;
  std::vector<SymbolLocation> found = FindDefinitions(LookupScopeOf(app), request, flags);
  if (found.empty()) return std::nullopt;
  if (found.size() == 1) return found.front();
  // A quiet call never shows the dialog: the first result is returned, marked so the caller knows
  // others exist.
  if (flags & kLookupQuiet) {
    found.front().flags |= kLocFirstOfSeveral;
    return found.front();
  }
  std::vector<std::string> rows;
  rows.reserve(found.size());
  // Rows are numbered from 1, as "1 Foo - " followed by the location's description.
  for (size_t i = 0; i < found.size(); ++i)
    rows.push_back(Format("%d %s - ", static_cast<int32_t>(i + 1), found[i].name) +
                   DescribeLocation(found[i]));
  int row = 0;
  for (;;) {
    const ListChoice c = app.frontend.ChooseFromList(kMultipleDefinitions, rows,
                                                     {"Select", "Info..", "Cancel"}, row);
    // A row outside the list, or any button but Select (0) or Info.. (1), ends the dialog as
    // cancelled.
    if (c.row < 0 || c.row >= static_cast<int>(found.size()) || c.button < 0 || c.button > 1) break;
    // The chosen row is kept so the dialog reopens on it after Info...
    row = c.row;
    if (c.button == 0) return found[static_cast<size_t>(row)];
    // A copy is opened, so the entries in `found` stay unopened for later choices.
    SymbolLocation l = found[static_cast<size_t>(row)];
    if (OpenLocation(app, l)) {
      const InfoChoice choice = ShowSymbolInfo(app, l);
      // Jump from the info dialog returns the opened location itself as the result.
      if (choice == InfoChoice::Jump) return l;
      // Close releases the buffer and the list is shown again; References runs the lookup and ends
      // the dialog; when the location cannot be opened, the list just comes back.
      FinishSymbolInfo(app, l, choice);
      if (choice == InfoChoice::References) break;
    }
  }
  if (cancelled) *cancelled = true;
  return std::nullopt;
}

CommandStatus HandleJumpToDefinition(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  if (!w || !w->buffer || !BuildLookupRequest(*w, false, &r)) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  bool cancelled = false;
  auto found = FindOneDefinition(app, r, CommandFlags(r), &cancelled);
  if (!found) return cancelled ? CommandStatus::Cancelled : CommandStatus::Failed;
  return JumpToLocation(app, *found) ? CommandStatus::Done : CommandStatus::Failed;
}

CommandStatus HandleSymbolInfo(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  if (!w || !w->buffer || !BuildLookupRequest(*w, false, &r)) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  bool cancelled = false;
  auto found = FindOneDefinition(app, r, CommandFlags(r), &cancelled);
  if (!found) return cancelled ? CommandStatus::Cancelled : CommandStatus::Failed;
  // A result marked as a help topic is not opened for Symbol Info; the command counts as done.
  if (found->flags & kLocHelpTopic) return CommandStatus::Done;
  if (!OpenLocation(app, *found)) return CommandStatus::Failed;
  return FinishSymbolInfo(app, *found, ShowSymbolInfo(app, *found));
}

CommandStatus HandleBrowseSymbols(App& app, CommandNumber command) {
  // Only kCmdBrowseGlobalSymbols browses the project index; any other command browses the current
  // buffer's list.
  const bool global = command == kCmdBrowseGlobalSymbols;
  FileBuffer* current = app.windows.currentBuffer();
  if (!global && !current) return CommandStatus::Failed;
  // The index is only as good as the last synchronization: offer one first when many files
  // are out of date.
  if (global && !ConfirmSynchronization(app)) return CommandStatus::Cancelled;
  std::unique_ptr<BrowseSource> source;
  if (global) {
    if (!GetProject(CurrentProject())) return CommandStatus::Failed;
    source = ProjectBrowseSource(CurrentProject());
  } else {
    const SymbolList* list = LocalSymbolList(app, *current);
    if (!list) return CommandStatus::Failed;
    source = FileBrowseSource(*list, *current);
  }
  const char* title = global ? "Browse Global Symbols" : "Browse Local File Symbols";
  // The browser starts on the word at the cursor, or on nothing when there is none.
  BrowseResult r = RunSymbolBrowser(app, title, *source, WordAtCursor(app));
  SymbolLocation& l = r.chosen;
  switch (r.action) {
    case BrowseAction::Jump:
      return JumpToLocation(app, l) ? CommandStatus::Done : CommandStatus::Failed;
    case BrowseAction::References:
      return LookUpReferences(app, l.name);
    case BrowseAction::InsertWithArgs:
    case BrowseAction::InsertName: {
      DocumentWindow* w = app.windows.current();
      if (!w || !w->buffer) return CommandStatus::Failed;
      std::string text = l.name;
      // With arguments the name is followed by the list from its definition line, e.g. "Foo"
      // becomes "Foo(int a, int b)".
      if (r.action == BrowseAction::InsertWithArgs) text += ArgumentsOf(app, l);
      InsertAtCaret(app, *w, text);
      return CommandStatus::Done;
    }
    case BrowseAction::List: {
      std::vector<SymbolListRow> list;
      list.reserve(r.listed.size());
      // Each position the browser listed is turned into a row by the same source, in the browser's
      // order.
      for (uint32_t position : r.listed) list.push_back(source->ListRow(position));
      return WriteSymbolListFile(app, list) ? CommandStatus::Done : CommandStatus::Failed;
    }
    case BrowseAction::Close:
      break;
  }
  return CommandStatus::Cancelled;
}

// Completes the word at the caret to the name of the symbol a prefix lookup finds first. The
// name is typed over the word (one typing run, one undo step); the clipboard is left alone.
CommandStatus HandleCompleteSymbol(App& app, CommandNumber) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  if (!w || !w->buffer || !BuildLookupRequest(*w, false, &r) || r.includeFile) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  // Prefix matching over every kind: "Get" can complete to "GetValue" whatever follows the word.
  r.wholeName = false;
  r.searchMask = kAllTypesMask;
  r.preferredMask = kAllTypesMask;
  const std::vector<SymbolLocation> found =
      FindDefinitions(LookupScopeOf(app), r, kLookupOpenBuffers | kLookupQuiet);
  if (found.empty()) {
    PlaySound(kSoundWarning);
    return CommandStatus::Failed;
  }
  const std::string name = found.front().name;
  // The word is selected again, so the typed name replaces it; the result is ignored because the
  // same word was built just above.
  BuildLookupRequest(*w, /*select=*/true, &r);
  InsertAtCaret(app, *w, name);
  return CommandStatus::Done;
}

std::string SymbolListHeading() {
  // "%-33.33s" pads and cuts each field to a fixed width so the columns line up; line numbers are
  // written from 1 (lnFirst + 1).
  return Format("%-33.33s : %-32.32s : %s", "Symbol  ", "File", "Line");
}

std::string SymbolListLine(const SymbolListRow& row) {
  return Format("%-33.33s : %-32.32s : %u", row.name, row.file, row.lnFirst + 1);
}

std::vector<SymbolListRow> ProjectSymbolRows(ProjectHandle h) {
  std::vector<SymbolListRow> rows;
  // File paths cached by file record, so each record is read once; a failed read leaves an empty
  // path that rows of that file share.
  std::unordered_map<int32_t, std::string> files;
  const size_t count = SymbolCount(h);
  rows.reserve(count);
  for (size_t pos = 0; pos < count; ++pos) {
    SymbolRecord r;
    // Unreadable symbol records are skipped, so there can be fewer rows than symbols.
    if (!SymbolRecordAt(h, pos, &r)) continue;
    auto [it, fresh] = files.try_emplace(r.fileRecord);
    if (fresh) {
      FileRecord fr;
      if (ReadFileRecord(h, r.fileRecord, &fr)) it->second = fr.path;
    }
    rows.push_back({r.name, it->second, static_cast<uint32_t>(r.lnFirst)});
  }
  return rows;
}

bool WriteSymbolListFile(App& app, const std::vector<SymbolListRow>& rows) {
  const OpenProject* project = GetProject(CurrentProject());
  // The file goes into the current project's directory, else the working folder; an empty folder
  // gives the bare name.
  const std::string folder = project ? project->directory : app.dirs.workingFolder();
  const std::string path =
      folder.empty() ? std::string(kSymbolListName) : folder + "/" + kSymbolListName;
  // An existing SYMLIST.TXT buffer is reused and cleared; otherwise a new one is made.
  FileBuffer* b = FindFileBuffer(path);
  if (!b) b = NewFile(path);
  if (!b) return false;
  app.frontend.ProgressBegin(kCreatingSymbolList);
  bool ok = false;
  {
    EditBracket edit(*b);
    if (edit.ok() && ClearBuffer(*b) && BeginBulkAppend(*b)) {
      ok = BulkAppendLine(*b, SymbolListHeading());
      for (size_t i = 0; ok && i < rows.size(); ++i) {
        // Percent is i * 100 / rows, e.g. row 60 of 200 gives 30; a false tick stops the loop
        // before that row is written.
        if (i % kSymbolListTickLines == 0 &&
            !app.frontend.ProgressTick(
                kCreatingSymbolList, static_cast<int>(i * 100 / std::max<size_t>(rows.size(), 1))))
          ok = false;
        else
          ok = BulkAppendLine(*b, SymbolListLine(rows[i]));
      }
      // The bulk append and the edit bracket are closed even after a failure, and `ok` keeps any
      // earlier failure.
      ok = EndBulkAppend(*b) && ok;
    }
    ok = edit.End() && ok;
  }
  app.frontend.ProgressEnd();
  if (!ok) return false;
  // The buffer is shown only when every step succeeded.
  return ShowBuffer(app, *b, 0) != nullptr;
}

void JumpToSymbolNamed(App& app, const std::string& symbol) {
  const LookupRequest r = RequestForName(symbol);
  // No cancel flag is asked for: a cancelled choice and a miss both do nothing.
  if (auto found = FindOneDefinition(app, r, kLookupOpenBuffers | kLookupHelpTopic))
    JumpToLocation(app, *found);
}

void OpenSymbolOrProjectFile(App& app, const std::string& name, int line) {
  const LookupRequest r = RequestForName(name);
  auto found =
      FindOneDefinition(app, r, kLookupOpenBuffers | kLookupFilesByName | kLookupHelpTopic);
  if (!found) return;
  // For a file result the line from the command line replaces the file's line; a symbol keeps its
  // own line.
  if (found->IsFile()) found->lnFirst = line;
  JumpToLocation(app, *found);
}

}  // namespace codalith
