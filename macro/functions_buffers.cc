// Macro functions on buffers: opening, closing and saving them, their lines, the selection of
// the window that shows them, their symbols and searches in them.

#include <algorithm>
#include <string>

#include "base/frontend.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/file_save.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/caret_placement.h"
#include "editor/edit_ops.h"
#include "editor/file_commands.h"
#include "editor/link_commands.h"
#include "editor/multi_file_commands.h"
#include "macro/macro_function.h"
#include "macro/macro_interpreter.h"
#include "macro/macro_record.h"
#include "project/find_definitions.h"
#include "project/symbol_location.h"
#include "search/find.h"
#include "search/pattern.h"
#include "search/source_links.h"
#include "view/document_window.h"

namespace codalith {
namespace {

constexpr char kInvalidBuffer[] = "invalid buffer handle";
constexpr char kLineOutOfRange[] = "buffer line number out of range";
constexpr char kSymbolOutOfRange[] = "project symbol index out of range";

// The buffer named by argument i, or null after setting "invalid buffer handle".
FileBuffer* BufferArg(MacroCall& c, std::size_t i) {
  FileBuffer* b = c.interpreter.handles().Buffer(c.Int(i));
  if (!b) c.Fail(kInvalidBuffer);
  return b;
}

// A line of the buffer: 0 <= line < count (or <= count where inserting is meant).
bool LineArg(MacroCall& c, FileBuffer& b, int32_t line, bool countAllowed = false) {
  const int32_t count = LineCount(b);
  if (line < 0 || line > count || (line == count && !countAllowed)) return c.Fail(kLineOutOfRange);
  return true;
}

std::string FullPath(MacroCall& c, const std::string& name) {
  return ResolveOpenPath(name, c.app.dirs.workingFolder());
}

bool ReturnBuffer(MacroCall& c, FileBuffer* b) {
  return c.Return(c.interpreter.handles().OfBuffer(b));
}

// The window that shows the buffer (the most recently active one), or null after setting
// "invalid buffer handle".
DocumentWindow* WindowOf(MacroCall& c, FileBuffer& b) {
  for (DocumentWindow* w : c.app.windows.byActivation()) {
    if (w->buffer == &b) return w;
  }
  c.Fail(kInvalidBuffer);
  return nullptr;
}

bool NewBuf(MacroCall& c) {
  return ReturnBuffer(c, NewFile(c.Str(0)));
}

bool OpenBuf(MacroCall& c) {
  const std::string path = FullPath(c, c.Str(0));
  if (path.empty()) return c.Return(0);
  OpenResult r = OpenFileBuffer(path, CurrentFileOptions(c.app), MissingFile::Report);
  return ReturnBuffer(c, r.buffer);
}

bool OpenMiscFile(MacroCall& c) {
  return c.Return(OpenFileInWindow(c.app, c.Str(0), 0) ? 1 : 0);
}

bool GetBufHandle(MacroCall& c) {
  FileBuffer* b = FindFileBuffer(c.Str(0));
  if (!b) {
    const std::string path = FullPath(c, c.Str(0));
    if (!path.empty()) b = FindFileBuffer(path);
  }
  if (b && b->special()) b = nullptr;
  return ReturnBuffer(c, b);
}

bool GetCurrentBuf(MacroCall& c) {
  return ReturnBuffer(c, c.app.windows.currentBuffer());
}

// Closing asks about unsaved changes like Close does. The run's own edit bracket on the buffer
// is ended first, so that nothing is left pointing at a freed buffer.
bool CloseBuf(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  c.interpreter.EndBracketOn(*b);
  CloseFileBuffer(*b, CloseQuestion::Ask, CurrentFileOptions(c.app), MakeFileCloseHooks(c.app));
  return true;
}

bool Save(MacroCall& c, SaveKind kind, const std::optional<std::string>& name) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  auto noDialog = [](FileBuffer&, const std::string&) { return std::optional<SaveAsChoice>(); };
  // A save that fails (or would need a name asked for) ends the macro; it said why.
  return SaveFile(*b, kind, name, CurrentFileOptions(c.app), noDialog) == CommandStatus::Done;
}

bool SaveBuf(MacroCall& c) {
  return Save(c, SaveKind::Save, std::nullopt);
}

bool SaveBufAs(MacroCall& c) {
  const std::string path = FullPath(c, c.Str(1));
  if (path.empty()) return false;
  return Save(c, SaveKind::SaveAs, path);
}

bool SetCurrentBuf(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  ShowBuffer(c.app, *b, -1);
  return true;
}

bool GetBufName(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  return b && c.Return(b->name);
}

bool IsBufDirty(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  return b && c.Return((b->flags & kBufDirty) ? 1 : 0);
}

// One change in its own edit bracket; false (the failure shown by the bracket) ends the macro.
template <typename Change>
bool Edit(FileBuffer& b, Change change) {
  EditBracket bracket(b);
  if (!bracket.ok()) return false;
  const bool changed = change();
  return bracket.End() && changed;
}

bool ClearBuf(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  return b && Edit(*b, [b] { return ClearBuffer(*b); });
}

bool GetBufLineCount(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  return b && c.Return(LineCount(*b));
}

bool GetBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  std::string text;
  if (!GetLineBytes(*b, c.Int(1), text)) return false;
  return c.Return(text);
}

bool GetBufLineLength(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  return c.Return(static_cast<int32_t>(LineLength(*b, c.Int(1))));
}

bool PutBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  return Edit(*b, [&] { return ReplaceLine(*b, c.Int(1), c.Str(2)); });
}

bool InsBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1), /*countAllowed=*/true)) return false;
  return Edit(*b, [&] { return InsertLine(*b, c.Int(1), c.Str(2)); });
}

bool AppendBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  return Edit(*b, [&] { return InsertLine(*b, LineCount(*b), c.Str(1)); });
}

bool DelBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  return Edit(*b, [&] { return DeleteLines(*b, c.Int(1), 1); });
}

// The whole line into the Clipboard buffer.
bool CopyLineToClipboard(MacroCall& c, FileBuffer& b, int32_t line) {
  FileBuffer* clip = c.app.specialBuffers.clipboard;
  if (!clip) return false;
  return Edit(*clip, [&] {
    return ClearBuffer(*clip) && CopyLines(b, line, 1, *clip, 0, 0, /*changed=*/true);
  });
}

bool CopyBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  return CopyLineToClipboard(c, *b, c.Int(1));
}

bool CutBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  return CopyLineToClipboard(c, *b, c.Int(1)) &&
         Edit(*b, [&] { return DeleteLines(*b, c.Int(1), 1); });
}

// The Clipboard buffer's lines before the given line.
bool PasteBufLine(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1), /*countAllowed=*/true)) return false;
  FileBuffer* clip = c.app.specialBuffers.clipboard;
  if (!clip || clip == b) return false;
  const int32_t count = LineCount(*clip);
  if (count == 0) return true;
  return Edit(*b, [&] { return CopyLines(*clip, 0, count, *b, c.Int(1), 0, true); });
}

bool GetBufLnCur(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  DocumentWindow* w = b ? WindowOf(c, *b) : nullptr;
  return w && c.Return(w->selection.range.lnFirst);
}

// The selected text of the first selected line (to the line's end when the selection goes on),
// within the line's first 255 characters.
bool GetBufSelText(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  DocumentWindow* w = b ? WindowOf(c, *b) : nullptr;
  if (!w) return false;
  const EditRange& r = w->selection.range;
  std::string line;
  if (r.lnFirst >= LineCount(*b) || !GetLineBytes(*b, r.lnFirst, line)) return c.Return("");
  if (line.size() > kMaxMacroString) line.resize(kMaxMacroString);
  const std::size_t first = std::min<std::size_t>(r.ichFirst, line.size());
  const std::size_t lim =
      r.lnLast > r.lnFirst ? line.size() : std::min<std::size_t>(r.ichLim, line.size());
  return c.Return(lim > first ? line.substr(first, lim - first) : std::string());
}

bool SetBufSelText(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  DocumentWindow* w = b ? WindowOf(c, *b) : nullptr;
  FileBuffer* scratch = c.app.specialBuffers.scratch;
  if (!w || !scratch) return false;
  if (!Edit(*scratch, [&] { return ClearBuffer(*scratch) && InsertLine(*scratch, 0, c.Str(1)); }))
    return false;
  // The scratch line has a terminator; only its text is pasted.
  scratch->flags &= ~kBufLastLineTerminated;
  return PasteFromBuffer(*scratch, *w);
}

bool SetBufIns(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  DocumentWindow* w = ShowBuffer(c.app, *b, -1);
  if (!w) return false;
  MoveCaret(*w, c.Int(1), static_cast<uint32_t>(std::max(c.Int(2), 0)), CaretMove::Place);
  return true;
}

bool NewWnd(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  DocumentWindow* w = c.app.windows.Create(*b);
  if (!w) return c.Return(0);
  c.app.frontend.DocumentWindowOpened(w->id, b->name);
  c.app.windows.Activate(w);
  c.app.frontend.DocumentWindowActivated(w->id);
  return c.Return(c.interpreter.handles().OfWindow(w));
}

// The buffer's symbols, parsed now if they are stale.
SymbolList* SymbolsNow(MacroCall& c, FileBuffer& b) {
  if (SymbolsStale(b)) ReparseBuffer(c.app, b, /*background=*/false);
  return SymbolsOf(b).list.get();
}

bool GetBufSymCount(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  SymbolList* list = SymbolsNow(c, *b);
  return c.Return(list ? static_cast<int32_t>(list->size()) : 0);
}

const ParsedSymbol* SymbolArg(MacroCall& c, FileBuffer& b, int32_t index) {
  SymbolList* list = SymbolsNow(c, b);
  if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
    c.Fail(kSymbolOutOfRange);
    return nullptr;
  }
  return &(*list)[static_cast<std::size_t>(index)];
}

bool GetBufSymName(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  const ParsedSymbol* s = b ? SymbolArg(c, *b, c.Int(1)) : nullptr;
  return s && c.Return(s->name);
}

std::string RecordOf(FileBuffer& b, const ParsedSymbol& s) {
  SymbolLocation loc = LocationOfParsed(s, b);
  return LocationRecordText(loc, LocationProjectName(loc));
}

bool GetBufSymLocation(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  const ParsedSymbol* s = b ? SymbolArg(c, *b, c.Int(1)) : nullptr;
  return s && c.Return(RecordOf(*b, *s));
}

// The symbol whose lines hold the line: the innermost (latest starting) of those that do.
bool GetSymbolLocationFromLn(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  SymbolList* list = SymbolsNow(c, *b);
  if (!list) return c.Return("");
  const auto line = static_cast<std::size_t>(c.Int(1));
  const ParsedSymbol* best = nullptr;
  for (const ParsedSymbol& s : list->elements()) {
    if (s.lnFirst <= line && line <= s.LnLast() && (!best || s.lnFirst >= best->lnFirst)) best = &s;
  }
  return c.Return(best ? RecordOf(*b, *best) : std::string());
}

// Pattern, start line, start character, match case, regular expressions, whole words: one
// forward search to the end of the buffer. The current search and its options stay as they
// are.
// The references of the word in the current project's files, written as a result block into
// the given buffer instead of the results buffer.
bool SearchForRefs(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  SearchReferences(c.app, c.Str(1), c.Int(2) != 0, b);
  return true;
}

bool SearchInBuf(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b) return false;
  int32_t line = c.Int(2);
  if (!LineArg(c, *b, line)) return false;
  std::unique_ptr<CompiledPattern> pattern;
  const PatternOptions options{
      .regularExpression = c.Int(5) != 0, .foldCase = c.Int(4) == 0, .wholeWords = c.Int(6) != 0};
  if (TryCompilePattern(c.Str(1), options, pattern) != PatternStatus::Ok)
    return c.Fail("invalid regular expression");
  pattern->forward = true;
  int32_t start = std::max(c.Int(3), 0);
  int32_t end = 0;
  if (FindNext(*b, 0, LineCount(*b), line, start, end, *pattern) != FindResult::Found)
    return c.Return("");
  std::string record = RecordFieldText("lnFirst", std::to_string(line));
  record += ";" + RecordFieldText("ichFirst", std::to_string(start));
  record += ";" + RecordFieldText("lnLast", std::to_string(line));
  record += ";" + RecordFieldText("ichLim", std::to_string(end));
  record += ";" + RecordFieldText("fExtended", end > start ? "1" : "0");
  record += ";" + RecordFieldText("fRect", "0");
  return c.Return(record);
}

// The Source link record of the link on a line: File="%s";ln="%d" (the line from 0), or empty.
bool GetSourceLink(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  const ResolvedLink r = ResolveLink(*b, c.Int(1));
  if (r.answer != LinkAnswer::Found) return c.Return("");
  return c.Return(RecordFieldText("File", r.file) + ";" +
                  RecordFieldText("ln", std::to_string(r.line)));
}

// A link from a line of a buffer to a file's line: 1 when made, else 0.
bool SetSourceLink(MacroCall& c) {
  FileBuffer* b = BufferArg(c, 0);
  if (!b || !LineArg(c, *b, c.Int(1))) return false;
  const std::string target = LinkTargetPath(c.app, c.Str(2));
  return c.Return(AddSourceLink(*b, c.Int(1), target, std::max(c.Int(3), 0)) ? 1 : 0);
}

constexpr MacroFunctionEntry kFunctions[] = {
    {"NEWBUF", NewBuf},
    {"OPENBUF", OpenBuf},
    {"OPENMISCFILE", OpenMiscFile},
    {"GETBUFHANDLE", GetBufHandle},
    {"GETCURRENTBUF", GetCurrentBuf},
    {"CLOSEBUF", CloseBuf},
    {"SAVEBUF", SaveBuf},
    {"SAVEBUFAS", SaveBufAs},
    {"SETCURRENTBUF", SetCurrentBuf},
    {"GETBUFNAME", GetBufName},
    {"ISBUFDIRTY", IsBufDirty},
    {"CLEARBUF", ClearBuf},
    {"GETBUFLINECOUNT", GetBufLineCount},
    {"GETBUFLINE", GetBufLine},
    {"GETBUFLINELENGTH", GetBufLineLength},
    {"PUTBUFLINE", PutBufLine},
    {"INSBUFLINE", InsBufLine},
    {"APPENDBUFLINE", AppendBufLine},
    {"DELBUFLINE", DelBufLine},
    {"CUTBUFLINE", CutBufLine},
    {"COPYBUFLINE", CopyBufLine},
    {"PASTEBUFLINE", PasteBufLine},
    {"GETBUFLNCUR", GetBufLnCur},
    {"GETBUFSELTEXT", GetBufSelText},
    {"SETBUFSELTEXT", SetBufSelText},
    {"SETBUFINS", SetBufIns},
    {"NEWWND", NewWnd},
    {"GETSOURCELINK", GetSourceLink},
    {"SETSOURCELINK", SetSourceLink},
    {"GETBUFSYMCOUNT", GetBufSymCount},
    {"GETBUFSYMNAME", GetBufSymName},
    {"GETBUFSYMLOCATION", GetBufSymLocation},
    {"GETSYMBOLLOCATIONFROMLN", GetSymbolLocationFromLn},
    {"SEARCHINBUF", SearchInBuf},
    {"SEARCHFORREFS", SearchForRefs},
};

}  // namespace

std::span<const MacroFunctionEntry> BufferFunctions() {
  return kFunctions;
}

}  // namespace codalith
