// The parser of editor macro files.

#include "parse/macro_file_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/line_source.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

struct Parsed {
  bool ok = false;
  SymbolList list{Language::EditorMacro};
};

// No input check is passed, so this parse is never polled for pending input.
Parsed Parse(const std::string& text) {
  Parsed p;
  TextLines lines(text);
  p.ok = ParseMacroFile(p.list, lines, nullptr);
  return p;
}

TEST(MacroFileParser, EveryDefinitionIsAnEditorMacroWithItsExtentAndExtraWord) {
  Parsed p = Parse(
      "// helpers\n"
      "macro Foo(a, b)\n"
      "{\n"
      "    if a { b = \"}\" }  /* } */\n"
      "}\n"
      "  MACRO Bar() { return 1 }\n"
      "Macro baz (x y z) {\n"
      "}\n");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.list.size(), 3u);
  auto check = [&](const char* name, std::size_t lnFirst, std::size_t lines, std::size_t ichName,
                   std::size_t column, std::size_t params) {
    const std::optional<std::size_t> at = p.list.Find(name);
    ASSERT_TRUE(at) << name;
    const ParsedSymbol& s = p.list[*at];
    EXPECT_EQ(s.Type(), static_cast<uint8_t>(SymbolType::EditorMacro)) << name;
    EXPECT_EQ(s.lnFirst, lnFirst) << name;
    EXPECT_EQ(s.lineCount, lines) << name;
    EXPECT_EQ(s.lnName, lnFirst) << name;
    EXPECT_EQ(s.ichName, ichName) << name;
    EXPECT_EQ(MacroColumnOf(s.extra), column) << name;
    EXPECT_EQ(MacroParamCountOf(s.extra), params) << name;
  };
  check("Foo", 1, 4, 6, 0, 2);
  check("Bar", 5, 1, 8, 2, 0);
  check("baz", 6, 2, 6, 0, 3);
}

TEST(MacroFileParser, TheEndOfTheTextEndsWellAndBadFormsFail) {
  Parsed cut = Parse("macro Done() { }\nmacro Cut(a) {\n  x = 1\n");
  // Text that ends inside a macro body still succeeds, listing only the finished macro, and empty
  // text succeeds with nothing.
  EXPECT_TRUE(cut.ok);
  ASSERT_EQ(cut.list.size(), 1u);
  EXPECT_EQ(cut.list[0].name, "Done");
  EXPECT_FALSE(Parse("macro NoParen {\n}\n").ok);
  EXPECT_FALSE(Parse("macro NoBrace() x = 1\n").ok);
  EXPECT_FALSE(Parse("macro ( ) { }\n").ok);
  EXPECT_TRUE(Parse("").ok);
}

}  // namespace
}  // namespace codalith
