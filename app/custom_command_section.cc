/*
 * Registers an owner for the custom commands' configuration section, so the store hands those
 * bytes to the program's custom command set instead of carrying them unchanged. Each method builds
 * a local CustomCommandSet to read bytes, so a failed read never touches the program's set.
 */
#include "app/custom_command_section.h"

#include <span>

#include "app/config_store.h"
#include "editor/custom_command_set.h"

namespace codalith {
namespace {

// Views the string's bytes without copying, in the span form ReadSection takes; the view lives
// only as long as `s`.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class CustomCommandSection final : public ConfigSectionOwner {
 public:
  std::optional<std::string> Serialize(App&) override {
    std::vector<uint8_t> out;
    // A failed AppendSection gives nullopt, which leaves the section out of the saved file.
    if (!ProgramCustomCommands().AppendSection(out)) return std::nullopt;
    return std::string(out.begin(), out.end());
  }
  bool Check(std::string_view bytes) override {
    CustomCommandSet set;
    size_t used = 0;
    // The bytes pass only when the read succeeds and uses every byte, so trailing data fails the
    // check.
    return set.ReadSection(Bytes(bytes), &used) && used == bytes.size();
  }
  void Apply(App&, std::string_view bytes, bool merge) override {
    CustomCommandSet set;
    // The bytes are read again into a fresh set; if that read fails, the program's commands stay
    // as they were.
    if (!set.ReadSection(Bytes(bytes))) return;
    if (merge) {
      ProgramCustomCommands().Merge(set);
    } else {
      ProgramCustomCommands() = std::move(set);
    }
  }
  void Reset(App&) override { ProgramCustomCommands().InstallDefaults(); }
};

}  // namespace

void RegisterCustomCommandSection() {
  SetConfigSectionOwner(ConfigSection::CustomCommands, std::make_unique<CustomCommandSection>());
}

}  // namespace codalith
