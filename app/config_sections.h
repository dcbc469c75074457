#pragma once
// The sections of the configuration file: a plain snapshot of every setting the file holds
// (ConfigSnapshot) and, per section, the function pair that writes it to bytes and reads it
// back. Reading checks every count, length, offset and string against the section's bytes and
// answers false for anything that does not hold together; it never applies anything (the
// configuration store applies a whole snapshot once every requested section has been read).
//
// Layouts (little-endian):
//   display          44 bytes: DisplayOptions (words 0..4, two width characters, 22 spare)
//   general          52-byte record, then the project symbol path as a counted string:
//                    word 0 the option bits in file order (kGeneralFileBits), word 1 spare,
//                    word 2 sync minutes, word 3 checkpoint seconds, word 4 undo levels,
//                    words 5..12 zero
//   reserved         32 zero bytes
//   keys             u32 N; N pairs (u32 command, u32 key); then for each pair whose command is
//                    a user command (2000..3999), in order, its name as a counted string
//   search           SearchOptions, 20 bytes
//   document types   u32 N; block (u32 size = 48 N, N option records); three string lists in
//                    file form (names, filters, patterns; N entries each); block (u32 size =
//                    72 N, per type the screen and the printer FontDesc of 36 bytes each)
//   languages        a chain of 56-byte headers (word 0 the Language, word 2 the file offset of
//                    the next header, word 3 the file offset of the keyword list: a string list
//                    in file form, one entry per word, tagged with its ColourStyle), ended by an
//                    all-zero header; offsets must stay inside the section
//   project report   40 bytes: ten words (size, line count, .obj size, date, normalized names,
//                    line numbers, sort by name, include symbols, criteria, parameters); a
//                    non-zero word is on
//   window records   carried whole (72, 72, 44 and 108 bytes)
//   syntax styles    37 entries of 40 bytes: colour, nine words
// Menus, custom commands and page setup belong to features that keep their own layouts; the
// store carries their bytes unchanged until an owner is plugged in (ConfigSectionOwner).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/config_file.h"
#include "app/display_options.h"
#include "base/options.h"
#include "parse/document_type.h"
#include "parse/language.h"
#include "parse/syntax_styles.h"
#include "project/project_report.h"
#include "search/search_options.h"

namespace codalith {

inline constexpr std::size_t kDisplayRecordSize = 44;
inline constexpr std::size_t kGeneralRecordSize = 52;
inline constexpr std::size_t kReservedSectionSize = 32;
inline constexpr std::size_t kProjectReportSize = 40;
inline constexpr std::size_t kPageSetupSize = 216;
inline constexpr std::size_t kProjectWindowSize = 72;
inline constexpr std::size_t kClipWindowSize = 72;
inline constexpr std::size_t kSymbolWindowSize = 44;
inline constexpr std::size_t kContextWindowSize = 108;
inline constexpr std::size_t kSyntaxStylesSize = 1480;
inline constexpr std::size_t kLanguageHeaderSize = 56;
inline constexpr std::size_t kFontDescSize = 36;
inline constexpr uint32_t kFirstUserCommandNumber = 2000;
inline constexpr uint32_t kLastStoredUserCommand = 3999;
// A stored table larger than this is damage, not a configuration.
inline constexpr uint32_t kMaxStoredDocumentTypes = 1000;
inline constexpr uint32_t kMaxStoredKeys = 100000;

// General option bit → file bit (index: option bit; -1: not stored).
extern const std::array<int8_t, 32> kGeneralFileBits;
uint32_t GeneralWordToFile(uint32_t word);
// Only the stored bits; `keep` supplies the bits that are not stored.
uint32_t GeneralWordFromFile(uint32_t fileWord, uint32_t keep);

// A key pair as stored: a user command carries its name, resolved when the section is applied.
struct StoredKey {
  uint32_t command = 0;
  uint32_t key = 0;
  std::string name;  // user commands only
  bool operator==(const StoredKey&) const = default;
};

struct LanguageKeywords {
  Language language = Language::None;
  std::vector<KeywordEntry> words;
};

// Every setting the configuration file holds, as plain values.
struct ConfigSnapshot {
  DisplayOptions display;
  std::array<uint8_t, kProjectWindowSize> projectWindow{};
  std::array<uint8_t, kClipWindowSize> clipWindow{};
  std::array<uint8_t, kSymbolWindowSize> symbolWindow{};
  std::array<uint8_t, kContextWindowSize> contextWindow{};
  SyntaxStyleTable styles{};
  GeneralOptions general;
  uint32_t spareWord = 0;
  std::vector<StoredKey> keys;
  SearchOptions search;
  ReportOptions report;
  std::vector<DocumentType> docTypes;
  std::vector<LanguageKeywords> languages;
  // Sections whose owner keeps its own layout: their bytes as read.
  std::optional<std::string> menus, customCommands, pageSetup;
};

// --- one function pair per section -----------------------------------------------------
std::string SerializeDisplay(const DisplayOptions& d);
bool ParseDisplay(std::string_view bytes, DisplayOptions& out);

std::string SerializeGeneral(const GeneralOptions& g, uint32_t spareWord);
bool ParseGeneral(std::string_view bytes, GeneralOptions& out, uint32_t& spareWord);

std::string SerializeKeys(const std::vector<StoredKey>& keys);
bool ParseKeys(std::string_view bytes, std::vector<StoredKey>& out);

std::string SerializeReport(const ReportOptions& r);
bool ParseReport(std::string_view bytes, ReportOptions& out);

std::string SerializeStyles(const SyntaxStyleTable& t);
bool ParseStyles(std::string_view bytes, SyntaxStyleTable& out);

// Fails (nothing written) when a list would hold more entries than its stored form allows.
std::optional<std::string> SerializeDocumentTypes(const std::vector<DocumentType>& types);
bool ParseDocumentTypes(std::string_view bytes, std::vector<DocumentType>& out);

// `sectionOffset`: where the section starts in the file.
std::optional<std::string> SerializeLanguages(const std::vector<LanguageKeywords>& languages,
                                              uint32_t sectionOffset);
bool ParseLanguages(std::string_view bytes, uint32_t sectionOffset,
                    std::vector<LanguageKeywords>& out);

// Font descriptions in the program's own text form and the stored 36-byte FontDesc.
std::string FontDescBytes(std::string_view description);
std::string FontDescriptionFromBytes(std::string_view bytes);

// --- whole files ----------------------------------------------------------------------
// The bytes of a file that stores the sections of `mask` from the snapshot; nullopt (and
// `why` set) when a section cannot be stored.
std::optional<std::string> SerializeConfiguration(const ConfigSnapshot& s, uint32_t mask,
                                                  std::string_view description,
                                                  std::string* why = nullptr);

// Reads the sections of `mask` from an image into `out` (which holds the current values, so
// sections that are skipped keep them); `loaded` receives the mask of the sections read.
// False when a section's contents do not hold together.
bool ParseConfiguration(const ConfigImage& image, uint32_t mask, ConfigSnapshot& out,
                        uint32_t& loaded);

}  // namespace codalith
