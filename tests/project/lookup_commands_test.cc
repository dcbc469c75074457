// The lookup commands' dialogs: Symbol Info, the browsers and their List button, and the seam
// that records jumps.

#include "project/lookup_commands.h"

#include <gtest/gtest.h>

#include "lookup_fixture.h"
#include "project/open_location.h"

namespace codalith {
namespace {

class LookupCommandsTest : public LookupTest {
 protected:
  void TearDown() override {
    SetJumpRecorder({});
    LookupTest::TearDown();
  }
  // The rows of the last list shown with this title.
  std::vector<std::string> LastList(const std::string& title) const {
    std::vector<std::string> rows;
    bool in = false;
    for (const auto& l : frontend().lines) {
      if (l.rfind("list: ", 0) == 0) {
        in = l == "list: " + title;
        if (in) rows.clear();
      } else if (in && l.rfind("  ", 0) == 0) {
        rows.push_back(l.substr(2));
      }
    }
    return rows;
  }
};

TEST_F(LookupCommandsTest, SymbolInfoShowsTheDescriptionAndTheExtentAndReleasesTheFile) {
  const std::string util = Write("util.c", "int calc(int v)\n{\n  return v;\n}\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");
  SetCurrentProject(MakeProject("APP", {util, main}));
  DocumentWindow* w = OpenFile(main);
  Caret(w, 2, 10);
  frontend().listAnswers.push_back({0, 0});  // Close
  EXPECT_FALSE(Run(kCmdSymbolInfo));         // status 2: closed
  EXPECT_EQ(LastList("Symbol Info"),
            (std::vector<std::string>{"Function in " + util + " at line 1 (4 lines)", "",
                                      "int calc(int v)", "{", "  return v;", "}"}));
  EXPECT_EQ(FindFileBuffer(util), nullptr) << "opened only to show it";

  // Leave File Open keeps it; Jump goes there.
  frontend().listAnswers.push_back({3, 0});
  frontend().listAnswers.push_back({0, 0});
  Caret(w, 2, 10);
  Run(kCmdSymbolInfo);
  EXPECT_NE(FindFileBuffer(util), nullptr);
  app().windows.Activate(w);
  frontend().listAnswers.push_back({1, 0});
  EXPECT_TRUE(Run(kCmdSymbolInfo));
  EXPECT_EQ(app().windows.currentBuffer()->name, util);
}

TEST_F(LookupCommandsTest, BrowseLocalSymbolsFiltersByNameAndListsThem) {
  const std::string src =
      Write("shapes.c", "int box_area;\nint box_width(void) { return 1; }\nint circle;\n");
  DocumentWindow* w = OpenFile(src);
  frontend().promptAnswers.push_back("box");
  frontend().listAnswers.push_back({5, 0});  // List
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  const auto rows = LastList("Browse Local File Symbols");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 8), "box_area");
  EXPECT_EQ(rows[1].substr(0, 9), "box_width");
  FileBuffer* list = FindFileBuffer(dir_.File("SYMLIST.TXT"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Lines(*list).size(), 3u);

  // Insert Name types the chosen name at the caret of the current window.
  app().windows.Activate(w);
  Caret(w, 2, 0);
  frontend().promptAnswers.push_back("circ");
  frontend().listAnswers.push_back({4, 0});
  EXPECT_TRUE(Run(kCmdBrowseLocalFileSymbols));
  std::string line;
  ASSERT_TRUE(GetLineBytes(w->Buffer(), 2, line));
  EXPECT_EQ(line, "circleint circle;");

  const std::string notes = Write("notes.txt", "plain words\n");
  OpenFile(notes);
  frontend().promptAnswers.push_back("");
  EXPECT_FALSE(Run(kCmdBrowseLocalFileSymbols));
  EXPECT_EQ(Said("info: The current"),
            std::vector<std::string>{"info: " + std::string(kMsgNotSetupToParse)});
}

TEST_F(LookupCommandsTest, TheJumpRecorderHearsWhereAJumpLeftAndWhereItLanded) {
  const std::string src = Write("rec.c", "int target;\nint main(void)\n{\n  return target;\n}\n");
  DocumentWindow* w = OpenFile(src);
  std::vector<std::pair<int32_t, uint32_t>> heard;
  SetJumpRecorder([&](FileBuffer&, int32_t line, uint32_t index) {
    heard.push_back({line, index});
  });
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
