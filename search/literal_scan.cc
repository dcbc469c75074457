/*
 * Picks from a compiled pattern the literal that every match must contain, and scans raw bytes for
 * it. RequiredLiteral scores each literal by its rarest byte in a fixed frequency table and
 * records that byte's offset as the anchor. LiteralScanner then searches only for the anchor byte
 * with memchr or memrchr, in both letter cases when folding, and compares the whole key at each
 * hit. It remembers its last pass per anchor form in ahead_ and behind_, which is why calls over
 * the same bytes must keep the direction rules of FindFirst and FindLast.
 */
#include "search/literal_scan.h"

#include <array>
#include <cstring>

#include "search/pattern_match.h"

namespace codalith {

namespace {

// Rough frequencies (per ten thousand bytes) of bytes in source code and prose. Only their
// order matters: the scanner looks first for the byte of the key that turns up least, so that
// few false candidates interrupt the byte search.
constexpr std::array<std::uint16_t, 256> MakeFrequencies() {
  // Bytes not listed in `known` below keep these class defaults; the entries in `known` override
  // them.
  std::array<std::uint16_t, 256> f{};
  for (auto& v : f) v = 1;                      // control bytes
  for (int c = 0x80; c < 0x100; ++c) f[c] = 5;  // UTF-8 text
  for (int c = '0'; c <= '9'; ++c) f[c] = 20;
  for (int c = 'A'; c <= 'Z'; ++c) f[c] = 15;
  for (int c = 'a'; c <= 'z'; ++c) f[c] = 100;
  const struct {
    char c;
    std::uint16_t v;
  } known[] = {
      {' ', 1500}, {'e', 600}, {'t', 500}, {'r', 400}, {'i', 400}, {'n', 400},  {'s', 350},
      {'a', 350},  {'o', 350}, {'c', 250}, {'l', 250}, {'d', 200}, {'u', 200},  {'p', 180},
      {'m', 150},  {'f', 150}, {'h', 120}, {'g', 100}, {'b', 100}, {'y', 60},   {'w', 60},
      {'v', 50},   {'k', 40},  {'x', 40},  {'q', 10},  {'j', 10},  {'z', 10},   {'E', 60},
      {'T', 60},   {'S', 50},  {'R', 40},  {'A', 40},  {'I', 40},  {'N', 40},   {'C', 40},
      {'O', 30},   {'L', 30},  {'D', 30},  {'P', 30},  {'Y', 10},  {'W', 10},   {'V', 10},
      {'K', 10},   {'X', 10},  {'Q', 3},   {'J', 3},   {'Z', 3},   {'\n', 250}, {'\t', 150},
      {'\r', 20},  {'_', 200}, {'(', 100}, {')', 100}, {',', 100}, {';', 80},   {'*', 80},
      {'.', 60},   {'=', 60},  {'/', 60},  {'0', 60},  {'1', 50},  {'2', 30},   {'"', 40},
      {'-', 40},   {'>', 40},  {'<', 20},  {'{', 20},  {'}', 20},  {'[', 20},   {']', 20},
      {'&', 20},   {'#', 20},  {':', 20},  {'+', 20},  {'\'', 20}, {'!', 10},   {'|', 10},
      {'%', 10},   {'\\', 10}, {'?', 5},   {'@', 3},   {'$', 2},   {'~', 2},    {'^', 2},
      {'`', 2},
  };
  for (const auto& k : known) f[static_cast<std::uint8_t>(k.c)] = k.v;
  return f;
}
constexpr std::array<std::uint16_t, 256> kFrequency = MakeFrequencies();

bool IsUpperLetter(std::uint8_t c) {
  return c >= 'A' && c <= 'Z';
}

// How often a key byte turns up in a line: under folding a letter stands for both cases.
unsigned Frequency(std::uint8_t c, bool fold) {
  unsigned f = kFrequency[c];
  // Under folding the anchor is searched in both cases, so the two counts add up: 'E' costs 60 +
  // 600 = 660, far more than 'Q' at 3 + 10 = 13.
  if (fold && IsUpperLetter(c)) f += kFrequency[c + ('a' - 'A')];
  return f;
}

}  // namespace

// A tie goes to the longer text. For example, unfolded "foo" scores 150 at anchor 0 ('f'), while
// "Bar" scores 15 at anchor 0 ('B' keeps the upper-case default), so "Bar" becomes the key.
std::optional<ScanKey> RequiredLiteral(const CompiledPattern& pattern) {
  std::optional<ScanKey> best;
  unsigned bestFrequency = 0;
  const std::vector<PatternElement>& el = pattern.elements;
  for (std::size_t k = 0; k < el.size() && el[k].kind != ElementKind::End; ++k) {
    std::string text;
    if (el[k].kind == ElementKind::LiteralString) {
      text = el[k].text;
    } else if (el[k].kind == ElementKind::LiteralChar) {
      text.assign(1, static_cast<char>(el[k].value1));
    } else {
      continue;
    }
    // The operand of `*` may be absent from a match; that of `+` is there at least once.
    if (k > 0 && el[k - 1].kind == ElementKind::ZeroOrMore) continue;
    // The key is stored folded with FoldByte, the same fold KeyAt applies to the scanned bytes, so
    // each comparison folds only one side.
    if (pattern.foldCase)
      for (char& c : text) c = static_cast<char>(FoldByte(static_cast<std::uint8_t>(c)));
    std::size_t anchor = 0;
    unsigned frequency = ~0u;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned f = Frequency(static_cast<std::uint8_t>(text[i]), pattern.foldCase);
      if (f < frequency) {
        frequency = f;
        anchor = i;
      }
    }
    if (!best || frequency < bestFrequency ||
        (frequency == bestFrequency && text.size() > best->text.size())) {
      best = ScanKey{std::move(text), pattern.foldCase, anchor};
      bestFrequency = frequency;
    }
  }
  return best;
}

// key_ is held by reference, so the ScanKey must outlive the scanner. A folded upper-case anchor
// gets its lower-case form as a second byte to search for; any other anchor has one form.
LiteralScanner::LiteralScanner(const ScanKey& key) : key_(key) {
  const auto a = static_cast<std::uint8_t>(key.text[key.anchor]);
  forms_[0] = a;
  if (key.fold && IsUpperLetter(a)) {
    forms_[1] = static_cast<std::uint8_t>(a + ('a' - 'A'));
    formCount_ = 2;
  }
}

void LiteralScanner::Reset() {
  for (int f = 0; f < 2; ++f) ahead_[f] = behind_[f] = Seen{};
}

// FindFirst and FindLast pass only starts derived from anchors below their `to` bound, so s plus
// the key length stays within hi.
bool LiteralScanner::KeyAt(const std::uint8_t* bytes, std::size_t s) const {
  const auto* k = reinterpret_cast<const std::uint8_t*>(key_.text.data());
  const std::size_t n = key_.text.size();
  if (!key_.fold) return std::memcmp(bytes + s, k, n) == 0;
  for (std::size_t i = 0; i < n; ++i)
    if (FoldByte(bytes[s + i]) != k[i]) return false;
  return true;
}

LiteralScanner::Seen LiteralScanner::Look(const std::uint8_t* bytes, std::size_t from,
                                          std::size_t to, std::uint8_t form, bool forward) {
  const void* hit = from >= to ? nullptr
                    : forward  ? std::memchr(bytes + from, form, to - from)
                               : memrchr(bytes + from, form, to - from);
  const std::size_t none = forward ? to : kNone;
  return Seen{from, to,
              hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes) : none,
              true};
}

std::size_t LiteralScanner::NextAnchor(const std::uint8_t* bytes, std::size_t from,
                                       std::size_t to) {
  std::size_t best = to;
  for (int f = 0; f < formCount_; ++f) {
    Seen& s = ahead_[f];
    // A remembered pass still answers when it began at or before `from`, has not passed its hit,
    // and either found a real byte or covered at least up to `to`: no form byte lies in [from,
    // hit), so hit is the next one.
    if (!(s.valid && s.from <= from && from <= s.hit && (s.hit < s.end || to <= s.end))) {
      s = Look(bytes, from, to, forms_[f], /*forward=*/true);  // what is remembered does not answer
    }
    if (s.hit < best) best = s.hit;
  }
  return best;
}

std::size_t LiteralScanner::PrevAnchor(const std::uint8_t* bytes, std::size_t from,
                                       std::size_t to) {
  std::size_t best = kNone;
  for (int f = 0; f < formCount_; ++f) {
    Seen& s = behind_[f];
    // A backward pass answers when it covered up to `to` and either found nothing from an earlier
    // start, or found a byte before `to`; since nothing lies in (hit, end), that hit is the last
    // one in [from, to) unless it is below `from`.
    const bool answers = s.valid && to <= s.end && (s.hit == kNone ? s.from <= from : s.hit < to);
    if (!answers) s = Look(bytes, from, to, forms_[f], /*forward=*/false);
    if (s.hit != kNone && s.hit >= from && (best == kNone || s.hit > best)) best = s.hit;
  }
  return best;
}

std::size_t LiteralScanner::FindFirst(const std::uint8_t* bytes, std::size_t lo, std::size_t hi) {
  const std::size_t n = key_.text.size();
  if (hi < lo + n) return kNone;
  const std::size_t a = key_.anchor;
  // Anchor positions whose key start s = position - a satisfies lo <= s <= hi - n.
  const std::size_t to = hi - n + a + 1;
  for (std::size_t p = lo + a;;) {
    p = NextAnchor(bytes, p, to);
    if (p >= to) return kNone;
    if (KeyAt(bytes, p - a)) return p - a;
    ++p;
  }
}

std::size_t LiteralScanner::FindLast(const std::uint8_t* bytes, std::size_t lo, std::size_t hi) {
  const std::size_t n = key_.text.size();
  if (hi < lo + n) return kNone;
  const std::size_t a = key_.anchor;
  const std::size_t from = lo + a;
  for (std::size_t to = hi - n + a + 1;;) {
    const std::size_t p = PrevAnchor(bytes, from, to);
    if (p == kNone) return kNone;
    if (KeyAt(bytes, p - a)) return p - a;
    // The failed anchor becomes the new exclusive end, so the next pass looks only to its left.
    to = p;
  }
}

}  // namespace codalith
