/*
 * Turns each file's text into two bitmaps of word hashes so a multi-file search can skip files.
 * AddLine splits a line into runs of word characters, hashes each qualifying word into two values
 * below 4001, and sets one bit in each bitmap. A search word goes through HashWord and is tested
 * with MayContain, or with QuickSearchBit directly on a stored record buffer. Encode and Decode
 * convert between the struct and its 1024-byte record.
 */
#include "project/quick_search_index.h"

#include <cassert>

#include "project/db_bytes.h"

namespace codalith {

using namespace dbbytes;

// The 20 header bytes plus two 502-byte bitmaps fill the record exactly, and 502 * 8 = 4016 bits
// covers bits 0..4000.
static_assert(20 + 2 * kQuickSearchBitmapBytes == 1024, "QuickSearchRecord layout");
static_assert(kQuickSearchBitmapBytes * 8 >= kQuickSearchBits, "bitmap holds every bit");

namespace {

bool IsSpace(unsigned char c) {
  // Bytes of 0x80 and above are neither space nor punctuation, so they count as word characters.
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsPunct(unsigned char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}
bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsIndexedWord(unsigned char c) {
  return IsLetter(c) || c == '_' || c == '~';
}

// The word must already be known to consist of word characters.
WordHash HashOf(std::string_view word) {
  uint16_t a = 0, b = 0;
  for (size_t p = 0; p < word.size(); ++p) {
    // Setting 0x20 maps 'A' (0x41) onto 'a' (0x61), so case does not change the hash; digits
    // already carry that bit.
    auto c = static_cast<uint16_t>(static_cast<unsigned char>(word[p]) | 0x20);
    // Both sums wrap at 16 bits before the final modulo. For "ab": p=0 gives a=97, b=97; p=1 gives
    // a=97+98*32=3233, b=97*16+98=1650.
    a = static_cast<uint16_t>(a + ((p & 1) ? static_cast<uint16_t>(c * 32) : c));
    b = static_cast<uint16_t>(b * 16 + c);
  }
  return WordHash{static_cast<uint16_t>(a % kQuickSearchBits),
                  static_cast<uint16_t>(b % kQuickSearchBits)};
}

void SetBit(std::array<uint8_t, kQuickSearchBitmapBytes>& map, uint32_t n) {
  map[n / 8] = static_cast<uint8_t>(map[n / 8] | (1u << (n % 8)));
}

bool TestBit(const std::array<uint8_t, kQuickSearchBitmapBytes>& map, uint32_t n) {
  return (map[n / 8] >> (n % 8)) & 1;
}

}  // namespace

bool IsQuickSearchWordChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c == '_' || c == '$' || c == '~') return true;
  return !IsSpace(c) && !IsPunct(c);
}

std::optional<WordHash> HashWord(std::string_view word) {
  // Uses the same qualifying test as AddLine, so a searched word maps to the bits it was indexed
  // under.
  if (word.size() < 2 || !StartsIndexedWord(static_cast<unsigned char>(word[0])))
    return std::nullopt;
  for (char c : word)
    if (!IsQuickSearchWordChar(c)) return std::nullopt;
  return HashOf(word);
}

void QuickSearchRecord::SetBits(const WordHash& h) {
  SetBit(bitmapA, h.a);
  SetBit(bitmapB, h.b);
}

bool QuickSearchRecord::MayContain(const WordHash& h) const {
  // A false result means the word is certainly absent; a true one only means it may be present,
  // since other words can set the same bits.
  return TestBit(bitmapA, h.a) && TestBit(bitmapB, h.b);
}

void QuickSearchRecord::AddLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size()) {
    if (!IsQuickSearchWordChar(line[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && IsQuickSearchWordChar(line[i])) ++i;
    std::string_view word = line.substr(start, i - start);
    if (word.size() >= 2 && StartsIndexedWord(static_cast<unsigned char>(word[0]))) {
      SetBits(HashOf(word));
      // Counts occurrences, not distinct words.
      ++wordCount;
    }
  }
}

void EncodeQuickSearchRecord(const QuickSearchRecord& r, std::span<uint8_t> out) {
  assert(out.size() >= kQuickSearchRecordSize);
  // Bytes 0..3 are left for the record file's in-use marker, which its write stamps.
  PutU32(out, 4, r.wordCount);
  PutI32(out, 8, r.fileRecord);
  PutU64(out, 12, 0);
  for (size_t i = 0; i < kQuickSearchBitmapBytes; ++i) {
    out[kQuickSearchBitmapA + i] = r.bitmapA[i];
    out[kQuickSearchBitmapB + i] = r.bitmapB[i];
  }
}

QuickSearchRecord DecodeQuickSearchRecord(std::span<const uint8_t> in) {
  assert(in.size() >= kQuickSearchRecordSize);
  QuickSearchRecord r;
  r.wordCount = GetU32(in, 4);
  r.fileRecord = GetI32(in, 8);
  for (size_t i = 0; i < kQuickSearchBitmapBytes; ++i) {
    r.bitmapA[i] = in[kQuickSearchBitmapA + i];
    r.bitmapB[i] = in[kQuickSearchBitmapB + i];
  }
  return r;
}

bool QuickSearchBit(std::span<const uint8_t> record, uint32_t bitmapOffset, uint32_t n) {
  assert(n < kQuickSearchBits && bitmapOffset + n / 8 < record.size());
  return (record[bitmapOffset + n / 8] >> (n % 8)) & 1;
}

}  // namespace codalith
