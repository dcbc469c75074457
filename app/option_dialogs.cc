/*
 * Builds and runs the option dialogs. Each handler fills a DialogTemplate, copies the current
 * option bits into local int32_t values and passes pointers to them to RunDialog in the template
 * order of the data controls. On OK it writes them back with Put and marks the configuration
 * changed. Display Options instead applies its check boxes live from a callback and restores saved
 * copies on Cancel. The configuration commands first choose a section mask in ChooseSections, then
 * a file, and hand both on.
 */
#include "app/option_dialogs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/config_store.h"
#include "app/display_options.h"
#include "base/alerts.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "base/file_chooser.h"
#include "base/frontend.h"
#include "buffers/file_buffer.h"
#include "core/app.h"
#include "editor/buffer_parse.h"
#include "editor/syntax_color_dialog.h"
#include "parse/syntax_styles.h"

namespace codalith {
namespace {

using CT = ControlType;
namespace cf = control_flag;

// Ends every control list, so each dialog pushes it last, after the OK and Cancel buttons.
constexpr ControlRecord kEnd{0, 0, 0, 0, nullptr, CT::End};
constexpr const char* kMsgSharingChanged =
    "Changes to file sharing options will only affect files that are opened from now on.";

// Reads one bit of an option word as the 0 or 1 a check box holds.
int32_t Bit(uint32_t word, uint32_t bit) {
  return (word & bit) ? 1 : 0;
}

// Any nonzero on sets the bit and zero clears it; the other bits of the word are left as they
// were.
void Put(uint32_t& word, uint32_t bit, int32_t on) {
  word = on ? (word | bit) : (word & ~bit);
}

// OK goes at the given row and Cancel two rows below it in the same column, both 12 wide.
void AddOkCancel(std::vector<ControlRecord>& c, int32_t row, int32_t column) {
  c.push_back({row, column, 1, 12, "OK", CT::PushButton, cf::kOk, kOkId});
  c.push_back({row + 2, column, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId});
}

}  // namespace

// --- General Options --------------------------------------------------------------------

CommandStatus HandleGeneralOptions(App& app, CommandNumber) {
  GeneralOptions& o = app.options;
  DialogTemplate t;
  t.title = "General Options";
  t.height = 19;
  t.width = 72;
  t.controls = {
      {0, 2, 1, 54, "Sleep when Codalith is in background", CT::CheckBox, 0, 101},
      {1, 2, 1, 54, "Highlight matching parentheses while typing", CT::CheckBox, 0, 102},
      {2, 2, 1, 54, "Always use Symbol Windows", CT::CheckBox, 0, 103},
      {3, 2, 1, 54, "Keep cursor in window when paging up and down", CT::CheckBox, 0, 104},
      {4, 2, 1, 54, "Parse standard C/C++ OLE macros", CT::CheckBox, 0, 105},
      {5, 2, 1, 27, "Update recovery file every", CT::StaticText},
      {5, 29, 1, 8, "", CT::Edit, cf::kUnsigned, 106, 0, 86400},
      {5, 39, 1, 10, "seconds", CT::StaticText},
      {650, 1, 575, 62, "Project File Synchronization", CT::GroupBox},
      {750, 3, 1, 50, "Synchronize on startup", CT::CheckBox, 0, 111},
      {850, 3, 1, 50, "Add new files automatically", CT::CheckBox, 0, 112},
      {950, 3, 1, 50, "Suppress warning messages", CT::CheckBox, 0, 113},
      {1050, 3, 1, 38, "Background synchronization every", CT::CheckBox, 0, 114},
      {1050, 42, 1, 8, "", CT::Edit, cf::kUnsigned, 115, 1, 100000},
      {1050, 52, 1, 9, "minutes", CT::StaticText},
      {1275, 1, 575, 70, "Symbol Lookups", CT::GroupBox},
      {1375, 3, 1, 50, "Try Help Topic if symbol not found", CT::CheckBox, 0, 121},
      {1475, 3, 1, 66, "Search symbol path, even if symbol is found in current project",
       CT::CheckBox, 0, 122},
      {1575, 3, 1, 20, "Project symbol path:", CT::StaticText},
      {1575, 23, 1, 46, "", CT::Edit, 0, 123, 0, 256},
  };
  // The buttons come after every data control, and kEnd must stay last.
  AddOkCancel(t.controls, 0, 58);
  t.controls.push_back(kEnd);
  // One local per data control, in the order RunDialog receives them: the eleven check boxes read
  // their bits, the two number edits their counts, and path copies the symbol path.
  int32_t sleep = Bit(o.word, opt::kSleepInBackground), parens = Bit(o.word, 1u << 11),
          symbolWindows = Bit(o.word, 1u << 18), keepCursor = Bit(o.word, 1u << 12),
          ole = Bit(o.word, opt::kParseOleMacros),
          checkpoint = static_cast<int32_t>(o.checkpointSeconds),
          syncStart = Bit(o.word, opt::kSynchronizeOnStartup),
          addNew = Bit(o.word, opt::kAddNewFilesAutomatically),
          suppress = Bit(o.word, opt::kSuppressWarnings),
          background = Bit(o.word, opt::kBackgroundSync),
          minutes = static_cast<int32_t>(o.syncIntervalMinutes),
          helpTopic = Bit(o.word, opt::kTryHelpTopic),
          pathAlways = Bit(o.word, opt::kSearchSymbolPathAlways);
  std::string path = o.projectSymbolPath;
  // Cancel returns before anything is written, so the options stay as they were.
  if (RunDialog(t, {&sleep, &parens, &symbolWindows, &keepCursor, &ole, &checkpoint, &syncStart,
                    &addNew, &suppress, &background, &minutes, &helpTopic, &pathAlways, &path}) !=
      kOkId)
    return CommandStatus::Cancelled;
  // Both changes are measured against the word before the Put calls below, which would otherwise
  // make every comparison equal.
  const bool syncSwitchedOn = syncStart && !o.Has(opt::kSynchronizeOnStartup);
  const bool oleChanged = (ole != 0) != o.Has(opt::kParseOleMacros);
  Put(o.word, opt::kSleepInBackground, sleep);
  Put(o.word, 1u << 11, parens);
  Put(o.word, 1u << 18, symbolWindows);
  Put(o.word, 1u << 12, keepCursor);
  Put(o.word, opt::kParseOleMacros, ole);
  Put(o.word, opt::kSynchronizeOnStartup, syncStart);
  Put(o.word, opt::kAddNewFilesAutomatically, addNew);
  Put(o.word, opt::kSuppressWarnings, suppress);
  Put(o.word, opt::kBackgroundSync, background);
  Put(o.word, opt::kTryHelpTopic, helpTopic);
  Put(o.word, opt::kSearchSymbolPathAlways, pathAlways);
  // The checkpoint edit accepts 0, and max raises anything below 1 to 1, so 0 seconds is stored as
  // 1; minutes get the same floor.
  o.checkpointSeconds = static_cast<uint32_t>(std::max(1, checkpoint));
  o.syncIntervalMinutes = static_cast<uint32_t>(std::max(1, minutes));
  o.projectSymbolPath = path;
  // The next idle pass synchronizes, as at start-up.
  if (syncSwitchedOn) app.lastSyncMs = 0;
  if (oleChanged) {
    // Every file buffer's symbols were found under the old setting, so each is marked stale.
    for (FileBuffer* b : AllFileBuffers()) MarkSymbolsStale(*b);
  }
  MarkConfigChanged(app, true);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

// --- File Options -----------------------------------------------------------------------

CommandStatus HandleFileOptions(App& app, CommandNumber) {
  GeneralOptions& o = app.options;
  DialogTemplate t;
  t.title = "File Options";
  t.height = 11;
  t.width = 90;
  t.controls = {
      {0, 1, 550, 72, "Opening Files", CT::GroupBox},
      {1, 3, 1, 68, "Let other processes over-write files (open and save are slower)", CT::CheckBox,
       0, 101},
      {2, 3, 1, 68, "Reload externally modified files in background", CT::CheckBox, 0, 102},
      {3, 5, 1, 66, "Note: \"Reload Modified Files\" command will also reload files.",
       CT::StaticText},
      {4, 3, 1, 68, "Ask before reloading modified files", CT::CheckBox, 0, 103},
      {650, 1, 450, 72, "Saving Files", CT::GroupBox},
      {750, 3, 1, 68, "Make backup files when saving (in Codalith\\Backup)", CT::CheckBox, 0, 111},
      {850, 3, 1, 68, "Save All command will query on each file", CT::CheckBox, 0, 112},
      {950, 3, 1, 68, "Save all files when Codalith is deactivated", CT::CheckBox, 0, 113},
  };
  AddOkCancel(t.controls, 0, 76);
  t.controls.push_back(kEnd);
  // query shows the inverse of bit 3, so with the bit set the box starts unchecked, and the value
  // is stored back negated.
  int32_t overwrite = Bit(o.word, opt::kLetOthersOverwrite),
          reload = Bit(o.word, opt::kReloadInBackground), ask = Bit(o.word, 1u << 26),
          backups = o.backups ? 1 : 0, query = 1 - Bit(o.word, 1u << 3),
          saveOnDeactivate = Bit(o.word, opt::kSaveAllOnDeactivate);
  if (RunDialog(t, {&overwrite, &reload, &ask, &backups, &query, &saveOnDeactivate}) != kOkId)
    return CommandStatus::Cancelled;
  // Compared before the Put that follows, so the notice appears only when the sharing choice
  // actually changed.
  if ((overwrite != 0) != o.Has(opt::kLetOthersOverwrite))
    Alert(AlertKind::Info, kMsgSharingChanged);
  Put(o.word, opt::kLetOthersOverwrite, overwrite);
  Put(o.word, opt::kReloadInBackground, reload);
  Put(o.word, 1u << 26, ask);
  Put(o.word, 1u << 3, !query);
  Put(o.word, opt::kSaveAllOnDeactivate, saveOnDeactivate);
  // backups is kept as exactly 0 or 1, whatever the box returns.
  o.backups = backups ? 1 : 0;
  // Runs on every OK, whether or not the backups choice changed.
  CheckBackupDirectory(app);
  MarkConfigChanged(app, true);
  return CommandStatus::Done;
}

// --- Character Spacing Options ----------------------------------------------------------

bool RunCharacterSpacingDialog(App& app) {
  // Writes straight into the current display options. When this dialog is opened from Display
  // Options, that dialog's Cancel restores these characters along with the rest of savedDisplay.
  DisplayOptions& d = CurrentDisplayOptions();
  DialogTemplate t;
  t.title = "Character Spacing Options";
  t.height = 11;
  t.width = 98;
  t.controls = {
      {0, 2, 3, 78,
       "Spacing options affect the width of characters drawn when a\nproportionally spaced "
       "font is used AND the 'Layout as fixed pitch'\noption is turned on in the Document "
       "Options dialog box.",
       CT::StaticText},
      {4, 2, 2, 82,
       "Spaces are the same width as this character in the current font:\n(Note: tab widths "
       "are based on this width also)",
       CT::StaticText},
      {4, 86, 1, 4, "", CT::Edit, 0, 101, 0, 2},
      {7, 2, 1, 82, "Common delimiters are the same width as this character in the current font:",
       CT::StaticText},
      {7, 86, 1, 4, "", CT::Edit, 0, 102, 0, 2},
  };
  AddOkCancel(t.controls, 0, 84);
  t.controls.push_back(kEnd);
  std::string space(1, d.spaceWidthChar), delim(1, d.delimWidthChar);
  if (RunDialog(t, {&space, &delim}) != kOkId) return false;
  // An emptied edit keeps the old character, and only the first character typed is used: entering
  // "ab" stores 'a'.
  if (!space.empty()) d.spaceWidthChar = space[0];
  if (!delim.empty()) d.delimWidthChar = delim[0];
  app.frontend.RefreshWindows();
  return true;
}

// --- Display Options --------------------------------------------------------------------

namespace {

// Ties a check box id to the display-word bit it shows.
struct DisplayBox {
  int32_t id;
  uint32_t bit;
};
// Cascade is absent from kDisplayBoxes because its bit lives in app.options.word, not the display
// word; the other three ids are push buttons.
constexpr int32_t kCascadeId = 213, kBackgroundId = 301, kSyntaxId = 302, kSpacingId = 303;
// boxes[i] and this table share an index, and the first seven entries come before Cascade in the
// template.
constexpr DisplayBox kDisplayBoxes[] = {
    {201, display::kStatusBar},       {202, display::kToolBar},
    {203, display::kClipWindow},      {204, display::kProjectWindow},
    {205, display::kContextWindow},   {211, display::kLooks3d},
    {212, display::kPageNumber},      {214, display::kHorizontalScroll},
    {215, display::kSmoothScrolling}, {216, display::kRevisionMarks},
    {217, display::kBookMarks},       {218, display::kExactCase},
    {219, display::kTileSourceLinks},
};

}  // namespace

CommandStatus HandleDisplayOptions(App& app, CommandNumber) {
  DisplayOptions& d = CurrentDisplayOptions();
  // Cancel puts both back, as they were when the dialog opened.
  const DisplayOptions savedDisplay = d;
  const SyntaxStyleTable savedStyles = CurrentSyntaxStyles();
  const bool savedColoring = SyntaxColoring();
  DialogTemplate t;
  t.title = "Display Options";
  t.height = 16;
  t.width = 10500;  // hundredths: 105 columns
  t.controls = {
      {0, 1, 650, 30, "Display Elements", CT::GroupBox},
      {1, 3, 1, 26, "Status Bar", CT::CheckBox, 0, 201},
      {2, 3, 1, 26, "Tool Bar", CT::CheckBox, 0, 202},
      {3, 3, 1, 26, "Clip Window", CT::CheckBox, 0, 203},
      {4, 3, 1, 26, "Project Window", CT::CheckBox, 0, 204},
      {5, 3, 1, 26, "Context Window", CT::CheckBox, 0, 205},
      {750, 1, 575, 30, "Colors", CT::GroupBox},
      {850, 3, 1, 24, "Window Background..", CT::PushButton, 0, kBackgroundId},
      {1100, 3, 1, 24, "Syntax Color..", CT::PushButton, 0, kSyntaxId},
      {0, 33, 1150, 70, "Options", CT::GroupBox},
      {1, 35, 1, 67, "3D Looks", CT::CheckBox, 0, 211},
      {2, 35, 1, 67, "Page Number in Status Bar", CT::CheckBox, 0, 212},
      {3, 35, 1, 67, "Cascade new windows", CT::CheckBox, 0, kCascadeId},
      {4, 35, 1, 67, "Horizontal scroll bars for each new window", CT::CheckBox, 0, 214},
      {5, 35, 1, 67, "Smooth scrolling windows", CT::CheckBox, 0, 215},
      {6, 35, 1, 67, "Show line revision marks in left margin", CT::CheckBox, 0, 216},
      {7, 35, 1, 67, "Show book marks in left margin", CT::CheckBox, 0, 217},
      {8, 35, 1, 67, "Show exact case of file names", CT::CheckBox, 0, 218},
      {9, 35, 1, 67, "Tile source and destination windows for Source Link commands", CT::CheckBox,
       0, 219},
      {13, 3, 1, 14, "Spacing..", CT::PushButton, 0, kSpacingId},
      {13, 71, 1, 14, "OK", CT::PushButton, cf::kOk, kOkId},
      {13, 89, 1, 14, "Cancel", CT::PushButton, cf::kCancel, kCancelId},
      kEnd,
  };
  std::array<int32_t, std::size(kDisplayBoxes)> boxes{};
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = Bit(d.word, kDisplayBoxes[i].bit);
  // The box shows the inverse of option bit 7, and OK stores !cascade back.
  int32_t cascade = 1 - Bit(app.options.word, 1u << 7);
  // Data words in template order: the five elements, then the options with Cascade third.
  DialogData data;
  // Indices 0 to 6 are ids 201 to 205, 211 and 212; Cascade follows as id 213, then 214 to 219.
  for (std::size_t i = 0; i < 7; ++i) data.push_back(&boxes[i]);
  data.push_back(&cascade);
  for (std::size_t i = 7; i < boxes.size(); ++i) data.push_back(&boxes[i]);
  // Captures d, app and the locals by reference. It runs only while RunDialog is on the stack, so
  // they outlive it.
  t.callback = [&](Dialog& dlg, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::Opened) {
      // No three-dimensional control library on this platform: the look is the toolkit's.
      dlg.EnableControl(211, false);
      return 0;
    }
    if (event != DialogEvent::Activated) return 0;
    // A display check box changes d.word at once and redraws, so the effect shows while the dialog
    // is open. These clicks are the only way d.word changes here, and Cancel undoes them.
    for (const DisplayBox& b : kDisplayBoxes) {
      if (b.id != args.id) continue;
      Put(d.word, b.bit, dlg.GetControlValue(b.id));
      app.frontend.RefreshWindows();
      return 0;
    }
    // Cascade and the buttons reach here; Cascade falls to default and waits for OK.
    switch (args.id) {
      case kBackgroundId:
        // The colour passes through SwapRedBlue on the way to the chooser and back again on the
        // way out, so d.background keeps its own layout. A dismissed chooser changes nothing.
        if (std::optional<uint32_t> rgb =
                app.frontend.ChooseColor("Window", SwapRedBlue(d.background))) {
          d.background = SwapRedBlue(*rgb);
          app.frontend.RefreshWindows();
        }
        break;
      case kSyntaxId:
        // Changes made in the syntax colour dialog are kept only if this dialog ends with OK;
        // Cancel restores savedStyles and savedColoring.
        HandleSyntaxColor(app, kCmdSyntaxColor);
        break;
      case kSpacingId:
        RunCharacterSpacingDialog(app);
        break;
      default:
        break;
    }
    return 0;
  };
  // Everything the callbacks changed is rolled back: the display word, the background, the spacing
  // characters and the syntax styles.
  if (RunDialog(t, data) != kOkId) {
    d = savedDisplay;
    SetSyntaxStyles(savedStyles);
    SetSyntaxColoring(savedColoring);
    app.frontend.RefreshWindows();
    return CommandStatus::Cancelled;
  }
  // Only Cascade is written on OK, because the display check boxes were applied as they were
  // clicked.
  Put(app.options.word, 1u << 7, !cascade);
  MarkConfigChanged(app, true);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

CommandStatus HandleStatusBar(App& app, CommandNumber) {
  // XOR flips the status bar bit on each call, so shown becomes hidden and back.
  CurrentDisplayOptions().word ^= display::kStatusBar;
  MarkConfigChanged(app, true);
  app.frontend.RefreshWindows();
  return CommandStatus::Done;
}

// --- Load Configuration... and Save Configuration... ------------------------------------

namespace {

// The radio group's data is the choice, 0 for all or 1 for individual. Section boxes take ids from
// 110 upward, one per kSectionBoxes entry.
constexpr int32_t kChoiceId = 100, kFirstBoxId = 110;
struct SectionBox {
  const char* label;
  uint32_t bit;
};
// Each Replace entry is directly followed by its Merge entry, and the callback relies on this to
// find the partner at id plus or minus 1.
constexpr SectionBox kSectionBoxes[] = {
    {"General", config_mask::kGeneral},
    {"Display && Windows", config_mask::kDisplay},
    {"Keys", config_mask::kKeys},
    {"Menus", config_mask::kMenus},
    {"Search && Replace", config_mask::kSearch},
    {"Project Report", config_mask::kProjectReport},
    {"Doc Options (Replace)", config_mask::kDocTypesReplace},
    {"Doc Options (Merge)", config_mask::kDocTypesMerge},
    {"Custom Commands (Replace)", config_mask::kCustomReplace},
    {"Custom Commands (Merge)", config_mask::kCustomMerge},
    {"Page Setup", config_mask::kPageSetup},
    {"Language Options", config_mask::kLanguages},
};
constexpr int kSectionBoxCount = static_cast<int>(std::size(kSectionBoxes));

// Merge boxes are used only when loading: saving disables them and leaves their bits out of the
// mask.
bool IsMergeBox(int i) {
  return kSectionBoxes[i].bit == config_mask::kDocTypesMerge ||
         kSectionBoxes[i].bit == config_mask::kCustomMerge;
}

// The section choice; nullopt when cancelled.
std::optional<uint32_t> ChooseSections(bool loading) {
  DialogTemplate t;
  t.title = loading ? "Load Configuration" : "Save Configuration";
  t.height = 12;
  t.width = 88;
  t.controls = {
      {0, 0, 0, 0, nullptr, CT::RadioGroup, 0, kChoiceId},
      {0, 2, 1, 40, "All Configuration Settings", CT::RadioButton},
      {1, 2, 1, 40, "Individual Settings", CT::RadioButton},
  };
  for (int i = 0; i < kSectionBoxCount; ++i) {
    // Two columns of six: i % 6 picks the row from 3 and i / 6 the column, so i = 7 (Doc Options
    // (Merge)) lands at row 4, column 36.
    t.controls.push_back({3 + i % 6, 4 + (i / 6) * 32, 1, 34, kSectionBoxes[i].label, CT::CheckBox,
                          0, kFirstBoxId + i});
  }
  t.controls.push_back(
      {0, 74, 1, 12, loading ? "Open.." : "Save..", CT::PushButton, cf::kOk, kOkId});
  t.controls.push_back({2, 74, 1, 12, "Cancel", CT::PushButton, cf::kCancel, kCancelId});
  t.controls.push_back(kEnd);
  int32_t choice = 0;
  std::array<int32_t, kSectionBoxCount> boxes{};
  // choice comes first because the radio group is the first data control; the boxes follow in
  // table order.
  DialogData data = {&choice};
  for (int32_t& b : boxes) data.push_back(&b);
  t.callback = [loading](Dialog& d, DialogEvent event, DialogEventArgs& args) -> int32_t {
    if (event == DialogEvent::Activated && args.id >= kFirstBoxId &&
        args.id < kFirstBoxId + kSectionBoxCount && d.GetControlValue(args.id)) {
      // A Replace box and its Merge box exclude each other.
      const int i = args.id - kFirstBoxId;
      // Checking a Replace box clears the Merge box after it, and checking a Merge box clears the
      // Replace box before it; checking id 116 clears 117.
      if (kSectionBoxes[i].bit & (config_mask::kDocTypesReplace | config_mask::kCustomReplace))
        d.SetControlValue(args.id + 1, 0);
      if (IsMergeBox(i)) d.SetControlValue(args.id - 1, 0);
    }
    // Re-run on every idle, open and click so the enabled state follows the radio choice. Boxes
    // are usable only under Individual, and OK needs All or at least one usable box checked.
    if (event == DialogEvent::Idle || event == DialogEvent::Opened ||
        event == DialogEvent::Activated) {
      const bool individual = d.GetControlValue(kChoiceId) == 1;
      bool any = false;
      for (int i = 0; i < kSectionBoxCount; ++i) {
        d.EnableControl(kFirstBoxId + i, individual && (loading || !IsMergeBox(i)));
        if (d.GetControlValue(kFirstBoxId + i) && (loading || !IsMergeBox(i))) any = true;
      }
      d.EnableControl(kOkId, !individual || any);
    }
    return 0;
  };
  if (RunDialog(t, data) != kOkId) return std::nullopt;
  // Under All the individual boxes are ignored, checked or not.
  if (choice == 0) return config_mask::kAll;
  uint32_t mask = 0;
  for (int i = 0; i < kSectionBoxCount; ++i) {
    if (boxes[i] && (loading || !IsMergeBox(i))) mask |= kSectionBoxes[i].bit;
  }
  // Individual with nothing usable checked counts as cancelled.
  if (mask == 0) return std::nullopt;
  return mask;
}

const std::vector<std::string> kConfigFilters = {"Configuration Files (*.CF)"};

}  // namespace

CommandStatus HandleLoadConfiguration(App& app, CommandNumber) {
  std::optional<uint32_t> mask = ChooseSections(true);
  if (!mask) return CommandStatus::Cancelled;
  // The file chooser starts from the configuration file's path.
  std::string path = app.dirs.configFile;
  if (!ChooseOpenFile(app.frontend, "Open Configuration File", kConfigFilters, "CF", path, true))
    return CommandStatus::Cancelled;
  // A failed load is reported as Cancelled, the same as backing out of a chooser.
  return LoadConfiguration(app, path, *mask) ? CommandStatus::Done : CommandStatus::Cancelled;
}

CommandStatus HandleSaveConfiguration(App& app, CommandNumber) {
  std::optional<uint32_t> mask = ChooseSections(false);
  if (!mask) return CommandStatus::Cancelled;
  std::string path = app.dirs.configFile;
  int filter = 0;
  if (!ChooseSaveFile(app.frontend, "Save Configuration File", kConfigFilters, "CF", path, filter))
    return CommandStatus::Cancelled;
  return SaveConfiguration(app, path, true, *mask) ? CommandStatus::Done : CommandStatus::Cancelled;
}

}  // namespace codalith
