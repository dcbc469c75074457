/*
 * Renumbers the numbers in a range of buffer lines. RenumberLines opens one edit bracket, reads
 * each line of the range and cuts out the columns that apply. It hands that text to RenumberText,
 * which finds each digit run, reads it with ReadNumber and writes the new value with Write. One
 * RenumberCounter serves every line of a run, so a sequence continues from line to line.
 * ParseRenumberValue uses the same ReadNumber, so dialog values are read by the same rules as
 * numbers in the text.
 */
#include "search/renumber.h"

#include <algorithm>
#include <cstdio>

#include "buffers/edit_bracket.h"
#include "buffers/line_store.h"

namespace codalith {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsOctal(char c) {
  return c >= '0' && c <= '7';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  // Only hex letters reach this line. OR with 0x20 makes 'A'..'F' lower case, so 'B' and 'b' both
  // give 11.
  return (c | 0x20) - 'a' + 10;
}

// Reads the number at text[i] (a digit). Values beyond 64 bits wrap, as reading into a
// machine word does.
struct NumberRead {
  std::size_t length = 0;
  uint64_t value = 0;
  RenumberRadix radix = RenumberRadix::Decimal;
};
NumberRead ReadNumber(std::string_view text, std::size_t i) {
  NumberRead r;
  std::size_t j = i;
  int base = 10;
  // A `0x` prefix counts only when a hex digit follows it. In "0x" or "0xg" only the `0` is read,
  // as a decimal number.
  if (text[i] == '0' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      IsHex(text[i + 2])) {
    base = 16;
    r.radix = RenumberRadix::Hex;
    j = i + 2;
  } else if (text[i] == '0' && i + 1 < text.size() && IsDigit(text[i + 1])) {
    base = 8;
    r.radix = RenumberRadix::Octal;
  }
  auto accepts = [base](char c) {
    return base == 16 ? IsHex(c) : base == 8 ? IsOctal(c) : IsDigit(c);
  };
  while (j < text.size() && accepts(text[j])) {
    r.value = r.value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(text[j]));
    ++j;
  }
  r.length = j - i;
  return r;
}

std::string Write(int64_t value, RenumberRadix radix) {
  char buf[32];
  switch (radix) {
    case RenumberRadix::Octal:
      std::snprintf(buf, sizeof buf, "0%llo", static_cast<unsigned long long>(value));
      break;
    case RenumberRadix::Hex:
      std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(value));
      break;
    default:
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
      break;
  }
  return buf;
}

}  // namespace

std::string RenumberText(std::string_view text, const RenumberSettings& settings,
                         RenumberCounter& counter) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      out += text[i++];
      continue;
    }
    const NumberRead n = ReadNumber(text, i);
    // A number past INT64_MAX turns negative here. The offset and the counter are added in
    // unsigned arithmetic, so their sums wrap rather than overflow a signed value.
    const int64_t read = static_cast<int64_t>(n.value);
    int64_t value = read;
    if (settings.mode == RenumberMode::Offset) {
      value =
          static_cast<int64_t>(static_cast<uint64_t>(read) + static_cast<uint64_t>(settings.value));
    } else {
      // Auto starts the sequence at the first number found in the range, and StartAt starts it at
      // settings.value. For example, Auto on "7 3 9" gives "7 8 9", and StartAt 1 gives "1 2 3".
      if (!counter.started) {
        counter.next = settings.mode == RenumberMode::Auto ? read : settings.value;
        counter.started = true;
      }
      value = counter.next;
      counter.next = static_cast<int64_t>(static_cast<uint64_t>(counter.next) + 1);
    }
    // Auto keeps each number's own radix. With an offset of 5, "0x10" becomes "0x15", and "010"
    // (octal 8) becomes "015" (octal 13).
    out += Write(value, settings.radix == RenumberRadix::Auto ? n.radix : settings.radix);
    i += n.length;
  }
  return out;
}

bool ParseRenumberValue(std::string_view text, int64_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !IsDigit(text.front())) return false;
  const NumberRead n = ReadNumber(text, 0);
  if (n.length != text.size()) return false;
  const uint64_t v = negative ? 0 - n.value : n.value;
  out = static_cast<int64_t>(v);
  return true;
}

bool RenumberLines(FileBuffer& buffer, const RenumberRange& range,
                   const RenumberSettings& settings) {
  EditBracket edit(buffer);
  if (!edit.ok()) return false;
  RenumberCounter counter;
  std::string text;
  const int32_t last = std::min(range.lastLine, LineCount(buffer) - 1);
  for (int32_t ln = std::max(range.firstLine, 0); ln <= last; ++ln) {
    if (!GetLineBytes(buffer, ln, text)) {
      EditFailure(kEditDiskRead);
      break;
    }
    std::size_t first = 0;
    std::size_t lim = text.size();
    if (range.columns) {
      const auto [a, b] = range.columns(ln);
      first = a;
      lim = b;
    } else {
      // Without columns, only the first line uses `first` and only the last line uses `lim`. A
      // one-line range uses both.
      if (ln == range.firstLine) first = range.first;
      if (ln == range.lastLine) lim = range.lim;
    }
    // After this clamp, first <= lim <= the line length, so the substr calls below stay inside the
    // line.
    lim = std::min(lim, text.size());
    first = std::min(first, lim);
    const std::string middle =
        RenumberText(std::string_view(text).substr(first, lim - first), settings, counter);
    // Text that did not change is not written back, so a line without numbers costs no ReplaceLine
    // call.
    if (middle == std::string_view(text).substr(first, lim - first)) continue;
    const std::size_t newLength = text.size() - (lim - first) + middle.size();
    if (newLength > kMaxRenumberedLine) continue;  // never cut a line
    text.replace(first, lim - first, middle);
    if (!ReplaceLine(buffer, ln, text)) break;
  }
  // The bracket's End gives the result, also when a read or write failure ended the loop early.
  return edit.End();
}

}  // namespace codalith
