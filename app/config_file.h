#pragma once
// The configuration file (.CF) as a container: a 272-byte header, then the sections one after
// another. This file knows the header and the section directory; what is inside each section
// belongs to app/config_sections.
//
//   0x00  u32  magic 0x3803
//   0x04  u32  version of the writer (kConfigVersion)
//   0x08  80   description, NUL-terminated
//   0x58  u32  oldest program version that may read the file (kConfigOldestReader)
//   0x5C  28   zero
//   0x78  136  directory: 17 pairs (u32 offset from the file start, u32 size), ConfigSection order
//   0x100 16   zero
//
// Sections are written in kConfigWriteOrder. Every pair gets the position where its section
// would start, also when the section is left out (size 0).
//
// Reading trusts nothing: a file shorter than the header, a foreign magic, a version below
// 0x0200, or a directory pair that reaches outside the file or into the header is refused as
// a whole (Invalid); a file for a newer program is refused as Newer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace codalith {

inline constexpr uint32_t kConfigMagic = 0x3803;
inline constexpr uint32_t kConfigVersion = 0x020A001F;
inline constexpr uint32_t kConfigOldestReader = 0x02000000;
inline constexpr std::size_t kConfigHeaderSize = 272;
inline constexpr std::size_t kConfigDescriptionSize = 80;
inline constexpr std::size_t kConfigDirectoryOffset = 0x78;

// The directory pairs, in directory order.
enum class ConfigSection : int {
  Display = 0,     // 0x1: the display option record, 44 bytes
  General,         // 0x10
  Reserved,        // 0x2: 32 zero bytes
  Keys,            // 0x4
  Menus,           // 0x8
  Search,          // 0x20: SearchOptions, 20 bytes
  CustomCommands,  // 0x200 / 0x400
  DocumentTypes,   // 0x80 / 0x100
  Languages,       // 0x1000
  Empty,           // 0x2000: nothing
  ProjectReport,   // 0x40: 40 bytes
  PageSetup,       // 0x800: 216 bytes
  ProjectWindow,   // 0x1: 72 bytes
  ClipWindow,      // 0x1: 72 bytes
  SymbolWindow,    // 0x1: 44 bytes
  ContextWindow,   // 0x1: 108 bytes
  SyntaxStyles,    // 0x1: 1480 bytes
};
inline constexpr int kConfigSectionCount = 17;

inline constexpr std::array<ConfigSection, kConfigSectionCount> kConfigWriteOrder = {
    ConfigSection::Display,        ConfigSection::General,       ConfigSection::Reserved,
    ConfigSection::Keys,           ConfigSection::Menus,         ConfigSection::Search,
    ConfigSection::CustomCommands, ConfigSection::DocumentTypes, ConfigSection::PageSetup,
    ConfigSection::Languages,      ConfigSection::Empty,         ConfigSection::ProjectReport,
    ConfigSection::ProjectWindow,  ConfigSection::ClipWindow,    ConfigSection::SymbolWindow,
    ConfigSection::ContextWindow,  ConfigSection::SyntaxStyles,
};

// Section mask bits (loading and saving choose sections with them).
namespace config_mask {
constexpr uint32_t kDisplay = 0x1;
constexpr uint32_t kReserved = 0x2;
constexpr uint32_t kKeys = 0x4;
constexpr uint32_t kMenus = 0x8;
constexpr uint32_t kGeneral = 0x10;
constexpr uint32_t kSearch = 0x20;
constexpr uint32_t kProjectReport = 0x40;
constexpr uint32_t kDocTypesReplace = 0x80;
constexpr uint32_t kDocTypesMerge = 0x100;
constexpr uint32_t kCustomReplace = 0x200;
constexpr uint32_t kCustomMerge = 0x400;
constexpr uint32_t kPageSetup = 0x800;
constexpr uint32_t kLanguages = 0x1000;
constexpr uint32_t kEmpty = 0x2000;
constexpr uint32_t kAll = 0x3AFF;  // "All Configuration Settings"
}  // namespace config_mask

// The mask bit that saves a section (loading also accepts the Merge bits).
uint32_t SectionMaskBit(ConfigSection section);

inline int SectionIndex(ConfigSection s) {
  return static_cast<int>(s);
}

// A file taken apart: the header fields and the bytes of each section that has a size.
struct ConfigImage {
  uint32_t version = kConfigVersion;
  uint32_t oldestReader = kConfigOldestReader;
  std::string description;  // at most 79 bytes are stored
  // Each section's bytes; nullopt when it was left out (size 0).
  std::array<std::optional<std::string>, kConfigSectionCount> sections;
  // Where each section starts in the file (the language section holds file offsets).
  std::array<uint32_t, kConfigSectionCount> offsets{};

  std::optional<std::string>& operator[](ConfigSection s) { return sections[SectionIndex(s)]; }
  const std::optional<std::string>& operator[](ConfigSection s) const {
    return sections[SectionIndex(s)];
  }
};

enum class ConfigReadStatus { Ok, Invalid, Newer };

struct ConfigReadResult {
  ConfigReadStatus status = ConfigReadStatus::Invalid;
  ConfigImage image;
};

ConfigReadResult ReadConfigImage(std::string_view bytes);

// The file's bytes. `sectionBytes` is asked for each section in write order with the offset
// where it will start (the language section needs it) and answers nullopt to leave it out.
std::string BuildConfigFile(
    std::string_view description,
    const std::function<std::optional<std::string>(ConfigSection, uint32_t offset)>& sectionBytes);

// The older key-only format (.VC): a 252-byte header with a 16-bit magic 0x3803, a 16-bit
// version that must be at least 0x0130 (signed), a description at 4 and the keys section's
// offset at 0x7C and size at 0x80; the section is a 16-bit count and that many 16-bit pairs
// (command, key).
struct OldKeyFile {
  std::string description;
  std::optional<std::vector<std::pair<uint32_t, uint32_t>>> keys;  // nullopt: no keys section
};
// nullopt when the header or the section does not hold together.
std::optional<OldKeyFile> ReadOldKeyFile(std::string_view bytes);

}  // namespace codalith
