/*
 * Scans the token stream of an editor macro file for the macro keyword and turns each complete
 * definition into one Editor Macro symbol. Each definition is read as a name, a parenthesized run
 * of parameter tokens and a brace-balanced body. When a token read fails, the tokenizer's
 * end-of-file state decides whether the parse ended cleanly or failed.
 */
#include "parse/macro_file_parser.h"

#include <cctype>

#include "parse/symbol_type.h"
#include "parse/tokenizer.h"

namespace codalith {
namespace {

// The parameter count is stored in the 8 low bits of the extra word, which caps it at 255.
constexpr std::size_t kMaxParamTokens = 255;

bool IsMacroKeyword(const Token& t) {
  if (t.length != 5) return false;
  static constexpr char kWord[] = "macro";
  for (int i = 0; i < 5; ++i) {
    // OR-ing with 0x20 lower-cases ASCII letters, so "MACRO" and "Macro" both match.
    if ((t.text[i] | 0x20) != kWord[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseMacroFile(SymbolList& list, LineSource& source,
                    const std::function<bool()>& inputPending) {
  Tokenizer tz(source);
  tz.SetMacroMode();
  if (inputPending) tz.SetInterruptCheck(50, inputPending);
  // A failed read is the end of the text (success) unless something else went wrong.
  auto endedWell = [&tz] { return tz.IsEndOfFile(); };
  Token t;
  for (;;) {
    if (!tz.NextToken(t)) return endedWell();
    if (!IsMacroKeyword(t)) continue;
    const std::size_t keywordLine = t.line;
    const std::size_t keywordColumn = t.column;
    Token name;
    if (!tz.NextToken(name)) return endedWell();
    const unsigned char first = static_cast<unsigned char>(name.First());
    // The name must start with a letter, digit, underscore or a byte of 0x80 or above; anything
    // else fails the whole parse.
    if (!(std::isalnum(first) || first == '_' || first >= 0x80)) {
      tz.Raise(TokenError::Syntax);
      return false;
    }
    if (!tz.Expect(t, '(')) return endedWell();
    std::size_t paramTokens = 0;
    for (;;) {
      if (!tz.NextToken(t)) return endedWell();
      if (t.Is(')')) break;
      if (++paramTokens > kMaxParamTokens) {
        tz.Raise(TokenError::Syntax);
        return false;
      }
    }
    if (!tz.Expect(t, '{')) return endedWell();
    // Nested braces are counted so that only the matching closing brace ends the body; t then
    // holds that brace, whose line becomes lnLast.
    int depth = 1;
    while (depth > 0) {
      if (!tz.NextToken(t)) return endedWell();
      if (t.Is('{')) ++depth;
      if (t.Is('}')) --depth;
    }
    SymbolSpec s;
    s.name = name.Text();
    s.type = static_cast<uint8_t>(SymbolType::EditorMacro);
    s.lnFirst = keywordLine;
    s.ichFirst = keywordColumn;
    s.lnLast = t.line;
    s.lnName = name.line;
    s.ichName = name.column;
    // A keyword at column 4 with 2 parameter tokens packs to (4 << 16) | 2 = 0x40002.
    s.extra = MacroExtraWord(keywordColumn, paramTokens);
    // Append's result is ignored, so a refused definition does not stop the scan.
    list.Append(s);
  }
}

}  // namespace codalith
