// The assembler parser.

#include "parse/assembler_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parse/line_source.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"

namespace codalith {
namespace {

// One source line, the symbol it must give (nullptr for none), its type and the column where its
// name starts.
struct LineCase {
  const char* line;
  const char* name;  // nullptr: the line gives no symbol
  SymbolType type;
  std::size_t ichName;
};

// A name needs a directive word after it. A comment, an unknown word such as procedure or nothing
// at all gives no symbol, and neither does a label followed by proc. cProc takes the next word as
// a function name only when a comma follows it outside a comment, and the name then starts at
// column 6 after either a blank or a tab.
TEST(AssemblerParser, EachLineGivesAtMostOneOneLineSymbol) {
  const LineCase cases[] = {
      {"Start proc near", "Start", SymbolType::Function, 0},
      {"Start PROC", "Start", SymbolType::Function, 0},
      {"count dw 0", "count", SymbolType::Variable, 0},
      {"count: dw 0", "count", SymbolType::Variable, 0},
      {"  count::\tDB 1", "count", SymbolType::Variable, 2},
      {"MAXLEN equ 80", "MAXLEN", SymbolType::Constant, 0},
      {"MAXLEN = 80", "MAXLEN", SymbolType::Constant, 0},
      {"Twice macro x", "Twice", SymbolType::Macro, 0},
      {"Point struc", "Point", SymbolType::Struct, 0},
      {"; MAXLEN equ 80", nullptr, {}, 0},
      {"Start ; proc", nullptr, {}, 0},
      {"Start procedure", nullptr, {}, 0},
      {"Start", nullptr, {}, 0},
      {"label: proc", nullptr, {}, 0},
      {"cProc ReadByte, <PUBLIC>", "ReadByte", SymbolType::Function, 6},
      {"cProc\tReadByte ,<>", "ReadByte", SymbolType::Function, 6},
      {"cProc NoComma", nullptr, {}, 0},
      {"cProc NoComma ; , here", nullptr, {}, 0},
  };
  for (const LineCase& c : cases) {
    SymbolList list(Language::Assembly);
    TextLines lines(std::string("\n") + c.line + "\n");
    ASSERT_TRUE(ParseAssembler(list, lines, nullptr)) << c.line;
    if (c.name == nullptr) {
      EXPECT_TRUE(list.empty()) << c.line;
      continue;
    }
    ASSERT_EQ(list.size(), 1u) << c.line;
    const ParsedSymbol& s = list[0];
    EXPECT_EQ(s.name, c.name) << c.line;
    EXPECT_EQ(s.Type(), static_cast<uint8_t>(c.type)) << c.line;
    EXPECT_EQ(s.lnFirst, 1u) << c.line;
    EXPECT_EQ(s.lineCount, 1u) << c.line;
    EXPECT_EQ(s.lnName, 1u) << c.line;
    EXPECT_EQ(s.ichName, c.ichName) << c.line;
  }
}

TEST(AssemblerParser, PendingInputEndsABackgroundParseAsFailed) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "V" + std::to_string(i) + " dw 0\n";
  TextLines lines(text);
  SymbolList list(Language::Assembly);
  int polls = 0;
  // The parse stops as soon as the poll returns true, returns false and keeps the 99 symbols read
  // before that.
  EXPECT_FALSE(ParseAssembler(list, lines, [&] { return ++polls == 2; }));
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(list.size(), 99u);  // polled after lines 49 and 99, before reading them
}

}  // namespace
}  // namespace codalith
