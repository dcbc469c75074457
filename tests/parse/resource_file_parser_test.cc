// The parser of resource scripts.

#include "parse/resource_file_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parse/line_source.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "symbol_extents.h"

namespace codalith {
namespace {

struct Parsed {
  bool ok = false;
  SymbolList list{Language::ResourceFile};
  std::string Extents() const { return SymbolExtents(list); }
};

Parsed Parse(const std::string& text) {
  Parsed p;
  TextLines lines(text);
  // A null input check means this parse is never interrupted.
  p.ok = ParseResourceFile(p.list, lines, nullptr);
  return p;
}

TEST(ResourceFileParser, BlocksOneLineResourcesAndStringTables) {
  Parsed p = Parse(
      "IDD_ABOUT DIALOG 0, 0, 100, 50\n"       // 0
      "begin\n"                                // 1
      "  CONTROL \"x\", 1, BUTTON, 0 { }\n"    // 2
      "END\n"                                  // 3
      "IDI_APP icon \"app.ico\"\n"             // 4
      "stringtable\n"                          // 5
      "{\n"                                    // 6
      "  IDS_A, \"a\"\n"                       // 7
      "  IDS_B\n"                              // 8: no string, the next line goes on
      "  IDS_C \"c\"\n"                        // 9
      "}\n"                                    // 10
      "IDX_ODD UNKNOWNKIND BEGIN END\n"        // 11: not a block of a known kind
      "IDX_DATA BEGIN IDS_NOT_A_NAME END\n");  // 12: a kind of BEGIN skips the block
  ASSERT_TRUE(p.ok);
  // The order is the list's name order, not text order, which puts STRINGTABLE after its own
  // entries. Keywords match in any case, and braces close blocks as END does. IDS_B gets its own
  // line although it has no string, and the IDX_ lines add nothing.
  EXPECT_EQ(p.Extents(),
            "IDD_ABOUT 0-3;IDI_APP 4-4;IDS_A 7-7;IDS_B 8-8;IDS_C 9-9;STRINGTABLE 5-10;");
  EXPECT_EQ(p.list[0].Type(), static_cast<uint8_t>(SymbolType::Resource));
}

TEST(ResourceFileParser, AnEndInsideAStatementFailsAndOtherSurprisesMoveOn) {
  // Text that ends inside a block fails, and so does a name with no kind after it.
  EXPECT_FALSE(Parse("IDR_MENU MENU\nBEGIN\n  MENUITEM \"x\", 1\n").ok);
  EXPECT_FALSE(Parse("IDI_APP\n").ok);
  std::string far = "STRINGTABLE\n";
  for (int i = 0; i < 120; ++i) far += "\n";
  far += "BEGIN\nIDS_LATE \"x\"\nEND\nIDI_AFTER ICON \"a.ico\"\n";
  const Parsed p = Parse(far);  // no BEGIN within 100 lines: the scan moves on
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.list.Find("IDI_AFTER"));
  EXPECT_FALSE(p.list.Find("STRINGTABLE"));
}

TEST(ResourceFileParser, PendingInputEndsABackgroundParseAsFailed) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "IDI_" + std::to_string(i) + " ICON \"x.ico\"\n";
  TextLines lines(text);
  SymbolList list(Language::ResourceFile);
  // The check reports input at every poll, so the parse returns false.
  EXPECT_FALSE(ParseResourceFile(list, lines, [] { return true; }));
}

}  // namespace
}  // namespace codalith
