/*
 * Keeps each line's stored length (terminator included) and line end in one code byte per line in
 * codes_. Lengths the byte cannot hold are coded as kEscape and kept in escapes_, one entry per
 * escaped line, sorted by line. Every change to codes_ must also shift or edit escapes_ so the two
 * stay matched. Sum adds up stored lengths of a range of lines, and CheckInvariants tests that the
 * two vectors agree.
 */
#include "buffers/line_table.h"

#include <algorithm>
#include <cassert>

namespace codalith {

// Only for lines whose code is kEscape; the assert catches a lookup for a plain line.
const LineTable::Escape& LineTable::Escaped(std::size_t line) const {
  auto it = EscapeFrom(line);
  assert(it != escapes_.end() && it->line == line);
  return *it;
}

// Binary search for the first escape at or after `line`, relying on escapes_ staying sorted by
// line.
std::vector<LineTable::Escape>::iterator LineTable::EscapeFrom(std::size_t line) {
  return std::lower_bound(escapes_.begin(), escapes_.end(), line,
                          [](const Escape& e, std::size_t l) { return e.line < l; });
}

std::vector<LineTable::Escape>::const_iterator LineTable::EscapeFrom(std::size_t line) const {
  return std::lower_bound(escapes_.begin(), escapes_.end(), line,
                          [](const Escape& e, std::size_t l) { return e.line < l; });
}

// Adds the length bits of each code; only when some code in the range was escaped are the escapes
// searched. For example, codes of 5 and an escaped 300-byte line give 5 + kEscape, corrected to
// 305.
uint64_t LineTable::Sum(std::size_t first, std::size_t last) const {
  uint64_t sum = 0;
  bool escaped = false;
  for (std::size_t i = first; i < last; ++i) {
    const uint8_t c = codes_[i] & kEscape;
    escaped |= c == kEscape;
    sum += c;
  }
  if (!escaped) return sum;
  for (auto it = EscapeFrom(first); it != escapes_.end() && it->line < last; ++it)
    sum = sum - kEscape + it->length;  // the code byte counted kEscape for it
  return sum;
}

// Appends at the end, so the new entry keeps escapes_ sorted without a search.
void LineTable::PushBackEscaped(uint32_t length, LineEnd end) {
  escapes_.push_back({static_cast<uint32_t>(codes_.size()), length, end});
  codes_.push_back(kEscape);
}

// Handles all four cases: plain to plain, escaped to plain (entry removed), escaped to escaped
// (entry updated), plain to escaped (entry inserted at its sorted place).
void LineTable::Set(std::size_t line, uint32_t length, LineEnd end) {
  const bool wasEscaped = (codes_[line] & kEscape) == kEscape;
  const uint8_t code = Code(length, end);
  codes_[line] = code;
  if (code != kEscape) {
    if (wasEscaped) escapes_.erase(EscapeFrom(line));
    return;
  }
  if (wasEscaped) {
    auto it = EscapeFrom(line);
    it->length = length;
    it->end = end;
  } else {
    escapes_.insert(EscapeFrom(line), {static_cast<uint32_t>(line), length, end});
  }
}

// The reserve also keeps `it` valid for the later escapes_.insert. Entries at or after `at` move
// down one line before the new entry goes in front of them.
void LineTable::Insert(std::size_t at, uint32_t length, LineEnd end) {
  const uint8_t code = Code(length, end);
  // Room first: nothing below may fail half way.
  if (code == kEscape) escapes_.reserve(escapes_.size() + 1);
  codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(at), code);
  auto it = EscapeFrom(at);
  for (auto moved = it; moved != escapes_.end(); ++moved) ++moved->line;
  if (code == kEscape) escapes_.insert(it, {static_cast<uint32_t>(at), length, end});
}

void LineTable::Insert(std::size_t at, const LineTable& from, std::size_t first,
                       std::size_t count) {
  if (count == 0) return;
  // Inserting into codes_ would invalidate the iterators into our own vectors, so a copy of the
  // range is inserted instead.
  if (&from == this) {
    LineTable copy = Slice(first, count);
    Insert(at, copy, 0, count);
    return;
  }
  auto src = from.EscapeFrom(first);
  auto srcEnd = from.EscapeFrom(first + count);
  escapes_.reserve(escapes_.size() + static_cast<std::size_t>(srcEnd - src));
  codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(at),
                from.codes_.begin() + static_cast<std::ptrdiff_t>(first),
                from.codes_.begin() + static_cast<std::ptrdiff_t>(first + count));
  auto it = EscapeFrom(at);
  for (auto moved = it; moved != escapes_.end(); ++moved)
    moved->line += static_cast<uint32_t>(count);
  std::vector<Escape> added(src, srcEnd);
  for (Escape& e : added) e.line = static_cast<uint32_t>(e.line - first + at);
  escapes_.insert(it, added.begin(), added.end());
}

void LineTable::Erase(std::size_t first, std::size_t count) {
  if (count == 0) return;
  codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(first),
               codes_.begin() + static_cast<std::ptrdiff_t>(first + count));
  auto from = EscapeFrom(first);
  auto to = EscapeFrom(first + count);
  // Later escapes move up by `count`, and entries inside the erased range are dropped.
  for (auto moved = to; moved != escapes_.end(); ++moved)
    moved->line -= static_cast<uint32_t>(count);
  escapes_.erase(from, to);
}

LineTable LineTable::Slice(std::size_t first, std::size_t count) const {
  LineTable t;
  t.codes_.assign(codes_.begin() + static_cast<std::ptrdiff_t>(first),
                  codes_.begin() + static_cast<std::ptrdiff_t>(first + count));
  for (auto it = EscapeFrom(first); it != escapes_.end() && it->line < first + count; ++it)
    t.escapes_.push_back({static_cast<uint32_t>(it->line - first), it->length, it->end});
  return t;
}

void LineTable::ShrinkToFit() {
  codes_.shrink_to_fit();
  escapes_.shrink_to_fit();
}

void LineTable::Clear() {
  // Swapping with empty vectors frees their memory, which clear() would keep.
  std::vector<uint8_t>().swap(codes_);
  std::vector<Escape>().swap(escapes_);
}

bool LineTable::CheckInvariants() const {
  std::size_t e = 0;
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    const uint8_t c = codes_[i];
    if ((c & kEscape) == kEscape) {
      if (c != kEscape || e >= escapes_.size() || escapes_[e].line != i) return false;
      if (escapes_[e].length < LineEndBytes(escapes_[e].end)) return false;
      ++e;
    } else if ((c & kEscape) < ((c & kCrLfBit) ? 2u : 1u)) {
      return false;
    }
  }
  return e == escapes_.size();
}

}  // namespace codalith
