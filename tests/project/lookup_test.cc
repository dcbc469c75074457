// Jump To Definition and its relatives over open files, the current project, the project
// symbol path and the Base project.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/format.h"
#include "lookup_fixture.h"
#include "project/describe_location.h"
#include "project/find_definitions.h"
#include "project/lookup_commands.h"
#include "project/open_location.h"

namespace codalith {
namespace {

// A window's selection as it is after a command: the file, the line, and the first and limit
// indexes.
struct At {
  std::string file;
  int32_t line;
  uint32_t first;
  uint32_t lim;
  bool operator==(const At&) const = default;
};
// Lets gtest print a place when a comparison fails.
std::ostream& operator<<(std::ostream& os, const At& a) {
  return os << a.file << ":" << a.line << ":" << a.first << "-" << a.lim;
}

class JumpTest : public LookupTest {
 protected:
  // Where the current window's selection is after the command.
  At Here() {
    DocumentWindow* w = app().windows.current();
    // With no window the result is all empty, so it matches no real place.
    if (!w) return {};
    const EditRange& r = w->selection.range;
    return {w->Buffer().name, r.lnFirst, r.ichFirst, r.ichLim};
  }
  At Jump(DocumentWindow* from, int32_t line, uint32_t column) {
    // An earlier jump may have made another window current, so this window is made current first.
    app().windows.Activate(from);
    Caret(from, line, column);
    EXPECT_TRUE(Run(kCmdJumpToDefinition));
    return Here();
  }
  std::vector<std::string> Names(const std::vector<SymbolLocation>& found) {
    std::vector<std::string> out;
    // The test folder and its separator are cut off, so each name is compared as name@file.
    for (const auto& l : found) out.push_back(l.name + "@" + l.file.substr(dir_.path().size() + 1));
    return out;
  }
};

TEST_F(JumpTest, LocalsAndParametersShadowTheGlobalWithoutAsking) {
  const std::string main = Write("main.c",
                                 "int x;\n"
                                 "int f(int a)\n"
                                 "{\n"
                                 "  int x = a;\n"
                                 "  return x + a;\n"
                                 "}\n"
                                 "int g(void)\n"
                                 "{\n"
                                 "  return x;\n"
                                 "}\n");
  SetCurrentProject(MakeProject("APP", {main}));
  DocumentWindow* w = OpenFile(main);
  const struct {
    int32_t line;
    uint32_t column;
    At expected;
  } cases[] = {
      {4, 9, {main, 3, 6, 7}},     // x inside f: the local
      {4, 13, {main, 1, 10, 11}},  // a: the parameter
      {8, 9, {main, 0, 4, 5}},     // x inside g: the global
  };
  for (const auto& c : cases) EXPECT_EQ(Jump(w, c.line, c.column), c.expected) << c.line;
  // A local or a parameter is chosen outright, and no list of definitions is shown.
  EXPECT_TRUE(Said("list: ").empty()) << "no Multiple Definitions";
}

TEST_F(JumpTest, ADefinitionBeatsItsPrototypeAndAPrototypeAloneIsFound) {
  const std::string header = Write("util.h", "int calc(int v);\n");
  const std::string source =
      Write("util.c", "#include \"util.h\"\nint calc(int v)\n{\n  return v;\n}\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");

  const ProjectHandle full = MakeProject("FULL", {header, source, main});
  SetCurrentProject(full);
  DocumentWindow* w = OpenFile(main);
  EXPECT_EQ(Jump(w, 2, 10), (At{source, 1, 4, 8}));
  EXPECT_TRUE(Said("list: ").empty());

  // The header alone: the prototype is the answer.
  CloseAllFiles();
  CloseAllDatabases();
  SetCurrentProject(MakeProject("PROTO", {header, main}));
  w = OpenFile(main);
  EXPECT_EQ(Jump(w, 2, 10), (At{header, 0, 4, 8}));
}

TEST_F(JumpTest, TwoDefinitionsAreOfferedInMultipleDefinitions) {
  const std::string a = Write("a.c", "void f(void)\n{\n}\n");
  const std::string b = Write("b.c", "\n\nvoid f(void)\n{\n}\n");
  const std::string main = Write("main.c", "void g(void)\n{\n  f();\n}\n");
  SetCurrentProject(MakeProject("APP", {a, b, main}));
  DocumentWindow* w = OpenFile(main);

  // The first number of each answer picks the action and the second picks the row, as the comments
  // here show.
  frontend().listAnswers.push_back({0, 1});  // Select the second row
  const At to = Jump(w, 2, 2);
  const auto rows = Said("  ");
  ASSERT_EQ(Said("list: "), std::vector<std::string>{"list: Multiple Definitions"});
  ASSERT_EQ(rows.size(), 2u);
  // Later lines first: b.c's f (line 3) before a.c's (line 1).
  EXPECT_EQ(rows[0], "  1 f - Function in b.c at line 3 (3 lines)");
  EXPECT_EQ(rows[1], "  2 f - Function in a.c at line 1 (3 lines)");
  EXPECT_EQ(to, (At{a, 0, 5, 6}));

  // Info.. on the first row, then Jump in Symbol Info: that row's definition.
  frontend().listAnswers.push_back({1, 0});
  frontend().listAnswers.push_back({1, 0});
  EXPECT_EQ(Jump(w, 2, 2), (At{b, 2, 5, 6}));

  // Cancel leaves the window where it was.
  frontend().listAnswers.push_back({2, 0});
  app().windows.Activate(w);
  Caret(w, 2, 2);
  // Cancel makes the command give false and leaves the caret at (2,2).
  EXPECT_FALSE(Run(kCmdJumpToDefinition));
  EXPECT_EQ(Here(), (At{main, 2, 2, 2}));
}

TEST_F(JumpTest, TheSymbolPathIsSearchedWhenNothingIsFoundOrWhenTheOptionSaysAlways) {
  const std::string appSrc = Write("app.c", "int shared(void) { return 0; }\n");
  const std::string lib =
      Write("lib.c", "int shared(void) { return 1; }\nint libonly(void) { return 2; }\n");
  CloseDatabase(MakeProject("LIB", {lib}));
  SetCurrentProject(MakeProject("APP", {appSrc}));
  // NOSUCH names no project, and the lookup must still go on to LIB.PR.
  app().options.projectSymbolPath = "NOSUCH; LIB.PR";

  auto find = [&](const char* name) {
    return Names(FindDefinitions(LookupScopeOf(app()), RequestForName(name), kLookupQuiet));
  };
  // libonly is only in LIB, so it is found through the path.
  EXPECT_EQ(find("libonly"), std::vector<std::string>{"libonly@lib.c"});
  // shared is found in APP, so the path is not searched at all.
  EXPECT_EQ(find("shared"), std::vector<std::string>{"shared@app.c"});
  app().options.word |= opt::kSearchSymbolPathAlways;
  auto both = find("shared");
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<std::string>{"shared@app.c", "shared@lib.c"}));
  // LIB was opened for the lookup and must be closed again after it.
  EXPECT_EQ(FindOpenProject(dir_.File("LIB")), kNoProject) << "closed again after the lookup";

  // Found on the path only, and jumped to: the file opens from the closed project.
  const std::string main = Write("main.c", "int main(void)\n{\n  return libonly();\n}\n");
  DocumentWindow* w = OpenFile(main);
  EXPECT_EQ(Jump(w, 2, 10), (At{lib, 1, 4, 11}));
  EXPECT_EQ(FindOpenProject(dir_.File("LIB")), kNoProject);
}

TEST_F(JumpTest, TheBaseProjectAnswersLast) {
  const std::string base = Write("base.h", "#define BASE_LIMIT 10\n");
  // BASE is closed, is not current and is not on the path, yet it is still searched last.
  CloseDatabase(MakeProject("BASE", {base}));
  SetCurrentProject(MakeProject("APP", {Write("app.c", "int main(void) { return 0; }\n")}));
  EXPECT_EQ(
      Names(FindDefinitions(LookupScopeOf(app()), RequestForName("BASE_LIMIT"), kLookupQuiet)),
      std::vector<std::string>{"BASE_LIMIT@base.h"});
  EXPECT_TRUE(
      FindDefinitions(LookupScopeOf(app()), RequestForName("nowhere"), kLookupOpenBuffers).empty());
  EXPECT_EQ(Said("info: "), std::vector<std::string>{"info: Symbol not found: nowhere"});
}

TEST_F(JumpTest, ASymbolThatMovedOnDiskIsFoundAtItsNewLine) {
  const std::string util = Write("util.c", "int calc(int v)\n{\n  return v;\n}\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");
  const ProjectHandle h = MakeProject("APP", {util, main});
  SetCurrentProject(h);
  // Changed since the last synchronization: three lines above it now.
  testing::WriteFileBytes(util, "/* a */\n/* b */\n\nint calc(int v)\n{\n  return v;\n}\n");
  DocumentWindow* w = OpenFile(main);
  EXPECT_EQ(Jump(w, 2, 10), (At{util, 3, 4, 8}));

  // A file flagged as needing symbols has them stored before the jump.
  testing::WriteFileBytes(util, "\nint calc(int v)\n{\n  return v;\n}\n");
  CloseAllFiles();
  size_t at = 0;
  // Walks the file index to find util.c's entry, whose record is needed to set its flag.
  while (at < FileCount(h) &&
         FilePath(h, static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, at)))) != util)
    ++at;
  ASSERT_LT(at, FileCount(h));
  // The flag set here marks the file as needing symbols, so they are stored again before the jump.
  ASSERT_TRUE(SetFileFlags(h, static_cast<int32_t>(FileEntryRecord(FileIndexEntry(h, at))), true,
                           std::nullopt));
  w = OpenFile(main);
  EXPECT_EQ(Jump(w, 2, 10), (At{util, 1, 4, 8}));
  SymbolRecord stored;
  ASSERT_TRUE(SymbolRecordAt(h, FindSymbol(h, "calc", -1, 0).position, &stored));
  // The stored record was updated to the new line, and the flag was cleared.
  EXPECT_EQ(stored.lnFirst, 1);
  EXPECT_FALSE(FileIndexEntry(h, at) & kFileNeedsSymbols);
}

TEST_F(JumpTest, ASymbolDeletedOnDiskIsReportedAndItsFileReleased) {
  const std::string util = Write("util.c", "int calc(int v)\n{\n  return v;\n}\n");
  const std::string main = Write("main.c", "int main(void)\n{\n  return calc(1);\n}\n");
  SetCurrentProject(MakeProject("APP", {util, main}));
  testing::WriteFileBytes(util, "int other(int v)\n{\n  return v;\n}\n");
  DocumentWindow* w = OpenFile(main);
  app().windows.Activate(w);
  Caret(w, 2, 10);
  // calc no longer exists in util.c, so the jump fails, says why, frees the buffer it opened and
  // leaves the caret where it was.
  EXPECT_FALSE(Run(kCmdJumpToDefinition));
  EXPECT_EQ(Said("info: "),
            std::vector<std::string>{"info: calc no longer exists in " + util + "."});
  EXPECT_EQ(FindFileBuffer(util), nullptr) << "the buffer opened for the jump is closed again";
  EXPECT_EQ(Here(), (At{main, 2, 10, 10}));
}

TEST_F(JumpTest, LetterCaseOfTheNameDecidesWhichSpellingsAnswer) {
  const std::string src = Write("case.c", "struct Foo { int a; };\nint foo(void) { return 0; }\n");
  SetCurrentProject(MakeProject("APP", {src}));
  const struct {
    const char* name;
    std::vector<std::string> found;
  } cases[] = {
      {"foo", {"Foo@case.c", "foo@case.c"}},
      {"Foo", {"Foo@case.c"}},
      {"FOO", {}},
  };
  for (const auto& c : cases) {
    auto names = Names(FindDefinitions(LookupScopeOf(app()), RequestForName(c.name),
                                       kLookupOpenBuffers | kLookupQuiet));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found) << c.name;
  }
}

TEST_F(JumpTest, FilesOutsideProjectsAreToldApartByPathNotBySpellingOrLine) {
  // Two open files that are no project's, whose names differ only in letter case, each
  // defining f at the same line: two results, not one.
  const std::string upper = Write("Impl.c", "void f(void) { }\n");
  const std::string lower = Write("impl.c", "void f(void) { }\n");
  OpenFile(upper);
  OpenFile(lower);
  auto names = Names(FindDefinitions(LookupScopeOf(app()), RequestForName("f"),
                                     kLookupOpenBuffers | kLookupQuiet));
  std::sort(names.begin(), names.end());
  // The two results differ only in the letter case of their paths, yet both are kept.
  EXPECT_EQ(names, (std::vector<std::string>{"f@Impl.c", "f@impl.c"}));
}

TEST_F(JumpTest, IncludeLinesOpenTheProjectFileOfThatName) {
  const std::string header = Write("shapes.h", "struct Shape { int sides; };\n");
  const std::string main =
      Write("main.c", "#include \"lib/shapes.h\"\nint main(void) { return 0; }\n");
  SetCurrentProject(MakeProject("APP", {header, main}));
  DocumentWindow* w = OpenFile(main);
  // The include names "lib/shapes.h", but only the file's own name is matched, and the jump lands
  // at the start of shapes.h.
  EXPECT_EQ(Jump(w, 0, 3), (At{header, 0, 0, 0}));
}

TEST_F(JumpTest, DescriptionsSayWhatAndWhere) {
  const std::string src = Write("shape.cpp",
                                "int count;\n"
                                "class Shape {\n"
                                "  int Area() { return 0; }\n"
                                "};\n"
                                "int f(int a)\n"
                                "{\n"
                                "  int b = a;\n"
                                "  return b;\n"
                                "}\n");
  SetCurrentProject(MakeProject("APP", {src}));
  auto describe = [&](const char* name, bool openBuffers) {
    auto found = FindDefinitions(LookupScopeOf(app()), RequestForName(name),
                                 kLookupQuiet | (openBuffers ? kLookupOpenBuffers : 0));
    return found.empty() ? std::string("<none>") : DescribeLocation(found.front());
  };
  // Symbols from the project are described by relative paths, while symbols from open buffers use
  // the full path.
  const std::string where = "shape.cpp";  // relative to the project's folder
  EXPECT_EQ(describe("count", false), "Global Variable in " + where + " at line 1 ");
  EXPECT_EQ(describe("Area", false), "Method inside Shape in " + where + " at line 3 ");
  EXPECT_EQ(describe("f", false), "Function in " + where + " at line 5 (5 lines)");

  DocumentWindow* w = OpenFile(src);
  Caret(w, 7, 9);
  LookupRequest r;
  ASSERT_TRUE(BuildLookupRequest(*w, false, &r));
  auto local = FindDefinitions(LookupScopeOf(app()), r, kLookupOpenBuffers | kLookupStopAtLocal);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(DescribeLocation(local.front()), "Local Variable inside f in " + src + " at line 7 ");
  Caret(w, 6, 10);
  ASSERT_TRUE(BuildLookupRequest(*w, false, &r));
  local = FindDefinitions(LookupScopeOf(app()), r, kLookupOpenBuffers | kLookupStopAtLocal);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(DescribeLocation(local.front()), "Parameter inside f in " + src + " at line 5 ");
}

TEST_F(JumpTest, TheSymbolListOfThreeSymbolsHasFourLines) {
  const std::string src =
      Write("three.c", "int alpha;\n\nint beta(void) { return 0; }\n#define GAMMA 3\n");
  const ProjectHandle h = MakeProject("APP", {src});
  SetCurrentProject(h);
  const std::vector<SymbolListRow> rows = ProjectSymbolRows(h);
  ASSERT_TRUE(WriteSymbolListFile(app(), rows));
  FileBuffer* list = FindFileBuffer(dir_.File("SYMLIST.TXT"));
  ASSERT_NE(list, nullptr);
  // Symbol names are padded to 33 columns, files to 32, and lines are shown 1-based.
  auto pad = [](std::string s, size_t n) { return s + std::string(n - s.size(), ' '); };
  const std::vector<std::string> expected = {
      pad("Symbol  ", 33) + " : " + pad("File", 32) + " : Line",
      pad("alpha", 33) + " : " + pad("three.c", 32) + " : 1",
      pad("beta", 33) + " : " + pad("three.c", 32) + " : 3",
      pad("GAMMA", 33) + " : " + pad("three.c", 32) + " : 4",
  };
  EXPECT_EQ(Lines(*list), expected);
  // Writing the list makes its buffer the current one.
  EXPECT_EQ(app().windows.currentBuffer(), list);
  // Long names and paths are cut to their columns.
  EXPECT_EQ(SymbolListLine({std::string(40, 'n'), std::string(40, 'p'), 9}),
            std::string(33, 'n') + " : " + std::string(32, 'p') + " : 10");
}

TEST_F(JumpTest, CompleteSymbolTypesTheFullNameOverTheWord) {
  const std::string src = Write(
      "comp.c", "int compute_total(void) { return 0; }\nint main(void)\n{\n  return comp\n}\n");
  SetCurrentProject(MakeProject("APP", {src}));
  DocumentWindow* w = OpenFile(src);
  const std::string clip = "clipboard text";
  frontend().SetClipboardText(clip);
  // Column 13 is the end of "  return comp"; the whole word is replaced, and the clipboard is left
  // untouched.
  Caret(w, 3, 13);
  EXPECT_TRUE(Run(kCmdCompleteSymbol));
  std::string line;
  ASSERT_TRUE(GetLineBytes(w->Buffer(), 3, line));
  EXPECT_EQ(line, "  return compute_total");
  EXPECT_EQ(frontend().ClipboardText(), clip);

  Caret(w, 2, 0);  // no word
  EXPECT_FALSE(Run(kCmdCompleteSymbol));
}

}  // namespace
}  // namespace codalith
