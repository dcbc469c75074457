#pragma once
// The persistent search options and the current search pattern and replacement, shared by
// searching in a file, the multi-file searches and the macro language.
//
// Stored form of SearchOptions (kSearchOptionsSize bytes, little-endian, in the configuration
// file):
//
//   offset 0   u32  option word (the kSearch... bits below)
//   offset 4   u32  reserved[0]   kept as read, written back unchanged
//   ...
//   offset 16  u32  reserved[3]
//
// The pattern and the replacement are at most kMaxSearchStringLength bytes each (they are
// saved as length-prefixed strings in the workspace file); longer texts are cut at a UTF-8
// character boundary when they are made current.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codalith {

inline constexpr uint32_t kSearchIgnoreCase = 0x1;
inline constexpr uint32_t kSearchRegularExpressions = 0x2;
inline constexpr uint32_t kSearchWrapAround = 0x4;
inline constexpr uint32_t kSearchSelectWhenFound = 0x8;
inline constexpr uint32_t kSearchConfirmReplacements = 0x10;
inline constexpr uint32_t kSearchConfirmEachFile = 0x20;
inline constexpr uint32_t kSearchFindNonMatching = 0x40;
inline constexpr uint32_t kSearchListFileNames = 0x80;
inline constexpr uint32_t kSearchListLineNumbers = 0x100;
inline constexpr uint32_t kSearchListLineText = 0x200;
inline constexpr uint32_t kSearchOneOccurrencePerLine = 0x400;
inline constexpr uint32_t kSearchBackward = 0x800;
inline constexpr uint32_t kSearchNormalizeFileNames = 0x1000;
inline constexpr uint32_t kSearchIncludeSourceLinks = 0x2000;
inline constexpr uint32_t kSearchUseQuickIndex = 0x4000;
inline constexpr uint32_t kSearchWholeWords = 0x8000;
inline constexpr uint32_t kSearchTouchFiles = 0x10000;
inline constexpr uint32_t kSearchRenameConfirmEach = 0x20000;
inline constexpr uint32_t kSearchRenameConfirmEachFile = 0x40000;
inline constexpr uint32_t kSearchRenameOutputResults = 0x80000;
inline constexpr uint32_t kSearchPreserveOldCase = 0x100000;

inline constexpr uint32_t kSearchDefaultFlags =
    kSearchSelectWhenFound | kSearchConfirmReplacements | kSearchListFileNames |
    kSearchListLineText | kSearchNormalizeFileNames | kSearchIncludeSourceLinks |
    kSearchUseQuickIndex | kSearchRenameOutputResults;

inline constexpr std::size_t kSearchOptionsSize = 20;
inline constexpr std::size_t kMaxSearchStringLength = 255;

struct SearchOptions {
  uint32_t flags = kSearchDefaultFlags;
  std::array<uint32_t, 4> reserved{};

  bool Has(uint32_t bit) const { return (flags & bit) != 0; }
  bool operator==(const SearchOptions&) const = default;
};

std::array<uint8_t, kSearchOptionsSize> SerializeSearchOptions(const SearchOptions& options);
// False (and `out` untouched) when `bytes` is not exactly kSearchOptionsSize long.
bool ParseSearchOptions(std::span<const uint8_t> bytes, SearchOptions& out);

// The program-wide search state.
struct SearchState {
  SearchOptions options;
  std::string pattern;
  std::string replacement;
  bool hasReplacement = false;
  // The one-shot line range [firstLine, limitLine) that the next search uses and clears.
  std::optional<std::pair<int32_t, int32_t>> oneShotRange;
};
SearchState& CurrentSearch();
// Back to the defaults: empty pattern and replacement, default options (tests, start-up).
void ResetSearchState();

// Makes `pattern` current; with a replacement given it becomes current too, otherwise an empty
// replacement is made the first time. Both are cut to kMaxSearchStringLength bytes.
void SetSearchPattern(std::string_view pattern,
                      std::optional<std::string_view> replacement = std::nullopt);

// Sets or clears option bits; true when the word changed, and the caller then marks the
// configuration as changed.
bool SetSearchOptionBits(uint32_t bits, bool on);
bool SetSearchOptionWord(uint32_t flags);

// Opening a search dialog: when no listing option is set, List File Names and List Line Text
// are switched on (true: the word changed).
bool EnsureSearchListingOptions();

// `text` cut to at most `maxBytes`, never inside a UTF-8 sequence.
std::string_view CutAtCharBoundary(std::string_view text, std::size_t maxBytes);

}  // namespace codalith
