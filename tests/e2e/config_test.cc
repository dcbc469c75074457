// The configuration with the real program: a configuration changed in every section survives
// an exit and the next start, and a .CF named on the command line or opened by extension is
// loaded.

#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/config_sections.h"
#include "core/key_table.h"
#include "e2e/program_runner.h"
#include "editor/custom_command_set.h"
#include "editor/print_job.h"

namespace codalith::testing {
namespace {

// A configuration that differs from the defaults in every section.
ConfigSnapshot ChangedEverywhere() {
  ConfigSnapshot s;
  // XOR flips both bits, so they differ from the defaults whatever the defaults hold.
  s.display.word ^= display::kToolBar | display::kExactCase;
  s.display.background = 0x00ABCDEF;
  // Distinct small values in the four window sections let a mix-up between sections show in the
  // comparisons.
  s.projectWindow[3] = 1;
  s.clipWindow[52] = 2;
  s.symbolWindow[0] = 3;
  s.contextWindow[107] = 4;
  // The styles start from the defaults, so only entry 4 differs.
  s.styles = DefaultSyntaxStyles();
  s.styles[4].colour = 0x00112233;
  s.general.undoLevelLimit = 17;
  s.general.projectSymbolPath = "Base;Lib";
  s.spareWord = 77;
  // The third field of each copied binding is left empty.
  for (const KeyBinding& k : DefaultKeyLayout(kStandardKeyLayout))
    s.keys.push_back({k.command, k.key, {}});
  // Put first because the test compares only keys.front().
  s.keys.insert(s.keys.begin(), {71, 0x0847, {}});  // Alt+G: General Options...
  s.search.flags ^= kSearchWholeWords;
  s.report.includeSymbols = true;
  const DocumentTypeTable table;
  // Every built-in type is copied first, so the appended Go type is last, where the test looks for
  // it.
  for (std::size_t i = 0; i < table.Count(); ++i) s.docTypes.push_back(table.Type(int(i)));
  DocumentType go;
  go.name = "Go Source";
  go.filter = "*.go";
  s.docTypes.push_back(go);
  // The C entry keeps the built-in words and adds co_await.
  LanguageKeywords c{Language::C, BuiltInKeywordEntries(Language::C)};
  c.words.push_back({"co_await", ColourStyle::Control});
  s.languages.push_back(c);
  s.menus = std::string("menu bytes");
  CustomCommandSet commands;
  commands.Add({"Lint", "lint %f", "", cc::kCaptureOutput});
  std::vector<uint8_t> section;
  // The custom command section is serialized to raw bytes here and later compared byte for byte.
  commands.AppendSection(section);
  s.customCommands = std::string(section.begin(), section.end());
  PageSetup page;
  page.columns = 2;
  page.flags |= kPageBorders;
  page.header = "&F &P";
  s.pageSetup = page.Bytes();
  return s;
}

ConfigSnapshot ReadBack(const std::string& path, std::string* description) {
  // Failures are recorded through EXPECT and do not stop the read, so a default snapshot may come
  // back.
  ConfigReadResult r = ReadConfigImage(ReadFileBytes(path));
  EXPECT_EQ(r.status, ConfigReadStatus::Ok) << path;
  ConfigSnapshot s;
  uint32_t loaded = 0;
  EXPECT_TRUE(ParseConfiguration(r.image, config_mask::kAll, s, loaded));
  *description = r.image.description;
  return s;
}

TEST(Configuration, EverySectionSurvivesARestart) {
  ProgramRunner p;
  const std::string prepared = p.home() + "/../prepared.cf", check = p.home() + "/../check.cf";
  const ConfigSnapshot want = ChangedEverywhere();
  // "Prepared" is the description that the second run's saved file must still carry.
  WriteFileBytes(prepared, *SerializeConfiguration(want, config_mask::kAll, "Prepared"));
  const std::string answers = p.home() + "/../answers";
  // The script opens the prepared file in Load Configuration and turns a warning option off in
  // General Options; the final yes answers the question that exit asks about the changed
  // configuration.
  WriteFileBytes(answers, "dialog Load Configuration\npress Open\nprompt " + prepared +
                              "\ndialog General Options\nset Suppress warning messages = off\n"
                              "yes\n");
  pid_t pid = p.Start({"--answers", answers}, "first");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("first");
  EXPECT_EQ(p.Exec("[RUNCMD(Load Configuration)][RUNCMD(General Options)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_NE(p.Stderr("first").find("You have made changes to the configuration."),
            std::string::npos)
      << p.Stderr("first");

  // The second start saves whatever it loaded at start-up into check.cf.
  WriteFileBytes(answers, "dialog Save Configuration\npress Save\nprompt " + check + "\n");
  pid = p.Start({"--answers", answers}, "second");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("second");
  EXPECT_EQ(p.Exec("[RUNCMD(Save Configuration)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);

  std::string description;
  ConfigSnapshot got = ReadBack(check, &description);
  EXPECT_EQ(description, "Prepared");
  EXPECT_EQ(got.display, want.display);
  EXPECT_EQ(got.projectWindow, want.projectWindow);
  EXPECT_EQ(got.clipWindow, want.clipWindow);
  EXPECT_EQ(got.symbolWindow, want.symbolWindow);
  EXPECT_EQ(got.contextWindow, want.contextWindow);
  EXPECT_EQ(got.styles, want.styles);
  GeneralOptions general = want.general;
  // Clearing bit 6 gives the expected value whether or not the prepared word had it set.
  general.word &= ~(1u << 6);  // the General Options change
  EXPECT_EQ(got.general, general);
  EXPECT_EQ(got.spareWord, 77u);
  ASSERT_FALSE(got.keys.empty());
  EXPECT_EQ(got.keys.front(), want.keys.front());
  EXPECT_EQ(got.search, want.search);
  EXPECT_EQ(got.report, want.report);
  ASSERT_EQ(got.docTypes.size(), want.docTypes.size());
  EXPECT_EQ(got.docTypes.back().name, "Go Source");
  bool coAwait = false;
  // co_await may be stored under any language entry, so every entry is scanned.
  for (const LanguageKeywords& l : got.languages)
    for (const KeywordEntry& e : l.words)
      coAwait |= l.language == Language::C && e.word == "co_await";
  EXPECT_TRUE(coAwait);
  EXPECT_EQ(got.menus, want.menus);
  EXPECT_EQ(got.customCommands, want.customCommands);
  EXPECT_EQ(got.pageSetup, want.pageSetup);
}

TEST(Configuration, ACfNamedOnTheCommandLineOrOpenedByExtensionIsLoaded) {
  ProgramRunner p;
  const std::string named = p.home() + "/../named.cf", check = p.home() + "/../check.cf";
  ConfigSnapshot want = ChangedEverywhere();
  // 3 is a marker that only the named file holds.
  want.general.undoLevelLimit = 3;
  WriteFileBytes(named, *SerializeConfiguration(want, config_mask::kAll, "Named"));
  const std::string answers = p.home() + "/../answers";
  WriteFileBytes(answers, "dialog Save Configuration\npress Save\nprompt " + check + "\n");
  // The configuration file is given as a plain argument after the answers option.
  pid_t pid = p.Start({"--answers", answers, named}, "first");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("first");
  EXPECT_EQ(p.Exec("[RUNCMD(Save Configuration)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  std::string description;
  EXPECT_EQ(ReadBack(check, &description).general.undoLevelLimit, 3u) << p.Stderr("first");
  EXPECT_EQ(description, "Named");

  // Chosen in "Browse Files...", which opens by extension, a .CF is loaded too.
  want.general.undoLevelLimit = 4;
  const std::string opened = p.home() + "/../opened.CF";
  WriteFileBytes(opened, *SerializeConfiguration(want, config_mask::kAll, "Opened"));
  // The first prompt answers the file chosen in Browse Files; the rest drives Save Configuration.
  WriteFileBytes(answers, "prompt " + opened + "\ndialog Save Configuration\npress Save\nprompt " +
                              check + "\n");
  pid = p.Start({"--answers", answers}, "second");
  ASSERT_TRUE(p.WaitUntilServing()) << p.Stderr("second");
  EXPECT_EQ(p.Exec("[RUNCMD(Browse Files)][RUNCMD(Save Configuration)][EXIT()]"), 0);
  EXPECT_EQ(p.Wait(pid), 0);
  EXPECT_EQ(ReadBack(check, &description).general.undoLevelLimit, 4u) << p.Stderr("second");
  EXPECT_EQ(description, "Opened");
}

}  // namespace
}  // namespace codalith::testing
