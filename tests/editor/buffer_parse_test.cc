// Symbol lists of open buffers: parsed by their document type, stale after an edit, and
// brought up to date by the idle work.

#include "editor/buffer_parse.h"

#include <gtest/gtest.h>

#include "core/main_loop.h"
#include "editor/editing_fixture.h"

namespace codalith {
namespace {

class BufferParseTest : public EditingTest {
 protected:
  std::vector<std::string> Names(FileBuffer& b) {
    std::vector<std::string> out;
    if (SymbolsOf(b).list)
      for (size_t i = 0; i < SymbolsOf(b).list->size(); ++i)
        out.push_back(std::string((*SymbolsOf(b).list)[i].name));
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(BufferParseTest, ChangedBuffersAreParsedAgainInIdleTime) {
  DocumentWindow* w = Open("int first(void) { return 0; }\n#define LIMIT 3\nint second;\n", "a.c");
  FileBuffer& b = w->Buffer();
  EXPECT_TRUE(SymbolsStale(b));
  EXPECT_EQ(ReparseBuffer(app(), b, /*background=*/false), ParseOutcome::Parsed);
  EXPECT_EQ(Names(b), (std::vector<std::string>{"LIMIT", "first", "second"}));
  EXPECT_FALSE(SymbolsStale(b));

  Caret(w, 0, 0);
  ASSERT_TRUE(Run(kCmdCutLine));
  EXPECT_TRUE(SymbolsStale(b));

  // Not before half a second of quiet; then the idle work parses the window's buffer.
  App& a = app();
  a.state = AppState::Running;
  a.lastActionMs = fx_->clock.NowMs();
  fx_->clock.Advance(300);
  a.loop->RunIdleWork();
  EXPECT_TRUE(SymbolsStale(b));
  fx_->clock.Advance(300);
  a.loop->RunIdleWork();
  EXPECT_FALSE(SymbolsStale(b));
  EXPECT_EQ(Names(b), (std::vector<std::string>{"LIMIT", "second"}));
}

// The results buffer is parsed as search results: each block is a symbol named by its pattern.
TEST_F(BufferParseTest, TheResultsBufferIsParsedAsSearchResults) {
  DocumentWindow* w = Open(
      "---- alpha Matches (1) ----\na.c:1:alpha\n---- beta gamma Matches (1) ----\nb.c:2:beta\n",
      "SEARCH.OUT");
  FileBuffer& b = w->Buffer();
  b.flags |= kBufSearchResults;
  ASSERT_EQ(ReparseBuffer(app(), b, /*background=*/false), ParseOutcome::Parsed);
  EXPECT_EQ(Names(b), (std::vector<std::string>{"alpha", "beta gamma"}));
}

TEST_F(BufferParseTest, CustomTagPatternsUseTheProgramsPatternEngine) {
  PatternCompiler compile = ProgramPatternCompiler();
  auto matcher = compile("^label \\([a-z]*\\)");
  ASSERT_TRUE(matcher);
  auto hit = (*matcher)("label alpha:");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->first, 6u);
  EXPECT_EQ(hit->second, 5u);
  EXPECT_FALSE((*matcher)("no label here"));
  EXPECT_FALSE(compile("\\(unclosed["));
}

// The patterns of the default document types, run by the program's engine (which never
// backtracks), find the tags of their files.
TEST_F(BufferParseTest, DefaultCustomPatternsFindTheirTags) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> tags;
  } cases[] = {
      {"x.mak",
       "all: prog\nprog: main.o util.o\n\tcc -o prog main.o\nclean:\n\trm prog\n",
       {"all", "clean", "prog"}},
      {"y.mak", "CFLAGS = -O2\n.c.o:\n\t$(CC) -c $<\n", {}},
      {"x.bat", "@echo off\n:start\ngoto end\n:end\n", {"end", "start"}},
      {"x.ini", "[first]\nkey=value\n[second]\n", {"first", "second"}},
  };
  for (const auto& c : cases) {
    FileBuffer& b = Open(c.text, c.name)->Buffer();
    EXPECT_EQ(ReparseBuffer(app(), b, /*background=*/false), ParseOutcome::Parsed) << c.text;
    EXPECT_EQ(Names(b), c.tags) << c.text;
  }
}

}  // namespace
}  // namespace codalith
