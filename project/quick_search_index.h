#pragma once
// The Quick Search Index (N.PI): for each project file, two 4001-bit bitmaps of word hashes,
// so that a multi-file search can skip files that cannot contain a word.
//
// N.PI is a record file (magic 0x1011) of 1024-byte QuickSearchRecords, little-endian:
//
//     0  in-use marker (record file layer)
//     4  number of words hashed
//     8  owning FileRecord
//    12  reserved, zero (8 bytes)
//    20  bitmap A, bits 0..4000 (bit n is bit n mod 8 of byte n div 8)   502 bytes
//   522  bitmap B, same layout                                            502 bytes
//
// A word is a maximal run of word characters (neither white space nor punctuation, or one of
// _ $ ~). Words of at least two characters that begin with a letter, _ or ~ are hashed, each
// character first folded by setting bit 0x20: with 16-bit unsigned arithmetic and p the
// position within the word, A += c * 32 for odd p and c for even p; B = B * 16 + c; both are
// reduced modulo 4001. A file may contain a word only when both its bits are set.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace codalith {

inline constexpr uint32_t kQuickSearchMagic = 0x1011;
inline constexpr uint32_t kQuickSearchRecordSize = 1024;
inline constexpr uint32_t kQuickSearchBits = 4001;
inline constexpr size_t kQuickSearchBitmapBytes = 502;
inline constexpr uint32_t kQuickSearchBitmapA = 20;
inline constexpr uint32_t kQuickSearchBitmapB = 522;

struct WordHash {
  uint16_t a = 0;
  uint16_t b = 0;
  bool operator==(const WordHash&) const = default;
};

struct QuickSearchRecord {
  uint32_t wordCount = 0;
  int32_t fileRecord = -1;
  std::array<uint8_t, kQuickSearchBitmapBytes> bitmapA{};
  std::array<uint8_t, kQuickSearchBitmapBytes> bitmapB{};

  // Hashes every qualifying word of the line into the bitmaps.
  void AddLine(std::string_view line);
  void SetBits(const WordHash& h);
  bool MayContain(const WordHash& h) const;
};

void EncodeQuickSearchRecord(const QuickSearchRecord& r, std::span<uint8_t> out);
QuickSearchRecord DecodeQuickSearchRecord(std::span<const uint8_t> in);

bool IsQuickSearchWordChar(char c);
// The hash of one indexed word (as it appears in text, before folding). No value for a word
// that would not be indexed: shorter than two characters, not beginning with a letter, _ or ~,
// or holding a character that is not a word character.
std::optional<WordHash> HashWord(std::string_view word);

// Bit n of a bitmap as stored in a record buffer (n < 4001).
bool QuickSearchBit(std::span<const uint8_t> record, uint32_t bitmapOffset, uint32_t n);

}  // namespace codalith
