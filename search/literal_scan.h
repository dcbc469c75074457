#pragma once
// Finding the lines that can hold a match without matching them: the literal that every match
// of a pattern contains, and a scanner that finds it in a large block of bytes.
//
// The pattern syntax has no alternation, and a repetition applies to a single-byte element
// only, so every literal element that no repetition stands before is in every match, on the
// same line. A line that does not contain such a literal (folded as the pattern folds) cannot
// match; a line that does is only a candidate, which the matcher then decides on. Whole
// buffers are searched this way a block at a time (find.cc) instead of a line at a time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "search/pattern.h"

namespace codalith {

struct ScanKey {
  std::string text;  // upper case when folding
  bool fold = false;
  std::size_t anchor = 0;  // the byte of `text` searched for first (the rarest)
};

// The literal every match contains, chosen as the one whose rarest byte is rarest in source
// text; nullopt when the pattern has none (only classes, `.`, repetitions, `$`).
std::optional<ScanKey> RequiredLiteral(const CompiledPattern& pattern);

// Searches bytes for one key. Allocates nothing; remembers the last anchor bytes seen so that
// a pass over a block in one direction looks at each byte about once per anchor form.
class LiteralScanner {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit LiteralScanner(const ScanKey& key);

  // Call before scanning new bytes (the remembered anchor positions belong to the old ones).
  void Reset();
  // The smallest s with lo <= s and s + key length <= hi where the key occurs; kNone if none.
  // Successive calls on the same bytes must not decrease lo.
  std::size_t FindFirst(const std::uint8_t* bytes, std::size_t lo, std::size_t hi);
  // The largest s with lo <= s and s + key length <= hi where the key occurs; kNone if none.
  // Successive calls on the same bytes must not increase hi.
  std::size_t FindLast(const std::uint8_t* bytes, std::size_t lo, std::size_t hi);

 private:
  bool KeyAt(const std::uint8_t* bytes, std::size_t s) const;
  // Next anchor byte (either form) in [from, to), or `to`.
  std::size_t NextAnchor(const std::uint8_t* bytes, std::size_t from, std::size_t to);
  // Last anchor byte (either form) in [from, to), or kNone.
  std::size_t PrevAnchor(const std::uint8_t* bytes, std::size_t from, std::size_t to);

  // What one memchr/memrchr pass of one anchor form found. Forward: no form byte lies in
  // [from, hit), and hit < end is a form byte while hit == end means none up to end. Backward:
  // no form byte lies in (hit, end), hit == kNone meaning none in [from, end).
  struct Seen {
    std::size_t from = 0, end = 0, hit = kNone;
    bool valid = false;
  };

  // One memchr (forward) or memrchr pass over [from, to).
  static Seen Look(const std::uint8_t* bytes, std::size_t from, std::size_t to, std::uint8_t form,
                   bool forward);

  const ScanKey& key_;
  int formCount_ = 1;
  std::uint8_t forms_[2] = {};  // the anchor byte and, when folding a letter, its lower case
  Seen ahead_[2];
  Seen behind_[2];
};

}  // namespace codalith
