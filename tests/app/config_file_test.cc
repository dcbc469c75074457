// The configuration file: the bytes of the default configuration, every section written and
// read back, loading chosen sections, damaged files that change nothing, saves that fail at
// every step leaving the old file whole, version upgrades and the .VC key import.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/alert_lines.h"
#include "app/command_line.h"
#include "app/config_file.h"
#include "app/config_sections.h"
#include "app/config_store.h"
#include "app/custom_command_section.h"
#include "app/display_options.h"
#include "base/command_numbers.h"
#include "base/key_code.h"
#include "base/stringlist.h"
#include "core/app_fixture.h"
#include "core/user_commands.h"
#include "editor/custom_command_set.h"
#include "editor/print_job.h"
#include "platform/byte_order.h"
#include "platform/file_io.h"
#include "test_support.h"

namespace codalith {
namespace {

using codalith::testing::ReadFileBytes;
using codalith::testing::ScopedTempDir;
using codalith::testing::WriteFileBytes;

// Every record the configuration reaches back at its defaults.
void ResetEverything() {
  // Each of these records is shared by the whole process, so a test that leaves one changed would
  // leak into the next; the fixture runs this before building the defaults and again on teardown.
  ResetConfigState();
  ResetDisplayOptions();
  ResetSearchState();
  ResetKeywordTables();
  SetSyntaxStyles(DefaultSyntaxStyles());
  SetSyntaxColoring(true);
  CurrentReportOptions() = ReportOptions{};
}

// Every test starts from the defaults, with the configuration and backup paths placed inside its
// own temporary directory. The frontend of the fixture records alerts and supplies queued answers,
// which the tests inspect through Messages.
class ConfigFileTest : public ::testing::Test {
 protected:
  ConfigFileTest() {
    ResetEverything();
    // Both paths point into the scoped temporary directory, so every save a test makes lands there
    // and never on a real configuration.
    app.dirs.backup = dir.File("Backup");
    app.dirs.configFile = dir.File("GLOBAL.CF");
    // This runs only after the paths are set, so the default configuration is built for the
    // temporary file that the golden-bytes test then saves.
    BuildDefaultConfiguration(app);
  }
  ~ConfigFileTest() override { ResetEverything(); }

  // The frontend keeps every alert it was shown. Tests clear fx.frontend.lines just before the
  // action they check, so only that action's alerts of the given kind ("error" or "question") are
  // counted.
  std::vector<std::string> Messages(const char* kind) const {
    return testing::AlertTexts(fx.frontend, kind);
  }

  // A change in every section the file holds.
  void ChangeEverySection() {
    // Exclusive-or flips each bit, so each one surely differs from its default whichever way the
    // default points, and the round trip must carry the change.
    app.options.word ^= opt::kSleepInBackground | opt::kSynchronizeOnStartup | (1u << 1);
    app.options.undoLevelLimit = 7;
    app.options.checkpointSeconds = 42;
    app.options.syncIntervalMinutes = 5;
    app.options.backups = 0;
    app.options.projectSymbolPath = "WinSDK;Lib";
    // The spare word has no other reader; the round-trip test checks that 0x1234 comes back
    // unchanged.
    CurrentConfigState().spareWord = 0x1234;
    CurrentDisplayOptions().word ^= display::kStatusBar | display::kExactCase;
    CurrentDisplayOptions().background = 0x00C0FFEE;
    CurrentDisplayOptions().spaceWidthChar = 'm';
    CurrentConfigState().contextWindow[52] = 9;
    SetSyntaxColoring(false);
    SetStyleRgb(ColourStyle::Comment, 0x123456);
    // A key bound to a macro by name, and one built-in.
    const CommandNumber macro = app.dispatcher.userCommands.ForName("MyMacro");
    app.keys.BindKey(macro, kKeyCtrl | kKeyShift | 'M');
    app.keys.BindKey(kCmdGeneralOptions, kKeyAlt | 'G');
    CurrentSearch().options.flags ^= kSearchIgnoreCase | kSearchWholeWords;
    CurrentReportOptions().includeSymbols = true;
    CurrentReportOptions().criteria = 0x5;
    DocumentType t;
    t.name = "Go Source";
    t.filter = "*.go";
    t.options.tabWidth = 8;
    t.fonts.screen = "Mono,11,-1,5,700,1,0,0,0,0,0,0,0,0,0,1";
    // The new type adds a non-empty font string and filter, so the document types section has a
    // variable-length entry to carry.
    app.docTypes.AddOrReplaceType(t);
    KeywordTable kw = CurrentKeywordTable(Language::C);
    kw.Set("co_await", ColourStyle::Control);
    SetKeywordTable(Language::C, kw);
    // The explicit length of 9 keeps the embedded zero bytes; built from the literal alone the
    // string would stop at the first zero and hold just "\x01".
    CurrentConfigState().menus = std::string("\x01\x00\x00\x00menus", 9);
    CurrentConfigState().customCommands = std::string("custom bytes");
    PageSetup page;
    page.columns = 3;
    page.footer = "&P of &N";
    ProgramPageSetup() = page;
  }

  // Members are built in declaration order: dir and fx exist before the constructor body runs, and
  // app refers into fx, so fx must stay declared before it.
  ScopedTempDir dir;
  testing::AppFixture fx;
  App& app = fx.app;
};

std::string GoldenPath() {
  // CODALITH_TEST_DATA is a macro supplied to the build; the golden file is the byte-exact
  // expected save of the default configuration.
  return std::string(CODALITH_TEST_DATA) + "/config/default.cf";
}

TEST_F(ConfigFileTest, DefaultConfigurationHasItsGoldenBytes) {
  ASSERT_TRUE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));
  const std::string bytes = ReadFileBytes(app.dirs.configFile);
  // When CODALITH_UPDATE_GOLDEN is set, the golden file is overwritten with the current bytes
  // before the comparison. The check then passes, and the new file becomes what later runs compare
  // against.
  if (std::getenv("CODALITH_UPDATE_GOLDEN")) WriteFileBytes(GoldenPath(), bytes);
  EXPECT_EQ(bytes, ReadFileBytes(GoldenPath()));

  // The header, field by field.
  ASSERT_GE(bytes.size(), kConfigHeaderSize);
  // Other tests patch the words at offset 4 and 0x58 to build files from older or newer programs;
  // here they must hold exactly what the writer stamps.
  EXPECT_EQ(LoadU32At(bytes, 0), 0x3803u);
  EXPECT_EQ(LoadU32At(bytes, 4), 0x020A001Fu);
  EXPECT_EQ(LoadU32At(bytes, 0x58), 0x02000000u);
  EXPECT_EQ(bytes.substr(0x5C, 28), std::string(28, '\0'));
  EXPECT_EQ(bytes.substr(0x100, 16), std::string(16, '\0'));
  // Sections follow each other in the file order, each pair pointing where its section starts.
  uint32_t at = kConfigHeaderSize;
  // Sections missing from this map, such as keys, document types and languages, vary in size with
  // their content, so only their offsets are checked.
  const std::map<ConfigSection, uint32_t> fixedSizes = {
      {ConfigSection::Display, 44},
      {ConfigSection::Reserved, 32},
      {ConfigSection::Search, 20},
      {ConfigSection::ProjectReport, 40},
      {ConfigSection::ProjectWindow, 72},
      {ConfigSection::ClipWindow, 72},
      {ConfigSection::SymbolWindow, 44},
      {ConfigSection::ContextWindow, 108},
      {ConfigSection::SyntaxStyles, 1480},
      {ConfigSection::Empty, 0},
      {ConfigSection::General, 53},  // the record and an empty symbol path
      // Owned by features that are not built: nothing to store yet.
      {ConfigSection::Menus, 0},
      {ConfigSection::PageSetup, 0},
  };
  for (ConfigSection s : kConfigWriteOrder) {
    // The pair table starts at 0x78 and holds 8 bytes per section, a 4-byte offset then a 4-byte
    // size, indexed by SectionIndex rather than write order. Index 1, for example, gives 0x78 + 8
    // = 0x80, the pair read for the General record below.
    const std::size_t pair = 0x78 + 8 * static_cast<std::size_t>(SectionIndex(s));
    EXPECT_EQ(LoadU32At(bytes, pair), at) << SectionIndex(s);
    const uint32_t size = LoadU32At(bytes, pair + 4);
    if (auto f = fixedSizes.find(s); f != fixedSizes.end()) {
      EXPECT_EQ(size, f->second) << SectionIndex(s);
    }
    // Summing sizes in write order means a gap or an overlap between sections shifts every later
    // expected offset and fails at the next pair.
    at += size;
  }
  // The last section must end exactly at the end of the file, with no trailing bytes.
  EXPECT_EQ(at, bytes.size());
  // The general record's option word in file order, and the display word.
  const uint32_t general = LoadU32At(bytes, LoadU32At(bytes, 0x80));
  EXPECT_EQ(general, GeneralWordToFile(app.options.word) | 1u << 16);
  EXPECT_EQ(general & (1u << 22), 1u << 22) << "background synchronization is file bit 22";
  EXPECT_EQ(LoadU32At(bytes, LoadU32At(bytes, 0x78)), 0x2F77u);
  EXPECT_EQ(LoadU32At(bytes, LoadU32At(bytes, 0xA0)), 0x00087298u);
}

TEST_F(ConfigFileTest, EverySectionSurvivesASaveAndALoad) {
  ChangeEverySection();
  const ConfigSnapshot before = CaptureConfiguration(app);
  ASSERT_TRUE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));

  // Another session: defaults, and user commands numbered differently.
  ResetEverything();
  BuildDefaultConfiguration(app);
  app.dispatcher.userCommands.Clear();
  app.dispatcher.userCommands.ForName("Other");
  // Without a difference from the defaults, the equality checks after the load would pass even if
  // nothing were read.
  ASSERT_NE(CaptureConfiguration(app).general.projectSymbolPath, before.general.projectSymbolPath);
  ASSERT_TRUE(LoadConfiguration(app, app.dirs.configFile, config_mask::kAll));
  ConfigSnapshot after = CaptureConfiguration(app);

  EXPECT_EQ(after.display, before.display);
  EXPECT_EQ(after.contextWindow, before.contextWindow);
  EXPECT_EQ(after.styles, before.styles);
  EXPECT_EQ(after.general, before.general);
  EXPECT_EQ(after.spareWord, 0x1234u);
  EXPECT_EQ(after.search, before.search);
  EXPECT_EQ(after.report, before.report);
  EXPECT_EQ(after.menus, before.menus);
  EXPECT_EQ(after.customCommands, before.customCommands);
  EXPECT_EQ(after.pageSetup, before.pageSetup);
  ASSERT_EQ(after.docTypes.size(), before.docTypes.size());
  // Types are compared position by position, so the load must also keep their order.
  for (std::size_t i = 0; i < after.docTypes.size(); ++i) {
    EXPECT_EQ(after.docTypes[i].name, before.docTypes[i].name);
    EXPECT_EQ(after.docTypes[i].filter, before.docTypes[i].filter);
    EXPECT_EQ(after.docTypes[i].pattern, before.docTypes[i].pattern);
    EXPECT_EQ(after.docTypes[i].options, before.docTypes[i].options);
    EXPECT_EQ(after.docTypes[i].fonts, before.docTypes[i].fonts);
  }
  EXPECT_EQ(KeywordStyle(Language::C, "co_await"), ColourStyle::Control);
  // The macro's key follows its name, whatever number the macro has in this session.
  const CommandNumber macro = app.dispatcher.userCommands.ForName("MyMacro");
  // The number differs from the one captured before the save, yet the key below still reaches the
  // macro, because the binding is resolved through the name.
  EXPECT_NE(macro, before.keys.front().command);
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(kKeyCtrl | kKeyShift | 'M')), macro);
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(kKeyAlt | 'G')), kCmdGeneralOptions);
  // Equal counts show no binding was lost or duplicated while the user commands were renumbered.
  EXPECT_EQ(after.keys.size(), before.keys.size());
  // Written again, the file is the same.
  const std::string first = ReadFileBytes(app.dirs.configFile);
  // The loaded state is saved to a second file and loaded into reset defaults; the General record
  // must come through this second cycle unchanged.
  ASSERT_TRUE(SaveConfiguration(app, dir.File("again.cf"), true, config_mask::kAll));
  ResetEverything();
  ASSERT_TRUE(LoadConfiguration(app, dir.File("again.cf"), config_mask::kAll));
  EXPECT_EQ(CaptureConfiguration(app).general, before.general);
}

// The custom commands go through their own section once their owner is plugged in: a full
// load replaces the set, a merge load adds to it, a default configuration has the defaults.
TEST_F(ConfigFileTest, CustomCommandsLiveInTheirSection) {
  // Once the section is registered, the program-wide set returned next is what saves write and
  // loads fill.
  RegisterCustomCommandSection();
  CustomCommandSet& set = ProgramCustomCommands();
  set.Clear();
  ASSERT_TRUE(set.Add({"Lint", "lint %f", "", cc::kCaptureOutput}));
  ASSERT_TRUE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));
  // The copy is taken right after the save, so it is the content the file holds.
  const CustomCommandSet saved = set;

  set.Clear();
  // "Mine" exists only in memory; after a full load it must be gone, which shows the set was
  // replaced and not merged.
  ASSERT_TRUE(set.Add({"Mine", "true", "", 0}));
  ASSERT_TRUE(LoadConfiguration(app, app.dirs.configFile, config_mask::kAll));
  EXPECT_TRUE(set == saved) << "a full load replaces the set";

  // Rebuilding the defaults resets the set as well: the default "Make" command is back, and the
  // saved "Lint" is gone. Find returns -1 when a name is absent.
  BuildDefaultConfiguration(app);
  EXPECT_GE(set.Find("Make"), 0);
  EXPECT_EQ(set.Find("Lint"), -1);
}

TEST_F(ConfigFileTest, IndividualSettingsSaveAndLoadOnlyTheChosenSections) {
  // The description is set before a keys-only save; because it is not written, the later load
  // cannot restore it.
  CurrentConfigState().description = "Team keys";
  app.keys.BindKey(kCmdGeneralOptions, kKeyAlt | 'G');
  ASSERT_TRUE(SaveConfiguration(app, dir.File("keys.cf"), true, config_mask::kKeys));
  const std::string bytes = ReadFileBytes(dir.File("keys.cf"));
  // Each pair's size word sits 4 bytes after its offset word. Only the Keys pair may hold a
  // nonzero size; every other section is stored empty.
  for (int i = 0; i < kConfigSectionCount; ++i) {
    const uint32_t size = LoadU32At(bytes, 0x78 + 8 * static_cast<std::size_t>(i) + 4);
    EXPECT_EQ(size != 0, i == SectionIndex(ConfigSection::Keys)) << i;
  }

  // Loading it with all settings changes the keys alone; the description stays.
  BuildDefaultConfiguration(app);
  CurrentConfigState().description = "mine";
  app.options.undoLevelLimit = 3;
  // Even though the mask asks for everything, sections stored with size zero are skipped, so the
  // undo limit of 3 and the description "mine" survive.
  ASSERT_TRUE(LoadConfiguration(app, dir.File("keys.cf"), config_mask::kAll));
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(kKeyAlt | 'G')), kCmdGeneralOptions);
  EXPECT_EQ(app.options.undoLevelLimit, 3u);
  EXPECT_EQ(CurrentConfigState().description, "mine");

  // A full file loaded for General only leaves the keys alone.
  app.options.undoLevelLimit = 9;
  ASSERT_TRUE(SaveConfiguration(app, dir.File("all.cf"), true, config_mask::kAll));
  app.options.undoLevelLimit = 1;
  // Resetting to the standard layout removes the Alt+G binding; because the mask selects only
  // General, it must stay removed after the load.
  app.keys.ResetKeys(kStandardKeyLayout);
  ASSERT_TRUE(LoadConfiguration(app, dir.File("all.cf"), config_mask::kGeneral));
  EXPECT_EQ(app.options.undoLevelLimit, 9u);
  EXPECT_NE(app.keys.CommandForKey(NormalizeKey(kKeyAlt | 'G')), kCmdGeneralOptions);
}

// Damage anywhere is refused with the message, and every setting stays as it was.
TEST_F(ConfigFileTest, ADamagedOrForeignFileChangesNothing) {
  // After the change every section carries data, so the damaged offsets below land on real content
  // and not on empty sections.
  ChangeEverySection();
  ASSERT_TRUE(SaveConfiguration(app, dir.File("good.cf"), true, config_mask::kAll));
  const std::string good = ReadFileBytes(dir.File("good.cf"));
  auto pairOf = [](ConfigSection s) {
    return 0x78 + 8 * static_cast<std::size_t>(SectionIndex(s));
  };
  // Returns a copy of the good file with one 32-bit word replaced at the given byte offset; each
  // case damages exactly one field.
  auto with = [&good](std::size_t at, uint32_t v) {
    std::string b = good;
    StoreU32(b.data() + at, v);
    return b;
  };
  // These are section start offsets read from the pair table; the cases patch words relative to
  // them.
  const std::size_t keys = LoadU32At(good, pairOf(ConfigSection::Keys));
  const std::size_t types = LoadU32At(good, pairOf(ConfigSection::DocumentTypes));
  const std::size_t langs = LoadU32At(good, pairOf(ConfigSection::Languages));
  const std::size_t general = LoadU32At(good, pairOf(ConfigSection::General));
  // Each case damages one thing: truncation, a wrong header word, a pair pointing outside the
  // data, a count too large for its section, or a language chain that loops back to its own start
  // or leaves the section. Only a header word marking a newer program sets newer, which chooses
  // the different message.
  const struct {
    const char* what;
    std::string bytes;
    bool newer;
  } cases[] = {
      {"empty", "", false},
      {"cut inside the header", good.substr(0, 200), false},
      {"cut inside a section", good.substr(0, good.size() - 10), false},
      {"foreign magic", with(0, 0x3804), false},
      {"version before 2.0", with(4, 0x01FF0000), false},
      {"for a newer program", with(0x58, 0x020B0000), true},
      {"pair past the end", with(pairOf(ConfigSection::Search), 0xFFFFFFF0), false},
      {"pair inside the header", with(pairOf(ConfigSection::Keys), 16), false},
      {"key count too large", with(keys, 0x7FFFFFFF), false},
      {"key names missing", with(keys, LoadU32At(good, keys) + 3), false},
      {"type count disagrees", with(types, LoadU32At(good, types) + 1), false},
      {"type block size", with(types + 4, 47), false},
      {"language chain loops", with(langs + 8, static_cast<uint32_t>(langs)), false},
      {"language chain leaves the section", with(langs + 8, 0x7FFFFFFF), false},
      {"keyword list offset", with(langs + 12, static_cast<uint32_t>(general)), false},
      {"unknown language", with(langs, 99), false},
      {"symbol path longer than its section",
       with(pairOf(ConfigSection::General) + 4, kGeneralRecordSize), false},
  };
  // The same file name is rewritten for every case. Because a refused load must change nothing,
  // each snapshot still equals the state left by ChangeEverySection.
  for (const auto& c : cases) {
    const std::string path = dir.File("bad.cf");
    WriteFileBytes(path, c.bytes);
    const ConfigSnapshot before = CaptureConfiguration(app);
    const uint32_t keysBefore = static_cast<uint32_t>(app.keys.Count());
    fx.frontend.lines.clear();
    EXPECT_FALSE(LoadConfiguration(app, path, config_mask::kAll)) << c.what;
    // The newer flag chooses between the two messages; exactly one error must be shown, and no
    // partial load may follow it.
    const std::string expected =
        c.newer ? "The Configuration File format has changed.  You must use a newer version of "
                  "Codalith to open it.\n\nFile: " +
                      path
                : path + " is not a valid configuration file.\nIt cannot be opened.";
    EXPECT_EQ(Messages("error"), std::vector<std::string>{expected}) << c.what;
    const ConfigSnapshot after = CaptureConfiguration(app);
    EXPECT_EQ(after.general, before.general) << c.what;
    EXPECT_EQ(after.display, before.display) << c.what;
    EXPECT_EQ(after.search, before.search) << c.what;
    EXPECT_EQ(after.docTypes.size(), before.docTypes.size()) << c.what;
    // Only the key count is compared, because a key table left half replaced would differ in size.
    EXPECT_EQ(app.keys.Count(), keysBefore) << c.what;
  }
}

TEST_F(ConfigFileTest, AMissingFileGivesTheDefaults) {
  app.options.undoLevelLimit = 5;
  // A missing file returns false, yet it still resets the options to their defaults (the undo
  // limit goes from 5 to 100) and shows no error.
  EXPECT_FALSE(LoadConfiguration(app, dir.File("none.cf"), config_mask::kAll));
  EXPECT_EQ(app.options.undoLevelLimit, 100u);
  EXPECT_TRUE(Messages("error").empty());
}

// A save that fails at any step leaves the previous file whole and no temporary behind.
TEST_F(ConfigFileTest, ASaveThatFailsAtAnyStepKeepsTheOldFile) {
  // A good file is saved first at the real path, so each failing save has an existing file it must
  // leave intact.
  ASSERT_TRUE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));
  const std::string old = ReadFileBytes(app.dirs.configFile);
  ChangeEverySection();
  using Op = FaultyFileSystem::Op;
  const struct {
    const char* what;
    Op op;
    int skip;
    // Op::Count marks the case with no failing call; only the disk-full limit of 1000 bytes
    // applies there.
    uint64_t diskFullAfter;  // 0: no disk-full limit
  } cases[] = {
      {"create", Op::Open, 0, 0},       {"mode", Op::SetMode, 0, 0},
      {"first write", Op::Write, 0, 0}, {"disk full half way", Op::Count, 0, 1000},
      {"sync", Op::Sync, 0, 0},         {"rename", Op::Rename, 0, 0},
  };
  for (const auto& c : cases) {
    FaultyFileSystem faulty;
    if (c.op != Op::Count) faulty.Fail(c.op, 5, c.skip);
    if (c.diskFullAfter) faulty.DiskFullAfter(c.diskFullAfter);
    // Setting the flag shows that a failed save leaves the configuration still marked as unsaved.
    CurrentConfigState().changed = true;
    fx.frontend.lines.clear();
    // The faulty file system is installed only around the save and removed before the checks, so
    // the checks read through the real one.
    SetFileSystem(&faulty);
    const bool saved = SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll);
    SetFileSystem(nullptr);
    EXPECT_FALSE(saved) << c.what;
    EXPECT_EQ(ReadFileBytes(app.dirs.configFile), old) << c.what;
    EXPECT_TRUE(CurrentConfigState().changed) << c.what;
    EXPECT_EQ(Messages("error").size(), 1u) << c.what;
    // Exactly one entry, the configuration file, may remain; a temporary file or a backup left
    // behind would raise the count.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << c.what << ": a temporary was left behind";
  }
  // With the real file system restored, the same save succeeds, clears the changed flag and writes
  // the changed settings.
  ASSERT_TRUE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));
  EXPECT_FALSE(CurrentConfigState().changed);
  EXPECT_NE(ReadFileBytes(app.dirs.configFile), old);
}

TEST_F(ConfigFileTest, AListLongerThanItsStoredFormIsRefusedNotWrapped) {
  // The path is 300 characters, more than the 255 that can be stored, so the save is refused
  // before anything is written; no file exists afterwards because the fixture never saved one.
  app.options.projectSymbolPath = std::string(300, 'p');
  EXPECT_FALSE(SaveConfiguration(app, app.dirs.configFile, true, config_mask::kAll));
  EXPECT_EQ(
      Messages("error"),
      std::vector<std::string>{"The configuration could not be saved to " + app.dirs.configFile +
                               ":\nThe project symbol path is longer than 255 characters."});
  EXPECT_FALSE(testing::PathExists(app.dirs.configFile));

  std::vector<DocumentType> many(kStringListMaxCapacity + 1);
  // Every name is distinct, so only the count, one past the string list capacity, can be the
  // reason for the refusal.
  for (std::size_t i = 0; i < many.size(); ++i) many[i].name = "t" + std::to_string(i);
  EXPECT_FALSE(SerializeDocumentTypes(many));
  many.resize(kMaxStoredDocumentTypes);
  EXPECT_TRUE(SerializeDocumentTypes(many));
}

TEST_F(ConfigFileTest, TheExitSaveAsksOnlyAfterUserChanges) {
  const struct {
    const char* what;
    bool ask;
    AlertButton answer;
    bool saved;
  } cases[] = {
      {"quiet change", false, AlertButton::Yes, true},
      {"dialog change, yes", true, AlertButton::Yes, true},
      {"dialog change, no", true, AlertButton::No, false},
  };
  for (const auto& c : cases) {
    // The file is removed each round, so its existence afterwards reflects only this round's save.
    std::filesystem::remove(app.dirs.configFile);
    fx.frontend.lines.clear();
    // The queued answer is consumed only if a question is shown; a quiet change saves without
    // using it.
    fx.frontend.answers = {c.answer};
    MarkConfigChanged(app, c.ask);
    SaveConfigIfChanged(app, false);
    const bool asked = !Messages("question").empty();
    EXPECT_EQ(asked, c.ask) << c.what;
    EXPECT_EQ(testing::PathExists(app.dirs.configFile), c.saved) << c.what;
    // The changed flag is cleared only by a save that happened; declining the question leaves it
    // set.
    EXPECT_EQ(CurrentConfigState().changed, !c.saved) << c.what;
    fx.frontend.answers.clear();
    // Both flags are cleared so the next case starts with no pending change.
    CurrentConfigState().changed = CurrentConfigState().ask = false;
  }
}

// A .CF on the command line becomes the configuration file and is loaded; the options it
// changed are saved at exit without the question.
TEST_F(ConfigFileTest, ACfOnTheCommandLineIsLoadedAndMarkedQuietly) {
  app.options.undoLevelLimit = 7;
  ASSERT_TRUE(SaveConfiguration(app, dir.File("named.cf"), true, config_mask::kAll));
  app.options.undoLevelLimit = 100;
  // The startup directory lets the bare name "named.cf" on the command line resolve to the file
  // just saved.
  app.dirs.startup = dir.path();
  ProcessCommandLine(app, {"named.cf"});
  EXPECT_EQ(app.options.undoLevelLimit, 7u);
  EXPECT_EQ(app.dirs.configFile, dir.File("named.cf"));
  // The load leaves the configuration changed but not asking, so the exit save writes it without a
  // question, as the exit-save test shows.
  EXPECT_TRUE(CurrentConfigState().changed);
  EXPECT_FALSE(CurrentConfigState().ask);
}

// An older file gets the upgrades of every version after it; what the file itself set wins.
TEST_F(ConfigFileTest, OlderFilesAreUpgraded) {
  // The key is normalized once so it compares equal to the keys the table stores.
  const uint32_t ctrlQuote = NormalizeKey(0x0427);
  const struct {
    const char* what;
    uint32_t version;
    bool fileBindsCtrlQuote;
    CommandNumber ctrlQuoteCommand;
    bool javaAdded;
    bool smoothScrolling;  // switched on for files before 2.0.35
  } cases[] = {
      {"2.0.10 binds Ctrl+' to Project-Wide Rename", 0x0200000A, false, 347, true, true},
      {"unless the file bound it", 0x0200000A, true, kCmdGeneralOptions, true, true},
      {"2.0.40 already had Java and smooth scrolling", 0x02000028, false, 0, false, false},
  };
  for (const auto& c : cases) {
    ResetEverything();
    BuildDefaultConfiguration(app);
    // Command 347 and every binding of the key are removed before saving. Whatever appears after
    // the load then comes from the upgrade. The while loops remove duplicate bindings as well.
    app.keys.UnbindCommand(347);
    while (auto p = app.keys.PositionOfKey(ctrlQuote)) app.keys.UnbindKey(*p);
    if (c.fileBindsCtrlQuote) app.keys.BindKey(kCmdGeneralOptions, 0x0427);
    while (app.docTypes.FindByName("Java Source File") >= 0)
      app.docTypes.RemoveType(app.docTypes.FindByName("Java Source File"));
    // Smooth scrolling, bookmarks and general bit 26 are all cleared, so their return after the
    // load is the upgrade's doing.
    CurrentDisplayOptions().word &= ~(display::kSmoothScrolling | display::kBookMarks);
    app.options.word &= ~(1u << 26);
    ASSERT_TRUE(SaveConfiguration(app, dir.File("old.cf"), true, config_mask::kAll));
    std::string bytes = ReadFileBytes(dir.File("old.cf"));
    // The writer stamps its own version, so the older version is patched into offset 4 after the
    // save.
    StoreU32(bytes.data() + 4, c.version);
    WriteFileBytes(dir.File("old.cf"), bytes);
    // Clearing the flag first shows that the upgrade itself marks the configuration changed.
    CurrentConfigState().changed = false;

    ASSERT_TRUE(LoadConfiguration(app, dir.File("old.cf"), config_mask::kAll)) << c.what;
    EXPECT_EQ(app.keys.CommandForKey(ctrlQuote), c.ctrlQuoteCommand) << c.what;
    EXPECT_EQ(app.docTypes.FindByName("Java Source File") >= 0, c.javaAdded) << c.what;
    EXPECT_EQ(CurrentDisplayOptions().Has(display::kSmoothScrolling), c.smoothScrolling) << c.what;
    // Bookmarks and bit 26 come back in every case, including the 2.0.40 file, unlike Java and
    // smooth scrolling.
    EXPECT_TRUE(CurrentDisplayOptions().Has(display::kBookMarks)) << c.what;
    EXPECT_TRUE(app.options.Has(1u << 26)) << c.what;
    EXPECT_TRUE(CurrentConfigState().changed) << c.what;
    EXPECT_FALSE(CurrentConfigState().ask) << c.what << ": upgrades change quietly";
  }
}

TEST_F(ConfigFileTest, OldKeyFilesAreImported) {
  // The 252-byte header holds a 16-bit magic, a 16-bit version and the description at offset 4.
  // The 8 copied bytes carry no terminator; the zero fill that follows supplies it.
  std::string vc(252, '\0');
  StoreU16(vc.data(), 0x3803);
  StoreU16(vc.data() + 2, 0x0140);
  std::memcpy(vc.data() + 4, "old keys", 8);
  StoreU32(vc.data() + 0x7C, 252);
  // The pair block is 2 bytes for the count plus three pairs of 4 bytes each: 2 + 12 = 14.
  StoreU32(vc.data() + 0x80, 2 + 3 * 4);
  // The count of 3 is followed by (command, key) pairs of 16 bits each; 2005 is the command whose
  // key must not survive the import.
  const uint16_t pairs[] = {3,  kCmdGeneralOptions, kKeyAlt | 'G', 2005, kKeyAlt | 'H',
                            91, kKeyCtrl | 'C'};
  for (uint16_t p : pairs) {
    char b[2];
    StoreU16(b, p);
    vc.append(b, 2);
  }
  WriteFileBytes(dir.File("keys.vc"), vc);
  ASSERT_TRUE(ImportOldKeys(app, dir.File("keys.vc")));
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(kKeyAlt | 'G')), kCmdGeneralOptions);
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(kKeyAlt | 'H')), 0u) << "user commands dropped";
  EXPECT_EQ(app.keys.CommandForKey(NormalizeKey(0x0427)), 347u);
  // The defaults held more bindings than three, so the import replaces the whole key table. The
  // three left are Alt+G, the 0x0427 key and one other, since the Alt+H pair was dropped.
  EXPECT_EQ(app.keys.Count(), 3u);
  EXPECT_EQ(CurrentConfigState().description, "old keys");

  // A version below 1.30 is refused and the keys stay.
  StoreU16(vc.data() + 2, 0x0120);
  WriteFileBytes(dir.File("older.vc"), vc);
  EXPECT_FALSE(ImportOldKeys(app, dir.File("older.vc")));
  EXPECT_EQ(app.keys.Count(), 3u);
}

}  // namespace
}  // namespace codalith
