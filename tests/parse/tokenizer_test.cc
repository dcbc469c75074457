/*
 * Checks Tokenizer, the line-by-line token reader: how it splits text into operators, words,
 * numbers, strings, comments and directive lines, and where each token sits. Further tests cover
 * the ten-token unget ring and positions saved and restored across lines and sources. Errors go
 * through an optional callback that sees every token and whose answer decides whether an error
 * stops the reader; input polling and line limits are covered as well. A final test feeds random
 * bytes and checks every token against its line.
 */
#include "parse/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace codalith {
namespace {

using Tokens = std::vector<std::string>;

// A source like the line store: every Line() call overwrites one shared buffer, so a reader that
// kept an old view would see another line's text.
class ScratchLines : public LineSource {
 public:
  explicit ScratchLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::size_t LineCount() const override { return lines_.size(); }
  std::string_view Line(std::size_t i) override {
    buffer_ = lines_[i];
    return buffer_;
  }

 private:
  std::vector<std::string> lines_;
  std::string buffer_;
};

// The one Token is reused for every call, so each text is copied into a string before the next
// read.
Tokens ReadAll(Tokenizer& t) {
  Tokens out;
  Token token;
  while (t.NextToken(token)) out.emplace_back(token.Text());
  return out;
}

Tokens TokensOf(const std::string& text, uint32_t flags = Tokenizer::kCComments) {
  TextLines lines(text);
  Tokenizer t(lines);
  t.SetFlags(flags);
  return ReadAll(t);
}

TEST(Tokenizer, SplitsOperators) {
  const struct {
    const char* in;
    Tokens tokens;
  } cases[] = {
      {"a+=b", {"a", "+=", "b"}},
      {"a++", {"a", "+", "+"}},
      {"a--b", {"a", "-", "-", "b"}},
      {"x->y", {"x", "->", "y"}},
      {"i<<=2", {"i", "<<=", "2"}},
      {"i>>2", {"i", ">>", "2"}},
      {"a>>>=b", {"a", ">>", ">=", "b"}},
      {"a<=b!=c==d", {"a", "<=", "b", "!=", "c", "==", "d"}},
      {"a&&b&=c&d", {"a", "&&", "b", "&=", "c", "&", "d"}},
      {"a||b|=c|d", {"a", "||", "b", "|=", "c", "|", "d"}},
      {"a*=b*c", {"a", "*=", "b", "*", "c"}},
      {"a/=b", {"a", "/=", "b"}},
      {"a%=b^=c", {"a", "%", "=", "b", "^", "=", "c"}},
      {"A::B:c", {"A", "::", "B", ":", "c"}},
      {"f(int, ...);", {"f", "(", "int", ",", "...", ")", ";"}},
      {"a.b..c", {"a", ".", "b", "..", "c"}},
      {"std::vector<int>> v;", {"std", "::", "vector", "<", "int", ">>", "v", ";"}},
      {"~Foo $x _y a~b", {"~Foo", "$x", "_y", "a~b"}},
      {"@Override public", {"@", "Override", "public"}},
  };
  // Only listed pairs and triples join: "++" splits, ">>>=" reads as ">>" then ">=", and "%="
  // stays apart. "..." and ".." are single tokens, and "int>>" gives ">>". A "~" or "$" stays part
  // of its word, while "@" stands alone.
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.in), c.tokens) << c.in;
}

TEST(Tokenizer, NumbersAreWords) {
  const struct {
    const char* in;
    Tokens tokens;
  } cases[] = {
      {"0x1F 12L 077", {"0x1F", "12L", "077"}},
      {"1.5", {"1", ".", "5"}},
      {"1e+5f", {"1e", "+", "5f"}},
      {"-1", {"-", "1"}},
  };
  // A number is read as a word of letters and digits, so a dot or sign ends it and a minus is a
  // token of its own.
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.in), c.tokens) << c.in;
}

TEST(Tokenizer, StringsAndCharacterLiterals) {
  const struct {
    const char* in;
    Tokens tokens;
  } cases[] = {
      {R"(s = "a\"b" ;)", {"s", "=", R"("a\"b")", ";"}},
      {R"(x "" y)", {"x", R"("")", "y"}},
      {R"("a\\" b)", {R"("a\\")", "b"}},
      {"\"open to the end\nnext", {"\"open to the end", "next"}},
      {R"("a // not a comment" b)", {R"("a // not a comment")", "b"}},
      {R"('\n')", {R"('\n')"}},
      {R"('\'')", {R"('\'')"}},
      {"'a' 'ab'", {"'a'", "'", "ab", "'"}},
      {"x = '", {"x", "=", "'"}},
      {R"(c == '"')", {"c", "==", R"('"')"}},
  };
  // A backslash escapes the next character, an unclosed string runs to the end of its line, and
  // "//" inside a string is text. A quote opens a character literal only for one character or
  // escape, so "'ab'" falls back to a quote, a word and a quote.
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.in), c.tokens) << c.in;
  // StringEnd gives the index of the closing quote: in "ab\"c" that is 6, past the escaped one; an
  // escaped last quote or empty text gives npos.
  EXPECT_EQ(StringEnd(R"("ab\"c" d)"), 6u);
  EXPECT_EQ(StringEnd(R"('x')"), 2u);
  EXPECT_EQ(StringEnd(R"("ab\")"), std::string_view::npos);
  EXPECT_EQ(StringEnd(""), std::string_view::npos);
}

TEST(Tokenizer, Comments) {
  const struct {
    const char* in;
    Tokens tokens;
  } cases[] = {
      {"a // b c\nd", {"a", "d"}},
      {"a /* b */ c", {"a", "c"}},
      {"/* one\n two\n three */ x", {"x"}},
      {"/*/ still */ y", {"y"}},
      {"a /**/ b", {"a", "b"}},
      {"a/b", {"a", "/", "b"}},
      {"x */ y", {"x", "*/", "y"}},
      {"a /* c1 */ /* c2\n\n\n */ b // end", {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.in), c.tokens) << c.in;
  EXPECT_EQ(TokensOf("a // b /* c", 0), (Tokens{"a", "//", "b", "/*", "c"}));
}

TEST(Tokenizer, PreprocessorLinesAndContinuations) {
  // Outside that mode a directive is tokenized like any text, and the backslash of a continuation
  // is a token of its own.
  EXPECT_EQ(
      TokensOf("#include <stdio.h>\n#  define MAX(a,b) \\\n  ((a)>(b))"),
      (Tokens{"#", "include", "<",  "stdio", ".", "h", ">", "#", "define", "MAX", "(", "a", ",",
              "b", ")",       "\\", "(",     "(", "a", ")", ">", "(",      "b",   ")", ")"}));
  // Inside `#` lines mode a `#` ends its line, so directives drop out of the scan.
  TextLines lines("A,\n#if X\n  B = 2,\n#endif\nC # trailing\nD");
  Tokenizer t(lines);
  t.EnterHashLines();
  EXPECT_EQ(ReadAll(t), (Tokens{"A", ",", "B", "=", "2", ",", "C", "D"}));
  t.LeaveHashLines();
  t.LeaveHashLines();  // never below zero
  t.GoToLine(0);
  EXPECT_EQ(ReadAll(t).size(), 15u);
}

TEST(Tokenizer, BlanksControlBytesAndHighBytes) {
  const struct {
    std::string in;
    Tokens tokens;
  } cases[] = {
      {"\t a \t b\r\n\n   \n\t\nc", {"a", "b", "c"}},
      {std::string("a\0b", 3), {"a", "b"}},
      {"a\rb\x01", {"a", "b"}},
      {"\xC3\xA9t\xC3\xA9 caf\xC3\xA9", {"t\xC3\xA9", "caf\xC3\xA9"}},
      {"x\x7Fy", {"x\x7Fy"}},
  };
  // Blanks, NUL, CR and other control bytes only separate tokens, while DEL is read as part of a
  // word.
  for (const auto& c : cases) EXPECT_EQ(TokensOf(c.in), c.tokens) << c.in;
}

TEST(Tokenizer, SkipsCommasAndSemicolonsInMacroMode) {
  EXPECT_EQ(TokensOf("f(a, b);",
                     Tokenizer::kSkipCommas | Tokenizer::kSkipSemicolons | Tokenizer::kCComments),
            (Tokens{"f", "(", "a", "b", ")"}));
  // The skip flags act separately: with only kSkipCommas the semicolon remains.
  EXPECT_EQ(TokensOf("f(a, b);", Tokenizer::kSkipCommas), (Tokens{"f", "(", "a", "b", ")", ";"}));

  TextLines lines("macro Foo(a, b) {\n  x = \"a,b;c\"; // note\n  Bar(1 2) /* c */ ;\n}\n");
  Tokenizer t(lines);
  t.SetMacroMode();
  // Macro mode skips commas, semicolons and both comment forms, yet a string keeps its commas and
  // semicolons.
  EXPECT_EQ(ReadAll(t), (Tokens{"macro", "Foo", "(", "a", "b", ")", "{", "x", "=", "\"a,b;c\"",
                                "Bar", "(", "1", "2", ")", "}"}));
  EXPECT_TRUE(t.IsEndOfFile());
}

TEST(Tokenizer, TokenPositionsAndCurrentLine) {
  ScratchLines lines({"int  x;", "", "  foo(bar);"});
  Tokenizer t(lines);
  Token token;
  ASSERT_TRUE(t.NextToken(token));
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "x");
  EXPECT_EQ(token.line, 0u);
  // Columns are 0-based byte offsets and the blank line is skipped; after "foo" at column 2,
  // Column() is 5, just past it.
  EXPECT_EQ(token.column, 5u);
  ASSERT_TRUE(t.NextToken(token));
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "foo");
  EXPECT_EQ(token.line, 2u);
  EXPECT_EQ(token.column, 2u);
  EXPECT_EQ(t.LastTokenPosition(), (ReaderPosition{&lines, 2, 2}));
  EXPECT_EQ(t.CurrentLineText(), "  foo(bar);");
  EXPECT_EQ(t.Column(), 5u);
}

TEST(Tokenizer, LongLinesAndLongTokens) {
  const std::string ident(300, 'q');
  TextLines lines(ident + "+y\n\"" + std::string(1000, 's') + "\" z");
  Tokenizer t(lines);
  Token token;
  ASSERT_TRUE(t.NextToken(token));
  // Token text keeps at most 255 bytes ended by a NUL, while fullLength gives the whole length. So
  // "+" is still at its true column 300, and the string with its two quotes measures 1002.
  EXPECT_EQ(token.Text(), std::string(255, 'q'));
  EXPECT_EQ(token.fullLength, 300u);
  EXPECT_EQ(token.text[255], '\0');
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "+");
  EXPECT_EQ(token.column, 300u);
  ASSERT_TRUE(t.NextToken(token));
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.length, 255);
  EXPECT_EQ(token.fullLength, 1002u);
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "z");

  // A 100,000-byte line: every token found, none lost at any fixed column.
  std::string line;
  // With commas skipped, every word and the "end" on the next line must come back; each word holds
  // exactly one 'w', so counting 'w' bytes counts the words.
  for (int i = 0; line.size() < 100000; ++i) line += "w" + std::to_string(i) + ", ";
  std::vector<std::string> lineList = {line, "end"};
  ScratchLines scratch(lineList);
  Tokenizer u(scratch);
  u.SetFlags(Tokenizer::kSkipCommas);
  std::size_t count = 0;
  std::string last;
  while (u.NextToken(token)) {
    ++count;
    last = std::string(token.Text());
  }
  EXPECT_EQ(last, "end");
  std::size_t words = 0;
  for (std::size_t i = 0; i < line.size(); ++i) words += line[i] == 'w';
  EXPECT_EQ(count, words + 1);
}

TEST(Tokenizer, UngetReturnsTheSameTokens) {
  TextLines lines("a b\n\n c /* x */ d\ne f g h i j k l");
  Tokenizer t(lines);
  Token token;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.NextToken(token));
  // Unget(n) steps back over the last n tokens: after a, b and c, one step re-reads c and three go
  // back to a.
  ASSERT_TRUE(t.Unget(1));
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "c");
  ASSERT_TRUE(t.Unget(3));
  EXPECT_EQ(ReadAll(t).front(), "a");

  t.GoToLine(0);
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(t.NextToken(token));
  ASSERT_TRUE(t.Unget(10));  // the ring holds ten: back to the third token
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "c");
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "d");  // the comment is skipped again

  Tokenizer fresh(lines);
  EXPECT_FALSE(fresh.Unget(1));  // nothing read yet
  ASSERT_TRUE(fresh.NextToken(token));
  ASSERT_TRUE(fresh.NextToken(token));
  // After two tokens, a step of three is too far, zero is refused and eleven exceeds the ring. The
  // refused steps leave the reader just past "b", at column 3, and two steps reach the start.
  EXPECT_FALSE(fresh.Unget(3));
  EXPECT_FALSE(fresh.Unget(0));
  EXPECT_FALSE(fresh.Unget(11));
  EXPECT_EQ(fresh.Line(), 0u);
  EXPECT_EQ(fresh.Column(), 3u);  // a refused unget moves nothing
  ASSERT_TRUE(fresh.Unget(2));
  EXPECT_FALSE(fresh.Unget(1));
}

TEST(Tokenizer, SavedPositionsAreExactEvenOnLongLines) {
  std::string line(3000, ' ');
  line.replace(2046, 4, "tok1");
  line += " tok2";
  TextLines lines(line + "\nnext");
  Tokenizer t(lines);
  Token token;
  ASSERT_TRUE(t.NextToken(token));
  ASSERT_EQ(token.column, 2046u);
  // Set, saved and restored positions keep the exact column on a 3000-byte line, so the reader
  // lands on tok1 at column 2046 each time.
  t.SetPosition(0, 2046);
  const ReaderPosition saved = t.SavePosition();
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "tok1");
  ASSERT_TRUE(t.NextToken(token));
  t.RestorePosition(saved);
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "tok1");

  t.SetPosition(0, Tokenizer::kLineEndColumn);  // the start of the next line
  EXPECT_EQ(t.Line(), 1u);
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "next");
  t.SetPosition(1, Tokenizer::kLineEndColumn);
  EXPECT_EQ(t.Line(), 2u);  // at most the line count
  EXPECT_FALSE(t.NextToken(token));
  EXPECT_TRUE(t.IsEndOfFile());
  t.NextLine();
  EXPECT_FALSE(t.NextToken(token));
  EXPECT_EQ(t.Position(), (ReaderPosition{&lines, 2, 0}));
}

TEST(Tokenizer, TwoReadersOverOneSourceKeepTheirOwnLines) {
  ScratchLines lines({"alpha beta", "gamma delta"});
  Tokenizer one(lines);
  Tokenizer two(lines);
  two.GoToLine(1);
  Token a, b;
  ASSERT_TRUE(one.NextToken(a));
  // ScratchLines shares one buffer, yet interleaved reads each return words of their own line.
  ASSERT_TRUE(two.NextToken(b));
  ASSERT_TRUE(one.NextToken(a));
  ASSERT_TRUE(two.NextToken(b));
  EXPECT_EQ(a.Text(), "beta");
  EXPECT_EQ(b.Text(), "delta");
  EXPECT_TRUE(one.Unget(1));  // each keeps its own ring
  ASSERT_TRUE(one.NextToken(a));
  EXPECT_EQ(a.Text(), "beta");
}

TEST(Tokenizer, SwitchingSources) {
  TextLines first("a b");
  TextLines second("x y");
  Tokenizer t(first);
  Token token;
  ASSERT_TRUE(t.NextToken(token));
  const ReaderPosition inFirst = t.SavePosition();
  t.SetPosition(second, 0, 0);
  EXPECT_FALSE(t.Unget(1));  // the ring belongs to the other source
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "x");
  // Restoring a position saved in the first source switches back to it and resumes after "a".
  t.RestorePosition(inFirst);
  ASSERT_TRUE(t.NextToken(token));
  EXPECT_EQ(token.Text(), "b");
  EXPECT_EQ(&t.Source(), &first);
}

struct Recorded {
  std::vector<TokenError> calls;
  bool answer = false;
};

// Records every error other than None and answers with r.answer, which the tokenizer uses to
// decide whether to carry on.
Tokenizer::ErrorCallback Recorder(Recorded& r) {
  return [&r](Tokenizer&, TokenError e) {
    if (e != TokenError::None) r.calls.push_back(e);
    return r.answer;
  };
}

TEST(Tokenizer, EndOfFileErrors) {
  const struct {
    const char* in;
    std::size_t tokens;
  } cases[] = {{"", 0}, {"  \n\t\n", 0}, {"a /* never closed\n\n", 1}, {"a b", 2}};
  for (const auto& c : cases) {
    Recorded r;
    TextLines lines(c.in);
    Tokenizer t(lines, Recorder(r));
    // Every scan ends with exactly one UnexpectedEof report, even on empty or blank text, and an
    // unclosed comment swallows the rest, leaving "a"; Finish then returns false.
    EXPECT_EQ(ReadAll(t).size(), c.tokens) << c.in;
    EXPECT_TRUE(t.IsEndOfFile()) << c.in;
    EXPECT_EQ(TokenErrorText(t.Error()), "unexpected end of file");
    EXPECT_EQ(r.calls, std::vector<TokenError>{TokenError::UnexpectedEof}) << c.in;
    EXPECT_FALSE(t.Finish());
    EXPECT_EQ(t.Line(), lines.LineCount());
  }
}

TEST(Tokenizer, EndOfFileMarkStopsWithoutTheCallback) {
  Recorded r;
  TextLines lines("a \x1A b\nc");
  Tokenizer t(lines, Recorder(r));
  EXPECT_EQ(ReadAll(t), Tokens{"a"});
  EXPECT_TRUE(t.IsEndOfFile());
  EXPECT_TRUE(r.calls.empty());
}

TEST(Tokenizer, CallbackSeesEveryTokenAndDecidesErrors) {
  int none = 0;
  TextLines lines("( x");
  Tokenizer t(lines, [&](Tokenizer&, TokenError e) {
    if (e == TokenError::None) ++none;
    return e == TokenError::Syntax;  // a caller that carries on after syntax errors
  });
  Token token;
  EXPECT_TRUE(t.Expect(token, '('));
  EXPECT_TRUE(t.Expect(token, ')'));  // the callback's answer
  EXPECT_EQ(TokenErrorText(t.Error()), "syntax");
  // The callback also runs with None for each token read, twice here for "(" and "x". Expect(')')
  // meets "x" and raises Syntax, but the callback answers true, so Expect returns true while the
  // error stays recorded.
  EXPECT_EQ(none, 2);

  Recorded r;
  TextLines more("( x ) IF if; y");
  Tokenizer u(more, Recorder(r));
  EXPECT_TRUE(u.IsNext(token, '('));
  EXPECT_FALSE(u.IsNext(token, '('));
  EXPECT_FALSE(u.HasError());
  EXPECT_FALSE(u.Expect(token, '('));
  EXPECT_EQ(r.calls, std::vector<TokenError>{TokenError::Syntax});
  EXPECT_TRUE(u.NextEquals(token, "if"));
  EXPECT_TRUE(u.NextEquals(token, "IF"));
  EXPECT_FALSE(u.NextEquals(token, ";;"));
  EXPECT_TRUE(u.SkipToken());
  // Each call consumes one token whether it matches or not: the second IsNext takes "x" silently,
  // and Expect meets ")" and reports Syntax. NextEquals ignores case and takes "IF" and "if", and
  // the last SkipToken finds the end after "y".
  EXPECT_FALSE(u.SkipToken());
}

TEST(Tokenizer, InterruptionEveryNTokens) {
  int polls = 0;
  TextLines lines("a b c d e f g h i j");
  Tokenizer t(lines);
  t.SetInterruptCheck(3, [&] { return ++polls == 2; });
  EXPECT_EQ(ReadAll(t).size(), 5u);  // polled at tokens 3 and 6; the second poll says stop
  EXPECT_TRUE(t.IsInterrupted());
  EXPECT_EQ(TokenErrorText(t.Error()), "user interrupted");
  t.ClearErrorUnlessInterrupted();
  EXPECT_TRUE(t.IsInterrupted());
  t.ClearError();
  // ClearErrorUnlessInterrupted keeps the interruption while ClearError clears it, and "f", where
  // polling stopped, is not lost. A count of 0 with no callback turns polling off.
  EXPECT_FALSE(t.HasError());
  t.SetInterruptCheck(0, nullptr);
  EXPECT_EQ(t.Flags() & Tokenizer::kInterruptCheck, 0u);
  EXPECT_EQ(ReadAll(t).size(), 5u);  // f..j
  EXPECT_EQ(polls, 2);
}

TEST(Tokenizer, LineLimitBoundsAScan) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "t" + std::to_string(i) + "\n";
  TextLines lines(text);

  Recorded r;
  Tokenizer t(lines, Recorder(r));
  t.SetLineLimitMode(true);
  t.GoToLine(10);
  // SetLineLimit returns the previous limit, 0 meaning none, and the limit counts lines from the
  // current line.
  EXPECT_EQ(t.SetLineLimit(50), 0u);
  EXPECT_EQ(ReadAll(t).size(), 50u);  // lines 10..59
  EXPECT_TRUE(t.IsOverLimit());
  EXPECT_EQ(TokenErrorText(t.Error()), "exceeded probable limits");
  EXPECT_EQ(t.LastTokenPosition().line, 59u);
  EXPECT_EQ(t.SetLineLimit(0), 50u);
  EXPECT_EQ(ReadAll(t).size(), 40u);  // no limit: on to the end
  EXPECT_TRUE(t.IsEndOfFile());

  // With the mode off a limit is only remembered.
  Tokenizer off(lines);
  off.GoToLine(10);
  off.SetLineLimit(5);
  // With the mode off, the limit of 5 is ignored and all 90 remaining lines are read.
  EXPECT_EQ(ReadAll(off).size(), 90u);

  // A callback that answers true lets the scan go on past the limit.
  Recorded lenient;
  lenient.answer = true;
  Tokenizer goes(lines, Recorder(lenient));
  goes.SetLineLimitMode(true);
  goes.SetLineLimit(3);
  EXPECT_EQ(ReadAll(goes).size(), 100u);
  EXPECT_EQ(lenient.calls.front(), TokenError::ExceededLimits);
}

TEST(Tokenizer, GarbageNeverHangsOrOverruns) {
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<unsigned char>(seed >> 16);
  };
  const std::string alphabet =
      "\"'/*\\\n\r\t #,;.<>=!&|:-+\x1A\x00\xFF"
      "ab1";
  // Even rounds draw bytes from a set that often starts or ends tokens, odd rounds from any byte,
  // for texts of up to 2040 bytes. Each text is read under three flag sets with `#` lines mode on,
  // left on in two rounds of three.
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t size = next() * 8;
    for (std::size_t i = 0; i < size; ++i) {
      text += (round % 2) ? static_cast<char>(next()) : alphabet[next() % (alphabet.size() + 1)];
    }
    for (uint32_t flags : {0u, uint32_t{Tokenizer::kCComments}, uint32_t{Tokenizer::kMacroMode}}) {
      TextLines lines(text);
      Tokenizer t(lines);
      t.SetFlags(flags);
      t.EnterHashLines();
      if (round % 3 == 0) t.LeaveHashLines();
      Token token;
      std::size_t count = 0;
      while (t.NextToken(token)) {
        ASSERT_LE(++count, 2 * text.size());  // each byte once, plus the re-reads below
        const std::string_view line = lines.Line(token.line);
        // Each token must lie inside its line and match the line's bytes at its column; every
        // seventh token is ungot once and read again.
        ASSERT_LE(token.column + token.fullLength, line.size());
        ASSERT_EQ(token.Text(), line.substr(token.column, token.length));
        if (count % 7 == 0) {
          ASSERT_TRUE(t.Unget(1));
        }
      }
      // A scan always stops on an error, at least the end of file.
      EXPECT_TRUE(t.HasError());
    }
  }
}

}  // namespace
}  // namespace codalith
