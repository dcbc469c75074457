// Feeds arbitrary bytes to the tokenizer as a text, with the first two bytes choosing the flags,
// the `#` line mode, a line limit and how often to go back with Unget. Checks that the scan ends,
// that every token is an exact cut of its line, that going back returns the same tokens, and that
// a source whose line views do not stay valid gives the same tokens as one whose views do.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "parse/line_source.h"
#include "parse/tokenizer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Seen {
  std::string text;
  std::size_t line;
  std::size_t column;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Scan(codalith::LineSource& source, codalith::TextLines& reference, uint8_t mode,
                       uint8_t knobs, std::size_t bound) {
  using codalith::Token;
  using codalith::Tokenizer;
  Tokenizer t(source);
  t.SetFlags(mode & 0x07);
  if (mode & 0x08) t.EnterHashLines();
  if (mode & 0x10) {
    t.SetLineLimitMode(true);
    t.SetLineLimit(1 + (knobs >> 4));
  }
  const std::size_t ungetEvery = 2 + (knobs & 0x0F);
  std::vector<Seen> seen;
  Token token;
  std::size_t reads = 0;
  while (t.NextToken(token)) {
    Check(++reads <= bound);
    const std::string_view line = reference.Line(token.line);
    Check(token.column + token.fullLength <= line.size());
    Check(token.fullLength > 0 && token.length == std::min<std::size_t>(token.fullLength, 255));
    Check(token.Text() == line.substr(token.column, token.length));
    Check(token.text[token.length] == '\0');
    seen.push_back({std::string(token.Text()), token.line, token.column});
    if ((mode & 0x20) && seen.size() % ungetEvery == 0) {
      const int n = static_cast<int>(1 + seen.size() % 10);
      if (static_cast<std::size_t>(n) <= seen.size() && t.Unget(n)) {
        // The next n reads must give the last n tokens again.
        for (int k = n; k > 0; --k) {
          Check(t.NextToken(token));
          Check(++reads <= bound);
          const Seen& again = seen[seen.size() - k];
          Check(token.Text() == again.text && token.line == again.line &&
                token.column == again.column);
        }
      }
    }
  }
  Check(t.HasError());
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const uint8_t knobs = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  codalith::TextLines lines(text);
  codalith::CopiedLines scratch(lines);
  // Each byte starts at most one token; every re-read after an unget adds at most ten.
  const std::size_t bound = 12 * (text.size() + 1);
  const std::vector<Seen> stable = Scan(lines, lines, mode, knobs, bound);
  const std::vector<Seen> copied = Scan(scratch, lines, mode, knobs, bound);
  Check(stable == copied);
  return 0;
}
