/*
 * Checks ParseBuffer, which chooses a parser from the document type, stores its SymbolList and the
 * number of lines parsed in a BufferSymbols, and reports Parsed, NotParsed, Interrupted or
 * Dropped. It also covers the custom-tag pass, driven by the document type's pattern and polling
 * for input in the background. Finally, RunSymbolsMode prints the symbols of source files as
 * tab-separated lines.
 */
#include "parse/parse_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "parse/c_parser.h"
#include "test_support.h"

namespace codalith {
namespace {

// A fresh table per call gives default types, and the returned copy can be edited, as with the
// broken pattern below, without touching other tests.
DocumentType TypeNamed(const char* name) {
  DocumentTypeTable table;
  return table.Type(table.FindByName(name));
}

TEST(ParseDriver, ChoosesTheParserByDocumentType) {
  TextLines c("int main(void) { return 0; }\n");
  BufferSymbols symbols;
  ParseRequest request;
  std::string status;
  request.status = [&](std::string_view s) { status = s; };
  EXPECT_EQ(ParseBuffer(symbols, c, TypeNamed("C Source File"), request), ParseOutcome::Parsed);
  ASSERT_TRUE(symbols.list);
  EXPECT_EQ(symbols.list->size(), 1u);
  EXPECT_EQ(status, "Parsing Symbols...");
  EXPECT_EQ(symbols.parsedLines, std::optional<std::size_t>(1));
  // Up to date: not parsed again.
  EXPECT_EQ(ParseBuffer(symbols, c, TypeNamed("C Source File"), request), ParseOutcome::NotParsed);

  BufferSymbols plain;
  // A type with no parser, or a scratch buffer even of C source, is not parsed and gets no list.
  EXPECT_EQ(ParseBuffer(plain, c, TypeNamed("Plain Text"), request), ParseOutcome::NotParsed);
  EXPECT_FALSE(plain.list);
  ParseRequest scratch;
  scratch.isScratch = true;
  BufferSymbols s2;
  EXPECT_EQ(ParseBuffer(s2, c, TypeNamed("C Source File"), scratch), ParseOutcome::NotParsed);
}

TEST(ParseDriver, FailedStockParseLeavesAnEmptyList) {
  TextLines runaway("a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1; a=1;\nint f(void);\n");
  BufferSymbols symbols;
  // The C parse fails on this text, yet the outcome is Parsed and the list exists but is empty.
  EXPECT_EQ(ParseBuffer(symbols, runaway, TypeNamed("C Source File"), {}), ParseOutcome::Parsed);
  ASSERT_TRUE(symbols.list);
  EXPECT_TRUE(symbols.list->empty());
}

TEST(ParseDriver, BackgroundParseGivesWayToInput) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "int f" + std::to_string(i) + "(void) { }\n";
  TextLines lines(text);
  BufferSymbols symbols;
  ParseRequest request;
  request.background = true;
  request.inputPending = [] { return true; };
  // Input pending at the first poll interrupts the parse, and a buffer with no earlier list is
  // left without one.
  EXPECT_EQ(ParseBuffer(symbols, lines, TypeNamed("C Source File"), request),
            ParseOutcome::Interrupted);
  EXPECT_FALSE(symbols.list);
}

TEST(ParseDriver, CustomTagPass) {
  std::string text = ":start\necho a\n";
  for (int i = 2; i < 10; ++i) text += "rem\n";
  text += ":end\necho b\n";
  TextLines lines(text);
  BufferSymbols symbols;
  ASSERT_EQ(ParseBuffer(symbols, lines, TypeNamed("Batch File"), {}), ParseOutcome::Parsed);
  const SymbolList& list = *symbols.list;
  ASSERT_EQ(list.size(), 2u);
  const auto start = list.Find("start");
  const auto end = list.Find("end");
  ASSERT_TRUE(start && end);
  EXPECT_EQ(list[*start].Type(), static_cast<uint8_t>(SymbolType::CustomTag));
  EXPECT_EQ(list[*start].lineCount, 10u);
  EXPECT_EQ(list[*end].lnFirst, 10u);
  EXPECT_EQ(list[*end].lineCount, 2u);
  EXPECT_EQ(list[*end].ichName, 1u);

  // A pattern that does not compile drops the list.
  DocumentType broken = TypeNamed("Batch File");
  broken.pattern = "^\\([a-z";
  BufferSymbols dropped;
  dropped.list = std::make_unique<SymbolList>();
  // Dropped releases even the list that was already there.
  EXPECT_EQ(ParseBuffer(dropped, lines, broken, {}), ParseOutcome::Dropped);
  EXPECT_FALSE(dropped.list);
}

TEST(ParseDriver, BackgroundCustomTagPassPollsEveryTenLinesAndKeepsTheOldListOnInput) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += ":l" + std::to_string(i) + "\n";
  TextLines lines(text);
  BufferSymbols symbols;
  ParseRequest request;
  request.background = true;
  int polls = 0;
  request.inputPending = [&] { return ++polls < 0; };
  // The check counts its polls and never reports input, so 25 lines give two polls.
  ASSERT_EQ(ParseBuffer(symbols, lines, TypeNamed("Batch File"), request), ParseOutcome::Parsed);
  EXPECT_EQ(polls, 2);  // before lines 9 and 19
  EXPECT_EQ(symbols.list->size(), 25u);

  TextLines more(text + ":extra\n");
  request.inputPending = [] { return true; };
  // The text changed, so the buffer is parsed again; when input interrupts, the earlier list and
  // its line count of 25 stay.
  EXPECT_EQ(ParseBuffer(symbols, more, TypeNamed("Batch File"), request),
            ParseOutcome::Interrupted);
  ASSERT_TRUE(symbols.list);
  EXPECT_EQ(symbols.list->size(), 25u);
  EXPECT_EQ(symbols.parsedLines, std::optional<std::size_t>(25));
}

TEST(ParseDriver, SymbolsModePrintsOneLinePerSymbol) {
  testing::ScopedTempDir dir;
  const std::string path = dir.File("a.c");
  std::ofstream(path) << "#define N 3\nstruct s { int x; };\nint g(int);\nint f(void)\n{\n}\n";
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(RunSymbolsMode({path, dir.File("missing.c")}, out), 1);
  std::fclose(out);
  const std::string printed(buffer, size);
  std::free(buffer);
  // Each line is name, type name, path and 1-based line, tab-separated, in the list's name order;
  // the missing file adds no line but makes the result 1.
  EXPECT_EQ(printed, "f\tFunction\t" + path + "\t4\n" + "g\tPrototype\t" + path + "\t3\n" +
                         "N\tConstant\t" + path + "\t1\n" + "s\tStruct\t" + path + "\t2\n");
}

}  // namespace
}  // namespace codalith
