#pragma once
// The configuration in memory and its file: loading (into a copy, applied only when every
// requested section was read), saving (a new file written beside the old one and renamed over
// it), the default configuration, the change flags and the save question. The service the
// rest of the program reaches (App::configuration) is made here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/config_file.h"
#include "app/config_sections.h"

namespace codalith {

struct App;
class ConfigurationService;

// A feature that keeps its own section layout (menus, custom commands, page setup) plugs in
// here. Until it does, the store carries the section's bytes unchanged from load to save.
class ConfigSectionOwner {
 public:
  virtual ~ConfigSectionOwner() = default;
  // The section's bytes from the current settings; nullopt leaves the section out.
  virtual std::optional<std::string> Serialize(App& app) = 0;
  // Whether the bytes hold together; nothing changes yet.
  virtual bool Check(std::string_view bytes) = 0;
  // Installs (or, for a Merge load, adds) the settings the bytes hold; they passed Check.
  virtual void Apply(App& app, std::string_view bytes, bool merge) = 0;
  // The owner's defaults (a default configuration).
  virtual void Reset(App& app) = 0;
};
// Menus, CustomCommands or PageSetup; nullptr removes the owner.
void SetConfigSectionOwner(ConfigSection section, std::unique_ptr<ConfigSectionOwner> owner);

// The store's own state beside the records it applies to.
struct ConfigState {
  bool changed = false;
  bool ask = false;
  std::string description;  // carried from the last full load
  uint32_t spareWord = 0;   // word 1 of the general record
  std::array<uint8_t, kProjectWindowSize> projectWindow{};
  std::array<uint8_t, kClipWindowSize> clipWindow{};
  std::array<uint8_t, kSymbolWindowSize> symbolWindow{};
  std::array<uint8_t, kContextWindowSize> contextWindow{};
  // Sections without an owner: their bytes as last loaded.
  std::optional<std::string> menus, customCommands, pageSetup;
};
ConfigState& CurrentConfigState();
// Back to a fresh state and no section owners (tests).
void ResetConfigState();

// Every setting the file holds, taken from the program's records.
ConfigSnapshot CaptureConfiguration(App& app);

// `mask`: the sections to load (config_mask). False when nothing was loaded; a file that is
// missing gives the default configuration, a damaged, foreign or newer file its message and
// leaves every setting as it was.
bool LoadConfiguration(App& app, const std::string& path, uint32_t mask);
// False (its message shown) when the file could not be written; the old file is then intact.
bool SaveConfiguration(App& app, const std::string& path, bool refresh, uint32_t mask);
void SaveConfigIfChanged(App& app, bool refresh);
void MarkConfigChanged(App& app, bool ask);
bool ImportOldKeys(App& app, const std::string& path);
void BuildDefaultConfiguration(App& app);

// Backups need a backup directory: without one they are switched off, saying so.
void CheckBackupDirectory(App& app);

// Applies the upgrades for files older than this program to what was read (`loaded`: the
// sections read). True when something changed.
bool UpgradeConfiguration(ConfigSnapshot& s, uint32_t loaded, uint32_t version);

std::unique_ptr<ConfigurationService> MakeConfigurationStore();

}  // namespace codalith
