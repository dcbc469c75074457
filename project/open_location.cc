/*
 * Turns a stored SymbolLocation into an open buffer with current positions and can show it in a
 * window. OpenLocation reuses a buffer the location still points at, or finds or loads the file,
 * quietly opening its project database if needed. Unless the location is a file or marked as
 * found, it then looks the symbol up again in freshly parsed symbols and clamps lines to the
 * buffer. What it opened is noted in openedBuffer and openedProject for ReleaseLocation to close.
 * JumpToLocation hands the buffer to a window, drops those notes, selects the name and tells the
 * process-wide recorder both ends of the jump.
 */
#include "project/open_location.h"

#include <algorithm>

#include "base/alerts.h"
#include "buffers/file_close.h"
#include "buffers/file_load.h"
#include "buffers/line_store.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/caret_placement.h"
#include "editor/file_commands.h"
#include "project/describe_location.h"
#include "project/file_symbols.h"
#include "project/find_definitions.h"
#include "project/project_list.h"
#include "view/document_window.h"

namespace codalith {
namespace {

// A function-local static, so the recorder exists on first use; until SetJumpRecorder gives it a
// function it is empty and Record does nothing.
JumpRecorder& Recorder() {
  static JumpRecorder recorder;
  return recorder;
}

// A stored buffer pointer may outlive its buffer, so it is compared by address with the list of
// all buffers and never dereferenced here.
bool BufferAlive(const FileBuffer* b) {
  if (!b) return false;
  const auto& all = AllFileBuffers();
  return std::find(all.begin(), all.end(), b) != all.end();
}

// Scans every handle slot for an open project with this directory record; a negative record or no
// match gives kNoProject.
ProjectHandle OpenHandleOf(int32_t directoryRecord) {
  if (directoryRecord < 0) return kNoProject;
  for (ProjectHandle h = 0; h < kMaxOpenProjects; ++h)
    if (const OpenProject* p = GetProject(h); p && p->directoryRecord == directoryRecord) return h;
  return kNoProject;
}

// True only when the project is open, the record is non-negative, the file is listed in the
// project's files and its entry carries kFileNeedsSymbols.
bool FileFlaggedForSymbols(ProjectHandle h, int32_t fileRecord) {
  OpenProject* p = GetProject(h);
  if (!p || fileRecord < 0) return false;
  const size_t pos = p->files.PositionOf(fileRecord);
  return pos != ProjectFiles::npos && (p->files.entries()[pos] & kFileNeedsSymbols) != 0;
}

// A zero line count becomes 1, so a copied symbol always spans at least one line; the top bit of
// the type word is cleared.
void CopyPositions(const ParsedSymbol& s, SymbolLocation& l) {
  l.lnFirst = static_cast<int32_t>(s.lnFirst);
  l.ichFirst = static_cast<int32_t>(s.ichFirst);
  l.lineCount = static_cast<int32_t>(std::max<size_t>(s.lineCount, 1));
  l.lnName = static_cast<int32_t>(s.lnName);
  l.ichName = static_cast<int32_t>(s.ichName);
  l.typeWord = s.typeWord & 0x7FFFFFFF;
  l.extra = s.extra;
}

void ReportGone(const SymbolLocation& l) {
  if (!(l.flags & kLocQuiet)) AlertF(AlertKind::Info, kMsgNoLongerExists, l.name, l.file);
}

// Finds the symbol again in the buffer's symbol list as it is now: a nested one among the
// scopes around its old line, a file-level one by name and instance.
bool FindAgain(App& app, FileBuffer& b, SymbolLocation& l) {
  // Reparses in the foreground first, so the lookup sees the current text.
  if (SymbolsStale(b)) ReparseBuffer(app, b, /*background=*/false);
  SymbolList* top = SymbolsOf(b).list.get();
  if (!top) return false;
  if (l.Level() > 0) {
    // Nested symbols are searched only in the scopes ScopesAround gives for the old first line;
    // one that moved out of them counts as gone.
    for (const SymbolList* scope : ScopesAround(*top, b, static_cast<size_t>(l.lnFirst))) {
      for (const ParsedSymbol& s : scope->elements())
        if (s.Level() == l.Level() && s.Instance() == l.Instance() && s.name == l.name) {
          CopyPositions(s, l);
          return true;
        }
    }
    return false;
  }
  std::optional<size_t> at = top->Find(l.name, l.Instance());
  // A hit that is not at level 0 is rejected, so a nested symbol with the same name and instance
  // never stands in for a file-level one.
  if (!at || (*top)[*at].Level() != 0) return false;
  CopyPositions((*top)[*at], l);
  return true;
}

// Whether a file-level symbol of an open buffer can be taken as found: no unsaved changes, the
// file not flagged, and the file as it was when its symbols were stored.
bool StillAsStored(ProjectHandle h, const FileBuffer& b, const SymbolLocation& l) {
  if ((b.flags & kBufDirty) || h == kNoProject || l.fileRecord < 0) return false;
  if (FileFlaggedForSymbols(h, l.fileRecord)) return false;
  FileRecord fr;
  if (!ReadFileRecord(h, l.fileRecord, &fr)) return false;
  // The file record's last-write time and size must equal the buffer's copy stamp; any difference
  // means the stored positions may not match the text.
  return fr.lastWrite == b.copyStamp.time && fr.size == b.copyStamp.size;
}

// Only lines past the end are pulled back to the last line, and the span is then cut to one line;
// columns are left to JumpToLocation.
void ClampToBuffer(const FileBuffer& b, SymbolLocation& l) {
  const int32_t last = LastLineIndex(b);
  if (l.lnFirst > last) {
    l.lnFirst = last;
    l.lineCount = 1;
  }
  if (l.lnName > last) {
    l.lnName = last;
    l.lineCount = 1;
  }
}

void Record(FileBuffer* b, int32_t line, uint32_t index) {
  if (Recorder() && b) Recorder()(*b, line, index);
}

}  // namespace

void SetJumpRecorder(JumpRecorder recorder) {
  Recorder() = std::move(recorder);
}

bool OpenLocation(App& app, SymbolLocation& l) {
  // Help topics have no file to open and count as opened.
  if (l.flags & kLocHelpTopic) return true;
  const bool quiet = (l.flags & kLocQuiet) != 0;
  ProjectHandle h = OpenHandleOf(l.project);
  if (BufferAlive(l.buffer)) {
    FileBuffer& b = *l.buffer;
    // With the buffer still open, nested symbols are always looked up again, and a file-level one
    // only when its stored positions cannot be taken as they are.
    if (!l.IsFile() && !(l.flags & kLocAsFound) && (l.Level() > 0 || !StillAsStored(h, b, l)) &&
        !FindAgain(app, b, l)) {
      ReportGone(l);
      return false;
    }
    ClampToBuffer(b, l);
    return true;
  }
  // The dead pointer is dropped so a later ReleaseLocation cannot touch a closed buffer.
  l.buffer = nullptr;
  if (h == kNoProject && l.project >= 0) {
    if (auto name = ProjectRecordName(l.project)) {
      // Alerts are suppressed while the project opens; the handle is noted so ReleaseLocation
      // closes it again.
      AlertSuppression hush;
      h = OpenDatabase(*name);
      l.openedProject = h;
    }
  }
  FileBuffer* b = FindFileBuffer(l.file);
  if (!b) {
    LoadFailure failure = LoadFailure::kNone;
    b = LoadFileBuffer(l.file, CurrentFileOptions(app), /*readOnly=*/false, &failure);
    if (!b) {
      if (!quiet) AlertF(AlertKind::Error, kMsgUnableToOpen, l.file);
      // Releasing here closes the project that may have been opened above before the call fails.
      ReleaseLocation(app, l);
      return false;
    }
    // Marks the buffer as loaded for this location, so ReleaseLocation may close it.
    l.openedBuffer = true;
  }
  l.buffer = b;
  if (!l.IsFile() && !(l.flags & kLocAsFound)) {
    // A flagged file has its current symbols stored in the database, with the buffer's stamp, line
    // count and name, before the lookup.
    if (FileFlaggedForSymbols(h, l.fileRecord)) {
      if (SymbolsStale(*b)) ReparseBuffer(app, *b, /*background=*/false);
      StoreListSymbols(h, l.fileRecord, SymbolsOf(*b).list.get(), b->copyStamp, LineCount(*b),
                       b->name);
    }
    if (!FindAgain(app, *b, l)) {
      ReportGone(l);
      ReleaseLocation(app, l);
      return false;
    }
  }
  ClampToBuffer(*b, l);
  return true;
}

void ReleaseLocation(App& app, SymbolLocation& l) {
  // Closes the buffer only if this location loaded it, kLocLeaveFileOpen is clear, it still exists
  // and no window shows it; both notes are cleared, so a second call does nothing more.
  if (l.openedBuffer && !(l.flags & kLocLeaveFileOpen) && BufferAlive(l.buffer) &&
      app.windows.OfBuffer(*l.buffer).empty()) {
    CloseFileBuffer(*l.buffer, CloseQuestion::DontAsk, CurrentFileOptions(app), CloseHooks{});
    l.buffer = nullptr;
  }
  l.openedBuffer = false;
  if (l.openedProject != kNoProject) CloseDatabase(l.openedProject);
  l.openedProject = kNoProject;
}

bool JumpToLocation(App& app, SymbolLocation& l) {
  if (l.flags & kLocHelpTopic) return true;
  // The position the jump leaves is recorded before anything opens, taken from the start of the
  // current window's selection.
  if (DocumentWindow* from = app.windows.current(); from && from->buffer)
    Record(from->buffer, from->selection.range.lnFirst, from->selection.range.ichFirst);
  if (!OpenLocation(app, l)) return false;
  DocumentWindow* w = ShowBuffer(app, *l.buffer, -1);
  if (!w) {
    ReleaseLocation(app, l);
    return false;
  }
  // The window keeps the buffer open now; the project opened for it is not needed any more.
  l.openedBuffer = false;
  if (l.openedProject != kNoProject) CloseDatabase(l.openedProject);
  l.openedProject = kNoProject;

  // A file location goes to the start of its first line, a symbol to its name's line and column;
  // the column is cut to the line length, e.g. column 40 on a 12-byte line becomes 12.
  const int32_t line = l.IsFile() ? l.lnFirst : l.NameLine();
  auto column = static_cast<uint32_t>(l.IsFile() ? 0 : l.NameColumn());
  std::string text;
  GetLineBytes(*l.buffer, line, text);
  column = std::min<uint32_t>(column, static_cast<uint32_t>(text.size()));
  MoveCaret(*w, line, column, CaretMove::Place);
  // The name is selected only if the text at the column still spells it; otherwise the caret is
  // just placed there.
  if (!l.IsFile() && std::string_view(text).substr(column, l.name.size()) == l.name)
    MoveCaret(*w, line, column + static_cast<uint32_t>(l.name.size()), CaretMove::Extend);
  MakeCaretVisible(*w, app.typing);
  Record(l.buffer, line, column);
  app.frontend.RefreshWindows();
  return true;
}

}  // namespace codalith
