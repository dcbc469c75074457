// The HTML parser.

#include "parse/html_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "parse/line_source.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "symbol_extents.h"

namespace codalith {
namespace {

// Holds the parser's success flag with a symbol list made for the Html language; Extents renders
// that list as one string for comparison.
struct Parsed {
  bool ok = false;
  SymbolList list{Language::Html};
  std::string Extents() const { return SymbolExtents(list); }
};

Parsed Parse(const std::string& text) {
  Parsed p;
  TextLines lines(text);
  p.ok = ParseHtml(p.list, lines, nullptr);
  return p;
}

// Each entry is the upper-cased tag with its inner text, joined across nested tags such as em, and
// the element's first and last line. So the h2 spans 2-3 and the div, whose tag crosses a line
// break, spans 4-5. Entries appear sorted by name.
TEST(HtmlParser, TagsGiveLabelsByKind) {
  const Parsed p = Parse(
      "<Title>My Page</TITLE>\n"                  // 0
      "<b>bold</b> <i>it</i> <br> <img src=x>\n"  // 1: nothing
      "<h2 class=\"k\">Keys, <em>and</em>\n"      // 2
      "more</h2>\n"                               // 3
      "<div\n"                                    // 4
      " id=x>\n"                                  // 5
      "<p>// not a comment: a, b\n"               // 6
      "<li>Ctrl+S <a href=\"s\">saves</a>\n"      // 7
      "<!-- note --></body>\n");                  // 8: comments and closing tags: nothing
  ASSERT_TRUE(p.ok);
  for (const ParsedSymbol& s : p.list.elements()) {
    EXPECT_EQ(s.Type(), static_cast<uint8_t>(SymbolType::Label)) << s.name;
  }
  EXPECT_EQ(p.Extents(),
            "DIV 4-5;H2: Keys, and more 2-3;LI: Ctrl+S 7-7;P: // not a comment: a, b 6-6;"
            "TITLE: My Page 0-0;");
}

// The kept name is 63 characters: "H1: " (4), thirty a's, a space, and 28 of the forty b's. The
// title with no closing tag adds no symbol.
TEST(HtmlParser, LongTextIsCutAndAnUnclosedElementGivesNothing) {
  const Parsed p = Parse("<h1>" + std::string(30, 'a') + " " + std::string(40, 'b') + "</h1>\n" +
                         "<title>never closed\n");
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.list.size(), 1u);
  EXPECT_EQ(p.list[0].name, "H1: " + std::string(30, 'a') + " " + std::string(28, 'b'));
}

}  // namespace
}  // namespace codalith
