#include "parse/raw_scan.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "parse/language.h"
#include "parse/symbol_list.h"
#include "parse/symbol_type.h"
#include "parse/tokenizer.h"

namespace codalith {
namespace {

bool IsIdentChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '~' || c == '$';
}

std::size_t IdentEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && IsIdentChar(text[i])) ++i;
  return i;
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
  return i;
}

// The index after the literal that opens at text[i]; unterminated strings run to the end of the
// line, an unterminated character literal is one byte.
std::size_t LiteralEnd(std::string_view text, std::size_t i) {
  const std::size_t close = StringEnd(text.substr(i));
  if (close != std::string_view::npos) return i + close + 1;
  return text[i] == '"' ? text.size() : i + 1;
}

// Comments in the line scans. Steps over the comment at text[i] (or the rest of a block comment
// an earlier line opened, when `inComment`) and returns true, with `i` after it or at the end
// of the line; false when text[i] starts no comment.
bool SkipComment(std::string_view text, std::size_t& i, bool& inComment) {
  if (inComment) {
    const std::size_t close = text.find("*/", i);
    if (close == std::string_view::npos) {
      i = text.size();
    } else {
      i = close + 2;
      inComment = false;
    }
    return true;
  }
  if (text[i] != '/' || i + 1 >= text.size()) return false;
  if (text[i + 1] == '*') {
    inComment = true;
    i += 2;
    return true;
  }
  if (text[i + 1] == '/') {
    i = text.size();
    return true;
  }
  return false;
}

// The end of a balanced parenthesized run starting at text[i] == '(' on one line; npos when the
// line ends first.
std::size_t ParenRunEnd(std::string_view text, std::size_t i) {
  int depth = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      i = LiteralEnd(text, i);
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

// The end of a template argument list starting at text[i] == '<' on one line (nested lists
// and parenthesized expressions inside); npos when the line ends first or the text cannot be
// one (a `;`, `{` or `}` inside).
std::size_t AngleRunEnd(std::string_view text, std::size_t i) {
  int depth = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(') {
      const std::size_t close = ParenRunEnd(text, i);
      if (close == std::string_view::npos) return close;
      i = close;
      continue;
    }
    if (c == ';' || c == '{' || c == '}' || c == '"') return std::string_view::npos;
    if (c == '<') ++depth;
    if (c == '>' && --depth == 0) return i + 1;
    ++i;
  }
  return std::string_view::npos;
}

// The name of the operator whose keyword ends at text[end]: "operator==", "operator()",
// "operator new[]", "operator const char*"; `paren` is set to the `(` of its parameter list.
// Empty when no parameter list follows on the line.
std::string OperatorName(std::string_view text, std::size_t end, std::size_t& paren) {
  const std::size_t j = SkipBlanks(text, end);
  if (j >= text.size()) return {};
  std::size_t stop;
  if (text[j] == '(') {
    if (SkipBlanks(text, j + 1) >= text.size() || text[SkipBlanks(text, j + 1)] != ')') return {};
    stop = SkipBlanks(text, j + 1) + 1;
    paren = text.find('(', stop);
    if (paren == std::string_view::npos) return {};
    return "operator()";
  }
  stop = text.find('(', j);
  if (stop == std::string_view::npos || stop == j) return {};
  paren = stop;
  // Blanks are dropped around symbols and folded to one between words.
  std::string op;
  const bool word = IsIdentChar(text[j]);
  for (std::size_t k = j; k < stop; ++k) {
    const char c = text[k];
    if (c == ' ' || c == '\t' || c == '\r') {
      const std::size_t n = SkipBlanks(text, k);
      if (n < stop && !op.empty() && IsIdentChar(op.back()) && IsIdentChar(text[n])) op += ' ';
      k = n - 1;
      continue;
    }
    op += c;
  }
  return (word ? "operator " : "operator") + op;
}

bool IsAttributeWord(std::string_view w) {
  return w == "__attribute__" || w == "__attribute" || w == "__declspec" || w == "alignas" ||
         w == "decltype" || w == "_Alignas" || w == "__aligned";
}

}  // namespace

void FunctionRecognizer::Start(std::size_t line) {
  ln_ = line;
  text_ = {};
  i_ = 0;
  inComment_ = false;
  shape_ = FunctionShape();
  state_ = State::Name;
  type_ = SymbolType::Function;
  haveName_ = false;
  qualifiedNext_ = false;
  aggregateOnLine_ = false;
  depth_ = 0;
  linesAfter_ = 0;
  segmentParen_ = false;
  segmentStart_ = true;
  segmentWord_.clear();
  typeWords_ = 0;
  aggregateInSkip_ = false;
}

FunctionShape FunctionRecognizer::Recognize(std::size_t line0, std::size_t column0) {
  Start(line0);
  const std::size_t count = source_.LineCount();
  for (ln_ = line0; ln_ < count; ++ln_) {
    if (state_ == State::Name || state_ == State::Params) {
      if (ln_ - line0 > 100) return {};
    } else if (ln_ > line0 && ++linesAfter_ > 50) {
      return {};
    }
    text_ = source_.Line(ln_);
    i_ = ln_ == line0 ? column0 : 0;
    aggregateOnLine_ = false;
    if ((state_ == State::After || state_ == State::Skip) && ln_ > line0 && !inComment_) {
      // A directive between a parameter list and its body: what looked like a definition was a
      // macro call without a semicolon (TRACE_EVENT(...), FEATURE_FUNCS(x) lines).
      // Conditionals around a constructor's initializers or an attribute are passed over.
      const LineStart kind = ClassifyLine();
      if (kind == LineStart::OtherDirective) return {};
      if (kind == LineStart::Conditional) continue;  // the line holds nothing of the declaration
    }
    while (i_ < text_.size()) {
      if (SkipComment(text_, i_, inComment_)) continue;
      const char c = text_[i_];
      const char next = i_ + 1 < text_.size() ? text_[i_ + 1] : '\0';
      Verdict verdict = Verdict::Scanning;
      switch (state_) {
        case State::Name:
          verdict = ReadName(c, next);
          break;
        case State::Params:
          verdict = ReadParams(c);
          break;
        case State::After:
          verdict = ReadAfter(c, next);
          break;
        case State::Init:
          verdict = ReadInit(c);
          break;
        case State::Skip:
          verdict = ReadSkip(c, next);
          break;
      }
      if (verdict == Verdict::Found) return std::move(shape_);
      if (verdict == Verdict::NotFound) return {};
    }
  }
  return {};
}

FunctionRecognizer::LineStart FunctionRecognizer::ClassifyLine() const {
  const std::size_t first = SkipBlanks(text_, 0);
  if (first >= text_.size() || text_[first] != '#') return LineStart::Text;
  const std::size_t w = SkipBlanks(text_, first + 1);
  const std::string_view word = text_.substr(w, IdentEnd(text_, w) - w);
  if (word != "if" && word != "ifdef" && word != "ifndef" && word != "else" && word != "elif" &&
      word != "endif")
    return LineStart::OtherDirective;
  return LineStart::Conditional;
}

FunctionRecognizer::Verdict FunctionRecognizer::PrototypeEnds() {
  shape_.found = true;
  shape_.type = SymbolType::Prototype;
  shape_.endLine = ln_;
  shape_.endColumn = i_ + 1;
  return Verdict::Found;
}

FunctionRecognizer::Verdict FunctionRecognizer::BodyOpens() {
  shape_.found = true;
  shape_.type = type_;
  shape_.atBrace = true;
  shape_.braceLine = shape_.endLine = ln_;
  shape_.braceColumn = i_;
  shape_.endColumn = i_ + 1;
  return Verdict::Found;
}

void FunctionRecognizer::NameAt(std::string_view text) {
  shape_.name.assign(text.substr(0, std::min(text.size(), kMaxSymbolName)));
  shape_.lnName = ln_;
  shape_.ichName = i_;
}

FunctionRecognizer::Verdict FunctionRecognizer::ReadName(char c, char next) {
  if (IsIdentChar(c)) {
    const std::size_t end = IdentEnd(text_, i_);
    const std::string_view word = text_.substr(i_, end - i_);
    if (word == "struct" || word == "union" || word == "class" || word == "enum")
      aggregateOnLine_ = true;
    const std::size_t after = SkipBlanks(text_, end);
    if (IsAttributeWord(word) && after < text_.size() && text_[after] == '(') {
      const std::size_t close = ParenRunEnd(text_, after);
      if (close == std::string_view::npos) return Verdict::NotFound;
      i_ = close;
      return Verdict::Scanning;
    }
    if (qualifiedNext_) {
      qualifiedNext_ = false;
    } else if (type_ == SymbolType::Method && haveName_) {
      type_ = SymbolType::Function;  // Ns::Type name(...): the qualifier belonged to the type
    }
    std::size_t paren = 0;
    const std::string op =
        !java_ && word == "operator" ? OperatorName(text_, end, paren) : std::string();
    NameAt(op.empty() ? word : std::string_view(op));
    haveName_ = true;
    i_ = op.empty() ? end : paren;
    return Verdict::Scanning;
  }
  if (c == '<' && haveName_ && !java_) {
    // Template arguments (QHash<K, V>::insert, std::map<int, int> make()) hold commas and
    // names that are not the declaration's.
    const std::size_t close = AngleRunEnd(text_, i_);
    if (close != std::string_view::npos) {
      i_ = close;
      return Verdict::Scanning;
    }
  }
  if (c == ':') {
    if (next == ':' && !(i_ + 2 < text_.size() && text_[i_ + 2] == ':')) {
      type_ = SymbolType::Method;
      haveName_ = false;
      qualifiedNext_ = true;
      i_ += 2;
      return Verdict::Scanning;
    }
    if (type_ != SymbolType::Method) return Verdict::NotFound;
    ++i_;
    return Verdict::Scanning;
  }
  if (c == '{' || c == '}') {
    if (!aggregateOnLine_) return Verdict::NotFound;
    shape_.passedBrace = true;
    ++i_;
    return Verdict::Scanning;
  }
  if (c == '[') {
    // Bounds: the word before them names an array, and a macro call inside them
    // (counts[ARRAY_SIZE(procs)]) is no parameter list. Empty brackets (a Java array type)
    // and [[attributes]] pass.
    if (next == '[') {
      const std::size_t close = text_.find("]]", i_ + 2);
      if (close == std::string_view::npos) return Verdict::NotFound;
      i_ = close + 2;
      return Verdict::Scanning;
    }
    const std::size_t v = SkipBlanks(text_, i_ + 1);
    if (v >= text_.size() || text_[v] != ']') return Verdict::NotFound;
    i_ = v + 1;
    return Verdict::Scanning;
  }
  if (c == '#' || c == ';' || c == ')' || c == ',' || c == '.' || c == '"' || c == '!' || c == '=')
    return Verdict::NotFound;
  if (c == '\'') {
    i_ = LiteralEnd(text_, i_);
    return Verdict::Scanning;
  }
  if (c == '(') {
    if (!haveName_ || IsReservedName(NameLanguage(), shape_.name)) return Verdict::NotFound;
    state_ = State::Params;
    depth_ = 1;
    ++i_;
    return Verdict::Scanning;
  }
  ++i_;
  return Verdict::Scanning;
}

FunctionRecognizer::Verdict FunctionRecognizer::ReadParams(char c) {
  if (c == '"' || c == '\'') {
    i_ = LiteralEnd(text_, i_);
    return Verdict::Scanning;
  }
  if (c == '{' && !java_) {
    // A braced default argument (Container &&c = {}) on one line.
    std::size_t before = i_;
    while (before > 0 && (text_[before - 1] == ' ' || text_[before - 1] == '\t')) --before;
    const std::size_t close = text_.find('}', i_);
    if (before > 0 && text_[before - 1] == '=' && close != std::string_view::npos &&
        text_.substr(i_ + 1, close - i_ - 1).find_first_of("{;") == std::string_view::npos) {
      i_ = close + 1;
      return Verdict::Scanning;
    }
  }
  if (c == '(') ++depth_;
  if (c == ')' && --depth_ == 0) state_ = State::After;
  if (c == ';' || c == '!' || c == '{' || c == '}') return Verdict::NotFound;
  ++i_;
  return Verdict::Scanning;
}

FunctionRecognizer::Verdict FunctionRecognizer::ReadAfter(char c, char next) {
  if (c == ' ' || c == '\t' || c == '\r') {
    ++i_;
    return Verdict::Scanning;
  }
  if (c == '=' && !java_) {
    // = 0 (pure, in a class body), = default, = delete: a declaration.
    const std::size_t v = SkipBlanks(text_, i_ + 1);
    const std::string_view value = text_.substr(v, IdentEnd(text_, v) - v);
    if ((value == "0" && classBody_) || value == "default" || value == "delete") {
      i_ = v + value.size();
      return Verdict::Scanning;
    }
    return Verdict::NotFound;
  }
  if (IsIdentChar(c)) {
    const std::size_t end = IdentEnd(text_, i_);
    const std::string_view word = text_.substr(i_, end - i_);
    if ((word == "noexcept" || word == "throw") && !java_) {
      const std::size_t open = SkipBlanks(text_, end);
      if (open < text_.size() && text_[open] == '(') {
        const std::size_t close = ParenRunEnd(text_, open);
        if (close != std::string_view::npos) {
          i_ = close;
          return Verdict::Scanning;
        }
      }
    }
    if (word == "const" || word == "noexcept" || word == "override" ||
        (word == "final" && !java_)) {
      i_ = end;
      return Verdict::Scanning;
    }
    if (java_ && word == "throws") {
      // The exception list: names, dots and commas up to the body or the `;`.
      i_ = end;
      while (i_ < text_.size() && text_[i_] != '{' && text_[i_] != ';') ++i_;
      return Verdict::Scanning;
    }
  }
  if (c == ';') return PrototypeEnds();
  if (c == ':' && next != ':' && (type_ == SymbolType::Method || classBody_)) {
    state_ = State::Init;
    ++i_;
    return Verdict::Scanning;
  }
  if (c == '{') return BodyOpens();
  state_ = State::Skip;
  depth_ = 0;
  typeWords_ = 0;
  segmentStart_ = true;
  segmentParen_ = false;
  segmentWord_.clear();
  return Verdict::Scanning;  // the same character, read in the next state
}

FunctionRecognizer::Verdict FunctionRecognizer::ReadInit(char c) {
  if (c == '{') return BodyOpens();
  if (c == '}') return Verdict::NotFound;
  if (c == '"' || c == '\'') {
    i_ = LiteralEnd(text_, i_);
    return Verdict::Scanning;
  }
  ++i_;
  return Verdict::Scanning;
}

FunctionRecognizer::Verdict FunctionRecognizer::ReadSkip(char c, char next) {
  if (c == '{') {
    // ({ ... }) is no body, and neither is struct tag { ... } after a macro call.
    if (depth_ > 0 || aggregateInSkip_) return Verdict::NotFound;
    return BodyOpens();
  }
  if (c == '}') return Verdict::NotFound;
  if (depth_ > 0 && (c == '"' || c == '\'')) {
    i_ = LiteralEnd(text_, i_);
    return Verdict::Scanning;
  }
  if (c == '(') {
    ++depth_;
    segmentParen_ = true;
  } else if (c == ')') {
    if (depth_ > 0) --depth_;
    if (depth_ == 0) typeWords_ = 0;
  } else if (depth_ == 0 && c == ':' && next == ':') {
    ++i_;  // a qualified name in a trailing return type: -> std::size_t
  } else if (depth_ == 0 && (c == ':' || c == '"' || c == '!' || c == '=')) {
    return Verdict::NotFound;
  } else if (depth_ == 0 && c == '*') {
    ++typeWords_;
  } else if (depth_ == 0 && c == ';') {
    typeWords_ = 0;
    aggregateInSkip_ = false;
    const bool attribute = cpp_ || classBody_ || segmentParen_ || segmentWord_.empty() ||
                           segmentWord_.compare(0, 2, "__") == 0;
    if (attribute) return PrototypeEnds();
    segmentStart_ = true;
    segmentParen_ = false;
    segmentWord_.clear();
  } else if (depth_ == 0 && IsIdentChar(c)) {
    const std::size_t end = IdentEnd(text_, i_);
    const std::string_view word = text_.substr(i_, end - i_);
    if (segmentStart_) {
      segmentWord_.assign(word.substr(0, std::min<std::size_t>(word.size(), 64)));
      segmentStart_ = false;
    }
    std::size_t after = SkipBlanks(text_, end);
    std::string op;
    if (!java_ && word == "operator") op = OperatorName(text_, end, after);
    // A destructor after a macro call without a semicolon restarts as well.
    if ((typeWords_ > 0 || word[0] == '~') && after < text_.size() && text_[after] == '(' &&
        !IsAttributeWord(word) && (!op.empty() || !IsReservedName(NameLanguage(), word))) {
      // `__printf(2, 3) static int name(...)`: a type and a name after a parenthesized list,
      // so what came first was an attribute or a macro call, and this is the function.
      NameAt(op.empty() ? word : std::string_view(op));
      state_ = State::Params;
      depth_ = 1;
      linesAfter_ = 0;
      i_ = after + 1;
      return Verdict::Scanning;
    }
    if (word == "struct" || word == "union" || word == "enum" || word == "class" ||
        word == "namespace")
      aggregateInSkip_ = true;
    // Annotations (__cold, __must_check) are no return type.
    if (word.compare(0, 2, "__") != 0) ++typeWords_;
    i_ = end;
    return Verdict::Scanning;
  }
  ++i_;
  return Verdict::Scanning;
}

std::optional<TextPosition> BraceMatcher::Match(std::size_t line, std::size_t column,
                                                std::size_t maxLines) {
  const std::size_t count = source_.LineCount();
  int depth = 0;
  bool inComment = false;
  int conditionals = 0;  // #if levels opened inside the body
  for (std::size_t ln = line; ln < count; ++ln) {
    if (maxLines && ln - line >= maxLines) return std::nullopt;
    if (poll_ && (ln - line) % 20 == 19 && poll_()) {
      interrupted_ = true;
      return std::nullopt;
    }
    std::string_view text = source_.Line(ln);
    std::size_t i = ln == line ? column : 0;
    if (!inComment && ln > line) {
      const std::size_t first = SkipBlanks(text, 0);
      if (first < text.size() && text[first] == '#') {
        const std::size_t wordStart = SkipBlanks(text, first + 1);
        const std::string_view word = text.substr(wordStart, IdentEnd(text, wordStart) - wordStart);
        if (word == "define" && defines_) defines_->push_back(ln);
        if (word == "if" || word == "ifdef" || word == "ifndef") {
          ++conditionals;
        } else if (word == "endif") {
          if (conditionals > 0) --conditionals;
        } else if (word == "else" || word == "elif") {
          // Only the first branch counts: go to the #endif of this conditional, if it exists.
          int nested = 0;
          std::size_t k = ln + 1;
          std::optional<std::size_t> endif;
          std::vector<std::size_t> skippedDefines;
          for (; k < count && (!maxLines || k - line < maxLines) && k - ln < 2000; ++k) {
            const std::string_view t = source_.Line(k);
            const std::size_t f = SkipBlanks(t, 0);
            if (f >= t.size() || t[f] != '#') continue;
            const std::size_t ws = SkipBlanks(t, f + 1);
            const std::string_view w = t.substr(ws, IdentEnd(t, ws) - ws);
            // A macro of the other branch is defined all the same (#ifdef BIG #define MASK 0x80
            // #else #define MASK 1 #endif): both definitions are places to jump to.
            if (w == "define") skippedDefines.push_back(k);
            if (w == "if" || w == "ifdef" || w == "ifndef") ++nested;
            if (w == "endif") {
              if (nested == 0) {
                endif = k;
                break;
              }
              --nested;
            }
          }
          if (endif) {
            if (defines_)
              defines_->insert(defines_->end(), skippedDefines.begin(), skippedDefines.end());
            if (conditionals > 0) --conditionals;
            ln = *endif;
            continue;
          }
        }
        // Directive lines and their continuations hold no braces that count.
        while (ln + 1 < count) {
          std::string_view d = source_.Line(ln);
          while (!d.empty() && (d.back() == ' ' || d.back() == '\t' || d.back() == '\r'))
            d.remove_suffix(1);
          if (d.empty() || d.back() != '\\') break;
          ++ln;
        }
        continue;
      }
    }
    while (i < text.size()) {
      const char c = text[i];
      if (SkipComment(text, i, inComment)) continue;
      if (c == '"' || c == '\'') {
        i = LiteralEnd(text, i);
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) return TextPosition{ln, i};
      ++i;
    }
  }
  return std::nullopt;
}

bool CommentStateAt(LineSource& source, std::size_t line, std::size_t column) {
  bool inComment = false;
  const std::size_t last = std::min(line + 1, source.LineCount());
  for (std::size_t ln = 0; ln < last; ++ln) {
    const std::string_view text = source.Line(ln);
    const std::size_t stop = ln == line ? std::min(column, text.size()) : text.size();
    std::size_t i = 0;
    while (i < stop) {
      const char c = text[i];
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (inComment) {
        const std::size_t close = text.find("*/", i);
        if (close == std::string_view::npos) break;
        if (ln == line && column < close + 2) return true;
        i = close + 2;
        inComment = false;
        continue;
      }
      if (c == '/' && next == '*') {
        inComment = true;
        i += 2;
        continue;
      }
      if (c == '/' && next == '/') {
        if (ln == line) return true;
        break;
      }
      if (c == '"' || c == '\'') {
        i = LiteralEnd(text, i);
        continue;
      }
      ++i;
    }
    if (ln == line) return inComment;
  }
  return false;
}

}  // namespace codalith
