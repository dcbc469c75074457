/*
 * Keeps the single program-wide SearchState and turns SearchOptions to and from their fixed stored
 * form of kSearchOptionsSize bytes. The setters report whether the option word really changed, so
 * callers mark the configuration as changed only then. Pattern and replacement are cut at a UTF-8
 * boundary before they become current.
 */
#include "search/search_options.h"

#include "platform/byte_order.h"
#include "base/edit_history.h"

namespace codalith {

namespace {

// A function-local static is built on first use, so CurrentSearch works even when called during
// another file's static initialization.
SearchState& State() {
  static SearchState state;
  return state;
}

}  // namespace

std::array<uint8_t, kSearchOptionsSize> SerializeSearchOptions(const SearchOptions& options) {
  std::array<uint8_t, kSearchOptionsSize> out{};
  // Layout: flags at offset 0, then reserved[0..3] at offsets 4, 8, 12 and 16.
  std::size_t at = 0;
  StoreU32(&out[at], options.flags);
  at += 4;
  for (uint32_t r : options.reserved) {
    StoreU32(&out[at], r);
    at += 4;
  }
  static_assert(kSearchOptionsSize == 4 + 4 * 4);
  return out;
}

bool ParseSearchOptions(std::span<const uint8_t> bytes, SearchOptions& out) {
  // Any other length fails, and `out` stays as it was.
  if (bytes.size() != kSearchOptionsSize) return false;
  SearchOptions o;
  o.flags = LoadU32(&bytes[0]);
  for (std::size_t i = 0; i < o.reserved.size(); ++i) o.reserved[i] = LoadU32(&bytes[4 + 4 * i]);
  out = o;
  return true;
}

SearchState& CurrentSearch() {
  return State();
}

void ResetSearchState() {
  State() = SearchState{};
  ProgramEditHistory().Clear();
}

std::string_view CutAtCharBoundary(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Example: "abé" is the bytes 61 62 C3 A9 and maxBytes is 3; text[3] is the continuation byte
  // A9, so n drops to 2, and text[2] is the lead byte C3, so the result is "ab".
  std::size_t n = maxBytes;
  // Step back over continuation bytes so that the cut falls before a lead byte.
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

void SetSearchPattern(std::string_view pattern, std::optional<std::string_view> replacement) {
  SearchState& s = State();
  s.pattern = std::string(CutAtCharBoundary(pattern, kMaxSearchStringLength));
  if (replacement) {
    s.replacement = std::string(CutAtCharBoundary(*replacement, kMaxSearchStringLength));
    s.hasReplacement = true;
  } else if (!s.hasReplacement) {
    s.replacement.clear();
    s.hasReplacement = true;
  }
}

bool SetSearchOptionWord(uint32_t flags) {
  SearchState& s = State();
  if (s.options.flags == flags) return false;
  s.options.flags = flags;
  return true;
}

bool SetSearchOptionBits(uint32_t bits, bool on) {
  const uint32_t flags = State().options.flags;
  return SetSearchOptionWord(on ? (flags | bits) : (flags & ~bits));
}

bool EnsureSearchListingOptions() {
  constexpr uint32_t kListing = kSearchListFileNames | kSearchListLineNumbers | kSearchListLineText;
  // Any one listing bit is enough: with only List Line Numbers set, the word is left alone and the
  // result is false.
  if ((State().options.flags & kListing) != 0) return false;
  return SetSearchOptionBits(kSearchListFileNames | kSearchListLineText, true);
}

}  // namespace codalith
