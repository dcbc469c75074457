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
#include "editor/buffer_parse.h"
#include "editor/file_commands.h"
#include "editor/typing.h"
#include "project/current_project.h"
#include "project/describe_location.h"
#include "project/find_definitions.h"
#include "project/open_location.h"
#include "project/project_sync.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// The browsers list at most this many rows (a project of a large tree holds millions).
constexpr size_t kMaxBrowseRows = 10000;
// Symbol Info shows at most this many lines of an extent.
constexpr int32_t kMaxInfoLines = 500;
constexpr int kSymbolListTickLines = 30;

std::function<CommandStatus(App&, const std::string&)>& ReferencesHook() {
  static std::function<CommandStatus(App&, const std::string&)> hook;
  return hook;
}

CommandStatus LookUpReferences(App& app, const std::string& name) {
  if (ReferencesHook()) return ReferencesHook()(app, name);
  PlaySound(kSoundWarning);
  return CommandStatus::Failed;
}

uint32_t CommandFlags(const LookupRequest& r) {
  // A local shadows the file-level symbols of its name, as it does in the language.
  return kLookupOpenBuffers | kLookupHelpTopic | kLookupStopAtLocal |
         (r.includeFile ? kLookupFilesByName : 0);
}

void InsertAtCaret(App& app, DocumentWindow& w, std::string_view text) {
  if (BeginTyping(app.typing, w)) TypeText(app.typing, w, text);
  EndTyping(app.typing);
}

// The parenthesized argument list after the symbol's name on its line, or empty.
std::string ArgumentsOf(App& app, SymbolLocation l) {
  l.flags |= kLocQuiet;
  if (!OpenLocation(app, l)) return {};
  std::string text;
  GetLineBytes(*l.buffer, l.NameLine(), text);
  ReleaseLocation(app, l);
  size_t open = text.find('(', std::min(text.size(), static_cast<size_t>(l.NameColumn())));
  if (open == std::string::npos) return {};
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return text.substr(open, i - open + 1);
  }
  return text.substr(open);
}

std::string StoredFileOf(const SymbolLocation& l) {
  if (l.fileRecord >= 0) {
    for (ProjectHandle h = 0; h < kMaxOpenProjects; ++h) {
      const OpenProject* p = GetProject(h);
      FileRecord fr;
      if (p && p->directoryRecord == l.project && ReadFileRecord(h, l.fileRecord, &fr))
        return fr.path;
    }
  }
  return l.file;
}

std::string BrowseRow(const SymbolLocation& l) {
  return Format("%-40s %s", l.name, SymbolTypeName(l.Type()));
}

// The rows of the local browser: the current buffer's file-level symbols that start with
// `filter`. nullopt (reported) when the file has no parser or its parse failed.
std::optional<std::vector<SymbolLocation>> LocalSymbols(App& app, FileBuffer& b,
                                                        const std::string& filter) {
  const int type = app.docTypes.TypeForFile(b.name);
  if (app.docTypes.LanguageOf(type) == Language::None && app.docTypes.CustomTagType(type) == 0) {
    Alert(AlertKind::Info, kMsgNotSetupToParse);
    return std::nullopt;
  }
  if (SymbolsStale(b) && ReparseBuffer(app, b, /*background=*/false) == ParseOutcome::Dropped) {
    AlertF(AlertKind::Error, kMsgUnableToParse, b.name);
    return std::nullopt;
  }
  const SymbolList* list = SymbolsOf(b).list.get();
  if (!list) {
    AlertF(AlertKind::Error, kMsgUnableToParse, b.name);
    return std::nullopt;
  }
  LookupRequest r = RequestForName(filter);
  r.wholeName = false;
  std::vector<SymbolLocation> rows;
  for (const ParsedSymbol& s : list->elements()) {
    if (s.Level() != 0 || s.Type() >= kSymbolTypeCount || !NameAnswers(s.name, r)) continue;
    SymbolLocation l;
    l.buffer = &b;
    if (b.project >= 0 && GetProject(b.project)) {
      l.project = GetProject(b.project)->directoryRecord;
      l.fileRecord = b.projectFile;
    }
    l.lnFirst = static_cast<int32_t>(s.lnFirst);
    l.ichFirst = static_cast<int32_t>(s.ichFirst);
    l.lineCount = static_cast<int32_t>(std::max<size_t>(s.lineCount, 1));
    l.lnName = static_cast<int32_t>(s.lnName);
    l.ichName = static_cast<int32_t>(s.ichName);
    l.typeWord = s.typeWord & 0x7FFFFFFF;
    l.name = s.name;
    l.file = b.name;
    rows.push_back(std::move(l));
    if (rows.size() >= kMaxBrowseRows) break;
  }
  return rows;
}

std::string WordAtCursor(App& app) {
  DocumentWindow* w = app.windows.current();
  LookupRequest r;
  return w && w->buffer && BuildLookupRequest(*w, false, &r) ? r.name : std::string();
}

}  // namespace

void SetReferencesHook(std::function<CommandStatus(App&, const std::string&)> hook) {
  ReferencesHook() = std::move(hook);
}

std::optional<SymbolLocation> FindOneDefinition(App& app, const LookupRequest& request,
                                                uint32_t flags, bool* cancelled) {
  if (cancelled) *cancelled = false;
  std::vector<SymbolLocation> found = FindDefinitions(LookupScopeOf(app), request, flags);
  if (found.empty()) return std::nullopt;
  if (found.size() == 1) return found.front();
  if (flags & kLookupQuiet) {
    found.front().flags |= kLocFirstOfSeveral;
    return found.front();
  }
  std::vector<std::string> rows;
  rows.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i)
    rows.push_back(Format("%d %s - ", static_cast<int32_t>(i + 1), found[i].name) +
                   DescribeLocation(found[i]));
  int row = 0;
  for (;;) {
    const ListChoice c = app.frontend.ChooseFromList(kMultipleDefinitions, rows,
                                                     {"Select", "Info..", "Cancel"}, row);
    if (c.row < 0 || c.row >= static_cast<int>(found.size()) || c.button < 0 || c.button > 1) break;
    row = c.row;
    if (c.button == 0) return found[static_cast<size_t>(row)];
    SymbolLocation l = found[static_cast<size_t>(row)];
    if (OpenLocation(app, l)) {
      const InfoChoice choice = ShowSymbolInfo(app, l);
      ReleaseLocation(app, l);
      if (choice == InfoChoice::Jump) return found[static_cast<size_t>(row)];
    }
  }
  if (cancelled) *cancelled = true;
  return std::nullopt;
}

InfoChoice ShowSymbolInfo(App& app, SymbolLocation& l) {
  std::vector<std::string> rows{DescribeLocation(l), std::string()};
  if (l.buffer) {
    const int32_t last = std::min(l.LnLim(), l.lnFirst + kMaxInfoLines);
    std::string text;
    for (int32_t line = l.lnFirst; line < last && line < LineCount(*l.buffer); ++line) {
      GetLineBytes(*l.buffer, line, text);
      rows.push_back(text);
    }
  }
  for (;;) {
    const bool leaveOpen = (l.flags & kLocLeaveFileOpen) != 0;
    const ListChoice c = app.frontend.ChooseFromList(
        "Symbol Info", rows,
        {"Close", "Jump", "References", leaveOpen ? "[x] Leave File Open" : "[ ] Leave File Open"},
        0);
    switch (c.button) {
      case 1:
        return InfoChoice::Jump;
      case 2:
        LookUpReferences(app, l.name);
        return InfoChoice::Close;
      case 3:
        l.flags ^= kLocLeaveFileOpen;
        continue;
      default:
        return InfoChoice::Close;
    }
  }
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
  if (found->flags & kLocHelpTopic) return CommandStatus::Done;
  if (!OpenLocation(app, *found)) return CommandStatus::Failed;
  if (ShowSymbolInfo(app, *found) == InfoChoice::Jump)
    return JumpToLocation(app, *found) ? CommandStatus::Done : CommandStatus::Failed;
  ReleaseLocation(app, *found);
  return CommandStatus::Cancelled;
}

CommandStatus HandleBrowseSymbols(App& app, CommandNumber command) {
  const bool global = command == kCmdBrowseGlobalSymbols;
  FileBuffer* current = app.windows.currentBuffer();
  if (!global && !current) return CommandStatus::Failed;
  // The index is only as good as the last synchronization: offer one first when many files
  // are out of date.
  if (global && !ConfirmSynchronization(app)) return CommandStatus::Cancelled;
  const char* title = global ? "Browse Global Symbols" : "Browse Local File Symbols";
  auto filter = app.frontend.Prompt(title, "S&ymbol:", WordAtCursor(app));
  if (!filter) return CommandStatus::Cancelled;
  std::vector<SymbolLocation> found;
  if (global) {
    LookupRequest r = RequestForName(*filter);
    r.wholeName = false;
    found = SearchProjectIndex(CurrentProject(), r, kMaxBrowseRows);
  } else {
    auto local = LocalSymbols(app, *current, *filter);
    if (!local) return CommandStatus::Failed;
    found = std::move(*local);
  }
  if (found.empty()) {
    AlertF(AlertKind::Info, kMsgSymbolNotFound, *filter);
    return CommandStatus::Failed;
  }
  std::vector<std::string> rows;
  rows.reserve(found.size());
  for (const SymbolLocation& l : found) rows.push_back(BrowseRow(l));
  int row = 0;
  for (;;) {
    const ListChoice c = app.frontend.ChooseFromList(
        title, rows,
        {"Jump", "Info..", "&References", "Insert w/Args", "Insert Name", "List", "Close"}, row);
    if (c.button < 0 || c.button == 6 || c.row < 0 || c.row >= static_cast<int>(found.size()))
      return CommandStatus::Cancelled;
    row = c.row;
    SymbolLocation l = found[static_cast<size_t>(row)];
    switch (c.button) {
      case 0:
        return JumpToLocation(app, l) ? CommandStatus::Done : CommandStatus::Failed;
      case 1:
        if (OpenLocation(app, l)) {
          if (ShowSymbolInfo(app, l) == InfoChoice::Jump)
            return JumpToLocation(app, l) ? CommandStatus::Done : CommandStatus::Failed;
          ReleaseLocation(app, l);
        }
        continue;
      case 2:
        return LookUpReferences(app, l.name);
      case 3:
      case 4: {
        DocumentWindow* w = app.windows.current();
        if (!w || !w->buffer) return CommandStatus::Failed;
        std::string text = l.name;
        if (c.button == 3) text += ArgumentsOf(app, l);
        InsertAtCaret(app, *w, text);
        return CommandStatus::Done;
      }
      case 5: {
        std::vector<SymbolListRow> list;
        list.reserve(found.size());
        for (const SymbolLocation& s : found)
          list.push_back({s.name, StoredFileOf(s), static_cast<uint32_t>(s.lnFirst)});
        return WriteSymbolListFile(app, list) ? CommandStatus::Done : CommandStatus::Failed;
      }
      default:
        return CommandStatus::Cancelled;
    }
  }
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
  BuildLookupRequest(*w, /*select=*/true, &r);
  InsertAtCaret(app, *w, name);
  return CommandStatus::Done;
}

std::string SymbolListHeading() {
  return Format("%-33.33s : %-32.32s : %s", "Symbol  ", "File", "Line");
}

std::string SymbolListLine(const SymbolListRow& row) {
  return Format("%-33.33s : %-32.32s : %u", row.name, row.file, row.lnFirst + 1);
}

std::vector<SymbolListRow> ProjectSymbolRows(ProjectHandle h) {
  std::vector<SymbolListRow> rows;
  std::unordered_map<int32_t, std::string> files;
  const size_t count = SymbolCount(h);
  rows.reserve(count);
  for (size_t pos = 0; pos < count; ++pos) {
    SymbolRecord r;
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
  const std::string folder = project ? project->directory : app.dirs.workingFolder();
  const std::string path =
      folder.empty() ? std::string(kSymbolListName) : folder + "/" + kSymbolListName;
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
        if (i % kSymbolListTickLines == 0 &&
            !app.frontend.ProgressTick(
                kCreatingSymbolList, static_cast<int>(i * 100 / std::max<size_t>(rows.size(), 1))))
          ok = false;
        else
          ok = BulkAppendLine(*b, SymbolListLine(rows[i]));
      }
      ok = EndBulkAppend(*b) && ok;
    }
    ok = edit.End() && ok;
  }
  app.frontend.ProgressEnd();
  if (!ok) return false;
  return ShowBuffer(app, *b, 0) != nullptr;
}

void JumpToSymbolNamed(App& app, const std::string& symbol) {
  const LookupRequest r = RequestForName(symbol);
  if (auto found = FindOneDefinition(app, r, kLookupOpenBuffers | kLookupHelpTopic))
    JumpToLocation(app, *found);
}

void OpenSymbolOrProjectFile(App& app, const std::string& name, int line) {
  const LookupRequest r = RequestForName(name);
  auto found =
      FindOneDefinition(app, r, kLookupOpenBuffers | kLookupFilesByName | kLookupHelpTopic);
  if (!found) return;
  if (found->IsFile()) found->lnFirst = line;
  JumpToLocation(app, *found);
}

}  // namespace codalith
