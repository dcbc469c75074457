#pragma once
// The Tokenizer: the one lexical scanner of the program. It reads a LineSource line by line and
// hands out tokens, skipping blanks, empty lines and, when asked, comments, commas, semicolons
// and `#` lines. It does not classify tokens: a token is its text, and callers tell kinds apart
// by the first character.
//
// Contracts:
//   - No allocation per token: tokens are copied into caller-owned fixed Token records; the
//     current line is kept as a view (sources whose views stay valid) or copied into one buffer
//     that only grows, so a scan allocates at most when it meets a longer line than before.
//   - Lines may be of any length and hold any byte; nothing is assumed NUL-free.
//   - Every loop advances the position or ends at the end of the source, so any input ends.
//   - The unget ring, the line cache and the last-token position belong to each Tokenizer, so
//     two Tokenizers used alternately, even over one source, do not disturb each other.
//
// Failures set the error and call the error callback, whose answer becomes the answer of the
// failing call (the symbol parsers record the message and answer false; the macro interpreter
// installs its own). The byte 26 end-of-file mark sets "unexpected end of file" without the
// callback. Before every token the callback is called with TokenError::None.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "parse/line_source.h"

namespace codalith {

enum class TokenError : uint8_t {
  None,
  Syntax,           // "syntax"
  UnexpectedEof,    // "unexpected end of file"
  UserInterrupted,  // "user interrupted"
  ExceededLimits,   // "exceeded probable limits"
};
// The message of an error, character for character; empty for None.
std::string_view TokenErrorText(TokenError error);

// A token: its text (at most 255 bytes, NUL after them) and where it starts.
struct Token {
  static constexpr std::size_t kMaxLength = 255;

  std::size_t line = 0;
  std::size_t column = 0;      // byte offset of the first character in its line
  std::size_t fullLength = 0;  // length in the line; above 255 when the text was cut
  uint8_t length = 0;
  char text[kMaxLength + 1] = {};

  std::string_view Text() const { return {text, length}; }
  char First() const { return length ? text[0] : '\0'; }
  // Exactly the one character c.
  bool Is(char c) const { return length == 1 && text[0] == c; }
  bool operator==(std::string_view s) const { return Text() == s; }
};

struct ReaderPosition {
  LineSource* source = nullptr;
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const ReaderPosition&) const = default;
};

class Tokenizer {
 public:
  // Flag bits.
  static constexpr uint32_t kSkipCommas = 1u << 0;
  static constexpr uint32_t kSkipSemicolons = 1u << 1;
  static constexpr uint32_t kCComments = 1u << 2;  // set at creation
  static constexpr uint32_t kInterruptCheck = 1u << 3;
  static constexpr uint32_t kLineLimit = 1u << 4;  // line limit mode
  // The macro interpreter's mode: commas and semicolons are white space, comments skipped.
  static constexpr uint32_t kMacroMode = kSkipCommas | kSkipSemicolons | kCComments;

  static constexpr int kUngetDepth = 10;
  // A column that stands for the start of the next line in SetPosition.
  static constexpr std::size_t kLineEndColumn = std::numeric_limits<std::size_t>::max();

  using ErrorCallback = std::function<bool(Tokenizer&, TokenError)>;
  using InputPoll = std::function<bool()>;

  // Starts at line 0, column 0 of the source with C comments on, no limit and no error. The
  // source must outlive the Tokenizer (or the next SetPosition naming another source).
  explicit Tokenizer(LineSource& source, ErrorCallback callback = {});
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  void SetMacroMode() { flags_ |= kMacroMode; }
  void SetErrorCallback(ErrorCallback callback) { callback_ = std::move(callback); }

  // --- position ---
  LineSource& Source() const { return *source_; }
  std::size_t Line() const { return line_; }
  std::size_t Column() const { return column_; }
  ReaderPosition Position() const { return {source_, line_, column_}; }
  // A column of kLineEndColumn stands for the start of the next line (at most the line count).
  void SetPosition(std::size_t line, std::size_t column);
  void SetPosition(LineSource& source, std::size_t line, std::size_t column);
  // Saved positions are exact: restoring one returns to the very byte it was taken at.
  ReaderPosition SavePosition() const { return Position(); }
  void RestorePosition(const ReaderPosition& position);
  void GoToLine(std::size_t line) { SetPosition(line, 0); }
  void NextLine() { SetPosition(line_ + 1, 0); }
  // Where the last token returned (or the last failing scan) started.
  ReaderPosition LastTokenPosition() const { return lastToken_; }
  // The text of the line the scan stands on, once a token was read from it (empty before). The
  // view is valid until the next call that moves or reads.
  std::string_view CurrentLineText() const { return cacheValid_ ? lineView_ : std::string_view(); }
  // Forgets the cached line; call it after the source changed under a live Tokenizer.
  void InvalidateLineCache() { cacheValid_ = false; }

  // --- tokens ---
  bool NextToken(Token& token);
  bool SkipToken();
  // Reads a token; true when it is exactly the character, otherwise raises "syntax".
  bool Expect(Token& token, char c);
  // Reads a token; true when it is exactly the character (no error).
  bool IsNext(Token& token, char c);
  // Reads a token; true when it equals the text without regard to (ASCII) letter case.
  bool NextEquals(Token& token, std::string_view text);
  // Moves back n tokens (1 <= n <= 10, and no more than were read since the last unget or
  // source change); reading again returns the same tokens. False, with nothing moved, otherwise.
  bool Unget(int n = 1);

  // --- interruption, bounds, `#` lines ---
  // Polls every interval tokens; a true answer raises "user interrupted". interval <= 0 or an
  // empty poll turns the check off.
  void SetInterruptCheck(int interval, InputPoll poll);
  void SetLineLimitMode(bool on);
  // With n > 0 the scan may not load a line at or past current line + n (while the line limit
  // mode is on); 0 removes the limit. Returns the previous n, for callers to restore.
  std::size_t SetLineLimit(std::size_t n);
  // While entered, a token that would start with `#` ends its line instead.
  void EnterHashLines() { ++hashDepth_; }
  void LeaveHashLines() {
    if (hashDepth_ > 0) --hashDepth_;
  }

  // --- errors ---
  // Sets the error and answers the callback's result (false without a callback).
  bool Raise(TokenError error);
  TokenError Error() const { return error_; }
  void ClearError() { error_ = TokenError::None; }
  void ClearErrorUnlessInterrupted() {
    if (error_ != TokenError::UserInterrupted) error_ = TokenError::None;
  }
  bool HasError() const { return error_ != TokenError::None; }
  bool IsInterrupted() const { return error_ == TokenError::UserInterrupted; }
  bool IsEndOfFile() const { return error_ == TokenError::UnexpectedEof; }
  bool IsOverLimit() const { return error_ == TokenError::ExceededLimits; }
  // Whether the scan ended without an error.
  bool Finish() const { return !HasError(); }

 private:
  struct RingEntry {
    std::size_t line = 0;
    std::size_t column = 0;
  };

  bool LoadLine();
  bool AdvanceLine();  // start of the next line, loaded
  bool SkipBlockComment();
  void ForgetRing() { ringCount_ = 0; }

  LineSource* source_;
  ErrorCallback callback_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
  TokenError error_ = TokenError::None;
  uint32_t flags_ = kCComments;

  int interval_ = 0;
  int countdown_ = 0;
  InputPoll poll_;

  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  std::size_t limitLines_ = 0;
  std::size_t limitLine_ = kNoLimit;
  int hashDepth_ = 0;

  // One-line cache: the line the scan stands on.
  bool cacheValid_ = false;
  const LineSource* cacheSource_ = nullptr;
  std::size_t cacheLine_ = 0;
  std::string_view lineView_;
  std::string lineBuffer_;  // holds the copy for sources whose views do not stay valid

  ReaderPosition lastToken_;
  std::array<RingEntry, kUngetDepth> ring_{};
  int ringIndex_ = 0;  // the slot the next returned token goes into
  int ringCount_ = 0;  // tokens in the ring that Unget may return to
};

// The end (one past the last byte) of the token that starts at line[start], start < line.size(),
// by the rules of the scanner. Strings left open run to the end of the line.
std::size_t TokenEnd(std::string_view line, std::size_t start);

// The index of the quote that closes the string or character literal opening at text[0] (a
// backslash and the byte after it are passed over as a pair); npos when the text ends first.
std::size_t StringEnd(std::string_view text);

}  // namespace codalith
