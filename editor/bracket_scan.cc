// Bracket and conditional matching over a buffer's text (Select Match, Select Block and the
// bracket movements). Brackets are read as C reads them: brackets inside block and line
// comments, string literals and character literals ('x' or '\x'; any other apostrophe is an
// ordinary character) are passed over, and a bracket that itself lies inside a comment or a
// literal is matched with the brackets of that same comment or literal only. A scan looks at
// most 5000 lines away from where it starts.

#include "editor/bracket_scan.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "buffers/line_store.h"

namespace codalith {

namespace {

constexpr int32_t kMatchScanLines = 5000;  // how far bracket matching looks
constexpr std::pair<char, char> kBracketPairs[] = {{'(', ')'}, {'[', ']'}, {'{', '}'}, {'<', '>'}};

std::string LineOf(FileBuffer& b, int32_t line) {
  std::string s;
  GetLineBytes(b, line, s);
  return s;
}

// A bracket of a line and the comment or literal it lies in.
struct Bracket {
  uint32_t index;
  uint32_t region;  // 0: code; otherwise the number of the comment or literal that holds it
  bool open;
};

// Numbers the comments and literals of consecutive lines and finds the brackets in them.
class BracketLexer {
 public:
  // Lexes the next line, appending its `open` and `close` brackets to `out`.
  void Line(const std::string& s, char open, char close, std::vector<Bracket>& out) {
    entryComment_ = inComment_ ? comment_ : 0;
    region_.assign(s.size(), 0);
    const size_t n = s.size();
    size_t i = 0;
    auto mark = [&](size_t from, size_t to, uint32_t region) {
      std::fill(region_.begin() + static_cast<std::ptrdiff_t>(from),
                region_.begin() + static_cast<std::ptrdiff_t>(std::min(to, n)), region);
    };
    while (i < n) {
      if (inComment_) {
        const size_t end = s.find("*/", i);
        const size_t to = end == std::string::npos ? n : end + 2;
        mark(i, to, comment_);
        if (end != std::string::npos) inComment_ = false;
        i = to;
        continue;
      }
      const char c = s[i];
      const char next = i + 1 < n ? s[i + 1] : '\0';
      if (c == '/' && next == '*') {
        inComment_ = true;
        comment_ = next_++;
        mark(i, i + 2, comment_);
        i += 2;
      } else if (c == '/' && next == '/') {
        mark(i, n, next_++);
        i = n;
      } else if (c == '"') {
        size_t k = i + 1;  // an unterminated string runs to the end of the line
        while (k < n && s[k] != '"') k += s[k] == '\\' ? 2 : 1;
        const size_t to = std::min(k + 1, n);
        mark(i, to, next_++);
        i = to;
      } else if (c == '\'' && next == '\\' && i + 3 < n && s[i + 3] == '\'') {
        mark(i, i + 4, next_++);
        i += 4;
      } else if (c == '\'' && i + 2 < n && s[i + 2] == '\'') {
        mark(i, i + 3, next_++);
        i += 3;
      } else {
        ++i;
      }
    }
    for (uint32_t k = 0; k < n; ++k)
      if (s[k] == open || s[k] == close) out.push_back({k, region_[k], s[k] == open});
  }
  // The region of the caret at `index` of the line lexed last: that of the character under it
  // when the character's comment or literal began before it; code otherwise (a caret before
  // an opening quote is in the code). Past the end, an open block comment goes on.
  uint32_t RegionAt(uint32_t index) const {
    if (index >= region_.size()) return inComment_ ? comment_ : 0;
    const uint32_t r = region_[index];
    const bool continued = index > 0 ? region_[index - 1] == r : entryComment_ == r;
    return continued ? r : 0;
  }
  // The block comment that the next line starts in, or 0.
  uint32_t OpenComment() const { return inComment_ ? comment_ : 0; }

 private:
  std::vector<uint32_t> region_;  // of each byte of the line lexed last
  uint32_t entryComment_ = 0;     // the block comment that line started in, or 0
  bool inComment_ = false;
  uint32_t comment_ = 0;
  uint32_t next_ = 1;
};

// A lexer that has read the lines above `line` (at most kMatchScanLines of them), so that it
// knows whether `line` starts inside a block comment.
BracketLexer LexerBefore(FileBuffer& b, int32_t line, char open, char close) {
  BracketLexer lx;
  std::vector<Bracket> ignored;
  for (int32_t l = std::max(0, line - kMatchScanLines); l < line; ++l) {
    ignored.clear();
    lx.Line(LineOf(b, l), open, close, ignored);
  }
  return lx;
}

}  // namespace

std::optional<TextPoint> ScanForward(FileBuffer& b, TextPoint from, char open, char close,
                                     ScanFrom start) {
  const int32_t line = from.line;
  const uint32_t index = from.index;
  const uint32_t skip = start == ScanFrom::After ? 1 : 0;
  BracketLexer lx = LexerBefore(b, line, open, close);
  std::vector<Bracket> hits;
  uint32_t region = 0;
  int depth = 0;
  for (int32_t l = line; l < b.lineCount && l < line + kMatchScanLines; ++l) {
    // A comment that the scan started in and that has ended holds no more brackets.
    if (l > line && region != 0 && lx.OpenComment() != region) return std::nullopt;
    hits.clear();
    lx.Line(LineOf(b, l), open, close, hits);
    if (l == line) region = lx.RegionAt(index);
    for (const Bracket& h : hits) {
      if ((l == line && h.index < index + skip) || h.region != region) continue;
      if (h.open) {
        ++depth;
      } else {
        if (depth == 0) return TextPoint{l, h.index};
        --depth;
      }
    }
  }
  return std::nullopt;
}

std::optional<TextPoint> ScanBackward(FileBuffer& b, TextPoint before, char open, char close) {
  const int32_t line = before.line;
  const uint32_t index = before.index;
  const int32_t first = std::max(0, line - kMatchScanLines + 1);
  BracketLexer lx = LexerBefore(b, first, open, close);
  std::vector<std::vector<Bracket>> hits(static_cast<size_t>(line - first + 1));
  for (int32_t l = first; l <= line; ++l)
    lx.Line(LineOf(b, l), open, close, hits[static_cast<size_t>(l - first)]);
  const uint32_t region = lx.RegionAt(index);
  int depth = 0;
  for (int32_t l = line; l >= first; --l) {
    const std::vector<Bracket>& lineHits = hits[static_cast<size_t>(l - first)];
    for (auto h = lineHits.rbegin(); h != lineHits.rend(); ++h) {
      if ((l == line && h->index >= index) || h->region != region) continue;
      if (!h->open) {
        ++depth;
      } else {
        if (depth == 0) return TextPoint{l, h->index};
        --depth;
      }
    }
  }
  return std::nullopt;
}

std::optional<char> ClosingOf(char c) {
  for (auto [open, close] : kBracketPairs)
    if (c == open) return close;
  return std::nullopt;
}

std::optional<char> OpeningOf(char c) {
  for (auto [open, close] : kBracketPairs)
    if (c == close) return open;
  return std::nullopt;
}

std::string_view DirectiveAfterHash(std::string_view s, size_t hash) {
  size_t k = hash + 1;
  while (k < s.size() && (s[k] == ' ' || s[k] == '\t')) ++k;
  return s.substr(k);
}
std::string_view DirectiveOf(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos || s[first] != '#') return {};
  return DirectiveAfterHash(s, first);
}

}  // namespace codalith
