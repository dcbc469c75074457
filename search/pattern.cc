/*
 * Compiles a pattern's text into the element list that the line matcher walks. In literal mode the
 * whole text, folded when case is ignored, becomes one literal element. In regex mode, Tokenize
 * turns the text into tokens and hands each bracket class to ParseClass, which stores it in a side
 * vector that tokens refer to by index. BuildElements then merges byte runs into literals, places
 * each repetition before its one-byte operand and builds class tables. Finish appends End, sets
 * the continuation flags and sizes the memo. TryCompilePattern turns allocation failure into
 * OutOfMemory, and CompilePattern also reports each failure.
 */
#include "search/pattern.h"

#include <new>
#include <optional>

#include "base/alerts.h"
#include "base/last_error.h"
#include "search/pattern_match.h"

namespace codalith {

namespace {

// Positions of the line memo allocated up front; longer lines grow it once.
constexpr std::int32_t kPreallocatedMemoWidth = 2049;

enum class TokenType {
  Char,
  Any,
  Star,
  Plus,
  LineStart,
  LineEnd,
  GroupStart,
  GroupEnd,
  White,
  Class
};

// One bracket class as parsed. For `[a-c]`, isRange is set with low 'a' and high 'c', and members
// is "abc".
struct ClassSpec {
  bool negated = false;
  bool isRange = false;  // exactly `x-y` after an optional `^`
  std::uint8_t low = 0, high = 0;
  std::string members;  // expanded, as written (not folded)
};

struct Token {
  TokenType type = TokenType::Char;
  std::uint8_t ch = 0;
  int classIndex = -1;
};

// One class byte before ranges are resolved; escaped keeps `\-` from acting as a range dash.
struct ClassItem {
  std::uint8_t ch = 0;
  bool escaped = false;
  bool blanks = false;  // `\w`: a space and a tab
};

// Parses the class whose `[` was just passed; `i` ends after its `]`. nullopt: syntax error.
std::optional<ClassSpec> ParseClass(std::string_view t, std::size_t& i) {
  ClassSpec entry;
  // `^` negates only as the class's first byte; in `[a^]` it is an ordinary member.
  if (i < t.size() && t[i] == '^') {
    entry.negated = true;
    ++i;
  }
  std::vector<ClassItem> items;
  bool closed = false;
  while (i < t.size()) {
    const auto ch = static_cast<std::uint8_t>(t[i]);
    if (ch == ']') {
      closed = true;
      ++i;
      break;
    }
    if (ch != '\\') {
      items.push_back({.ch = ch});
      ++i;
      continue;
    }
    if (i + 1 >= t.size()) {  // a trailing backslash is ignored (the class stays unclosed)
      ++i;
      continue;
    }
    const auto next = static_cast<std::uint8_t>(t[i + 1]);
    i += 2;
    switch (next) {
      case 't':
        items.push_back({.ch = '\t', .escaped = true});
        break;
      case 's':
        items.push_back({.ch = ' ', .escaped = true});
        break;
      case 'w':
        // Blanks items carry no byte, so the range checks below never take them as a range
        // endpoint.
        items.push_back({.ch = 0, .escaped = true, .blanks = true});
        break;
      default:
        items.push_back({.ch = next, .escaped = true});
        break;  // `\(`, `\)`, `\]`, `\\`, ...
    }
  }
  if (!closed) return std::nullopt;

  auto isDash = [&](std::size_t k) { return !items[k].escaped && items[k].ch == '-'; };
  const std::size_t n = items.size();
  // A leading or trailing unescaped dash is a syntax error, as in `[-a]` or `[a-]`; `[\-a]` is
  // accepted.
  if (n > 0 && (isDash(0) || isDash(n - 1))) return std::nullopt;
  // Only a class of exactly three items forms a Range, so `[a-cx]` still expands its range but
  // becomes a Set.
  if (n == 3 && isDash(1) && !items[0].blanks && !items[2].blanks) {
    entry.isRange = true;
    entry.low = items[0].ch;
    entry.high = items[2].ch;
  }
  std::size_t count = 0;
  for (std::size_t k = 0; k < n;) {
    if (items[k].blanks) {
      entry.members += " \t";
      count += 2;
      ++k;
    } else if (k + 2 < n && isDash(k + 1) && !items[k + 2].blanks) {
      const int low = items[k].ch, high = items[k + 2].ch;
      // A reversed range such as `[z-a]` is a syntax error.
      if (high < low) return std::nullopt;
      count += static_cast<std::size_t>(high - low + 1);
      // Checked before expanding, so an oversized range never appends its bytes.
      if (count > kMaxClassMembers) return std::nullopt;
      for (int c = low; c <= high; ++c) entry.members.push_back(static_cast<char>(c));
      k += 3;
    } else {
      // A byte, or a `-` that follows a range (`a-c-e`): a member of its own.
      entry.members.push_back(static_cast<char>(items[k].ch));
      ++count;
      ++k;
    }
    if (count > kMaxClassMembers) return std::nullopt;
  }
  return entry;
}

// Step 1: the pattern as tokens. nullopt: syntax error.
std::optional<std::vector<Token>> Tokenize(std::string_view t, std::vector<ClassSpec>& classes) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < t.size()) {
    const auto ch = static_cast<std::uint8_t>(t[i]);
    Token tok;
    if (ch == '\\') {
      // The loop ends here, so the lone backslash adds no token.
      if (i + 1 >= t.size()) break;  // trailing backslash: ignored
      const auto next = static_cast<std::uint8_t>(t[i + 1]);
      i += 2;
      switch (next) {
        case '(':
          tok.type = TokenType::GroupStart;
          break;
        case ')':
          tok.type = TokenType::GroupEnd;
          break;
        case 't':
          tok.ch = '\t';
          break;
        case 's':
          tok.ch = ' ';
          break;
        case 'w':
          tok.type = TokenType::White;
          break;
        default:
          tok.ch = next;
          break;
      }
      tokens.push_back(tok);
      continue;
    }
    ++i;
    switch (ch) {
      case '.':
        tok.type = TokenType::Any;
        break;
      case '*':
        tok.type = TokenType::Star;
        break;
      case '+':
        tok.type = TokenType::Plus;
        break;
      case '$':
        tok.type = TokenType::LineEnd;
        break;
      case '^':
        // i has already been advanced, so i == 1 means `^` was the pattern's first byte; `a^` is a
        // syntax error.
        if (i != 1) return std::nullopt;
        tok.type = TokenType::LineStart;
        break;
      // A bare `]` is an error; `\]` reaches the default escape and yields a literal `]`.
      case ']':
        return std::nullopt;
      case '[': {
        // i points just past `[`; ParseClass leaves it just past the matching `]`.
        std::optional<ClassSpec> entry = ParseClass(t, i);
        if (!entry) return std::nullopt;
        tok.type = TokenType::Class;
        tok.classIndex = static_cast<int>(classes.size());
        classes.push_back(std::move(*entry));
        break;
      }
      default:
        tok.ch = ch;
        break;
    }
    tokens.push_back(tok);
  }
  return tokens;
}

void AcceptByte(PatternElement& e, std::uint8_t b) {
  // Bit b of the 256-bit table lives in word b >> 6 at bit b & 63; for 'A' (65), that is word 1,
  // bit 1.
  e.accepts[b >> 6] |= std::uint64_t{1} << (b & 63);
}

PatternElement ClassElement(const ClassSpec& entry, bool fold) {
  PatternElement e;
  if (entry.isRange) {
    e.kind = entry.negated ? ElementKind::NegatedRange : ElementKind::Range;
    e.value1 = entry.low;
    e.value2 = entry.high;
  } else {
    e.kind = entry.negated ? ElementKind::NegatedSet : ElementKind::Set;
    e.text = entry.members;
    // Set text is folded here, while Range bounds keep the bytes as written.
    if (fold)
      for (char& c : e.text) c = static_cast<char>(FoldByte(static_cast<std::uint8_t>(c)));
  }
  // The table is indexed by the folded line byte, so members are folded into it.
  for (char c : entry.members) {
    const auto b = static_cast<std::uint8_t>(c);
    AcceptByte(e, fold ? FoldByte(b) : b);
  }
  // Inversion covers all 256 bits after the members are set. With folding, `[^a]` sets 'A' and
  // then clears it, so a line 'a', folded to 'A', is rejected.
  if (entry.negated)
    for (auto& word : e.accepts) word = ~word;
  return e;
}

PatternElement LiteralElement(std::string_view run) {
  PatternElement e;
  // A one-byte run becomes LiteralChar, which makes it a valid repetition operand; longer runs are
  // compared whole.
  if (run.size() == 1) {
    e.kind = ElementKind::LiteralChar;
    e.value1 = static_cast<std::uint8_t>(run[0]);
  } else {
    e.kind = ElementKind::LiteralString;
    e.text = std::string(run);
  }
  return e;
}

PatternElement Simple(ElementKind kind) {
  PatternElement e;
  e.kind = kind;
  return e;
}

// Only elements that consume exactly one byte can be repeated; a LiteralString is never an
// operand.
bool IsRepeatable(const PatternElement& e) {
  switch (e.kind) {
    case ElementKind::LiteralChar:
    case ElementKind::Range:
    case ElementKind::NegatedRange:
    case ElementKind::Set:
    case ElementKind::NegatedSet:
    case ElementKind::Any:
    case ElementKind::WhiteSpace:
      return true;
    default:
      return false;
  }
}

// Step 3: tokens to elements, keeping runs of ordinary bytes whole. False: syntax error.
bool BuildElements(const std::vector<Token>& tokens, const std::vector<ClassSpec>& classes,
                   bool fold, CompiledPattern& p) {
  // Consecutive Char tokens accumulate here, already folded, until another token flushes them into
  // one literal.
  std::string run;
  auto flushRun = [&] {
    if (!run.empty()) p.elements.push_back(LiteralElement(run));
    run.clear();
  };
  for (const Token& tok : tokens) {
    switch (tok.type) {
      case TokenType::Char:
        run.push_back(static_cast<char>(fold ? FoldByte(tok.ch) : tok.ch));
        break;
      case TokenType::Star:
      case TokenType::Plus: {
        const ElementKind rep =
            tok.type == TokenType::Star ? ElementKind::ZeroOrMore : ElementKind::OneOrMore;
        // For `abc*` the run "abc" loses its 'c', "ab" is flushed as a LiteralString and "c" as a
        // LiteralChar, and the insert below produces [ab, ZeroOrMore, c].
        if (!run.empty()) {
          // The repetition takes the last byte of the run only.
          const char last = run.back();
          run.pop_back();
          flushRun();
          run.push_back(last);
          flushRun();
        } else {
          // The element just added must be a single-byte operand that no repetition holds
          // already (`a**`, `^*`, `$*`, `\(*`, `\)*` would step without consuming).
          const std::size_t n = p.elements.size();
          // `*` or `+` as the first token, or after a literal string, group mark or anchor, is a
          // syntax error.
          if (n == 0 || !IsRepeatable(p.elements.back())) return false;
          // A repetition two places back means the last element is already its operand, as in
          // `a**` or `a+*`.
          if (n >= 2 && (p.elements[n - 2].kind == ElementKind::ZeroOrMore ||
                         p.elements[n - 2].kind == ElementKind::OneOrMore))
            return false;
        }
        // Inserting before the last element keeps each repetition right before its operand.
        p.elements.insert(p.elements.end() - 1, Simple(rep));
        break;
      }
      default: {
        flushRun();
        switch (tok.type) {
          case TokenType::Any:
            p.elements.push_back(Simple(ElementKind::Any));
            break;
          case TokenType::LineStart:
            p.elements.push_back(Simple(ElementKind::LineStart));
            break;
          case TokenType::LineEnd:
            p.elements.push_back(Simple(ElementKind::LineEnd));
            break;
          case TokenType::GroupStart:
            p.elements.push_back(Simple(ElementKind::GroupStart));
            ++p.groupCount;
            break;
          case TokenType::GroupEnd:
            p.elements.push_back(Simple(ElementKind::GroupEnd));
            break;
          case TokenType::White:
            p.elements.push_back(Simple(ElementKind::WhiteSpace));
            break;
          case TokenType::Class:
            p.elements.push_back(
                ClassElement(classes[static_cast<std::size_t>(tok.classIndex)], fold));
            break;
          default:
            break;
        }
      }
    }
  }
  flushRun();
  return !p.elements.empty();
}

// Fills the derived fields: End marker, continuation flags, memo rows, and the memo itself.
void Finish(CompiledPattern& p) {
  // End goes after every other element, so walks through the list stop there.
  p.elements.push_back(Simple(ElementKind::End));
  bool real = false;
  // Scans backwards so each element sees whether it or anything after it is real; [GroupStart,
  // 'a', GroupEnd, End] gives true, true, false, false.
  for (std::size_t k = p.elements.size(); k-- > 0;) {
    PatternElement& e = p.elements[k];
    if (e.kind != ElementKind::End && e.kind != ElementKind::GroupStart &&
        e.kind != ElementKind::GroupEnd)
      real = true;
    e.realFollows = real;
  }
  std::int32_t rows = 0;
  for (PatternElement& e : p.elements)
    if (e.kind == ElementKind::ZeroOrMore || e.kind == ElementKind::OneOrMore) e.memoRow = rows++;
  p.groups.assign(static_cast<std::size_t>(p.groupCount), GroupSlot{});
  p.scratch.rows = rows;
  if (rows > 0) {
    // Rows times 2049 cells are preallocated; a longer line makes the matcher grow the memo.
    p.scratch.memo.assign(static_cast<std::size_t>(rows) * kPreallocatedMemoWidth, 0);
    p.scratch.enabled = true;
  }
}

PatternStatus Compile(std::string_view t, bool regex, bool fold, bool wholeWords,
                      std::unique_ptr<CompiledPattern>& out) {
  // An empty text or one over 255 bytes is rejected before anything is allocated.
  if (t.empty() || t.size() > kMaxPatternLength) return PatternStatus::SyntaxError;
  auto p = std::make_unique<CompiledPattern>();
  p->foldCase = fold;
  p->wholeWords = wholeWords;
  p->text = std::string(t);
  // In literal mode no byte is special; a one-byte text becomes a LiteralChar.
  if (!regex) {
    std::string literal(t);
    if (fold)
      for (char& c : literal) c = static_cast<char>(FoldByte(static_cast<std::uint8_t>(c)));
    p->elements.push_back(LiteralElement(literal));
  } else {
    std::vector<ClassSpec> classes;
    std::optional<std::vector<Token>> tokens = Tokenize(t, classes);
    // A text of a single backslash yields no tokens and is rejected here.
    if (!tokens || tokens->empty()) return PatternStatus::SyntaxError;
    if (!BuildElements(*tokens, classes, fold, *p)) return PatternStatus::SyntaxError;
  }
  Finish(*p);
  // `out` is set only on success; every earlier return leaves it unchanged.
  out = std::move(p);
  return PatternStatus::Ok;
}

}  // namespace

PatternStatus TryCompilePattern(std::string_view patternText, PatternOptions options,
                                std::unique_ptr<CompiledPattern>& out) {
  try {
    // Any bad_alloc thrown while compiling becomes OutOfMemory, and the unique_ptr frees the
    // partly built pattern.
    return Compile(patternText, options.regularExpression, options.foldCase, options.wholeWords,
                   out);
  } catch (const std::bad_alloc&) {
    return PatternStatus::OutOfMemory;
  }
}

PatternStatus CompilePattern(std::string_view patternText, PatternOptions options,
                             std::unique_ptr<CompiledPattern>& out) {
  const PatternStatus status = TryCompilePattern(patternText, options, out);
  switch (status) {
    case PatternStatus::Ok:
      break;
    case PatternStatus::SyntaxError:
      Alert(AlertKind::Error, kPatternErrorMessage);
      break;
    case PatternStatus::OutOfMemory:
      RaiseLowMemory();
      break;
  }
  return status;
}

bool IsPlainLiteral(const CompiledPattern& pattern) {
  // Two elements means the literal and its End; a one-byte literal is a LiteralChar and so never
  // counts.
  return pattern.elements.size() == 2 && pattern.elements[0].kind == ElementKind::LiteralString;
}

std::string_view PlainLiteralText(const CompiledPattern& pattern) {
  // The view points into the pattern's element, so it stays valid only while that pattern lives
  // unchanged.
  return IsPlainLiteral(pattern) ? std::string_view(pattern.elements[0].text) : std::string_view();
}

}  // namespace codalith
