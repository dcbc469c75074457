/*
 * Builds a symbol list from assembler text, one symbol at most per line. ParseAssembler walks the
 * lines in order and hands each one to ParseLine. ParseLine cuts off the comment and tries the
 * cProc form first. Otherwise it reads the first two blank-separated words and lets KindOf
 * classify the second. The symbol goes in through AddSingleLineSymbol with the line number, the
 * cut text and the end offset of its name.
 */
#include "parse/assembler_parser.h"

#include <optional>
#include <string_view>

#include "parse/line_symbols.h"
#include "parse/symbol_type.h"
#include "parse/wildcard.h"

namespace codalith {
namespace {

constexpr std::size_t kPollInterval = 50;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

std::size_t WordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsBlank(text[at])) ++at;
  return at;
}

// The Function named on a `cProc Name, ...` line; nullopt when the line holds no cProc.
std::optional<std::size_t> CProcNameEnd(std::string_view text) {
  // A hit of cProc that is not followed by a blank or tab (as in cProcs) is passed over by
  // searching again one character on. A hit with a blank yields the position of the comma, or npos
  // when no comma follows, and npos still marks the line as a cProc line.
  for (std::size_t at = text.find("cProc"); at != std::string_view::npos;
       at = text.find("cProc", at + 1)) {
    const std::size_t after = at + 5;
    if (after < text.size() && IsBlank(text[after])) return text.find(',', after);
  }
  return std::nullopt;
}

std::optional<SymbolType> KindOf(std::string_view word) {
  struct Row {
    std::string_view word;
    SymbolType type;
  };
  static constexpr Row kRows[] = {
      {"proc", SymbolType::Function}, {"macro", SymbolType::Macro},  {"equ", SymbolType::Constant},
      {"=", SymbolType::Constant},    {"dw", SymbolType::Variable},  {"db", SymbolType::Variable},
      {"dd", SymbolType::Variable},   {"struc", SymbolType::Struct},
  };
  for (const Row& row : kRows) {
    if (EqualIgnoringAsciiCase(word, row.word)) return row.type;
  }
  return std::nullopt;
}

void ParseLine(SymbolList& list, std::size_t ln, std::string_view text) {
  // Everything from the first ; is dropped before any test, so a cProc or keyword inside a comment
  // gives nothing. With no ; present, find returns npos and the whole line is kept.
  text = text.substr(0, text.find(';'));
  if (const std::optional<std::size_t> cproc = CProcNameEnd(text)) {
    if (*cproc != std::string_view::npos)
      AddSingleLineSymbol(list, static_cast<uint8_t>(SymbolType::Function), ln, text, *cproc);
    return;
  }
  const std::size_t firstStart = SkipBlanks(text, 0);
  std::size_t firstEnd = WordEnd(text, firstStart);
  const std::size_t secondStart = SkipBlanks(text, firstEnd);
  const std::size_t secondEnd = WordEnd(text, secondStart);
  // A line with fewer than two words, such as a bare label, gives nothing.
  if (firstStart == firstEnd || secondStart == secondEnd) return;
  const std::optional<SymbolType> kind = KindOf(text.substr(secondStart, secondEnd - secondStart));
  if (!kind) return;
  // Only for variables are trailing colons trimmed, and never past the start of the word: buf: db
  // 0 names buf.
  if (*kind == SymbolType::Variable) {
    while (firstEnd > firstStart && text[firstEnd - 1] == ':') --firstEnd;
  }
  AddSingleLineSymbol(list, static_cast<uint8_t>(*kind), ln, text, firstEnd);
}

}  // namespace

bool ParseAssembler(SymbolList& list, LineSource& source,
                    const std::function<bool()>& inputPending) {
  const std::size_t count = source.LineCount();
  for (std::size_t ln = 0; ln < count; ++ln) {
    if (inputPending && ln % kPollInterval == kPollInterval - 1 && inputPending()) return false;
    ParseLine(list, ln, source.Line(ln));
  }
  return true;
}

}  // namespace codalith
