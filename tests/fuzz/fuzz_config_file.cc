// Feeds arbitrary bytes to the configuration file reader (and to the .VC key reader). Checks:
// no crash, hang, stray read or huge allocation; whatever is accepted is written again, and
// the written file reads back to bytes that are the same when written a third time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/config_file.h"
#include "app/config_sections.h"

namespace {

using namespace codalith;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The mask of sections SerializeConfiguration writes for what was loaded.
uint32_t SaveMask(uint32_t loaded) {
  uint32_t mask = loaded & ~(config_mask::kDocTypesMerge | config_mask::kCustomMerge);
  if (loaded & config_mask::kDocTypesMerge) mask |= config_mask::kDocTypesReplace;
  if (loaded & config_mask::kCustomMerge) mask |= config_mask::kCustomReplace;
  return mask;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadOldKeyFile(bytes);
  ConfigReadResult read = ReadConfigImage(bytes);
  if (read.status != ConfigReadStatus::Ok) return 0;
  ConfigSnapshot first;
  first.docTypes.push_back(DocumentType{});
  first.docTypes.back().name = "Default";
  uint32_t loaded = 0;
  if (!ParseConfiguration(read.image, config_mask::kAll | config_mask::kDocTypesMerge, first,
                          loaded))
    return 0;
  // What was accepted is written again (unless a list cannot be stored) and reads back.
  std::optional<std::string> written =
      SerializeConfiguration(first, SaveMask(loaded), read.image.description);
  if (!written) return 0;
  ConfigReadResult again = ReadConfigImage(*written);
  Check(again.status == ConfigReadStatus::Ok);
  ConfigSnapshot second = first;
  uint32_t loadedAgain = 0;
  Check(ParseConfiguration(again.image, SaveMask(loaded), second, loadedAgain));
  std::optional<std::string> rewritten =
      SerializeConfiguration(second, SaveMask(loaded), again.image.description);
  Check(rewritten && *rewritten == *written);
  return 0;
}
