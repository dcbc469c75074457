/*
 * Implements typing runs. BeginTyping opens one edit bracket per run and window and makes the
 * caret line the pending line. Each Type function reads that line through PendingText, edits it in
 * memory, stores it with SetPendingText, and places the caret with Caret. Splits and joins go
 * through SplitLine, JoinLine and InsertLine, and BeginLineEdit then makes the new caret line
 * pending. EndTyping writes the pending line when this buffer owns it and closes the bracket.
 */
#include "editor/typing.h"

#include <algorithm>
#include <string>

#include "base/alerts.h"
#include "buffers/edit_bracket.h"
#include "buffers/file_buffer.h"
#include "buffers/line_store.h"
#include "buffers/text_units.h"
#include "editor/edit_ops.h"
#include "view/document_window.h"
#include "view/edit_options.h"

namespace codalith {
namespace {

// Moves the caret and resets goalX and the anchor to it, so later vertical moves and extensions
// start from the typed position.
void Caret(DocumentWindow& w, int32_t line, uint32_t index) {
  w.selection.range.SetCaret(line, index);
  w.goalX = w.IndexToX(line, index);
  w.anchor = {line, index};
}

// The caret line as the pending line, and the caret index on a character boundary.
bool PendingText(DocumentWindow& w, std::string& text, uint32_t& index) {
  // The index is clamped to the line length and then onto a character start; for example, ichFirst
  // 10 on a 4-byte line gives 4.
  const int32_t line = w.selection.range.lnFirst;
  if (!BeginLineEdit(w.Buffer(), line, text)) return false;
  index = std::min<uint32_t>(w.selection.range.ichFirst, static_cast<uint32_t>(text.size()));
  index = CharBoundaryAtOrBefore(text, index);
  return true;
}

}  // namespace

bool BeginTyping(TypingState& typing, DocumentWindow& w, bool* deletedSelection) {
  if (deletedSelection) *deletedSelection = false;
  // A run continues only in the same window and buffer, with a plain caret that is not a margin
  // selection; anything else starts a fresh bracket.
  if (typing.runWindow == &w && typing.runBuffer == w.buffer && !w.selection.extended() &&
      !(w.selection.flags & kSelMargin))
    return true;
  // Ends the previous run first, so its pending line is written before a new bracket opens.
  EndTyping(typing);
  FileBuffer& b = w.Buffer();
  if (!BeginEdit(b)) return false;
  typing.runWindow = &w;
  typing.runBuffer = &b;
  Selection& s = w.selection;
  bool ok = true;
  if (s.extended()) {
    if (!typing.overstrike) {
      ok = DeleteSelection(w);
      if (deletedSelection) *deletedSelection = true;
    } else if (s.column()) {
      uint32_t i = ColumnSpanOnLine(w, s.range.lnFirst).first;
      s.flags &= ~kSelColumn;
      s.range.SetCaret(s.range.lnFirst, i);
    } else {
      s.range.SetCaret(s.range.lnFirst, s.range.ichFirst);
    }
  }
  s.flags &= ~kSelColumn;
  // A caret past the last line gets an empty line appended, with the caret at its start.
  if (ok && s.range.lnFirst >= b.lineCount) {
    ok = InsertLine(b, b.lineCount, "");
    s.range.SetCaret(b.lineCount - 1, 0);
  }
  // A margin selection inserts a line at the caret line's index; under auto-indent it gets a copy
  // of that line's indentation, and the caret goes to the end of it.
  if (ok && (s.flags & kSelMargin)) {
    s.flags &= ~kSelMargin;
    std::string indent;
    const int32_t line = s.range.lnFirst;
    if (w.Options().flags & kDocAutoIndent) {
      ok = ReadLine(b, line, indent);
      indent.resize(IndentBytes(indent));
    }
    ok = ok && InsertLine(b, line, indent);
    s.range.SetCaret(line, static_cast<uint32_t>(indent.size()));
  }
  ClampRange(b, s.range);
  std::string text;
  ok = ok && BeginLineEdit(b, s.range.lnFirst, text);
  // On any failure, the bracket just opened is closed again.
  if (!ok) {
    EndTyping(typing);
    return false;
  }
  Caret(w, s.range.lnFirst, s.range.ichFirst);
  return true;
}

void EndTyping(TypingState& typing) {
  if (!typing.running()) return;
  FileBuffer* b = typing.runBuffer;
  typing.runWindow = nullptr;
  typing.runBuffer = nullptr;
  if (PendingLineOwner() == b) WritePendingLine();
  EndEdit(*b);
}

// Typing into the clipboard buffer, or typing an empty character, is refused with a beep.
bool TypeCharacter(TypingState& typing, DocumentWindow& w, std::string_view c) {
  if (w.buffer->role == BufferRole::Clipboard || c.empty()) {
    PlaySound(kSoundWarning);
    return false;
  }
  if (!BeginTyping(typing, w)) return false;
  FileBuffer& b = w.Buffer();
  const DocumentOptions o = w.Options();
  std::string text;
  uint32_t i = 0;
  if (!PendingText(w, text, i)) return false;
  int32_t line = w.selection.range.lnFirst;

  // Word wrap: when the caret column has reached the margin, k walks back to the start of the word
  // being typed.
  if ((o.flags & kDocWordWrap) && i > 0 &&
      ColumnOfIndex(text, i, o.tabWidth) >= static_cast<uint32_t>(o.marginWidth)) {
    uint32_t k = i;
    while (k > 0 && text[k - 1] != ' ' && text[k - 1] != '\t') --k;
    // Wraps only when the word starts after the leading indent. For example, "    foo bar" with
    // the caret at 11 gives k 8; the line becomes "    foo", the next line "    bar"
    // (auto-indent), and the caret goes to 4 + 3 = 7.
    if (k > IndentBytes(text)) {
      std::string indent =
          (o.flags & kDocAutoIndent) ? text.substr(0, IndentBytes(text)) : std::string();
      std::string rest = indent + text.substr(k);
      std::string head = text.substr(0, k);
      while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.pop_back();
      if (!SetPendingText(head) || !InsertLine(b, line + 1, rest)) return false;
      i = static_cast<uint32_t>(indent.size()) + (i - k);
      ++line;
      w.selection.range.SetCaret(line, i);
      // Makes the new line pending and reloads its text, so the character lands on the wrapped
      // line.
      if (!PendingText(w, text, i)) return false;
    }
  }

  std::string insert(c);
  // An expanded tab fills to the next tab stop: with tab width 4 at column 6, 4 - 6 % 4 = 2
  // spaces.
  if (c == "\t" && (o.flags & kDocExpandTabs)) {
    const uint32_t tw = static_cast<uint32_t>(o.tabWidth);
    insert.assign(tw - ColumnOfIndex(text, i, o.tabWidth) % tw, ' ');
  }
  size_t replaced = 0;
  // Overstrike replaces as many characters as are inserted (three for a tab expanded to three
  // spaces) and stops at the end of the line.
  if (typing.overstrike) {
    size_t chars = CharCount(insert, static_cast<uint32_t>(insert.size()));
    uint32_t k = i;
    for (size_t n = 0; n < chars && k < text.size(); ++n) k = NextCharIndex(text, k);
    replaced = k - i;
  }
  // The limit is checked on the length after the edit, so an overstrike that replaces as much as
  // it adds still fits.
  if (text.size() - replaced + insert.size() > static_cast<size_t>(kMaxReadLine)) {
    PlaySound(kSoundWarning);
    return false;
  }
  text.replace(i, replaced, insert);
  if (!SetPendingText(text)) return false;
  Caret(w, line, i + static_cast<uint32_t>(insert.size()));
  return true;
}

// Stops at the first refused character and reports whether any character was typed; CR and LF are
// skipped.
bool TypeText(TypingState& typing, DocumentWindow& w, std::string_view text) {
  bool any = false;
  for (uint32_t k = 0; k < text.size();) {
    uint32_t n = CharBytesAt(text, k);
    std::string_view c = text.substr(k, n);
    k += n;
    if (c == "\r" || c == "\n") continue;
    if (!TypeCharacter(typing, w, c)) return any;
    any = true;
  }
  return any;
}

bool TypeEnter(TypingState& typing, DocumentWindow& w) {
  if (!BeginTyping(typing, w)) return false;
  FileBuffer& b = w.Buffer();
  const DocumentOptions o = w.Options();
  const int32_t line = w.selection.range.lnFirst;
  // Without kDocEnterNewLine, Enter only moves the caret to the start of the next line; on the
  // last line the caret stays where it is.
  if (!(o.flags & kDocEnterNewLine)) {
    Caret(w, std::min(line + 1, b.lineCount - 1),
          line + 1 < b.lineCount ? 0 : w.selection.range.ichFirst);
    return true;
  }
  std::string text;
  uint32_t i = 0;
  if (!PendingText(w, text, i)) return false;
  uint32_t caret = 0;
  // SplitLine gives the new line the indent from SplitIndentOf and returns the caret index on it.
  if (!SplitLine(b, line, i, SplitIndentOf(w), &caret)) return false;
  // Under auto-indent, a line left holding only whitespace before the split point is emptied, so
  // no trailing indent stays behind.
  if ((o.flags & kDocAutoIndent) && IsBlankLine(text.substr(0, i)) && i > 0) {
    if (!ReplaceLine(b, line, "")) return false;
  }
  Caret(w, line + 1, caret);
  std::string pending;
  return BeginLineEdit(b, line + 1, pending);
}

bool TypeBackspace(TypingState& typing, DocumentWindow& w) {
  bool deleted = false;
  if (!BeginTyping(typing, w, &deleted)) return false;
  // A deleted selection is the whole effect of the key.
  if (deleted) return true;
  FileBuffer& b = w.Buffer();
  std::string text;
  uint32_t i = 0;
  if (!PendingText(w, text, i)) return false;
  const int32_t line = w.selection.range.lnFirst;
  if (i > 0) {
    // Removes the whole previous character, all of its UTF-8 bytes.
    uint32_t p = PrevCharIndex(text, i);
    text.erase(p, i - p);
    if (!SetPendingText(text)) return false;
    Caret(w, line, p);
    return true;
  }
  // At the start of the first line there is nothing to join.
  if (line == 0) {
    PlaySound(kSoundWarning);
    return false;
  }
  uint32_t joinPoint = 0;
  // Joins this line onto the previous one; joinPoint is where the two met, which is where the
  // caret goes.
  if (!JoinLine(b, line - 1, /*tidy=*/false, &joinPoint)) return false;
  Caret(w, line - 1, joinPoint);
  return BeginLineEdit(b, line - 1, text);
}

bool TypeDeleteCharacter(TypingState& typing, DocumentWindow& w) {
  bool deleted = false;
  if (!BeginTyping(typing, w, &deleted)) return false;
  if (deleted) return true;
  FileBuffer& b = w.Buffer();
  std::string text;
  uint32_t i = 0;
  if (!PendingText(w, text, i)) return false;
  const int32_t line = w.selection.range.lnFirst;
  if (i < text.size()) {
    text.erase(i, CharBytesAt(text, i));
    if (!SetPendingText(text)) return false;
    Caret(w, line, i);
    return true;
  }
  // At the end of the last line there is nothing to join, so it beeps.
  if (line + 1 >= b.lineCount) {
    PlaySound(kSoundWarning);
    return false;
  }
  if (!JoinLine(b, line, /*tidy=*/false)) return false;
  // After the join, i is the old end of the line, the point where the next line's text now begins.
  Caret(w, line, i);
  return BeginLineEdit(b, line, text);
}

}  // namespace codalith
