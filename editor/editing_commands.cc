// Editing commands, clipboard commands, undo and the registration of editing.

#include "editor/editing_commands.h"

#include <algorithm>
#include <string>

#include "base/alerts.h"
#include "base/command_context.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "buffers/undo.h"
#include "core/app.h"
#include "editor/caret_placement.h"
#include "editor/edit_ops.h"
#include "editor/link_commands.h"
#include "editor/typing.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {
namespace {

constexpr CommandStatus kDone = CommandStatus::Done;
constexpr CommandStatus kFailed = CommandStatus::Failed;

// Every handler reports the bool result of its edit helpers through this, so any failed step
// yields Failed.
CommandStatus Status(bool ok) {
  return ok ? kDone : kFailed;
}

// The line is copied out so that callers can scan it while the buffer underneath is being edited.
std::string LineOf(FileBuffer& b, int32_t line) {
  std::string s;
  GetLineBytes(b, line, s);
  return s;
}

// Clearing kSelColumn makes the new range a stream selection, and ClampRange then fits the indexes
// it was given, such as kLineEndIndex, to the buffer.
void Select(DocumentWindow& w, int32_t l1, uint32_t i1, int32_t l2, uint32_t i2) {
  w.selection.flags &= ~kSelColumn;
  w.selection.range.Set(l1, i1, l2, i2);
  ClampRange(w.Buffer(), w.selection.range);
}

// goalX is taken from the caret after clamping, so later vertical moves aim at the caret's real
// column. The anchor is moved to the caret so that a later extension starts here.
void SetCaret(DocumentWindow& w, int32_t line, uint32_t index) {
  w.selection.flags &= ~kSelColumn;
  w.selection.range.SetCaret(line, index);
  ClampRange(w.Buffer(), w.selection.range);
  w.goalX = w.IndexToX(w.selection.range.lnFirst, w.selection.range.ichFirst);
  w.AnchorAtSelectionStart();
}

// The selection's whole lines (a range ending at index 0 of a later line ends before it).
void SelectWholeLines(DocumentWindow& w, bool caretPastEndTakesNext) {
  FileBuffer& b = w.Buffer();
  EditRange r = NormalizeRange(b, w.selection.range);
  int32_t l2 = r.lnLast;
  if (caretPastEndTakesNext && !r.fExtended && r.ichFirst > LineLength(b, r.lnFirst) &&
      l2 + 1 < b.lineCount)
    ++l2;
  // Ending at kLineEndIndex puts the end past the line's length, so the range includes the
  // terminator and, starting at index 0, takes whole lines.
  Select(w, r.lnFirst, 0, l2, kLineEndIndex);
}

// The system clipboard is updated only after CopyToBuffer succeeds, and there is no copy at all
// without a Clipboard buffer.
bool Copy(App& app, DocumentWindow& w) {
  SpecialBuffers& special = app.specialBuffers;
  if (!special.clipboard || !CopyToBuffer(w, *special.clipboard)) return false;
  PublishClipboard(special);
  return true;
}

// Copying first means a failed copy leaves the text untouched. The delete runs in its own bracket,
// and the result is false if either the delete or closing the bracket fails.
bool Cut(App& app, DocumentWindow& w) {
  if (!Copy(app, w)) return false;
  EditBracket edit(w.Buffer());
  if (!edit.ok()) return false;
  bool ok = DeleteSelection(w);
  SetCaret(w, w.selection.range.lnFirst, w.selection.range.ichFirst);
  return edit.End() && ok;
}

// The sync runs first, so text copied in another program replaces the Clipboard buffer's text
// before pasting. The caret goes where PasteFromBuffer left the selection and is scrolled into
// view even after a failure.
bool Paste(App& app, DocumentWindow& w) {
  FileBuffer* clip = app.specialBuffers.clipboard;
  if (!clip) return false;
  SyncClipboardFromSystem(app.specialBuffers);
  bool ok = PasteFromBuffer(*clip, w);
  SetCaret(w, w.selection.range.lnFirst, w.selection.range.ichFirst);
  MakeCaretVisible(w, app.typing);
  return ok;
}

// The line's leading blank bytes, as counted by IndentBytes.
std::string IndentOf(FileBuffer& b, int32_t line) {
  std::string s = LineOf(b, line);
  s.resize(IndentBytes(s));
  return s;
}

}  // namespace

CommandStatus HandleTypingCommand(App& app, CommandNumber command) {
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  const EditRange& r = w->selection.range;
  // This compares the normalized last line with the selection's own first line; when it is true,
  // Tab and Back Tab indent lines instead of typing.
  const bool severalLines = r.fExtended && NormalizeRange(w->Buffer(), r).lnLast > r.lnFirst;
  switch (command) {
    case kCmdEnter:
      return Status(TypeEnter(app.typing, *w));
    case kCmdBackspace:
      return Status(TypeBackspace(app.typing, *w));
    case kCmdDeleteCharacter:
      return Status(TypeDeleteCharacter(app.typing, *w));
    case kCmdTab:
      if (severalLines) {
        // The typing run is ended before the indent, because IndentLines edits outside the typing
        // state.
        EndTyping(app.typing);
        return Status(IndentLines(*w, /*right=*/true));
      }
      return Status(TypeCharacter(app.typing, *w, "\t"));
    case kCmdBackTab:
      // Back Tab on a caret or a one-line selection only ends typing, and still reports Done.
      EndTyping(app.typing);
      if (severalLines) return Status(IndentLines(*w, /*right=*/false));
      return kDone;
    default:
      return kFailed;
  }
}

CommandStatus HandleLineEditing(App& app, CommandNumber command) {
  EndTyping(app.typing);
  // Insert/overstrike mode is app-wide typing state, so it toggles even with no window.
  if (command == kCmdToggleInsertMode) {
    app.typing.overstrike = !app.typing.overstrike;
    return kDone;
  }
  DocumentWindow* wp = app.windows.current();
  if (!wp) return kFailed;
  DocumentWindow& w = *wp;
  FileBuffer& b = w.Buffer();
  const EditRange r = w.selection.range;
  const std::string text = LineOf(b, r.lnFirst);
  // i is the selection start clamped to the first line's text. For example, a caret at index 30 on
  // a 12-byte line gives i = 12, so word and line-part commands act from the line end.
  const uint32_t i = std::min<uint32_t>(r.ichFirst, static_cast<uint32_t>(text.size()));
  switch (command) {
    case kCmdCutLine:
      SelectWholeLines(w, /*caretPastEndTakesNext=*/false);
      return Status(Cut(app, w));
    case kCmdCopyLine: {
      // Copy Line also takes the next line when the caret is past its line end, then scrolls so
      // the line after the copied ones shows.
      SelectWholeLines(w, /*caretPastEndTakesNext=*/true);
      bool ok = Copy(app, w);
      MakeLineVisible(w, w.selection.range.lnLast + 1);
      return Status(ok);
    }
    case kCmdPasteLine: {
      // One outer bracket covers both the delete and the paste, and Paste's own bracket nests in
      // it. The caret at index 0 makes the pasted text land before the current line.
      EditBracket edit(b);
      if (!edit.ok()) return kFailed;
      bool ok = DeleteSelection(w);
      SetCaret(w, w.selection.range.lnFirst, 0);
      ok = ok && Paste(app, w);
      return Status(edit.End() && ok);
    }
    case kCmdCutWord:
      if (!r.fExtended) Select(w, r.lnFirst, i, r.lnFirst, NextWordStart(text, i));
      return Status(Cut(app, w));
    case kCmdCutWordLeft:
      if (!r.fExtended) {
        // At the line start there is no word to the left, so nothing is cut and Done is returned.
        if (i == 0) return kDone;
        Select(w, r.lnFirst, WordStart(text, i - 1), r.lnFirst, i);
      }
      return Status(Cut(app, w));
    case kCmdCutLineLeft:
      // The caret's own line is used from index 0 to i, whatever the selection's end.
      Select(w, r.lnFirst, 0, r.lnFirst, i);
      return Status(Cut(app, w));
    case kCmdCutLineRight:
    case kCmdCopyLineRight: {
      // The end is the last line's length, not past it, so the terminator is never taken.
      Select(w, r.lnFirst, i, r.lnLast, LineLength(b, r.lnLast));
      if (command == kCmdCopyLineRight) return Status(Copy(app, w));
      return Status(Cut(app, w));
    }
    case kCmdCutSelectionOrPaste:
      return Status(r.fExtended ? Cut(app, w) : Paste(app, w));
    case kCmdInsertLine: {
      EditBracket edit(b);
      if (!edit.ok()) return kFailed;
      // A caret past the last line, or an empty buffer, makes the insert append at lineCount. With
      // auto-indent the new line gets the current line's indentation and the caret lands after it.
      const int32_t line = std::min(r.lnFirst, b.lineCount);
      std::string indent = (w.Options().flags & kDocAutoIndent) ? IndentOf(b, line) : "";
      bool ok = InsertLine(b, line, indent);
      SetCaret(w, line, static_cast<uint32_t>(indent.size()));
      return Status(edit.End() && ok);
    }
    case kCmdInsertLineBeforeNext: {
      EditBracket edit(b);
      if (!edit.ok()) return kFailed;
      const EditRange n = NormalizeRange(b, r);
      // The normalized last line is clamped to an existing line (0 when empty). Its indentation is
      // copied regardless of Auto Indenting, and the new line goes right after it.
      const int32_t line = std::min(n.lnLast, std::max(0, b.lineCount - 1));
      std::string indent = IndentOf(b, line);
      const int32_t at = std::min(line + 1, b.lineCount);
      bool ok = InsertLine(b, at, indent);
      SetCaret(w, at, static_cast<uint32_t>(indent.size()));
      return Status(edit.End() && ok);
    }
    case kCmdInsertNewLine: {
      // An empty buffer gets two empty lines, inserted without a bracket and with the caret left
      // as it is. Otherwise the line splits at i and the caret stays at the split point, above the
      // new line.
      if (b.lineCount == 0) return Status(InsertLine(b, 0, "") && InsertLine(b, 0, ""));
      bool ok = SplitLine(b, r.lnFirst, i, SplitIndentOf(w));
      SetCaret(w, r.lnFirst, i);
      return Status(ok);
    }
    default:
      return kFailed;
  }
}

CommandStatus HandleClipboardCommand(App& app, CommandNumber command) {
  EndTyping(app.typing);
  DocumentWindow* wp = app.windows.current();
  if (!wp) return kFailed;
  DocumentWindow& w = *wp;
  switch (command) {
    case kCmdCut:
      return Status(Cut(app, w));
    case kCmdCopy:
      return Status(Copy(app, w));
    case kCmdPaste:
      return Status(Paste(app, w));
    case kCmdDuplicate: {
      if (!Copy(app, w)) return kFailed;
      FileBuffer& b = w.Buffer();
      const EditRange r = NormalizeRange(b, w.selection.range);
      if (r.ichLim > LineLength(b, r.lnLast) && r.lnLast + 1 < b.lineCount) {
        SetCaret(w, r.lnLast + 1, 0);
      } else {
        SetCaret(w, r.lnLast, std::min(r.ichLim, LineLength(b, r.lnLast)));
      }
      return Status(Paste(app, w));
    }
    default:
      return kFailed;
  }
}

CommandStatus HandleJoinLines(App& app, CommandNumber /*command*/) {
  EndTyping(app.typing);
  DocumentWindow* wp = app.windows.current();
  if (!wp) return kFailed;
  DocumentWindow& w = *wp;
  FileBuffer& b = w.Buffer();
  const EditRange r = NormalizeRange(b, w.selection.range);
  // With no line after the first selected line there is nothing to join, so a warning sounds.
  if (r.lnFirst + 1 >= b.lineCount) {
    PlaySound(kSoundWarning);
    return kFailed;
  }
  EditBracket edit(b);
  if (!edit.ok()) return kFailed;
  const int32_t times = std::max(r.lnLast - r.lnFirst, 1);
  uint32_t joinPoint = 0;
  bool ok = true;
  for (int32_t k = 0; k < times && r.lnFirst + 1 < b.lineCount; ++k) {
    if (!JoinLine(b, r.lnFirst, /*tidy=*/true, &joinPoint)) {
      // A refusal after earlier joins still counts as success, since those joins stay. The caret
      // goes to the join point of the last successful join.
      ok = k > 0;
      break;
    }
  }
  SetCaret(w, r.lnFirst, joinPoint);
  return Status(edit.End() && ok);
}

CommandStatus HandleIndent(App& app, CommandNumber command) {
  EndTyping(app.typing);
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  return Status(IndentLines(*w, command == kCmdIndentRight));
}

CommandStatus HandleReformParagraph(App& app, CommandNumber /*command*/) {
  EndTyping(app.typing);
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  bool ok = ReformParagraph(*w);
  // The selection that ReformParagraph left collapses to a caret at its start.
  SetCaret(*w, w->selection.range.lnFirst, w->selection.range.ichFirst);
  return Status(ok);
}

CommandStatus HandleRestoreLines(App& app, CommandNumber /*command*/) {
  EndTyping(app.typing);
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  const int32_t line = w->selection.range.lnFirst;
  bool ok = RestoreOriginalLines(w->Buffer(), line);
  // The selection is clamped afterwards so that it fits whatever lines the restore left.
  ClampRange(w->Buffer(), w->selection.range);
  return Status(ok);
}

CommandStatus HandleToggleExtendMode(App& app, CommandNumber /*command*/) {
  EndTyping(app.typing);
  app.typing.extend = !app.typing.extend;
  if (DocumentWindow* w = app.windows.current()) {
    // The extend flag is app-wide. The window's margin flag is cleared and the anchor reset so
    // that an extension starts from the selection's start.
    w->selection.flags &= ~kSelMargin;
    w->AnchorAtSelectionStart();
  }
  return kDone;
}

CommandStatus HandleUndo(App& app, CommandNumber command) {
  EndTyping(app.typing);
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  // The selection is clamped after undo because it may point at lines or indexes that no longer
  // exist.
  CommandStatus result = command == kCmdUndoAll ? UndoAll(w->Buffer()) : Undo(w->Buffer());
  ClampRange(w->Buffer(), w->selection.range);
  MakeCaretVisible(*w, app.typing);
  return result;
}

CommandStatus HandleRedo(App& app, CommandNumber command) {
  EndTyping(app.typing);
  DocumentWindow* w = app.windows.current();
  if (!w) return kFailed;
  CommandStatus result = command == kCmdRedoAll ? RedoAll(w->Buffer()) : Redo(w->Buffer());
  ClampRange(w->Buffer(), w->selection.range);
  MakeCaretVisible(*w, app.typing);
  return result;
}

uint32_t EditingContextFlags(App& app) {
  DocumentWindow* w = app.windows.current();
  // A window without a buffer counts as no file.
  if (!w || !w->buffer) return kContextNoFile;
  FileBuffer& b = w->Buffer();
  const bool isClipboard = b.role == BufferRole::Clipboard;
  uint32_t flags = isClipboard ? kContextClipboardCurrent : kContextFile;
  // Undo is offered while a typing run is open, even before the buffer has an undo step.
  if (CanUndo(b) || app.typing.running()) flags |= kContextCanUndo;
  if (CanRedo(b)) flags |= kContextCanRedo;
  if (!isClipboard) {
    FileBuffer* clip = app.specialBuffers.clipboard;
    if (clip &&
        (clip->lineCount > 1 || (clip->flags & kBufLastLineTerminated) || LineLength(*clip, 0) > 0))
      flags |= kContextClipboardHasText;
    if (w->selection.extended()) flags |= kContextSelection;
  }
  if (app.windows.documentCount() > 1) flags |= kContextSeveralWindows;
  if (app.windows.allLinked) flags |= kContextWindowsLinked;
  return flags;
}

bool TypeKeyInCurrentWindow(App& app, uint32_t keyCode) {
  DocumentWindow* w = app.windows.current();
  if (!w) return false;
  // Only the key code's bits under kKeyMask are kept, and they are typed as one byte.
  const char c = static_cast<char>(keyCode & kKeyMask);
  return TypeCharacter(app.typing, *w, std::string_view(&c, 1));
}

bool TypeTextInCurrentWindow(App& app, const std::string& utf8) {
  DocumentWindow* w = app.windows.current();
  return w && TypeText(app.typing, *w, utf8);
}

// The lambda holds app by reference and reads the option on each call, so app must outlive the
// installed source.
void RegisterEditing(App& app) {
  // The general option "undo level limit", read at every checkpoint (RemoveProgram removes
  // the source).
  SetUndoLevelsSource([&app] { return static_cast<int32_t>(app.options.undoLevelLimit); });
  RegisterMarks(app);
}

}  // namespace codalith
