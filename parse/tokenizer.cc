/*
 * Turns the lines of a LineSource into tokens. A compile-time byte table decides which bytes are
 * skipped and where a word ends, and TokenEnd measures one token from its first byte. NextToken
 * walks lines through LoadLine, drops comments, commas, semicolons and `#` lines as the flags say,
 * then copies the token out. Each returned token's start goes into a ring that Unget rewinds.
 * SetPosition and RestorePosition move the scan, and a change of source drops the line cache and
 * the ring. Failures pass through Raise, which records the error and lets the callback choose the
 * answer.
 */
#include "parse/tokenizer.h"

#include <algorithm>
#include <cstring>

namespace codalith {
namespace {

// Kept out of kSkip so the skip loop in NextToken stops on it; NextToken then reports the end of
// file there without calling the callback.
constexpr unsigned char kEofMark = 26;

// Byte classes, built once. Punctuation is the C locale's: ! through /, : through @, [ through `
// and { through ~.
enum : uint8_t {
  kSkip = 1,     // passed over before a token: blanks, tabs, control bytes, 128..255 (not 26)
  kWordEnd = 2,  // ends a word: blank, tab, control byte, punctuation other than _ $ ~
};

// A 256-entry table filled at compile time and indexed by the unsigned byte, so classifying any
// byte, NUL and 128..255 included, is one lookup.
struct ByteClasses {
  uint8_t bits[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) {
      const bool punct = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') ||
                         (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
      const bool wordPunct = c == '_' || c == '$' || c == '~';
      uint8_t b = 0;
      // Example: a tab (9) and byte 200 get kSkip; byte 26 does not, so it reaches NextToken's
      // end-of-file check.
      if ((c <= ' ' && c != kEofMark) || c >= 128) b |= kSkip;
      // Control bytes end a word as they separate tokens: a stray CR or NUL never becomes part
      // of a name.
      if (c <= ' ' || (punct && !wordPunct)) b |= kWordEnd;
      bits[c] = b;
    }
  }
};
constexpr ByteClasses kClasses;

// The cast to unsigned char keeps negative chars, bytes 128..255 where char is signed, inside the
// table.
inline uint8_t ClassOf(char c) {
  return kClasses.bits[static_cast<unsigned char>(c)];
}

// Only blanks and tabs count, so an empty line is blank; a line holding a lone CR is cached, and
// NextToken's skip loop then passes over it.
bool IsBlankLine(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// ASCII letters only: every other byte, 128..255 included, is returned unchanged and so must match
// exactly.
unsigned char Upper(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

// The final return covers values outside the enumerators.
std::string_view TokenErrorText(TokenError error) {
  switch (error) {
    case TokenError::None:
      return {};
    case TokenError::Syntax:
      return "syntax";
    case TokenError::UnexpectedEof:
      return "unexpected end of file";
    case TokenError::UserInterrupted:
      return "user interrupted";
    case TokenError::ExceededLimits:
      return "exceeded probable limits";
  }
  return {};
}

// Example: for `"a\"b"` the backslash at 2 takes the quote at 3 with it, so the closing quote
// found is at 5. The opening byte, whatever it is, is the quote searched for.
std::size_t StringEnd(std::string_view text) {
  if (text.empty()) return std::string_view::npos;
  const char quote = text[0];
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // A backslash as the last byte moves i past the end, so the string counts as open.
      ++i;  // the escaped byte, whatever it is
    } else if (text[i] == quote) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t TokenEnd(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  // Answers -1 past the end, which equals no character, so every lookahead below needs no bounds
  // check.
  auto at = [&](std::size_t k) -> int { return k < n ? static_cast<unsigned char>(s[k]) : -1; };
  // The caller guarantees i < s.size().
  const char c = s[i];
  switch (c) {
    case '"': {
      const std::size_t close = StringEnd(s.substr(i));
      // An unclosed string takes the rest of the line: `"ab` at column 0 of a 3-byte line ends at
      // 3.
      return close == std::string_view::npos ? n : i + close + 1;
    }
    case '\'':
      // `'\n'` is four bytes and `'x'` three; any other quote, such as one at the end of the line,
      // is a token of one byte.
      if (at(i + 1) == '\\' && at(i + 3) == '\'') return i + 4;
      if (at(i + 1) >= 0 && at(i + 2) == '\'') return i + 3;
      return i + 1;
    case '<':
    case '>':
      // `<<` and `>>` take an optional `=` (`<<=` is three bytes); a lone `<` or `>` falls through
      // to the `=` rule, so `<=` is two bytes.
      if (at(i + 1) == c) return at(i + 2) == '=' ? i + 3 : i + 2;
      [[fallthrough]];
    case '!':
    case '+':
    case '=':
      return at(i + 1) == '=' ? i + 2 : i + 1;
    case '-':
      return (at(i + 1) == '=' || at(i + 1) == '>') ? i + 2 : i + 1;
    case '&':
      return (at(i + 1) == '&' || at(i + 1) == '=') ? i + 2 : i + 1;
    case '*':
      return (at(i + 1) == '/' || at(i + 1) == '=') ? i + 2 : i + 1;
    case '/':
      return (at(i + 1) == '*' || at(i + 1) == '/' || at(i + 1) == '=') ? i + 2 : i + 1;
    case ':':
      return at(i + 1) == ':' ? i + 2 : i + 1;
    case '|':
      return (at(i + 1) == '|' || at(i + 1) == '=') ? i + 2 : i + 1;
    case '.': {
      // A run of dots is one token: `...` is three bytes.
      std::size_t e = i + 1;
      while (e < n && s[e] == '.') ++e;
      return e;
    }
    default:
      break;
  }
  // Punctuation that no case above handles, such as `(` or `,`, is a token of one byte.
  if (ClassOf(c) & kWordEnd) return i + 1;  // other punctuation (or a lone control byte)
  // Otherwise a word: letters, digits, `_`, `$`, `~` and bytes of 128 and above run to the next
  // kWordEnd byte. In `foo$bar(x)` the word from 0 ends at 7.
  std::size_t e = i + 1;
  while (e < n && !(ClassOf(s[e]) & kWordEnd)) ++e;
  return e;
}

Tokenizer::Tokenizer(LineSource& source, ErrorCallback callback)
    : source_(&source), callback_(std::move(callback)) {}

void Tokenizer::SetPosition(std::size_t line, std::size_t column) {
  if (column == kLineEndColumn) {
    line = std::min(line + 1, source_->LineCount());
    column = 0;
  }
  // The ring is kept, so Unget after moving within the same source still returns to earlier
  // tokens.
  line_ = line;
  column_ = column;
}

void Tokenizer::SetPosition(LineSource& source, std::size_t line, std::size_t column) {
  // Only a different source drops the cache and the ring, since their positions belong to the old
  // source.
  if (&source != source_) {
    source_ = &source;
    cacheValid_ = false;
    ForgetRing();
  }
  SetPosition(line, column);
}

void Tokenizer::RestorePosition(const ReaderPosition& position) {
  // A saved position with a null source keeps the current source and moves only the line and
  // column.
  if (position.source != nullptr && position.source != source_) {
    source_ = position.source;
    cacheValid_ = false;
    ForgetRing();
  }
  line_ = position.line;
  column_ = position.column;
}

bool Tokenizer::Raise(TokenError error) {
  error_ = error;
  // With no callback the answer is false, so the failing call fails.
  return callback_ ? callback_(*this, error) : false;
}

void Tokenizer::SetInterruptCheck(int interval, InputPoll poll) {
  if (interval <= 0 || !poll) {
    flags_ &= ~kInterruptCheck;
    poll_ = nullptr;
    // A zero interval keeps NextToken from polling even if SetFlags sets the flag again.
    interval_ = countdown_ = 0;
    return;
  }
  flags_ |= kInterruptCheck;
  poll_ = std::move(poll);
  // The countdown starts full, so with an interval of 3 the first poll comes on the third token.
  interval_ = countdown_ = interval;
}

void Tokenizer::SetLineLimitMode(bool on) {
  if (on) {
    flags_ |= kLineLimit;
  } else {
    flags_ &= ~kLineLimit;
  }
}

std::size_t Tokenizer::SetLineLimit(std::size_t n) {
  const std::size_t previous = limitLines_;
  limitLines_ = n;
  limitLine_ = n > 0 ? line_ + n : kNoLimit;
  if (limitLine_ < line_) limitLine_ = kNoLimit;  // overflow: as good as no limit
  return previous;
}

// Makes the current line the cached one, skipping blank lines. Fails at the end of the source
// and, in line limit mode, at the limit line when the callback says so.
bool Tokenizer::LoadLine() {
  // A hit needs the same source object and line; InvalidateLineCache or a change of source makes
  // the line be read again.
  if (cacheValid_ && cacheSource_ == source_ && cacheLine_ == line_) return true;
  const std::size_t count = source_->LineCount();
  for (;;) {
    // This is checked on every line the loop reaches, blank ones too; a callback answering true
    // lets the scan go past the limit.
    if ((flags_ & kLineLimit) && limitLine_ != kNoLimit && line_ >= limitLine_) {
      if (!Raise(TokenError::ExceededLimits)) return false;
    }
    // The position is clamped to the line count and column 0; the callback's answer to the end of
    // file is ignored, and LoadLine fails regardless.
    if (line_ >= count) {
      cacheValid_ = false;
      line_ = count;
      column_ = 0;
      Raise(TokenError::UnexpectedEof);
      return false;
    }
    const std::string_view text = source_->Line(line_);
    if (!IsBlankLine(text)) {
      // A view into the source is kept only when the source promises it stays valid; otherwise the
      // line is copied into lineBuffer_, whose capacity is reused.
      if (source_->ViewsStayValid()) {
        lineView_ = text;
      } else {
        lineBuffer_.assign(text.data(), text.size());
        lineView_ = lineBuffer_;
      }
      cacheValid_ = true;
      cacheSource_ = source_;
      cacheLine_ = line_;
      return true;
    }
    ++line_;
    column_ = 0;
  }
}

bool Tokenizer::AdvanceLine() {
  ++line_;
  column_ = 0;
  return LoadLine();
}

// Searches from column_ on the current line and from column 0 on later lines; the end of the
// source inside a comment fails with LoadLine's end-of-file error.
bool Tokenizer::SkipBlockComment() {
  for (;;) {
    const std::size_t close =
        column_ <= lineView_.size() ? lineView_.find("*/", column_) : std::string_view::npos;
    if (close != std::string_view::npos) {
      column_ = close + 2;
      return true;
    }
    if (!AdvanceLine()) return false;
  }
}

bool Tokenizer::NextToken(Token& token) {
  error_ = TokenError::None;
  // The answer is ignored; the callback only learns that a new token is starting.
  if (callback_) callback_(*this, TokenError::None);
  if ((flags_ & kInterruptCheck) && interval_ > 0 && --countdown_ <= 0) {
    countdown_ = interval_;
    if (poll_ && poll_()) {
      Raise(TokenError::UserInterrupted);
      return false;
    }
  }
  if (!LoadLine()) return false;
  for (;;) {
    const std::string_view text = lineView_;
    std::size_t col = column_;
    while (col < text.size() && (ClassOf(text[col]) & kSkip)) ++col;
    // A `#` while hash lines are entered drops the rest of its line, wherever on the line it
    // stands.
    if (col >= text.size() || (text[col] == '#' && hashDepth_ > 0)) {
      if (!AdvanceLine()) return false;
      continue;
    }
    // Set before the end-of-file check and before skipped tokens, so after a failure or a skipped
    // comma it names where that scan stopped.
    lastToken_ = {source_, line_, col};
    // The column stays on the mark, so every later NextToken stops on the same byte again.
    if (static_cast<unsigned char>(text[col]) == kEofMark) {
      column_ = col;
      error_ = TokenError::UnexpectedEof;
      return false;
    }
    const std::size_t end = TokenEnd(text, col);
    // column_ moves past the token before the skip checks, so a skipped token just continues the
    // loop from the next byte.
    column_ = end;
    const char first = text[col];
    const std::size_t size = end - col;
    if (first == ',' && (flags_ & kSkipCommas)) continue;
    if (first == '/' && size == 2 && (flags_ & kCComments)) {
      if (text[col + 1] == '/') {
        if (!AdvanceLine()) return false;
        continue;
      }
      if (text[col + 1] == '*') {
        if (!SkipBlockComment()) return false;
        continue;
      }
    }
    if (first == ';' && (flags_ & kSkipSemicolons)) continue;

    // Only tokens that are returned reach the ring, so Unget counts neither skipped commas and
    // semicolons nor comments.
    ring_[ringIndex_] = {line_, col};
    // Example: after 12 tokens ringIndex_ is 2 and ringCount_ stays at 10.
    ringIndex_ = (ringIndex_ + 1) % kUngetDepth;
    ringCount_ = std::min(ringCount_ + 1, kUngetDepth);

    token.line = line_;
    token.column = col;
    token.fullLength = size;
    // Longer texts are cut to 255 bytes; fullLength keeps the real length, and column_ is already
    // past the whole token.
    const std::size_t copied = std::min(size, Token::kMaxLength);
    std::memcpy(token.text, text.data() + col, copied);
    token.text[copied] = '\0';
    token.length = static_cast<uint8_t>(copied);
    return true;
  }
}

bool Tokenizer::SkipToken() {
  Token scratch;
  return NextToken(scratch);
}

bool Tokenizer::Expect(Token& token, char c) {
  if (!NextToken(token)) return false;
  // The token must be exactly one byte: `==` does not match '='.
  if (token.Is(c)) return true;
  return Raise(TokenError::Syntax);
}

bool Tokenizer::IsNext(Token& token, char c) {
  return NextToken(token) && token.Is(c);
}

bool Tokenizer::NextEquals(Token& token, std::string_view text) {
  if (!NextToken(token)) return false;
  const std::string_view got = token.Text();
  // A mismatch raises no error and leaves the token consumed; Unget(1) returns to it.
  if (got.size() != text.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (Upper(got[i]) != Upper(text[i])) return false;
  }
  return true;
}

bool Tokenizer::Unget(int n) {
  if (n < 1 || n > kUngetDepth || n > ringCount_) return false;
  // Example: with ringIndex_ 2 and n 3, (2 - 3 + 10) % 10 is slot 9, the start of the third-last
  // token, which the next NextToken reads again.
  ringIndex_ = (ringIndex_ - n + kUngetDepth) % kUngetDepth;
  ringCount_ -= n;
  line_ = ring_[ringIndex_].line;
  column_ = ring_[ringIndex_].column;
  return true;
}

}  // namespace codalith
