/*
 * Loads, saves and resets the program's configuration by moving whole ConfigSnapshot values
 * between the running App and the file. A load reads the file image into a snapshot captured from
 * the current settings, lets section owners check their bytes, upgrades the snapshot, applies only
 * the sections read, then runs FollowUp; a save captures a snapshot and writes it in one atomic
 * replace. State shared across calls lives in function-local statics: ConfigState (window records,
 * spare word, kept section bytes, description, the changed and ask flags) and the owner array.
 * Menus, custom commands and page setup without an owner travel as raw bytes, so a save writes
 * back what the last load read. ConfigurationStore exposes these functions as the
 * ConfigurationService.
 */
#include "app/config_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "app/display_options.h"
#include "base/alerts.h"
#include "base/frontend.h"
#include "base/last_error.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "core/key_table.h"
#include "core/services.h"
#include "core/user_commands.h"
#include "editor/buffer_parse.h"
#include "platform/byte_order.h"
#include "platform/file_io.h"
#include "platform/fs_util.h"

namespace codalith {
namespace {

constexpr const char* kMsgInvalid = "%s is not a valid configuration file.\nIt cannot be opened.";
constexpr const char* kMsgNewer =
    "The Configuration File format has changed.  You must use a newer version of Codalith to "
    "open it.\n\nFile: %s";
constexpr const char* kMsgSaveQuestion =
    "You have made changes to the configuration.\nDo you want to save them now?";
constexpr const char* kMsgNoBackupDir =
    "The backup directory doesn't exist.  Backups cannot be performed.";
constexpr const char* kMsgCannotSave = "The configuration could not be saved to %s:\n%s";

// The languages that have keyword tables, in the order they are stored.
constexpr std::array<Language, 7> kKeywordLanguages = {
    Language::C,           Language::Assembly,     Language::Cpp,
    Language::EditorMacro, Language::ResourceFile, Language::Java,
    Language::Html,
};

// One slot per section, indexed by SectionIndex; filled by SetConfigSectionOwner and emptied by
// ResetConfigState. An empty slot means the section's bytes are kept in ConfigState instead.
std::array<std::unique_ptr<ConfigSectionOwner>, kConfigSectionCount>& Owners() {
  static std::array<std::unique_ptr<ConfigSectionOwner>, kConfigSectionCount> owners;
  return owners;
}

ConfigSectionOwner* OwnerOf(ConfigSection s) {
  return Owners()[SectionIndex(s)].get();
}

// Only called with the three sections of kOwnedElsewhere; every section other than menus and
// custom commands lands on page setup.
std::optional<std::string>& KeptBytes(ConfigState& st, ConfigSection s) {
  switch (s) {
    case ConfigSection::Menus:
      return st.menus;
    case ConfigSection::CustomCommands:
      return st.customCommands;
    default:
      return st.pageSetup;
  }
}

// The mask bits that load such a section (custom commands: Replace or Merge).
uint32_t LoadBits(ConfigSection s) {
  // Custom commands load under either bit, so a test against this mask is true for replace and for
  // merge.
  return s == ConfigSection::CustomCommands
             ? config_mask::kCustomReplace | config_mask::kCustomMerge
             : SectionMaskBit(s);
}

constexpr std::array<ConfigSection, 3> kOwnedElsewhere = {
    ConfigSection::Menus, ConfigSection::CustomCommands, ConfigSection::PageSetup};

// Copies by index from 0 to Count()-1, so the vector keeps the table's order.
std::vector<DocumentType> DocumentTypesOf(const DocumentTypeTable& t) {
  std::vector<DocumentType> out;
  for (std::size_t i = 0; i < t.Count(); ++i) out.push_back(t.Type(static_cast<int>(i)));
  return out;
}

// Merge adds or replaces each stored type in the live table. Otherwise a fresh table is trimmed to
// its entry at index 0, the stored types are added to it, and it replaces the live table whole.
void InstallDocumentTypes(App& app, const std::vector<DocumentType>& types, bool merge) {
  if (merge) {
    for (const DocumentType& t : types) app.docTypes.AddOrReplaceType(t);
    return;
  }
  DocumentTypeTable table;
  while (table.Count() > 1) table.RemoveType(static_cast<int>(table.Count()) - 1);
  for (const DocumentType& t : types) table.AddOrReplaceType(t);
  app.docTypes = std::move(table);
}

void InstallKeys(App& app, const std::vector<StoredKey>& keys) {
  std::vector<KeyBinding> pairs;
  pairs.reserve(keys.size());
  for (const StoredKey& k : keys) {
    // Commands outside 2000..3999 pass through unchanged. Inside that range the stored number is
    // ignored and the name is looked up; an empty name or a name with no current user command
    // (ForName gives 0) drops the pair.
    CommandNumber command = k.command;
    if (command >= kFirstUserCommandNumber && command <= kLastStoredUserCommand) {
      // User command numbers depend on the order the commands were made: the name decides.
      if (k.name.empty()) continue;
      command = app.dispatcher.userCommands.ForName(k.name);
      if (command == 0) continue;
    }
    pairs.push_back({command, k.key});
  }
  app.keys.Assign(std::move(pairs));
}

// What every load ends with, whether it succeeded or not.
void FollowUp(App& app) {
  // Runs after every load path that reaches it, including the defaults path, so a backup setting
  // without a backup directory is switched off at once.
  CheckBackupDirectory(app);
  // Open files take their document type again.
  for (FileBuffer* b : AllFileBuffers()) MarkSymbolsStale(*b);
  app.frontend.RefreshWindows();
}

// Each block runs only when its bit is in `loaded`, so sections that were not read keep their live
// values. The display bit also carries the syntax styles and the four window records.
void ApplyConfiguration(App& app, const ConfigSnapshot& s, uint32_t loaded) {
  using namespace config_mask;
  ConfigState& st = CurrentConfigState();
  if (loaded & kDisplay) {
    CurrentDisplayOptions() = s.display;
    SetSyntaxColoring(s.display.Has(display::kSyntaxColoring));
    SetSyntaxStyles(s.styles);
    st.projectWindow = s.projectWindow;
    st.clipWindow = s.clipWindow;
    st.symbolWindow = s.symbolWindow;
    st.contextWindow = s.contextWindow;
  }
  if (loaded & kGeneral) {
    app.options.word = s.general.word;
    app.options.backups = s.general.backups;
    app.options.syncIntervalMinutes = s.general.syncIntervalMinutes;
    app.options.checkpointSeconds = s.general.checkpointSeconds;
    app.options.undoLevelLimit = s.general.undoLevelLimit;
    app.options.projectSymbolPath = s.general.projectSymbolPath;
    st.spareWord = s.spareWord;
  }
  if (loaded & kKeys) InstallKeys(app, s.keys);
  if (loaded & kSearch) CurrentSearch().options = s.search;
  if (loaded & kProjectReport) CurrentReportOptions() = s.report;
  if (loaded & (kDocTypesReplace | kDocTypesMerge))
    InstallDocumentTypes(app, s.docTypes, !(loaded & kDocTypesReplace));
  if (loaded & kLanguages) {
    for (const LanguageKeywords& l : s.languages) {
      // Each language gets a new table built from the stored words, so a language's old keywords
      // never survive a load.
      KeywordTable table(KeywordsIgnoreCase(l.language));
      for (const KeywordEntry& e : l.words) table.Add(e.word, e.style);
      SetKeywordTable(l.language, table);
    }
  }
  const std::array<std::pair<ConfigSection, uint32_t>, 3> others = {{
      {ConfigSection::Menus, kMenus},
      {ConfigSection::CustomCommands, kCustomReplace | kCustomMerge},
      {ConfigSection::PageSetup, kPageSetup},
  }};
  for (const auto& [section, bits] : others) {
    if (!(loaded & bits)) continue;
    const std::optional<std::string>& bytes = section == ConfigSection::Menus ? s.menus
                                              : section == ConfigSection::CustomCommands
                                                  ? s.customCommands
                                                  : s.pageSetup;
    // Only the custom-command merge bit can make this true. For menus or page setup, `bits &
    // ~kCustomMerge` equals `bits`, which the check above already found set, so merge is false.
    // For custom commands with only kCustomMerge loaded: `bits & ~kCustomMerge` is kCustomReplace,
    // not in `loaded`, so merge is true.
    const bool merge = !(loaded & (bits & ~kCustomMerge));
    if (ConfigSectionOwner* owner = OwnerOf(section)) {
      if (bytes) owner->Apply(app, *bytes, merge);
    } else if (!merge) {
      KeptBytes(st, section) = bytes;  // carried until an owner reads them
    }
  }
}

// Returns false so callers can end with `return ReportInvalid(path)`.
bool ReportInvalid(const std::string& path) {
  AlertF(AlertKind::Error, kMsgInvalid, path);
  return false;
}

}  // namespace

void CheckBackupDirectory(App& app) {
  // Turning backups off here keeps later code from backing up into an empty directory path.
  if (app.options.backups && app.dirs.backup.empty()) {
    app.options.backups = 0;
    Alert(AlertKind::Error, kMsgNoBackupDir);
  }
}

void SetConfigSectionOwner(ConfigSection section, std::unique_ptr<ConfigSectionOwner> owner) {
  Owners()[SectionIndex(section)] = std::move(owner);
}

ConfigState& CurrentConfigState() {
  static ConfigState state;
  return state;
}

void ResetConfigState() {
  CurrentConfigState() = ConfigState{};
  // Clears the owners as well as the state, so later loads keep section bytes raw until owners are
  // set again.
  for (auto& owner : Owners()) owner.reset();
}

ConfigSnapshot CaptureConfiguration(App& app) {
  ConfigState& st = CurrentConfigState();
  ConfigSnapshot s;
  s.display = CurrentDisplayOptions();
  // The live syntax colouring switch decides the bit, whatever the stored display word says,
  // mirroring how ApplyConfiguration passes the bit to SetSyntaxColoring.
  s.display.word = SyntaxColoring() ? (s.display.word | display::kSyntaxColoring)
                                    : (s.display.word & ~display::kSyntaxColoring);
  s.projectWindow = st.projectWindow;
  s.clipWindow = st.clipWindow;
  s.symbolWindow = st.symbolWindow;
  s.contextWindow = st.contextWindow;
  s.styles = CurrentSyntaxStyles();
  s.general = app.options;
  s.spareWord = st.spareWord;
  for (const KeyBinding& k : app.keys.Pairs()) {
    StoredKey stored{k.command, k.key, {}};
    // A binding to a command at or above 2000 is stored only when the command exists, is a named
    // command, and is at most 3999; the stored name lets a later load find it whatever number it
    // has then.
    if (k.command >= kFirstUserCommandNumber) {
      const UserCommand* u = app.dispatcher.userCommands.Get(k.command);
      // Open-file commands stand for this session's buffers: never stored.
      if (!u || u->baseRow != kBaseNamedCommand || k.command > kLastStoredUserCommand) continue;
      stored.name = u->name;
    }
    s.keys.push_back(std::move(stored));
  }
  s.search = CurrentSearch().options;
  s.report = CurrentReportOptions();
  s.docTypes = DocumentTypesOf(app.docTypes);
  // Stored in kKeywordLanguages order, whatever order the tables were changed in.
  for (Language l : kKeywordLanguages) s.languages.push_back({l, CurrentKeywordTable(l).Entries()});
  for (ConfigSection section : kOwnedElsewhere) {
    std::optional<std::string> bytes;
    if (ConfigSectionOwner* owner = OwnerOf(section))
      bytes = owner->Serialize(app);
    else
      bytes = KeptBytes(st, section);
    (section == ConfigSection::Menus            ? s.menus
     : section == ConfigSection::CustomCommands ? s.customCommands
                                                : s.pageSetup) = std::move(bytes);
  }
  return s;
}

// A missing path or unreadable file builds the defaults and still returns false; the newer-format
// and invalid paths below return without building defaults or running FollowUp.
bool LoadConfiguration(App& app, const std::string& path, uint32_t mask) {
  std::string bytes;
  if (path.empty() || ReadFileContents(path, &bytes) != 0) {
    // No file: the defaults, as for a program that never saved one.
    BuildDefaultConfiguration(app);
    FollowUp(app);
    return false;
  }
  ConfigReadResult read = ReadConfigImage(bytes);
  if (read.status == ConfigReadStatus::Newer) {
    AlertF(AlertKind::Error, kMsgNewer, path);
    return false;
  }
  if (read.status != ConfigReadStatus::Ok) return ReportInvalid(path);
  // Read into a copy of the current settings; sections that are skipped keep their values.
  ConfigSnapshot staged = CaptureConfiguration(app);
  uint32_t loaded = 0;
  if (!ParseConfiguration(read.image, mask, staged, loaded)) return ReportInvalid(path);
  for (ConfigSection section : kOwnedElsewhere) {
    ConfigSectionOwner* owner = OwnerOf(section);
    const std::optional<std::string>& b = section == ConfigSection::Menus ? staged.menus
                                          : section == ConfigSection::CustomCommands
                                              ? staged.customCommands
                                              : staged.pageSetup;
    // An owner rejecting its bytes aborts the whole load before anything is applied.
    if (owner && b && (loaded & LoadBits(section)) && !owner->Check(*b)) return ReportInvalid(path);
  }
  // An upgraded file is marked changed without the save question, so the next save writes it in
  // the current form.
  const bool upgraded = UpgradeConfiguration(staged, loaded, read.image.version);
  ApplyConfiguration(app, staged, loaded);
  // A file loaded whole brings its description. Sections whose feature is not built are not
  // written by this program, so their absence does not make a file partial.
  uint32_t complete = loaded;
  for (ConfigSection section : kOwnedElsewhere) {
    // A section with no owner that is absent from the file counts as read. Example: a file without
    // page setup, no page-setup owner, all other sections loaded: complete covers kAll and the
    // description is taken.
    if (!OwnerOf(section) && !read.image[section]) complete |= SectionMaskBit(section);
  }
  if ((complete & config_mask::kAll) == config_mask::kAll)
    CurrentConfigState().description = read.image.description;
  if (upgraded) MarkConfigChanged(app, false);
  FollowUp(app);
  return true;
}

bool SaveConfiguration(App& app, const std::string& path, bool /*refresh*/, uint32_t mask) {
  // The Window menu's open-file items are never stored: CaptureConfiguration leaves them out.
  std::string why;
  const ConfigState& st = CurrentConfigState();
  // The file is built from a fresh capture, so it reflects live settings plus kept raw bytes, with
  // the description of the last complete load.
  std::optional<std::string> bytes =
      SerializeConfiguration(CaptureConfiguration(app), mask, st.description, &why);
  if (!bytes) {
    AlertF(AlertKind::Error, kMsgCannotSave, path, why);
    return false;
  }
  // A new file beside the old one, synced, then renamed over it: a crash or a full disk leaves
  // the previous configuration whole.
  if (int rc = WriteFileAtomically(path, *bytes, NewFileMode()); rc != 0) {
    // The return code is negated before strerror, so failures come back as negative errno values.
    AlertF(AlertKind::Error, kMsgCannotSave, path, std::string(std::strerror(-rc)));
    return false;
  }
  // Syncing the directory after the rename makes the new name itself durable.
  CurrentFileSystem().SyncDirectory(DirName(path));
  // A successful save clears both flags; a failed one leaves them, so the question can come again.
  CurrentConfigState().changed = false;
  CurrentConfigState().ask = false;
  return true;
}

void SaveConfigIfChanged(App& app, bool refresh) {
  ConfigState& st = CurrentConfigState();
  if (!st.changed || app.dirs.configFile.empty()) return;
  // The question is asked only when a user edit set `ask`; changes from upgrades or key imports
  // are saved silently.
  if (st.ask && Alert(AlertKind::YesNo, kMsgSaveQuestion) != AlertButton::Yes) return;
  SaveConfiguration(app, app.dirs.configFile, refresh, config_mask::kAll);
}

void MarkConfigChanged(App&, bool ask) {
  ConfigState& st = CurrentConfigState();
  st.changed = true;
  if (ask) st.ask = true;
}

bool ImportOldKeys(App& app, const std::string& path) {
  std::string bytes;
  std::optional<OldKeyFile> f;
  // A read failure leaves `f` empty, which is reported the same way as a file that does not parse.
  if (ReadFileContents(path, &bytes) == 0) f = ReadOldKeyFile(bytes);
  if (!f) return ReportInvalid(path);
  if (f->keys) {
    std::vector<KeyBinding> pairs;
    for (const auto& [command, key] : *f->keys) {
      // Pairs at or above 2000 are dropped because their numbers mean nothing outside the session
      // that made them.
      if (command >= kFirstUserCommandNumber) continue;  // user commands are not portable
      pairs.push_back({command, key});
    }
    app.keys.Assign(std::move(pairs));
    // The fixed pair is added only when the imported table leaves that key unbound, so an imported
    // binding for it wins.
    if (app.keys.CommandForKey(0x0427) == 0) app.keys.BindKey(347, 0x0427);
    MarkConfigChanged(app, false);
  }
  // The description is taken even when the file holds no key table.
  CurrentConfigState().description = f->description;
  return true;
}

void BuildDefaultConfiguration(App& app) {
  ConfigState& st = CurrentConfigState();
  for (ConfigSection section : kOwnedElsewhere) {
    if (ConfigSectionOwner* owner = OwnerOf(section))
      owner->Reset(app);
    else
      KeptBytes(st, section).reset();
  }
  GeneralOptions& g = app.options;
  g.checkpointSeconds = 15;
  g.undoLevelLimit = 100;
  // Bits in neither mask keep their current value.
  constexpr uint32_t kOn = (1u << 0) | (1u << 6) | (1u << 8) | (1u << 10) | (1u << 11) |
                           (1u << 12) | (1u << 14) | (1u << 18) | (1u << 19) | (1u << 20) |
                           (1u << 22) | (1u << 24) | (1u << 26);
  constexpr uint32_t kOff =
      (1u << 9) | (1u << 13) | (1u << 16) | (1u << 17) | (1u << 23) | (1u << 25);
  g.word = (g.word | kOn) & ~kOff;
  // The project bit follows whether a project is open now rather than a fixed default.
  if (app.projects->IsOpen(app))
    g.word |= opt::kFileListsShowProject;
  else
    g.word &= ~opt::kFileListsShowProject;
  g.backups = 1;
  g.syncIntervalMinutes = 60;
  g.projectSymbolPath.clear();

  DisplayOptions& d = CurrentDisplayOptions();
  d.word = (d.word | display::kDefaultOn) & ~display::kDefaultOff;
  d.background = kDefaultWindowBackground;
  auto widthChar = [&app](const char* name) {
    std::optional<std::string> v = app.settings.Get(name);
    // The first character of the setting; a missing or empty setting gives '1'.
    return v && !v->empty() ? (*v)[0] : '1';
  };
  d.spaceWidthChar = widthChar("SpaceWidthChar");
  d.delimWidthChar = widthChar("DelimWidthChar");
  SetSyntaxColoring(true);
  SetSyntaxStyles(DefaultSyntaxStyles());
  st.projectWindow = {};
  st.clipWindow = {};
  st.symbolWindow = {};
  st.contextWindow = {};

  CurrentSearch().options = SearchOptions{};  // word 0 = 0x00087298
  // Every report word starts non-zero (on); the words at byte offsets 8 and 28 (words 2 and 7:
  // .obj size and include symbols) are zeroed, so those two options start off.
  std::string reportBytes(kProjectReportSize, '\xFF');
  StoreU32(reportBytes.data() + 8, 0);
  StoreU32(reportBytes.data() + 28, 0);
  ParseReport(reportBytes, CurrentReportOptions());

  // The user commands stay: open files and running macros hold numbers in the list, and a
  // command nothing is bound to costs nothing.
  app.keys.ResetKeys(kStandardKeyLayout);
  app.docTypes.InitDefaults();
  ResetKeywordTables();
}

namespace {

// Adapts the free functions above to the ConfigurationService interface; it holds no state of its
// own.
class ConfigurationStore final : public ConfigurationService {
 public:
  // After the load, a CheckpointSeconds entry in the settings file replaces the configured
  // interval, clamped to 1..86400 seconds.
  void Load(App& app) override {
    LoadConfiguration(app, app.dirs.configFile, config_mask::kAll);
    // The settings file's checkpoint interval is a start-up value of this machine: it
    // overrides the configuration for the run.
    if (std::optional<long> every = app.settings.GetNumber("CheckpointSeconds"))
      app.options.checkpointSeconds = static_cast<uint32_t>(std::clamp<long>(*every, 1, 86400));
  }
  // A project's own configuration. A project that has none yet keeps the settings in force:
  // they become its configuration when they are next saved.
  bool LoadFrom(App& app, const std::string& path) override {
    FileStat st;
    // Checking existence first matters: LoadConfiguration on a missing file would reset everything
    // to the defaults.
    if (path.empty() || CurrentFileSystem().Stat(path, &st) != 0) return false;
    return LoadConfiguration(app, path, config_mask::kAll);
  }
  bool OpenFile(App& app, const std::string& path) override {
    // The last three characters; paths shorter than three give an empty extension and load as a
    // configuration. Only ".VC" and ".vc" import old keys.
    const std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
    if (ext == ".VC" || ext == ".vc") return ImportOldKeys(app, path);
    return LoadConfiguration(app, path, config_mask::kAll);
  }
  void SaveIfChanged(App& app) override { SaveConfigIfChanged(app, true); }
  bool SaveAll(App& app) override {
    // With no configuration file path there is nothing to write, which counts as success.
    return app.dirs.configFile.empty() ||
           SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll);
  }
  // Settings edited by the user: the save question will be asked.
  void MarkChanged(App& app) override { MarkConfigChanged(app, true); }
};

}  // namespace

// The caller owns the returned service.
std::unique_ptr<ConfigurationService> MakeConfigurationStore() {
  return std::make_unique<ConfigurationStore>();
}

}  // namespace codalith
