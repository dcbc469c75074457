/*
 * Takes .CF files apart into a ConfigImage, builds them back from per-section bytes, and reads the
 * older key-only .VC format. ReadConfigImage checks the header, then copies each section whose
 * directory pair has a nonzero size. BuildConfigFile writes the header and asks a callback for
 * each section in kConfigWriteOrder, filling the directory as it appends. SectionMaskBit ties each
 * section to the mask bit that loading and saving use to choose it.
 */
#include "app/config_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace codalith {
namespace {

constexpr std::size_t kOldestReaderOffset = 0x58;
constexpr std::size_t kOldHeaderSize = 252;
constexpr std::size_t kOldKeysOffset = 0x7C;
constexpr std::size_t kOldKeysSize = 0x80;
constexpr int16_t kOldOldestVersion = 0x0130;
// Programs from 0x0200001C on write the oldest version that may read their files.
constexpr uint32_t kFirstVersionWithOldestReader = 0x0200001C;

// Returns the text up to the first NUL; a field with no NUL is taken whole, because find returns
// npos and substr then keeps everything.
std::string CString(std::string_view field) {
  const std::size_t end = field.find('\0');
  return std::string(field.substr(0, end));
}

}  // namespace

uint32_t SectionMaskBit(ConfigSection section) {
  using namespace config_mask;
  // The five window and style sections travel with the display record, so they share kDisplay; the
  // two list sections answer with their Replace bit only.
  switch (section) {
    case ConfigSection::Display:
    case ConfigSection::ProjectWindow:
    case ConfigSection::ClipWindow:
    case ConfigSection::SymbolWindow:
    case ConfigSection::ContextWindow:
    case ConfigSection::SyntaxStyles:
      return kDisplay;
    case ConfigSection::General:
      return kGeneral;
    case ConfigSection::Reserved:
      return kReserved;
    case ConfigSection::Keys:
      return kKeys;
    case ConfigSection::Menus:
      return kMenus;
    case ConfigSection::Search:
      return kSearch;
    case ConfigSection::CustomCommands:
      return kCustomReplace;
    case ConfigSection::DocumentTypes:
      return kDocTypesReplace;
    case ConfigSection::Languages:
      return kLanguages;
    case ConfigSection::Empty:
      return kEmpty;
    case ConfigSection::ProjectReport:
      return kProjectReport;
    case ConfigSection::PageSetup:
      return kPageSetup;
  }
  // Reached only for a value outside the enumerators; a zero bit selects nothing in a mask test,
  // so such a section is never chosen.
  return 0;
}

ConfigReadResult ReadConfigImage(std::string_view bytes) {
  ConfigReadResult r;
  if (bytes.size() < kConfigHeaderSize) return r;
  if (LoadU32At(bytes, 0) != kConfigMagic) return r;
  const uint32_t version = LoadU32At(bytes, 4);
  // Only the high 16 bits are compared: 0x01FF0040 is refused, 0x02000000 passes.
  if ((version >> 16) < 0x0200) return r;
  const uint32_t oldest = LoadU32At(bytes, kOldestReaderOffset);
  // The oldest-reader field is acted on only for writers at or after
  // kFirstVersionWithOldestReader; for earlier writers it is stored but not checked.
  if (version >= kFirstVersionWithOldestReader && oldest > kConfigVersion) {
    r.status = ConfigReadStatus::Newer;
    return r;
  }
  ConfigImage& image = r.image;
  image.version = version;
  image.oldestReader = oldest;
  image.description = CString(bytes.substr(8, kConfigDescriptionSize));
  // Offsets and sizes are widened to 64 bits so offset + size cannot wrap. A pair with size 0
  // still records its offset. A bad pair returns with status still Invalid and the image partly
  // filled.
  for (int i = 0; i < kConfigSectionCount; ++i) {
    const std::size_t pair = kConfigDirectoryOffset + 8 * static_cast<std::size_t>(i);
    const uint64_t offset = LoadU32At(bytes, pair);
    const uint64_t size = LoadU32At(bytes, pair + 4);
    image.offsets[i] = static_cast<uint32_t>(offset);
    if (size == 0) continue;
    if (offset < kConfigHeaderSize || offset + size > bytes.size()) return r;
    image.sections[i] = std::string(bytes.substr(offset, size));
  }
  r.status = ConfigReadStatus::Ok;
  return r;
}

std::string BuildConfigFile(
    std::string_view description,
    const std::function<std::optional<std::string>(ConfigSection, uint32_t)>& sectionBytes) {
  // The header starts zeroed, which fills the reserved gaps and supplies the description's
  // terminating NUL.
  std::string file(kConfigHeaderSize, '\0');
  StoreU32(file.data(), kConfigMagic);
  StoreU32(file.data() + 4, kConfigVersion);
  // At most 79 bytes are copied, so the 80-byte field keeps a NUL.
  const std::string_view text =
      description.substr(0, std::min(description.size(), kConfigDescriptionSize - 1));
  std::memcpy(file.data() + 8, text.data(), text.size());
  StoreU32(file.data() + kOldestReaderOffset, kConfigOldestReader);
  for (ConfigSection s : kConfigWriteOrder) {
    // The offset handed to the callback is where its bytes would land, taken before they are
    // appended. A section that is left out records this offset with size 0, so the next section
    // starts at the same offset.
    const auto offset = static_cast<uint32_t>(file.size());
    std::optional<std::string> body = sectionBytes(s, offset);
    const std::size_t pair = kConfigDirectoryOffset + 8 * static_cast<std::size_t>(SectionIndex(s));
    StoreU32(file.data() + pair, offset);
    StoreU32(file.data() + pair + 4, body ? static_cast<uint32_t>(body->size()) : 0);
    if (body) file += *body;
  }
  return file;
}

std::optional<OldKeyFile> ReadOldKeyFile(std::string_view bytes) {
  if (bytes.size() < kOldHeaderSize) return std::nullopt;
  // The magic is read as 16 bits here, unlike the 32-bit field in .CF files.
  if (LoadU16(bytes.data()) != kConfigMagic) return std::nullopt;
  // Signed compare: a version with its top bit set reads as negative and is refused.
  if (static_cast<int16_t>(LoadU16(bytes.data() + 2)) < kOldOldestVersion) return std::nullopt;
  OldKeyFile f;
  f.description = CString(bytes.substr(4, kOldKeysOffset - 4));
  // kOldKeysSize is the position of the size field, not a size.
  const uint64_t offset = LoadU32At(bytes, kOldKeysOffset);
  const uint64_t size = LoadU32At(bytes, kOldKeysSize);
  // A file without a keys section is still valid; keys stays nullopt.
  if (size == 0) return f;
  if (offset < kOldHeaderSize || offset + size > bytes.size() || size < 2) return std::nullopt;
  const std::string_view section = bytes.substr(offset, size);
  const std::size_t count = LoadU16(section.data());
  // Each entry is two 16-bit values, 4 bytes, after the 2-byte count: a count of 3 needs at least
  // 14 bytes.
  if (2 + count * 4 > section.size()) return std::nullopt;
  std::vector<std::pair<uint32_t, uint32_t>> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char* p = section.data() + 2 + i * 4;
    keys.emplace_back(LoadU16(p), LoadU16(p + 2));
  }
  f.keys = std::move(keys);
  return f;
}

}  // namespace codalith
