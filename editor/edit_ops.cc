/*
 * Edits text in FileBuffers: deleting and copying ranges, splitting and joining lines, column
 * selections, moving and pasting selections, exchanging text with the system clipboard, indenting
 * and reflowing paragraphs. Each operation opens an EditBracket on every buffer it changes and
 * always ends it, even on failure, returning the bracket's result combined with its own. Lines are
 * read through ReadLine, which reports disk-read failures, and Fits refuses lines longer than
 * kMaxLineBytes. Copies between buffers go through an intermediate buffer: CopyToBuffer fills one
 * from a selection, and PasteFromBuffer and MoveSelection put it back with CopyRange, which plans
 * the pieces with PlanCopy, splits the target line, inserts the pieces and joins the ends again.
 */
#include "editor/edit_ops.h"

#include <algorithm>
#include <new>

#include "base/alerts.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {
namespace {

// The line end this platform's clipboard uses between lines.
constexpr std::string_view kClipboardLineEnd = "\n";

// Reports kEditNotAllowed when a line would exceed kMaxLineBytes.
bool Fits(uint64_t bytes) {
  if (bytes <= kMaxLineBytes) return true;
  EditFailure(kEditNotAllowed);
  return false;
}

// What a range of a source buffer copies: an optional partial first line, whole lines (copied
// as runs) and an optional partial last line without terminator.
struct CopyPlan {
  bool hasFirst = false;
  std::string first;
  // True when the partial first piece includes its line's terminator, because the range goes past
  // that line's end or continues to later lines.
  bool firstTerminated = false;
  int32_t wholeFirst = 0;
  int32_t wholeCount = 0;
  bool hasLast = false;
  std::string last;

  // The number of lines the copy inserts into the target.
  int32_t Pieces() const { return (hasFirst ? 1 : 0) + wholeCount + (hasLast ? 1 : 0); }
  // A partial last piece never has a terminator and whole lines always have one; with only a first
  // piece it depends on firstTerminated.
  bool EndsTerminated() const {
    if (hasLast) return false;
    if (wholeCount > 0) return true;
    return hasFirst && firstTerminated;
  }
};

// An empty source or a range that is only a caret leaves the plan empty and still succeeds.
bool PlanCopy(FileBuffer& src, EditRange r, CopyPlan& plan) {
  if (src.lineCount == 0) return true;
  ClampRange(src, r);
  r = NormalizeRange(src, r);
  if (!r.fExtended) return true;
  const int32_t lastLine = src.lineCount - 1;
  const uint32_t len2 = LineLength(src, r.lnLast);
  // Through the terminator, unless the buffer's last line has none.
  const bool throughEnd =
      r.ichLim > len2 && !(r.lnLast == lastLine && !(src.flags & kBufLastLineTerminated));
  std::string line;
  if (r.lnFirst == r.lnLast) {
    // A single line taken whole with its terminator is copied as a run of one line, without
    // reading its text.
    if (r.ichFirst == 0 && throughEnd) {
      plan.wholeFirst = r.lnFirst;
      plan.wholeCount = 1;
      return true;
    }
    if (!ReadLine(src, r.lnFirst, line)) return false;
    const size_t a = std::min<size_t>(r.ichFirst, line.size());
    const size_t b = std::min<size_t>(r.ichLim, line.size());
    plan.hasFirst = true;
    // Both ends are clamped to the text; with "hello" and indexes 1 to 3 the piece is "el".
    plan.first = line.substr(a, b > a ? b - a : 0);
    plan.firstTerminated = throughEnd;
    return true;
  }
  plan.wholeFirst = r.lnFirst;
  // A range starting mid-line takes the rest of that line as a terminated first piece, and whole
  // lines start one line later.
  if (r.ichFirst > 0) {
    if (!ReadLine(src, r.lnFirst, line)) return false;
    plan.hasFirst = true;
    plan.first = line.substr(std::min<size_t>(r.ichFirst, line.size()));
    plan.firstTerminated = true;
    plan.wholeFirst = r.lnFirst + 1;
  }
  const int32_t wholeEnd = throughEnd ? r.lnLast + 1 : r.lnLast;
  // The count cannot go negative; a range from (2,3) to (3,1) has wholeFirst 3 and wholeEnd 3, so
  // no whole lines.
  plan.wholeCount = std::max(0, wholeEnd - plan.wholeFirst);
  if (!throughEnd) {
    if (!ReadLine(src, r.lnLast, line)) return false;
    plan.hasLast = true;
    plan.last = line.substr(0, std::min<size_t>(r.ichLim, line.size()));
  }
  return true;
}

}  // namespace

bool ReadLine(FileBuffer& buffer, int32_t line, std::string& out) {
  if (GetLineBytes(buffer, line, out)) return true;
  EditFailure(kEditDiskRead);
  return false;
}

// An empty buffer leaves the range as default-constructed.
EditRange WholeBufferRange(const FileBuffer& buffer) {
  EditRange r;
  if (buffer.lineCount == 0) return r;
  r.Set(0, 0, buffer.lineCount - 1, kLineEndIndex);
  return r;
}

// On return the range is a caret at the start of what was deleted, clamped to the buffer; a range
// that is only a caret is just clamped.
bool DeleteRange(FileBuffer& b, EditRange& range) {
  EditBracket edit(b);
  if (!edit.ok()) return false;
  if (b.lineCount == 0) {
    range.SetCaret(0, 0);
    return edit.End();
  }
  ClampRange(b, range);
  EditRange r = NormalizeRange(b, range);
  if (!r.fExtended) {
    range = r;
    ClampRange(b, range);
    return edit.End();
  }
  const int32_t l1 = r.lnFirst, l2 = r.lnLast;
  const uint32_t len1 = LineLength(b, l1), len2 = LineLength(b, l2);
  const uint32_t i1 = std::min(r.ichFirst, len1);
  const bool throughEnd = r.ichLim > len2;
  bool ok = true;
  // From a line start through the last line's terminator, the lines are removed whole.
  if (throughEnd && i1 == 0) {
    ok = DeleteLines(b, l1, l2 - l1 + 1);
  } else {
    std::string head, tail;
    int32_t lastDeleted = l2;
    ok = ReadLine(b, l1, head);
    if (ok) head.resize(i1);
    if (ok && throughEnd && l2 + 1 < b.lineCount) {
      ok = ReadLine(b, l2 + 1, tail);
      lastDeleted = l2 + 1;
    } else if (ok && !throughEnd) {
      ok = ReadLine(b, l2, tail);
      if (ok) tail.erase(0, r.ichLim);
    }
    // The merged line replaces the first line and the lines after it up to lastDeleted go; when
    // the range lies inside one line the delete count is 0.
    ok = ok && Fits(head.size() + tail.size()) && ReplaceLine(b, l1, head + tail) &&
         DeleteLines(b, l1 + 1, lastDeleted - l1);
  }
  range.SetCaret(l1, i1);
  ClampRange(b, range);
  return edit.End() && ok;
}

bool CopyRange(FileBuffer& source, const EditRange& sourceRange, FileBuffer& target,
               EditRange& targetRange) {
  EditBracket edit(target);
  if (!edit.ok()) return false;
  // Copying within one buffer is refused, since the plan reads source lines that the edit would
  // move.
  if (&source == &target) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  CopyPlan plan;
  // Deleting the target range first makes the copy replace any selected text.
  bool ok = PlanCopy(source, sourceRange, plan) && DeleteRange(target, targetRange);
  // The bracket is ended before the failure is returned.
  if (!ok) return edit.End() && false;
  int32_t l = targetRange.lnFirst;
  uint32_t i = targetRange.ichFirst;
  const int32_t n = plan.Pieces();
  // Nothing to insert: the target range has only been deleted.
  if (n == 0) return edit.End();
  const bool hadLines = target.lineCount > 0;
  int32_t at = 0;
  if (hadLines) {
    i = std::min(i, LineLength(target, l));
    // The target line is split at the insertion point so the pieces can be inserted between its
    // head and tail.
    ok = SplitLine(target, l, i, SplitIndent::None);
    at = l + 1;
  }
  if (ok && plan.hasFirst) ok = InsertLine(target, at++, plan.first);
  if (ok && plan.wholeCount > 0) {
    ok = CopyLines(source, plan.wholeFirst, plan.wholeCount, target, at, 0, /*changed=*/true);
    at += plan.wholeCount;
  }
  if (ok && plan.hasLast) ok = InsertLine(target, at++, plan.last);
  const bool terminated = plan.EndsTerminated();
  const uint32_t lastPieceLength =
      plan.hasLast ? static_cast<uint32_t>(plan.last.size())
                   : (plan.wholeCount > 0 ? 0 : static_cast<uint32_t>(plan.first.size()));
  if (!ok) return edit.End() && false;
  if (hadLines) {
    // The first piece is joined to the head, and an unterminated copy also joins its last piece to
    // the tail; inserting unterminated "ab" at index 1 of "XY" gives "X","ab","Y", then "Xab","Y",
    // then "XabY" with range (0,1) to (0,3).
    ok = JoinLine(target, l, /*tidy=*/false, nullptr, /*checkLimit=*/false);
    if (ok && !terminated)
      ok = JoinLine(target, l + n - 1, /*tidy=*/false, nullptr, /*checkLimit=*/false);
    if (terminated) {
      targetRange.Set(l, i, l + n, 0);
    } else {
      // With a single piece the last line also holds the head, so the end index adds i.
      targetRange.Set(l, i, l + n - 1, lastPieceLength + (n == 1 ? i : 0));
    }
  } else {
    // An empty target receives the pieces as its whole text, so its terminator flag comes from the
    // plan.
    if (terminated) {
      target.flags |= kBufLastLineTerminated;
    } else {
      target.flags &= ~kBufLastLineTerminated;
    }
    targetRange.Set(0, 0, n - 1, terminated ? kLineEndIndex : lastPieceLength);
  }
  return edit.End() && ok;
}

SplitIndent SplitIndentOf(const DocumentWindow& w) {
  return (w.Options().flags & kDocAutoIndent) ? SplitIndent::Copy : SplitIndent::None;
}

// Past the last line an empty line is appended, and at index 0 an empty line goes before the line.
// With Copy, the new line's own leading blanks are replaced by the first part's indent: "  foo
// bar" split at 6 gives "  foo " and "  bar", with newCaret 2.
bool SplitLine(FileBuffer& b, int32_t line, uint32_t index, SplitIndent indentMode,
               uint32_t* newCaret) {
  if (newCaret) *newCaret = 0;
  if (line >= b.lineCount) return InsertLine(b, b.lineCount, "");
  if (index == 0) return InsertLine(b, line, "");
  EditBracket edit(b);
  if (!edit.ok()) return false;
  std::string s;
  bool ok = ReadLine(b, line, s);
  if (ok) {
    index = std::min<uint32_t>(index, static_cast<uint32_t>(s.size()));
    std::string rest = s.substr(index);
    s.resize(index);
    if (indentMode == SplitIndent::Copy) {
      std::string indent = s.substr(0, IndentBytes(s));
      rest = indent + rest.substr(IndentBytes(rest));
      if (newCaret) *newCaret = static_cast<uint32_t>(indent.size());
    }
    ok = Fits(rest.size()) && ReplaceLine(b, line, s) && InsertLine(b, line + 1, rest);
  }
  return edit.End() && ok;
}

// Fails when the line has no following line. An empty line is deleted so the next moves up
// unchanged. With tidy, trailing blanks of the first part and the indent of the second give way to
// one space, so "a  " and "   b" become "a b".
bool JoinLine(FileBuffer& b, int32_t line, bool tidy, uint32_t* joinPoint, bool checkLimit) {
  if (line < 0 || line + 1 >= b.lineCount) {
    EditFailure(kEditNotAllowed);
    return false;
  }
  std::string a, t;
  {
    // Both reads run without their own failure reports, so one disk-read failure is reported.
    QuietEditFailures quiet;
    if (!GetLineBytes(b, line, a) || !GetLineBytes(b, line + 1, t)) {
      EditFailure(kEditDiskRead);
      return false;
    }
  }
  if (joinPoint) *joinPoint = static_cast<uint32_t>(a.size());
  if (a.empty()) return DeleteLines(b, line, 1);
  std::string joined = a;
  if (tidy) {
    while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t')) joined.pop_back();
    joined += ' ';
    t.erase(0, IndentBytes(t));
  }
  joined += t;
  // checkLimit gives the user-facing alert at kMaxJoinedLine; Fits still applies its own limit
  // either way.
  if (checkLimit && joined.size() > kMaxJoinedLine) {
    Alert(AlertKind::Error, "Join operation results in a line that exceeds the maximum length.");
    return false;
  }
  if (!Fits(joined.size())) return false;
  EditBracket edit(b);
  if (!edit.ok()) return false;
  bool ok = ReplaceLine(b, line, joined) && DeleteLines(b, line + 1, 1);
  return edit.End() && ok;
}

// Converts the column selection's left and right x positions to byte indexes on that line, ordered
// so that first is not past lim.
ColumnSpan ColumnSpanOnLine(const DocumentWindow& w, int32_t line) {
  ColumnSpan s;
  s.first = w.XToIndex(line, w.selection.xLeft);
  s.lim = w.XToIndex(line, w.selection.xRight);
  if (s.lim < s.first) std::swap(s.first, s.lim);
  return s;
}

bool DeleteColumns(DocumentWindow& w) {
  FileBuffer& b = w.Buffer();
  EditBracket edit(b);
  if (!edit.ok()) return false;
  const EditRange r = w.selection.range;
  bool ok = true;
  uint32_t caret = 0;
  // Lines shorter than the span's start are left alone, and an erase past the end removes up to
  // the line's end.
  for (int32_t l = r.lnFirst; ok && l <= r.lnLast && l < b.lineCount; ++l) {
    ColumnSpan span = ColumnSpanOnLine(w, l);
    if (l == r.lnFirst) caret = span.first;
    std::string s;
    ok = ReadLine(b, l, s);
    if (!ok || span.first >= s.size()) continue;
    s.erase(span.first, span.lim - span.first);
    ok = ReplaceLine(b, l, s);
  }
  // Afterwards the selection is a caret at the span's start on the first line, no longer a column
  // selection.
  w.selection.flags &= ~kSelColumn;
  w.selection.range.SetCaret(r.lnFirst, caret);
  ClampRange(b, w.selection.range);
  return edit.End() && ok;
}

// Each source line goes in at the same screen x on successive target lines, starting at the given
// position; source lines beyond the target's end are appended as new lines.
bool PasteColumns(FileBuffer& source, const DocumentWindow& window, FileBuffer& target,
                  int32_t line, uint32_t index) {
  EditBracket edit(target);
  if (!edit.ok()) return false;
  const int32_t x = window.IndexToX(line, index);
  bool ok = true;
  for (int32_t k = 0; ok && k < source.lineCount; ++k) {
    std::string piece, s;
    ok = ReadLine(source, k, piece);
    const int32_t tl = line + k;
    if (!ok) break;
    if (tl >= target.lineCount) {
      ok = InsertLine(target, target.lineCount, piece);
      continue;
    }
    // Positions are converted through the window only when it shows the target; otherwise the same
    // byte index is used on every line.
    uint32_t at = window.buffer == &target ? window.XToIndex(tl, x) : index;
    ok = ReadLine(target, tl, s);
    if (!ok) break;
    at = std::min<uint32_t>(at, static_cast<uint32_t>(s.size()));
    s.insert(at, piece);
    ok = Fits(s.size()) && ReplaceLine(target, tl, s);
  }
  return edit.End() && ok;
}

bool DeleteSelection(DocumentWindow& w) {
  if (w.selection.column()) return DeleteColumns(w);
  EditRange r = w.selection.range;
  bool ok = DeleteRange(w.Buffer(), r);
  w.selection.range = r;
  return ok;
}

// The target is emptied first; a selection that is not extended leaves it empty. A column
// selection copies each line's span as its own line and marks the target a terminated column
// block.
bool CopyToBuffer(const DocumentWindow& w, FileBuffer& target) {
  const Selection& s = w.selection;
  if (s.buffer == &target) {
    Alert(AlertKind::Error, "Can't copy to the same file buffer.");
    return false;
  }
  bool ok;
  {
    EditBracket edit(target);
    if (!edit.ok()) return false;
    ok = ClearBuffer(target);
    target.flags &= ~kBufColumnBlock;
    if (ok && s.extended() && s.column()) {
      for (int32_t l = s.range.lnFirst; ok && l <= s.range.lnLast && l < s.buffer->lineCount; ++l) {
        std::string text;
        ok = ReadLine(*s.buffer, l, text);
        ColumnSpan span = ColumnSpanOnLine(w, l);
        if (ok) {
          std::string piece =
              span.first < text.size() ? text.substr(span.first, span.lim - span.first) : "";
          ok = InsertLine(target, target.lineCount, piece);
        }
      }
      target.flags |= kBufColumnBlock | kBufLastLineTerminated;
    } else if (ok && s.extended()) {
      EditRange tr;
      ok = CopyRange(*s.buffer, s.range, target, tr);
    }
    // Buffers with kBufHasSource, other than the clipboard, remember which file the text came
    // from.
    if (ok && (target.flags & kBufHasSource) && target.role != BufferRole::Clipboard) {
      target.sourceName = s.buffer->name;
      target.sourceDetail.clear();
    }
    ok = edit.End() && ok;
  }
  return ok;
}

namespace {

// The byte offset of a position: an index past the line's text stands for the line's end,
// terminator included.
uint64_t PositionOffset(const FileBuffer& b, int32_t line, uint32_t index) {
  // An index past a line's text includes its stored terminator, and a line past the end gives the
  // buffer's total size.
  if (line >= b.lineCount) return ByteOffsetOfLine(b, b.lineCount);
  const uint32_t within = index > LineLength(b, line) ? StoredLength(b, line) : index;
  return ByteOffsetOfLine(b, line) + within;
}

}  // namespace

bool MoveSelection(FileBuffer& scratch, DocumentWindow& w, FileBuffer& target, int32_t line,
                   uint32_t index, bool move, EditRange* dropped) {
  Selection& s = w.selection;
  FileBuffer& source = w.Buffer();
  // The scratch buffer holds the copied text, so it must be neither the source nor the target.
  if (!s.extended() || &target == &scratch || &source == &scratch) return false;
  if (!CopyToBuffer(w, scratch)) return false;
  EditBracket sourceEdit(source);
  EditBracket targetEdit(target);
  if (!sourceEdit.ok() || !targetEdit.ok()) return false;
  bool ok = true;
  if (move) {
    if (&source == &target && !s.column()) {
      const EditRange r = NormalizeRange(source, s.range);
      const uint64_t start = PositionOffset(source, r.lnFirst, r.ichFirst);
      const uint64_t end = PositionOffset(source, r.lnLast, r.ichLim);
      uint64_t at = PositionOffset(source, line, index);
      // The drop point moves with the deletion: with the selection at bytes 10 to 15, a drop at 20
      // becomes 15, a drop at 12 (inside) becomes 10, and a drop at 5 stays 5.
      at = at >= end ? at - (end - start) : std::min(at, start);
      ok = DeleteSelection(w);
      const LinePosition p = LineAtByteOffset(source, at);
      line = p.line;
      index = p.offset;
    } else {
      ok = DeleteSelection(w);
    }
  }
  EditRange tr;
  // A drop beyond the last line lands at the end of the last line.
  if (target.lineCount == 0) {
    tr.SetCaret(0, 0);
  } else if (line >= target.lineCount) {
    tr.SetCaret(target.lineCount - 1, LineLength(target, target.lineCount - 1));
  } else {
    tr.SetCaret(line, index);
  }
  if (ok) ok = CopyRange(scratch, WholeBufferRange(scratch), target, tr);
  // Both brackets are ended even when an earlier step failed.
  ok = targetEdit.End() && ok;
  ok = sourceEdit.End() && ok;
  if (ok && dropped) *dropped = tr;
  return ok;
}

bool PasteFromBuffer(FileBuffer& source, DocumentWindow& w) {
  Selection& s = w.selection;
  FileBuffer& b = w.Buffer();
  if (&source == &b) {
    Alert(AlertKind::Error, "Can't paste to the same file buffer.");
    return false;
  }
  if (source.lineCount == 0) return true;
  EditBracket edit(b);
  if (!edit.ok()) return false;
  bool ok = true;
  // A margin selection pastes at the start of its first line; a single unterminated line first
  // gets an empty line inserted so it stands on a line of its own.
  if (s.flags & kSelMargin) {
    s.flags &= ~kSelMargin;
    const int32_t line = s.range.lnFirst;
    if (source.lineCount == 1 && !(source.flags & kBufLastLineTerminated)) {
      ok = InsertLine(b, std::min(line, b.lineCount), "");
    }
    s.range.SetCaret(line, 0);
  }
  // A column block replaces the selection and goes in at the caret's columns; other text first
  // removes any column selection, replaces the linear selection and leaves the caret after the
  // pasted text.
  if (ok && (source.flags & kBufColumnBlock)) {
    ok = DeleteSelection(w);
    if (ok) ok = PasteColumns(source, w, b, s.range.lnFirst, s.range.ichFirst);
  } else if (ok) {
    if (s.column()) ok = DeleteColumns(w);
    EditRange tr = s.range;
    if (ok) ok = CopyRange(source, WholeBufferRange(source), b, tr);
    if (ok) {
      s.range.SetCaret(tr.lnLast, tr.ichLim);
      ClampRange(b, s.range);
    }
  }
  return edit.End() && ok;
}

// Lines are joined with kClipboardLineEnd, with a final one only when the last line is terminated;
// a read failure gives an empty string.
std::string RenderSystemClipboard(FileBuffer& clipboard) {
  std::string out;
  try {
    std::string line;
    for (int32_t l = 0; l < clipboard.lineCount; ++l) {
      if (!GetLineBytes(clipboard, l, line)) return {};
      out += line;
      if (l + 1 < clipboard.lineCount || (clipboard.flags & kBufLastLineTerminated))
        out += kClipboardLineEnd;
    }
  } catch (const std::bad_alloc&) {
    Alert(AlertKind::Error, "Not enough memory for MS Windows Clipboard.");
    return {};
  }
  return out;
}

void PublishClipboard(SpecialBuffers& special) {
  if (!special.clipboard) return;
  // The published text is kept so SyncClipboardFromSystem can tell the program's own clipboard
  // text from text another program put there.
  special.publishedClipboard = RenderSystemClipboard(*special.clipboard);
  CurrentFrontend().SetClipboardText(special.publishedClipboard);
}

bool ImportSystemClipboard(SpecialBuffers& special) {
  FileBuffer* clip = special.clipboard;
  // The clipboard buffer is not replaced while an edit on it is open.
  if (!clip || clip->editDepth > 0) return false;
  std::string text = CurrentFrontend().ClipboardText();
  special.publishedClipboard = text;
  // The text is recorded before the cut at the first NUL, which is where the buffer's text ends.
  if (size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  if (!ClearBuffer(*clip)) return false;
  clip->flags &= ~(kBufColumnBlock | kBufLastLineTerminated);
  if (!BeginBulkAppend(*clip)) return false;
  bool ok = true;
  size_t start = 0;
  bool endedWithBreak = false;
  while (ok && start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      ok = BulkAppendLine(*clip, std::string_view(text).substr(start));
      endedWithBreak = false;
      break;
    }
    ok = BulkAppendLine(*clip, std::string_view(text).substr(start, end - start));
    // CR, LF and CRLF each end one line: "a\r\nb\n" gives "a","b" terminated, and "a\rb" gives
    // "a","b" unterminated.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    endedWithBreak = true;
  }
  ok = EndBulkAppend(*clip) && ok;
  if (ok && endedWithBreak) {
    clip->flags |= kBufLastLineTerminated;
  } else {
    clip->flags &= ~kBufLastLineTerminated;
  }
  clip->sourceName = "System Clipboard";
  clip->sourceDetail = "Text";
  return ok;
}

void SyncClipboardFromSystem(SpecialBuffers& special) {
  std::string text = CurrentFrontend().ClipboardText();
  // Empty text, or text the program published itself, leaves the clipboard buffer as it is.
  if (text.empty() || text == special.publishedClipboard) return;
  ImportSystemClipboard(special);
}

// Right indenting adds a tab, or tabWidth spaces when tabs are expanded, skipping empty lines,
// lines starting with '#' and lines that would pass kMaxJoinedLine, with one warning sound for
// those. Left indenting removes one leading tab or up to tabWidth spaces, so with width 4, three
// leading spaces all go.
bool IndentLines(DocumentWindow& w, bool right) {
  FileBuffer& b = w.Buffer();
  const DocumentOptions o = w.Options();
  const std::string indent =
      (o.flags & kDocExpandTabs) ? std::string(static_cast<size_t>(o.tabWidth), ' ') : "\t";
  // The selection as it was: the line listeners collapse a selection over changed lines.
  const EditRange before = w.selection.range;
  EditRange r = NormalizeRange(b, before);
  ClampRange(b, r);
  EditBracket edit(b);
  if (!edit.ok()) return false;
  bool ok = true;
  bool tooLong = false;
  int32_t caretShift = 0;
  for (int32_t l = r.lnFirst; ok && l <= r.lnLast && l < b.lineCount; ++l) {
    std::string s;
    ok = ReadLine(b, l, s);
    if (!ok || s.empty()) continue;
    int32_t delta = 0;
    if (right) {
      if (s[0] == '#') continue;
      if (s.size() + indent.size() > kMaxJoinedLine) {
        tooLong = true;
        continue;
      }
      s.insert(0, indent);
      delta = static_cast<int32_t>(indent.size());
    } else if (s[0] == '\t') {
      s.erase(0, 1);
      delta = -1;
    } else {
      size_t n = 0;
      while (n < s.size() && n < static_cast<size_t>(o.tabWidth) && s[n] == ' ') ++n;
      if (n == 0) continue;
      s.erase(0, n);
      delta = -static_cast<int32_t>(n);
    }
    ok = ReplaceLine(b, l, s);
    if (l == r.lnFirst) caretShift = delta;
  }
  if (tooLong) PlaySound(kSoundWarning);
  // A caret moves by its own line's change, not below 0; an extended selection becomes the whole
  // lines it covered.
  if (!before.fExtended) {
    int64_t i = static_cast<int64_t>(before.ichFirst) + caretShift;
    w.selection.range.SetCaret(before.lnFirst, static_cast<uint32_t>(std::max<int64_t>(0, i)));
    ClampRange(b, w.selection.range);
  } else {
    w.selection.flags &= ~kSelColumn;
    w.selection.range.Set(r.lnFirst, 0, r.lnLast, kLineEndIndex);
  }
  return edit.End() && ok;
}

// The paragraph is the run of non-blank lines around the caret or selection; a caret on a blank
// line does nothing.
bool ReformParagraph(DocumentWindow& w) {
  FileBuffer& b = w.Buffer();
  if (b.lineCount == 0) return true;
  const DocumentOptions o = w.Options();
  std::string s;
  auto blank = [&](int32_t l) { return !GetLineBytes(b, l, s) || IsBlankLine(s); };
  EditRange r = w.selection.range;
  ClampRange(b, r);
  int32_t p1 = r.lnFirst, p2 = r.fExtended ? r.lnLast : r.lnFirst;
  if (blank(p1) && !r.fExtended) return true;
  while (p1 > 0 && !blank(p1 - 1)) --p1;
  while (p2 + 1 < b.lineCount && !blank(p2 + 1)) ++p2;
  EditBracket edit(b);
  if (!edit.ok()) return false;
  const uint32_t margin = static_cast<uint32_t>(o.marginWidth);
  bool ok = true;
  for (int32_t l = p1; ok && l <= p2 && l < b.lineCount;) {
    ok = ReadLine(b, l, s);
    if (!ok) break;
    if (IsBlankLine(s)) {
      ++l;
      continue;
    }
    const uint32_t width = ColumnOfIndex(s, static_cast<uint32_t>(s.size()), o.tabWidth);
    // A line short of the margin pulls in the next line with a tidy join and is looked at again,
    // as the joined line may now be too long; a join past kMaxJoinedLine is skipped.
    if (width < margin && l < p2) {
      std::string next;
      ok = ReadLine(b, l + 1, next);
      if (!ok || IsBlankLine(next)) {
        ++l;
        continue;
      }
      size_t joined = s.size() + 1 + next.size() - IndentBytes(next);
      if (joined > kMaxJoinedLine) {
        ++l;
        continue;
      }
      ok = JoinLine(b, l, /*tidy=*/true, nullptr, /*checkLimit=*/false);
      --p2;
      continue;
    }
    if (width > margin) {
      // A line past the margin splits at the last blank at or before the margin column; with
      // margin 10, "aaaa bbbb cccc" splits at index 9 into "aaaa bbbb" and "cccc".
      uint32_t cut = IndexOfColumn(s, margin, o.tabWidth);
      uint32_t k = cut;
      while (k > 0 && s[k] != ' ' && s[k] != '\t') --k;
      // A break inside the indent, or no blank found, leaves the line long.
      if (k > IndentBytes(s) && k < s.size()) {
        ok = SplitLine(b, l, k, SplitIndentOf(w));
        if (ok && !(o.flags & kDocAutoIndent)) {
          std::string rest;
          // Without auto-indent the new line loses its leading blanks, such as the blank left from
          // the split.
          ok = ReadLine(b, l + 1, rest) && ReplaceLine(b, l + 1, rest.substr(IndentBytes(rest)));
        }
        ++p2;
      }
    }
    ++l;
  }
  p2 = std::min(p2, b.lineCount - 1);
  // The caret ends at the end of the reformed paragraph, clamped to the buffer's last line.
  w.selection.range.SetCaret(p2, LineLength(b, p2));
  return edit.End() && ok;
}

}  // namespace codalith
