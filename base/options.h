#pragma once
// The general option record, as far as the spine uses it. The option dialogs and the
// configuration file own the rest of it; the bit names follow the dialog labels.

#include <cstdint>
#include <string>

namespace codalith {

namespace opt {
constexpr uint32_t kBackgroundSync = 1u << 0;    // "Background synchronization every"
// File lists of the Open, Insert File and search dialogs show the project's files.
constexpr uint32_t kFileListsShowProject = 1u << 4;
constexpr uint32_t kSuppressWarnings = 1u << 6;  // "Suppress warning messages"
// New projects: "Use Configuration from" Project, "Use Workspace from" Project, "Change to root
// directory when opened".
constexpr uint32_t kNewProjectOwnConfiguration = 1u << 8;
constexpr uint32_t kNewProjectOwnWorkspace = 1u << 9;
constexpr uint32_t kNewProjectChangeToRoot = 1u << 10;
constexpr uint32_t kSearchSymbolPathAlways = 1u << 13;  // "Search symbol path, even if ..."
constexpr uint32_t kAddNewFilesAutomatically = 1u << 14;
constexpr uint32_t kSynchronizeOnStartup = 1u << 16;
constexpr uint32_t kTryHelpTopic = 1u << 17;  // "Try Help Topic if symbol not found"
constexpr uint32_t kSleepInBackground = 1u << 20;
constexpr uint32_t kParseOleMacros = 1u << 22;  // "Parse standard C/C++ OLE macros"
constexpr uint32_t kLetOthersOverwrite = 1u << 23;
constexpr uint32_t kReloadInBackground = 1u << 24;
constexpr uint32_t kSaveAllOnDeactivate = 1u << 25;
}  // namespace opt

struct GeneralOptions {
  // Defaults of a fresh configuration: bits 0, 6, 8, 10, 11, 12, 14, 18, 19, 20, 22, 24, 26.
  uint32_t word = (1u << 0) | (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) | (1u << 12) |
                  (1u << 14) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 22) | (1u << 24) |
                  (1u << 26);
  uint32_t undoLevelLimit = 100;
  uint32_t backups = 1;
  uint32_t syncIntervalMinutes = 60;
  std::string projectSymbolPath;
  uint32_t checkpointSeconds = 15;  // at least 1
  bool recoveryCheckpoints = true;

  bool Has(uint32_t bit) const { return (word & bit) != 0; }
  bool operator==(const GeneralOptions&) const = default;
};

}  // namespace codalith
