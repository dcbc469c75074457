// The option dialogs: each check box sets its bit of the general or display option word, the
// numbers beside them are kept in range, Display Options works live and Cancel puts it back,
// and the configuration commands choose their sections.

#include "app/option_dialogs.h"

#include <gtest/gtest.h>

#include "app/alert_lines.h"
#include "app/config_store.h"
#include "app/display_options.h"
#include "base/command_numbers.h"
#include "base/dialog.h"
#include "core/app_fixture.h"
#include "test_support.h"

namespace codalith {
namespace {

// The config state and display options are process-wide, so both are reset on construction and
// again on destruction to keep tests apart; the backup directory and config file point into a
// temporary folder before the defaults are built.
class OptionDialogsTest : public ::testing::Test {
 protected:
  OptionDialogsTest() {
    ResetConfigState();
    ResetDisplayOptions();
    // Backups need this directory; BackupsNeedTheBackupDirectory clears it to get the error.
    app.dirs.backup = dir.File("Backup");
    app.dirs.configFile = dir.File("GLOBAL.CF");
    BuildDefaultConfiguration(app);
  }
  ~OptionDialogsTest() override {
    ResetConfigState();
    ResetDisplayOptions();
  }
  BatchFrontend& ui() { return fx.frontend; }
  // Texts of the recorded alerts of one kind, such as "error" or "info".
  std::vector<std::string> Messages(const char* kind) const {
    return testing::AlertTexts(fx.frontend, kind);
  }

  testing::ScopedTempDir dir;
  testing::AppFixture fx;
  App& app = fx.app;
};

// Every check box of General Options and File Options, switched from its default: the bit it
// stores (an inverted box stores its bit's opposite).
TEST_F(OptionDialogsTest, EachBoxStoresItsGeneralBit) {
  // Each box is switched away from its current state and must flip exactly its own bit of
  // app.options.word.
  const struct {
    const char* dialog;
    CommandStatus (*handler)(App&, CommandNumber);
    const char* box;
    uint32_t bit;
  } cases[] = {
      {"General Options", HandleGeneralOptions, "Sleep when Codalith is in background", 1u << 20},
      {"General Options", HandleGeneralOptions, "Highlight matching parentheses while typing",
       1u << 11},
      {"General Options", HandleGeneralOptions, "Always use Symbol Windows", 1u << 18},
      {"General Options", HandleGeneralOptions, "Keep cursor in window when paging up and down",
       1u << 12},
      {"General Options", HandleGeneralOptions, "Parse standard C/C++ OLE macros", 1u << 22},
      {"General Options", HandleGeneralOptions, "Synchronize on startup", 1u << 16},
      {"General Options", HandleGeneralOptions, "Add new files automatically", 1u << 14},
      {"General Options", HandleGeneralOptions, "Suppress warning messages", 1u << 6},
      {"General Options", HandleGeneralOptions, "Background synchronization every", 1u << 0},
      {"General Options", HandleGeneralOptions, "Try Help Topic if symbol not found", 1u << 17},
      {"General Options", HandleGeneralOptions,
       "Search symbol path, even if symbol is found in current project", 1u << 13},
      {"File Options", HandleFileOptions,
       "Let other processes over-write files (open and save are slower)", 1u << 23},
      {"File Options", HandleFileOptions, "Reload externally modified files in background",
       1u << 24},
      {"File Options", HandleFileOptions, "Ask before reloading modified files", 1u << 26},
      {"File Options", HandleFileOptions, "Save All command will query on each file", 1u << 3},
      {"File Options", HandleFileOptions, "Save all files when Codalith is deactivated", 1u << 25},
  };
  for (const auto& c : cases) {
    const uint32_t before = app.options.word;
    // on says the bit is clear now, so the box is switched on; for the inverted box, bit 3, the
    // box is set to the opposite.
    const bool on = (before & c.bit) == 0;
    // Example: bit 3 clear gives on = true and inverted = true, so the box is set "off", and an
    // inverted box that is off stores its bit as set, still before ^ bit.
    const bool inverted = c.bit == (1u << 3);
    ui().ExpectDialog(c.dialog,
                      {std::string("set ") + c.box + " = " + ((on != inverted) ? "on" : "off")});
    // ask is cleared first so the check after the call shows that this handler set it.
    CurrentConfigState().ask = false;
    EXPECT_EQ(c.handler(app, 0), CommandStatus::Done) << c.box;
    // XOR with the bit proves that only this one bit changed.
    EXPECT_EQ(app.options.word, before ^ c.bit) << c.box;
    EXPECT_TRUE(CurrentConfigState().ask) << c.box << ": the exit save will ask";
  }
  // Cancel changes nothing and answers 2.
  const GeneralOptions before = app.options;
  // The box is switched but Cancel is pressed, so the handler reports Cancelled and the whole
  // record compares equal to before.
  ui().ExpectDialog("General Options", {"set Suppress warning messages = off", "press Cancel"});
  EXPECT_EQ(HandleGeneralOptions(app, 0), CommandStatus::Cancelled);
  EXPECT_EQ(app.options, before);
}

TEST_F(OptionDialogsTest, GeneralOptionsNumbersAndPath) {
  ui().ExpectDialog("General Options", {"set Update recovery file every = 0", "set #115 = 30",
                                        "set Project symbol path = WinSDK;Lib"});
  // The recorded lines are printed on failure to show how the scripted dialog went.
  ASSERT_EQ(HandleGeneralOptions(app, 0), CommandStatus::Done)
      << ::testing::PrintToString(ui().lines);
  // The recovery interval has a minimum of 1, so a typed 0 is stored as 1.
  EXPECT_EQ(app.options.checkpointSeconds, 1u) << "0 seconds stores 1";
  // Control #115, addressed by id, sets the background sync interval in minutes.
  EXPECT_EQ(app.options.syncIntervalMinutes, 30u);
  EXPECT_EQ(app.options.projectSymbolPath, "WinSDK;Lib");
}

// With backups off and no backup directory, switching backups on is refused: the value stays 0 and
// an error is shown, yet the command still reports Done.
TEST_F(OptionDialogsTest, BackupsNeedTheBackupDirectory) {
  app.options.backups = 0;
  app.dirs.backup.clear();
  ui().ExpectDialog("File Options",
                    {"set Make backup files when saving (in Codalith\\Backup) = on"});
  EXPECT_EQ(HandleFileOptions(app, 0), CommandStatus::Done);
  EXPECT_EQ(app.options.backups, 0u);
  EXPECT_EQ(Messages("error"), std::vector<std::string>{"The backup directory doesn't exist.  "
                                                        "Backups cannot be performed."});
  // Switching file sharing says when it takes effect.
  ui().lines.clear();
  ui().ExpectDialog("File Options",
                    {"set Let other processes over-write files (open and save are slower) = on"});
  EXPECT_EQ(HandleFileOptions(app, 0), CommandStatus::Done);
  EXPECT_EQ(Messages("info"), std::vector<std::string>{"Changes to file sharing options will "
                                                       "only affect files that are opened from "
                                                       "now on."});
}

// Display Options changes each bit at once; OK keeps it, Cancel puts the record back.
TEST_F(OptionDialogsTest, DisplayOptionsWorkLiveAndCancelRestores) {
  const struct {
    const char* box;
    uint32_t bit;
  } boxes[] = {
      {"Status Bar", display::kStatusBar},
      {"Tool Bar", display::kToolBar},
      {"Clip Window", display::kClipWindow},
      {"Project Window", display::kProjectWindow},
      {"Context Window", display::kContextWindow},
      {"Page Number in Status Bar", display::kPageNumber},
      {"Horizontal scroll bars for each new window", display::kHorizontalScroll},
      {"Smooth scrolling windows", display::kSmoothScrolling},
      {"Show line revision marks in left margin", display::kRevisionMarks},
      {"Show book marks in left margin", display::kBookMarks},
      {"Show exact case of file names", display::kExactCase},
      {"Tile source and destination windows for Source Link commands", display::kTileSourceLinks},
  };
  for (const auto& b : boxes) {
    const uint32_t before = CurrentDisplayOptions().word;
    const bool on = !(before & b.bit);
    uint32_t seen = 0;
    // The lambda captures b and seen by reference; this is sound because the script runs inside
    // HandleDisplayOptions, within this loop iteration.
    fx.frontend.dialogScripts.push_back([&](Dialog& d) {
      const int i = [&] {
        for (int k = 0; k < d.controlCount(); ++k)
          if (d.ControlName(k) == b.box) return k;
        return -1;
      }();
      // -1 means no control has the box's name.
      ASSERT_GE(i, 0) << b.box;
      d.Notify(i, ControlNotice::Clicked);
      seen = CurrentDisplayOptions().word;  // applied before OK
      d.PressDefault();
    });
    EXPECT_EQ(HandleDisplayOptions(app, 0), CommandStatus::Done) << b.box;
    EXPECT_EQ(seen, before ^ b.bit) << b.box;
    EXPECT_EQ(CurrentDisplayOptions().Has(b.bit), on) << b.box;
  }
  // Cancel after switching the status bar off shows it again.
  CurrentDisplayOptions().word |= display::kStatusBar;
  ui().ExpectDialog("Display Options", {"set Status Bar = off", "press Cancel"});
  EXPECT_EQ(HandleDisplayOptions(app, 0), CommandStatus::Cancelled);
  EXPECT_TRUE(CurrentDisplayOptions().Has(display::kStatusBar));
  // "Cascade new windows" is general bit 7, inverted, stored on OK.
  const bool cascade = !app.options.Has(1u << 7);
  ui().ExpectDialog("Display Options",
                    {std::string("set Cascade new windows = ") + (cascade ? "off" : "on")});
  EXPECT_EQ(HandleDisplayOptions(app, 0), CommandStatus::Done);
  EXPECT_EQ(app.options.Has(1u << 7), cascade);
}

// Field #101 set to "m" changes the space-width character; #102 is left empty, so the delimiter
// character keeps its value after reset, '1'.
TEST_F(OptionDialogsTest, CharacterSpacingTakesNonEmptyFields) {
  ui().ExpectDialog("Character Spacing Options", {"set #101 = m", "set #102 = "});
  EXPECT_TRUE(RunCharacterSpacingDialog(app));
  EXPECT_EQ(CurrentDisplayOptions().spaceWidthChar, 'm');
  EXPECT_EQ(CurrentDisplayOptions().delimWidthChar, '1');
}

// Save Configuration with Individual Settings writes the chosen sections; Load reads them.
TEST_F(OptionDialogsTest, ConfigurationCommandsChooseSectionsAndFile) {
  const std::string path = dir.File("mine.cf");
  app.options.undoLevelLimit = 12;
  ui().ExpectDialog("Save Configuration",
                    {"set Individual Settings = on", "set General = on", "press Save"});
  ui().promptAnswers.push_back(path);
  ASSERT_EQ(HandleSaveConfiguration(app, kCmdSaveConfiguration), CommandStatus::Done)
      << ::testing::PrintToString(ui().lines);
  app.options.undoLevelLimit = 100;
  CurrentDisplayOptions().word ^= display::kToolBar;
  ui().ExpectDialog("Load Configuration", {"press Open"});
  ui().promptAnswers.push_back(path);
  ASSERT_EQ(HandleLoadConfiguration(app, kCmdLoadConfiguration), CommandStatus::Done);
  EXPECT_EQ(app.options.undoLevelLimit, 12u);
  EXPECT_FALSE(CurrentDisplayOptions().Has(display::kToolBar)) << "not in the file: kept";
  // Cancelling the file chooser cancels the command.
  ui().ExpectDialog("Load Configuration", {"press Open"});
  // A nullopt prompt answer stands for a cancelled file chooser, which cancels the whole Load.
  ui().promptAnswers.push_back(std::nullopt);
  EXPECT_EQ(HandleLoadConfiguration(app, kCmdLoadConfiguration), CommandStatus::Cancelled);
}

}  // namespace
}  // namespace codalith
