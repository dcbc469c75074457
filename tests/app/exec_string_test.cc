#include "app/exec_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace codalith {
namespace {

// Reads the whole string: the items, then "end" or "error".
std::vector<std::string> Read(std::string_view text) {
  ExecuteStringReader reader(text);
  std::vector<std::string> out;
  ExecuteItem item;
  for (;;) {
    switch (reader.Next(item)) {
      case ExecuteStringReader::Step::Item:
        out.push_back(item.name + "|" + item.argument);
        continue;
      case ExecuteStringReader::Step::End:
        out.push_back("end");
        return out;
      case ExecuteStringReader::Step::SyntaxError:
        out.push_back("error");
        return out;
    }
  }
}

using V = std::vector<std::string>;

TEST(ExecuteStringReader, ReadsItemsUntilTheFirstCharacterThatIsNotABracket) {
  const struct {
    const char* in;
    V out;
  } cases[] = {
      {"[OPEN(a.c)][OPEN(b.c)]", {"OPEN|a.c", "OPEN|b.c", "end"}},
      {"[OPEN(a.c)] [OPEN(b.c)]", {"OPEN|a.c", "end"}},
      {"[EXIT()]", {"EXIT|", "end"}},
      {"[open(x.h)]", {"open|x.h", "end"}},
      {"", {"end"}},
      {" [OPEN(a.c)]", {"end"}},
      {"[OPEN(a.c)]trailing", {"OPEN|a.c", "end"}},
      {"[RUNCMD(Save All)]", {"RUNCMD|Save All", "end"}},
      {"[(x)]", {"|x", "end"}},
      // A raw argument runs to the first ")" and may hold quotes and brackets.
      {"[OPEN(a\"b[c])]", {"OPEN|a\"b[c]", "end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.in), c.out) << c.in;
}

TEST(ExecuteStringReader, QuotedArgumentsKeepBlanksParenthesesAndEscapes) {
  const struct {
    const char* in;
    V out;
  } cases[] = {
      {R"([OPEN("my file.c")])", {"OPEN|my file.c", "end"}},
      {R"([OPEN("f(1).c")][CLOSE()])", {"OPEN|f(1).c", "CLOSE|", "end"}},
      {R"([OPEN("a\"b")])", {R"(OPEN|a\"b)", "end"}},
      {R"([OPEN("a\\")])", {R"(OPEN|a\\)", "end"}},
      {R"([OPEN("")])", {"OPEN|", "end"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.in), c.out) << c.in;
}

TEST(ExecuteStringReader, ReportsSyntaxErrors) {
  const struct {
    const char* in;
    V out;
  } cases[] = {
      {"[OPEN(a.c]", {"error"}},
      {"[OPEN a.c]", {"error"}},
      {"[OPEN(a.c)", {"OPEN|a.c", "error"}},  // the "]" is checked before the next item
      {"[OPEN(a.c)x", {"OPEN|a.c", "error"}},
      {R"([OPEN("a.c"x)])", {"error"}},  // closing quote not followed by ")"
      {R"([OPEN("a.c)])", {"error"}},    // no closing quote
      {R"([OPEN("a.c\")])", {"error"}},  // the only quote left is escaped
      {R"([OPEN("a\)", {"error"}},       // backslash at the very end
      {"[OPEN(a.c)][CLOSE(", {"OPEN|a.c", "error"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.in), c.out) << c.in;
}

// A NUL would cut a name or argument short and run another command than the one sent.
TEST(ExecuteStringReader, ANulAnywhereIsASyntaxError) {
  using namespace std::string_literals;
  for (const std::string& in :
       {"[RUNCMD(Save\0 All)]"s, "[OP\0EN(a.c)]"s, "[EXIT()]\0"s, "[OPEN(\"a\0.c\")]"s})
    EXPECT_EQ(Read(in), V{"error"}) << in.size();
}

TEST(SyntaxErrorText, ShowsAShortReadableLine) {
  EXPECT_EQ(SyntaxErrorText("[OPEN(a.c]"), "[OPEN(a.c]");
  EXPECT_EQ(SyntaxErrorText(std::string("[a\0b\n(", 6)), "[a?b?(");
  const std::string longText = "[OPEN(" + std::string(1 << 20, 'x');
  const std::string shown = SyntaxErrorText(longText);
  EXPECT_EQ(shown, longText.substr(0, kSyntaxErrorShownBytes) + "...");
}

TEST(ExecuteStringReader, StopsWhereTheCallerStopsAndStaysFinal) {
  // A command that ends the string leaves the rest unchecked: reading one item of a broken
  // string is not an error.
  ExecuteStringReader reader("[EXIT()]garbage(");
  ExecuteItem item;
  ASSERT_EQ(reader.Next(item), ExecuteStringReader::Step::Item);
  EXPECT_EQ(item.name, "EXIT");

  ExecuteStringReader broken("[OPEN(a.c]");
  EXPECT_EQ(broken.Next(item), ExecuteStringReader::Step::SyntaxError);
  EXPECT_EQ(broken.Next(item), ExecuteStringReader::Step::SyntaxError);
  EXPECT_EQ(item.name, "EXIT");  // untouched by failed steps
}

TEST(DdeCommandNames, AreLookedUpWithoutRegardToCase) {
  const struct {
    const char* name;
    DdeCommand command;
  } cases[] = {
      {"OPEN", DdeCommand::Open},
      {"open", DdeCommand::Open},
      {"Print", DdeCommand::Print},
      {"CLOSE", DdeCommand::Close},
      {"new", DdeCommand::New},
      {"EXIT", DdeCommand::Exit},
      {"quit", DdeCommand::Quit},
      {"INSERT", DdeCommand::Insert},
      {"proj_addfile", DdeCommand::ProjAddFile},
      {"PROJ_REMOVEFILE", DdeCommand::ProjRemoveFile},
      {"LoadClip", DdeCommand::LoadClip},
      {"RUNCMD", DdeCommand::RunCmd},
      {"OPENX", DdeCommand::Unknown},
      {" OPEN", DdeCommand::Unknown},
      {"", DdeCommand::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupDdeCommand(c.name), c.command) << c.name;
}

}  // namespace
}  // namespace codalith
