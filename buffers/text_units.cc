/*
 * Measures UTF-8 characters, display columns and word boundaries within the bytes of one line,
 * keeping no state between calls. CharBytesAt is the core: it decodes one sequence and rejects
 * overlong forms, surrogates and values past 0x10FFFF, so any byte that does not start a
 * well-formed sequence counts as a one-byte character. The stepping, counting and column functions
 * are all built on it. The word operations classify single bytes with ClassOf and read through At,
 * which yields a blank past the end, so every word stops at or before size + 1.
 */
#include "buffers/text_units.h"

namespace codalith {
namespace {

unsigned char At(std::string_view t, uint32_t i) {
  // Past the end this yields a blank, which gives the word operations their appended blank at
  // index size.
  return i < t.size() ? static_cast<unsigned char>(t[i]) : ' ';
}

bool IsContinuation(unsigned char c) {
  // Continuation bytes have the form 10xxxxxx.
  return (c & 0xC0) == 0x80;
}

}  // namespace

uint32_t CharBytesAt(std::string_view t, uint32_t i) {
  if (i >= t.size()) return 0;
  const unsigned char c = static_cast<unsigned char>(t[i]);
  uint32_t n;
  uint32_t min;
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0x80..0xBF and 0xF5..0xFF start
  // nothing, so all of these take the one-byte branch below.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 1;
  }
  // A sequence cut off by the end of the text counts as its lead byte alone; i < size here, so the
  // subtraction cannot wrap.
  if (t.size() - i < n) return 1;
  // 0x7F >> n keeps the lead byte's payload bits (0x1F, 0x0F or 0x07); for E2 82 AC this gives
  // 0x2, then 0x82, then 0x20AC, which clears min 0x800, so the result is 3.
  uint32_t cp = c & (0x7F >> n);
  for (uint32_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(t[i + k]);
    if (!IsContinuation(d)) return 1;
    cp = (cp << 6) | (d & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, so it is overlong and counts as one byte; ED A0 80 is a
  // surrogate and is treated the same way.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return n;
}

uint32_t NextCharIndex(std::string_view t, uint32_t i) {
  if (i >= t.size()) return static_cast<uint32_t>(t.size());
  return i + CharBytesAt(t, i);
}

uint32_t PrevCharIndex(std::string_view t, uint32_t i) {
  if (i == 0) return 0;
  if (i > t.size()) i = static_cast<uint32_t>(t.size());
  // A well-formed sequence of up to 4 bytes ending exactly at i, else one byte.
  for (uint32_t n = 2; n <= 4 && n <= i; ++n) {
    if (CharBytesAt(t, i - n) == n) return i - n;
  }
  return i - 1;
}

uint32_t CharBoundaryAtOrBefore(std::string_view t, uint32_t i) {
  if (i >= t.size()) return i;
  // Looks back up to 3 bytes for a sequence that starts before i and runs past it; in C3 A9 with i
  // = 1, CharBytesAt(0) = 2 > 1, so the result is 0.
  for (uint32_t n = 1; n <= 3 && n <= i; ++n) {
    if (CharBytesAt(t, i - n) > n) return i - n;
  }
  return i;
}

uint32_t CharCount(std::string_view t, uint32_t i) {
  uint32_t count = 0;
  // Each step advances at least one byte, so the loop ends; a character that i lies inside is
  // counted.
  for (uint32_t k = 0; k < i && k < t.size(); k = NextCharIndex(t, k)) ++count;
  return count;
}

uint32_t ColumnOfIndex(std::string_view t, uint32_t i, int32_t tabWidth) {
  // A tab width of zero or less acts as 1, so every tab is one column wide.
  const uint32_t tw = tabWidth > 0 ? static_cast<uint32_t>(tabWidth) : 1;
  uint32_t col = 0;
  uint32_t k = 0;
  for (; k < i && k < t.size(); k = NextCharIndex(t, k))
    col = t[k] == '\t' ? (col / tw + 1) * tw : col + 1;
  // Each index past the end adds one column, so the caret can sit beyond the text; an index of
  // 0xFFFFFFFF gets no such addition.
  if (i > t.size() && i != 0xFFFFFFFFu) col += i - static_cast<uint32_t>(t.size());
  return col;
}

uint32_t IndexOfColumn(std::string_view t, uint32_t column, int32_t tabWidth) {
  const uint32_t tw = tabWidth > 0 ? static_cast<uint32_t>(tabWidth) : 1;
  uint32_t col = 0;
  uint32_t k = 0;
  while (k < t.size()) {
    uint32_t next = t[k] == '\t' ? (col / tw + 1) * tw : col + 1;
    // Stops at the first character that would end past `column`, so a column inside a tab's span
    // maps to the tab itself: with tw 4 on "\tx", column 2 gives index 0.
    if (next > column) break;
    col = next;
    k = NextCharIndex(t, k);
  }
  return k;
}

CharClass ClassOf(unsigned char c) {
  if (c == ' ' || c == '\t') return CharClass::Blank;
  if (c == '(' || c == ')') return CharClass::Paren;
  // Every byte of 0x80 or above is a Word byte, so all bytes of a multibyte character share one
  // class and never fall into Control.
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
      c == '~' || c == '$' || c >= 0x80)
    return CharClass::Word;
  if (c < 0x20 || c == 0x7F) return CharClass::Control;
  return CharClass::Punct;
}

uint32_t WordEnd(std::string_view t, uint32_t i) {
  const uint32_t end = static_cast<uint32_t>(t.size()) + 1;  // the appended blank
  if (i >= end) return end;
  const CharClass cls = ClassOf(At(t, i));
  // A parenthesis is always a word of its own, one byte long.
  if (cls == CharClass::Paren) return i + 1;
  uint32_t j = i + 1;
  while (j < end && ClassOf(At(t, j)) == cls) ++j;
  return j;
}

uint32_t NextWordStart(std::string_view t, uint32_t i) {
  const uint32_t end = static_cast<uint32_t>(t.size()) + 1;
  // With "ab  cd" and i = 0, WordEnd gives 2 and the blanks are skipped up to 4.
  uint32_t j = WordEnd(t, i);
  while (j < end && ClassOf(At(t, j)) == CharClass::Blank) ++j;
  return j;
}

uint32_t WordStart(std::string_view t, uint32_t i) {
  if (i == 0) return 0;
  if (i > t.size()) i = static_cast<uint32_t>(t.size());
  uint32_t j = i;
  // After the clamp, j may equal size, where At gives the appended blank, so a start at the end
  // walks back over trailing blanks.
  CharClass cls = ClassOf(At(t, j));
  if (cls == CharClass::Paren) return j;
  if (cls == CharClass::Blank) {
    while (j > 0 && ClassOf(At(t, j)) == CharClass::Blank) --j;
    cls = ClassOf(At(t, j));
    // Only blanks from i back to 0: the word start is the start of the line.
    if (cls == CharClass::Blank) return 0;
    if (cls == CharClass::Paren) return j;
  }
  while (j > 0 && ClassOf(At(t, j - 1)) == cls) --j;
  return j;
}

bool IsBlankLine(std::string_view t) {
  // An empty line counts as blank.
  return IndentBytes(t) == t.size();
}

uint32_t IndentBytes(std::string_view t) {
  uint32_t k = 0;
  while (k < t.size() && (t[k] == ' ' || t[k] == '\t')) ++k;
  return k;
}

}  // namespace codalith
