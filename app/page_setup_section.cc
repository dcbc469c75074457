/*
 * Connects the program's page setup to its configuration section. Serialize writes the setup's
 * bytes and Check accepts only bytes that PageSetup::Read parses. Apply replaces the setup only
 * when they parse, and Reset restores a default PageSetup.
 */
#include "app/page_setup_section.h"

#include "app/config_store.h"
#include "editor/print_job.h"

namespace codalith {
namespace {

class PageSetupSection final : public ConfigSectionOwner {
 public:
  std::optional<std::string> Serialize(App&) override { return ProgramPageSetup().Bytes(); }
  bool Check(std::string_view bytes) override { return PageSetup::Read(bytes).has_value(); }
  void Apply(App&, std::string_view bytes, bool) override {
    if (std::optional<PageSetup> setup = PageSetup::Read(bytes)) ProgramPageSetup() = *setup;
  }
  void Reset(App&) override { ProgramPageSetup() = PageSetup(); }
};

}  // namespace

void RegisterPageSetupSection() {
  SetConfigSectionOwner(ConfigSection::PageSetup, std::make_unique<PageSetupSection>());
}

}  // namespace codalith
