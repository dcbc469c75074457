// The lookup commands' dialogs: Symbol Info, the browsers and their List button, and the seam
// that records jumps.

#include "project/lookup_commands.h"

#include <gtest/gtest.h>

#include "base/dialog.h"
#include "base/format.h"
#include "lookup_fixture.h"
#include "project/open_location.h"
#include "project/symbol_browser.h"
#include "project/symbol_criteria.h"

namespace codalith {
namespace {

// Adds dialog answering to LookupTest's projects and windows, so each command's modal dialog can
// be read and driven from inside the test.
class LookupCommandsTest : public LookupTest {
 protected:
  void TearDown() override {
    // The recorder set by TheJumpRecorderHears captures that test's locals by reference, so it is
    // cleared here before a later test's jumps could call it.
    SetJumpRecorder({});
    LookupTest::TearDown();
  }
  // Scripts the next dialog, or answers it as an answers file would.
  void Script(std::function<void(Dialog&)> script) {
    // The script gets the live dialog, so it can read controls such as the list rows before it
    // chooses a button.
    fx_->frontend.dialogScripts.push_back(std::move(script));
  }
  void Expect(const char* title, std::initializer_list<std::string> actions) {
    // Actions are written as text, such as "press Jump" or "set Symbol = box"; the assertion fails
    // the test at once if they are not accepted for that title.
    ASSERT_TRUE(fx_->frontend.ExpectDialog(title, actions));
  }
};

// Symbol Info's Escape, Leave File Open, Jump and References answers, all taken at calc in main.c,
// whose definition is in util.c.
TEST_F(LookupCommandsTest, SymbolInfoShowsTheDescriptionAndTheExtentAndReleasesTheFile) {
  const std::string util = Write("util.c", "int calc(int v)\n{\n  return v;\n}\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");
  SetCurrentProject(MakeProject("APP", {util, main}));
  DocumentWindow* w = OpenFile(main);
  Caret(w, 2, 10);
  std::string heading;
  std::vector<std::string> lines;
  bool boxOn = true;
  Script([&](Dialog& d) {
    heading = d.controlText(0);
    // Control 11 is the list that holds the definition's lines, and control 14 is a check box that
    // starts off.
    const int list = d.IndexOf(11);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) lines.push_back(d.ItemText(list, i));
    boxOn = d.control(d.IndexOf(14)).value != 0;
    d.Escape();  // the close box: the same as Close
  });
  // Run gives false when the dialog closes without a jump.
  EXPECT_FALSE(Run(kCmdSymbolInfo));  // status 2: closed
  EXPECT_EQ(heading, "Function in " + util + " at line 1 (4 lines)");
  EXPECT_EQ(lines, (std::vector<std::string>{"int calc(int v)", "{", "  return v;", "}"}));
  EXPECT_FALSE(boxOn);
  // With the box off, util.c is loaded only to fill the list and is freed when the dialog closes.
  EXPECT_EQ(FindFileBuffer(util), nullptr) << "opened only to show it";

  // Leave File Open keeps it; Jump goes there.
  Expect(kSymbolInfoTitle, {"set Leave File Open = on", "press Close"});
  // The caret is placed again before each run so the command reads calc again.
  Caret(w, 2, 10);
  Run(kCmdSymbolInfo);
  EXPECT_NE(FindFileBuffer(util), nullptr);
  // main.c's window is made current again, where the caret still sits on calc.
  app().windows.Activate(w);
  Expect(kSymbolInfoTitle, {"press Jump"});
  EXPECT_TRUE(Run(kCmdSymbolInfo));
  // Jump leaves util.c as the current buffer.
  EXPECT_EQ(app().windows.currentBuffer()->name, util);

  // References lists the name's lines of the project's files in the search results.
  Expect(kSymbolInfoTitle, {"press References"});
  // The current window is now util.c's, and column 5 of "int calc(int v)" is inside calc.
  Caret(app().windows.current(), 0, 5);
  EXPECT_TRUE(Run(kCmdSymbolInfo));
  // No "Command not..." message was said, and the references are put in a buffer flagged as search
  // results.
  EXPECT_TRUE(Said("info: Command not").empty());
  EXPECT_NE(app().windows.currentBuffer()->flags & kBufSearchResults, 0u);
}

// A source of names in the browsers' order, counting the names it is asked for.
class NameSource final : public BrowseSource {
 public:
  // The names must already be in the browsers' order, since FilterSymbols searches them by
  // halving.
  explicit NameSource(std::vector<std::pair<std::string, SymbolType>> names)
      : names_(std::move(names)) {}
  size_t size() override { return names_.size(); }
  std::string Name(size_t i) override {
    // Only Name is counted, which is what the large test below uses to show that few names were
    // read.
    ++nameReads;
    return names_[i].first;
  }
  uint8_t Type(size_t i) override { return static_cast<uint8_t>(names_[i].second); }
  std::string Row(size_t i) override { return names_[i].first; }
  // No name has a place in a file, so Location always reports failure.
  bool Location(size_t, SymbolLocation*) override { return false; }
  SymbolListRow ListRow(size_t i) override { return {names_[i].first, "", 0}; }
  int nameReads = 0;

 private:
  std::vector<std::pair<std::string, SymbolType>> names_;
};

TEST(SymbolBrowserFilter, PrefixIgnoresCaseAndUnderscoresAndCriteriaPickKinds) {
  NameSource source({{"_alpha", SymbolType::Function},
                     {"Alpha2", SymbolType::Variable},
                     {"beta", SymbolType::Macro},
                     {"BETA_X", SymbolType::Function},
                     {"gamma", SymbolType::Class}});
  // The criteria hold one bit for each SymbolType.
  const uint32_t functions = 1u << static_cast<int>(SymbolType::Function);
  const uint32_t macrosAndClasses =
      1u << static_cast<int>(SymbolType::Macro) | 1u << static_cast<int>(SymbolType::Class);
  struct Case {
    const char* prefix;
    uint32_t criteria;
    std::vector<uint32_t> shown;
  };
  // "_al" matches both _alpha and Alpha2 because case and underscores are ignored; "beta" with
  // only functions gives BETA_X but not the macro beta; adding kCriteriaAll brings back every
  // kind; zero criteria or an unmatched prefix list nothing.
  for (const Case& c : std::vector<Case>{{"", kCriteriaAll, {0, 1, 2, 3, 4}},
                                         {"al", kCriteriaAll, {0, 1}},
                                         {"AL", kCriteriaAll, {0, 1}},
                                         {"_al", kCriteriaAll, {0, 1}},
                                         {"beta", functions, {3}},
                                         {"beta", functions | kCriteriaAll, {2, 3}},
                                         {"", macrosAndClasses, {2, 4}},
                                         {"", 0, {}},
                                         {"z", kCriteriaAll, {}}})
    EXPECT_EQ(FilterSymbols(source, c.prefix, c.criteria), c.shown)
        << c.prefix << " " << c.criteria;

  // Typing into a large index finds the range by halving: it reads a few names, not all.
  std::vector<std::pair<std::string, SymbolType>> many;
  // The names run from sym000000 to sym199999, so they are already sorted; odd numbers are
  // functions and even numbers are macros.
  for (int i = 0; i < 200000; ++i)
    many.push_back({Format("sym%06d", i), i % 2 ? SymbolType::Function : SymbolType::Macro});
  NameSource large(std::move(many));
  // "sym12345" matches sym123450 to sym123459, ten names, and the functions among them are the
  // five odd ones.
  EXPECT_EQ(FilterSymbols(large, "sym12345", functions).size(), 5u);  // 123451 .. 123459
  // Halving over 200000 names needs about 18 reads for each end of the range, which is far below
  // the limit of 100.
  EXPECT_LT(large.nameReads, 100);
}

// Filtering, criteria, List, Insert Name, Insert w/Args, Jump, Info.., References, an empty list
// and an unparsed file, all tried in the browser for the current file.
TEST_F(LookupCommandsTest, BrowseLocalSymbolsFiltersAsTypedAndEachButtonDoesItsPart) {
  const std::string src =
      Write("shapes.c", "int box_area;\nint box_width(int w, int h) { return w; }\nint circle;\n");
  DocumentWindow* w = OpenFile(src);
  const char* title = "Browse Local File Symbols";
  auto rows = [](Dialog& d) {
    std::vector<std::string> names;
    const int list = d.IndexOf(11);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) {
      const std::string row = d.ItemText(list, i);
      // Each row is tab separated with the name first, so only the name is compared.
      names.push_back(row.substr(0, row.find('\t')));
    }
    return names;
  };
  auto named = [](Dialog& d, const std::string& name) {
    // Criteria boxes are found by their control name, not by id.
    for (int i = 0; i < d.controlCount(); ++i)
      if (d.ControlName(i) == name) return i;
    return -1;
  };
  // The list narrows with every key and with the Criteria; the criteria are kept.
  std::vector<std::vector<std::string>> seen;
  Script([&](Dialog& d) {
    // The field starts with the word at the caret, "int", and no symbol has that name.
    seen.push_back(rows(d));  // the word at the caret: "int", no symbol
    d.UserSetText(d.IndexOf(10), "");
    seen.push_back(rows(d));
    d.UserSetText(d.IndexOf(10), "b");
    seen.push_back(rows(d));
    // "BOX_W" still finds box_width because case is ignored.
    d.UserSetText(d.IndexOf(10), "BOX_W");
    seen.push_back(rows(d));
    d.UserSetText(d.IndexOf(10), "");
    // Clicking All turns off the whole set, and Variable then turns on variables alone, so the
    // fifth list holds the two variables and the choice is kept in app().symbolCriteria.
    d.Notify(named(d, "All"), ControlNotice::Clicked);
    d.Notify(named(d, "Variable"), ControlNotice::Clicked);
    seen.push_back(rows(d));
    d.Escape();
  });
  EXPECT_FALSE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{},
                                                         {"box_area", "box_width", "circle"},
                                                         {"box_area", "box_width"},
                                                         {"box_width"},
                                                         {"box_area", "circle"}}));
  EXPECT_EQ(app().symbolCriteria, 1u << static_cast<int>(SymbolType::Variable));
  // The criteria are restored so that the later runs list every kind.
  app().symbolCriteria = kCriteriaAll;

  // List writes the shown symbols into SYMLIST.TXT.
  Expect(title, {"set Symbol = box", "press List"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  FileBuffer* list = FindFileBuffer(dir_.File("SYMLIST.TXT"));
  ASSERT_NE(list, nullptr);
  // Three lines: a heading and the two symbols that start with "box".
  EXPECT_EQ(Lines(*list).size(), 3u);

  // Insert Name and Insert w/Args type at the caret of the current window.
  app().windows.Activate(w);
  // The caret is at column 0 of "int circle;", so the inserted text goes before "int".
  Caret(w, 2, 0);
  Expect(title, {"set Symbol = circ", "press Insert Name"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  Caret(w, 2, 0);
  // "#23" presses that button by its number; it is the one that types the name with its arguments.
  Expect(title, {"set Symbol = box_w", "press #23"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  std::string line;
  ASSERT_TRUE(GetLineBytes(w->Buffer(), 2, line));
  // Both texts are typed at column 0, so the second one, box_width with its arguments, ends up
  // before "circle".
  EXPECT_EQ(line, "box_width(int w, int h)circleint circle;");

  // Jump selects the name; Info.. shows Symbol Info without ending the browser, and its Jump
  // ends it with a jump; References reports the absent feature.
  Expect(title, {"set Symbol = box_a", "press Jump"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_EQ(w->selection.range.lnFirst, 0);
  EXPECT_EQ(w->selection.range.ichFirst, 4u);
  Expect(title, {"set Symbol = circle", "press Info"});
  Expect(kSymbolInfoTitle, {"press Jump"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_EQ(w->selection.range.lnFirst, 2);
  Expect(title, {"press References"});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_TRUE(Said("info: Command not").empty());
  EXPECT_NE(app().windows.currentBuffer()->flags & kBufSearchResults, 0u);

  // Nothing listed: Jump is disabled, and the dialog stays until it is closed.
  Expect(title, {"set Symbol = nothing", "press Jump", "escape"});
  // With the list empty, Jump does nothing, so only Escape ends the dialog, and the run gives
  // false.
  EXPECT_FALSE(Run(kCmdBrowseLocalFileSymbols));

  const std::string notes = Write("notes.txt", "plain words\n");
  OpenFile(notes);
  // A .txt file has no parser set up, so the browser is not shown and the message is said instead.
  EXPECT_FALSE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_EQ(Said("info: The current"),
            std::vector<std::string>{"info: " + std::string(kMsgNotSetupToParse)});
}

TEST_F(LookupCommandsTest, BrowseGlobalSymbolsListsTheProjectIndexAndJumps) {
  const std::string util = Write("util.c", "int calc(int v)\n{\n  return v;\n}\nint _Calm;\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");
  SetCurrentProject(MakeProject("APP", {util, main}));
  OpenFile(main);
  std::vector<std::string> listed;
  Script([&](Dialog& d) {
    // "cal" matches both calc and _Calm, since underscores and letter case are ignored.
    d.UserSetText(d.IndexOf(10), "cal");
    const int list = d.IndexOf(11);
    for (int32_t i = 0; i < d.ItemCount(list); ++i) listed.push_back(d.ItemText(list, i));
    d.UserSelect(list, 1);
    d.PressDefault();  // Jump
  });
  EXPECT_TRUE(Run(kCmdBrowseGlobalSymbols));
  // Global rows add the kind and the file's name relative to the project.
  EXPECT_EQ(listed,
            (std::vector<std::string>{"calc\tFunction\tutil.c", "_Calm\tVariable\tutil.c"}));
  EXPECT_EQ(app().windows.currentBuffer()->name, util);
  EXPECT_EQ(app().windows.current()->selection.range.lnFirst, 4);
}

TEST_F(LookupCommandsTest, TheJumpRecorderHearsWhereAJumpLeftAndWhereItLanded) {
  const std::string src = Write("rec.c", "int target;\nint main(void)\n{\n  return target;\n}\n");
  DocumentWindow* w = OpenFile(src);
  std::vector<std::pair<int32_t, uint32_t>> heard;
  SetJumpRecorder([&](FileBuffer&, int32_t line, uint32_t index) {
    heard.push_back({line, index});
  });
  // Column 10 of "  return target;" is inside target.
  Caret(w, 3, 10);
  EXPECT_TRUE(Run(kCmdJumpToDefinition));
  EXPECT_EQ(heard, (std::vector<std::pair<int32_t, uint32_t>>{{3, 10}, {0, 4}}));
}

TEST_F(LookupCommandsTest, TheCommandLineJumpOpensTheDefinitionOfTheNamedSymbol) {
  const std::string util = Write("util.c", "\nint calc(int v)\n{\n  return v;\n}\n");
  SetCurrentProject(MakeProject("APP", {util}));
  app().projects->JumpToSymbol(app(), "calc");
  ASSERT_NE(app().windows.current(), nullptr);
  EXPECT_EQ(app().windows.currentBuffer()->name, util);
  EXPECT_EQ(app().windows.current()->selection.range.lnFirst, 1);
}

}  // namespace
}  // namespace codalith
