#pragma once
// The per-line table of a buffer: each line's stored length (the bytes it takes in its disk
// file, terminator included) and the terminator it ends with, one byte per line for the
// common case.
//
//   codes:   uint8 per line    bit 7: the line ends in CR LF (else LF)
//                              bits 0..6: the stored length, 0..126; 127 = the line is long
//                              (or ends in a lone CR) and its entry is in `escapes`
//   escapes: {line, length, end} for every line coded 127, sorted by line
//
// Invariants (CheckInvariants): codes[i] & 127 == 127 exactly for the lines listed in
// escapes; escapes are strictly increasing in line and each names a line below size(); a line
// coded in the byte has length >= its terminator's bytes.
//
// Source text has few lines of 127 bytes or more (a kernel tree: about 4 in 10,000), so the
// table costs about one byte per line where a pair of arrays cost five. Inserting or erasing
// lines renumbers the escapes behind them, which costs no more than moving the bytes does.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codalith {

// The terminator a stored line ends with. The numbers are the buffer line-end styles.
enum class LineEnd : uint8_t { kCrLf = 0, kCr = 1, kLf = 2 };
inline uint32_t LineEndBytes(LineEnd e) {
  return e == LineEnd::kCrLf ? 2 : 1;
}

class LineTable {
 public:
  static constexpr uint8_t kEscape = 127;
  static constexpr uint8_t kCrLfBit = 128;

  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }

  uint32_t Length(std::size_t line) const {
    const uint8_t c = codes_[line];
    return (c & kEscape) != kEscape ? c & kEscape : Escaped(line).length;
  }
  LineEnd End(std::size_t line) const {
    const uint8_t c = codes_[line];
    if ((c & kEscape) == kEscape) return Escaped(line).end;
    return c & kCrLfBit ? LineEnd::kCrLf : LineEnd::kLf;
  }
  // The line's characters: its stored length less its terminator.
  uint32_t TextLength(std::size_t line) const { return Length(line) - LineEndBytes(End(line)); }
  // The sum of the stored lengths of lines [first, last).
  uint64_t Sum(std::size_t first, std::size_t last) const;

  void Set(std::size_t line, uint32_t length, LineEnd end);
  void SetLength(std::size_t line, uint32_t length) { Set(line, length, End(line)); }
  void PushBack(uint32_t length, LineEnd end) {
    if (length < kEscape && end != LineEnd::kCr)
      codes_.push_back(static_cast<uint8_t>(length | (end == LineEnd::kCrLf ? kCrLfBit : 0)));
    else
      PushBackEscaped(length, end);
  }
  // Appends lines given by their code bytes, none of them kEscape (the loader's fast path).
  void AppendCodes(const uint8_t* codes, std::size_t n) {
    codes_.insert(codes_.end(), codes, codes + n);
  }
  void Insert(std::size_t at, uint32_t length, LineEnd end);
  // Inserts lines [first, first + count) of `from` (another table) before line `at`.
  void Insert(std::size_t at, const LineTable& from, std::size_t first, std::size_t count);
  void Erase(std::size_t first, std::size_t count);
  void Append(const LineTable& from, std::size_t first, std::size_t count) {
    Insert(size(), from, first, count);
  }
  LineTable Slice(std::size_t first, std::size_t count) const;

  void Reserve(std::size_t lines) { codes_.reserve(lines); }
  std::size_t Capacity() const { return codes_.capacity(); }
  void ShrinkToFit();
  // Empties the table and gives its memory back.
  void Clear();

  // The code bytes, for the loader's huge-page advice; nothing else writes through them.
  uint8_t* CodeData() { return codes_.data(); }

  bool CheckInvariants() const;
  bool operator==(const LineTable& other) const = default;

 private:
  struct Escape {
    uint32_t line;
    uint32_t length;
    LineEnd end;
    bool operator==(const Escape&) const = default;
  };
  const Escape& Escaped(std::size_t line) const;
  // The first escape at or after `line`.
  std::vector<Escape>::iterator EscapeFrom(std::size_t line);
  std::vector<Escape>::const_iterator EscapeFrom(std::size_t line) const;
  void PushBackEscaped(uint32_t length, LineEnd end);
  static bool Fits(uint32_t length, LineEnd end) { return length < kEscape && end != LineEnd::kCr; }
  static uint8_t Code(uint32_t length, LineEnd end) {
    return Fits(length, end) ? static_cast<uint8_t>(length | (end == LineEnd::kCrLf ? kCrLfBit : 0))
                             : kEscape;
  }

  std::vector<uint8_t> codes_;
  std::vector<Escape> escapes_;
};

}  // namespace codalith
