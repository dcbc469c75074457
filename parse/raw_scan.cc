#include "parse/raw_scan.h"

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

FunctionShape FunctionRecognizer::Recognize(std::size_t line0, std::size_t column0) {
  enum class State { Name, Params, After, Init, Skip };
  constexpr auto kFunction = static_cast<uint8_t>(SymbolType::Function);
  constexpr auto kMethod = static_cast<uint8_t>(SymbolType::Method);
  constexpr auto kPrototype = static_cast<uint8_t>(SymbolType::Prototype);
  const Language language = java_ ? Language::Java : Language::C;

  FunctionShape shape;
  State state = State::Name;
  uint8_t type = kFunction;
  bool haveName = false;
  bool qualifiedNext = false;  // the identifier after `::` is the member's name
  bool inComment = false;
  int depth = 0;
  std::size_t linesAfter = 0;
  // Old-style parameter declarations end in `;` too; a segment that begins with a reserved
  // prefix or holds parentheses is an attribute of a prototype instead.
  bool segmentParen = false;
  bool segmentStart = true;
  std::string segmentWordCopy;
  // Words (other than __annotations) and stars since the last `)` or `;` after the parameter
  // list: a return type, when a name and `(` follow.
  int typeWords = 0;
  bool aggregateInSkip = false;  // struct, union, enum or class since the last `;` there

  const std::size_t count = source_.LineCount();
  for (std::size_t ln = line0; ln < count; ++ln) {
    if (state == State::Name || state == State::Params) {
      if (ln - line0 > 100) return {};
    } else if (ln > line0 && ++linesAfter > 50) {
      return {};
    }
    const std::string_view text = source_.Line(ln);
    std::size_t i = ln == line0 ? column0 : 0;
    bool aggregateOnLine = false;
    if ((state == State::After || state == State::Skip) && ln > line0 && !inComment) {
      // A directive between a parameter list and its body: what looked like a definition was a
      // macro call without a semicolon (TRACE_EVENT(...), FEATURE_FUNCS(x) lines).
      // Conditionals around a constructor's initializers or an attribute are passed over.
      const std::size_t first = SkipBlanks(text, 0);
      if (first < text.size() && text[first] == '#') {
        const std::size_t w = SkipBlanks(text, first + 1);
        const std::string_view word = text.substr(w, IdentEnd(text, w) - w);
        if (word != "if" && word != "ifdef" && word != "ifndef" && word != "else" &&
            word != "elif" && word != "endif")
          return {};
        continue;  // the directive line holds nothing of the declaration
      }
    }
    while (i < text.size()) {
      const char c = text[i];
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (SkipComment(text, i, inComment)) continue;

      switch (state) {
        case State::Name: {
          if (IsIdentChar(c)) {
            const std::size_t end = IdentEnd(text, i);
            const std::string_view word = text.substr(i, end - i);
            if (word == "struct" || word == "union" || word == "class" || word == "enum")
              aggregateOnLine = true;
            const std::size_t after = SkipBlanks(text, end);
            if (IsAttributeWord(word) && after < text.size() && text[after] == '(') {
              const std::size_t close = ParenRunEnd(text, after);
              if (close == std::string_view::npos) return {};
              i = close;
              continue;
            }
            if (qualifiedNext) {
              qualifiedNext = false;
            } else if (type == kMethod && haveName) {
              type = kFunction;  // Ns::Type name(...): the qualifier belonged to the type
            }
            std::size_t paren = 0;
            const std::string op =
                !java_ && word == "operator" ? OperatorName(text, end, paren) : std::string();
            shape.name.assign(op.empty() ? word.substr(0, std::min(word.size(), kMaxSymbolName))
                                         : op.substr(0, std::min(op.size(), kMaxSymbolName)));
            shape.lnName = ln;
            shape.ichName = i;
            haveName = true;
            i = op.empty() ? end : paren;
            continue;
          }
          if (c == '<' && haveName && !java_) {
            // Template arguments (QHash<K, V>::insert, std::map<int, int> make()) hold commas
            // and names that are not the declaration's.
            const std::size_t close = AngleRunEnd(text, i);
            if (close != std::string_view::npos) {
              i = close;
              continue;
            }
          }
          if (c == ':') {
            if (next == ':' && !(i + 2 < text.size() && text[i + 2] == ':')) {
              type = kMethod;
              haveName = false;
              qualifiedNext = true;
              i += 2;
              continue;
            }
            if (type != kMethod) return {};
            ++i;
            continue;
          }
          if (c == '{' || c == '}') {
            if (!aggregateOnLine) return {};
            shape.passedBrace = true;
            ++i;
            continue;
          }
          if (c == '[') {
            // Bounds: the word before them names an array, and a macro call inside them
            // (counts[ARRAY_SIZE(procs)]) is no parameter list. Empty brackets (a Java array
            // type) and [[attributes]] pass.
            if (next == '[') {
              const std::size_t close = text.find("]]", i + 2);
              if (close == std::string_view::npos) return {};
              i = close + 2;
              continue;
            }
            const std::size_t v = SkipBlanks(text, i + 1);
            if (v >= text.size() || text[v] != ']') return {};
            i = v + 1;
            continue;
          }
          if (c == '#' || c == ';' || c == ')' || c == ',' || c == '.' || c == '"' || c == '!' ||
              c == '=')
            return {};
          if (c == '\'') {
            i = LiteralEnd(text, i);
            continue;
          }
          if (c == '(') {
            if (!haveName || IsReservedName(language, shape.name)) return {};
            state = State::Params;
            depth = 1;
            ++i;
            continue;
          }
          ++i;
          continue;
        }
        case State::Params: {
          if (c == '"' || c == '\'') {
            i = LiteralEnd(text, i);
            continue;
          }
          if (c == '{' && !java_) {
            // A braced default argument (Container &&c = {}) on one line.
            std::size_t before = i;
            while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t')) --before;
            const std::size_t close = text.find('}', i);
            if (before > 0 && text[before - 1] == '=' && close != std::string_view::npos &&
                text.substr(i + 1, close - i - 1).find_first_of("{;") == std::string_view::npos) {
              i = close + 1;
              continue;
            }
          }
          if (c == '(') ++depth;
          if (c == ')' && --depth == 0) state = State::After;
          if (c == ';' || c == '!' || c == '{' || c == '}') return {};
          ++i;
          continue;
        }
        case State::After: {
          if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
          }
          if (c == '=' && !java_) {
            // = 0 (pure, in a class body), = default, = delete: a declaration.
            const std::size_t v = SkipBlanks(text, i + 1);
            const std::string_view value = text.substr(v, IdentEnd(text, v) - v);
            if ((value == "0" && memberMode_) || value == "default" || value == "delete") {
              i = v + value.size();
              continue;
            }
            return {};
          }
          if (IsIdentChar(c)) {
            const std::size_t end = IdentEnd(text, i);
            const std::string_view word = text.substr(i, end - i);
            if ((word == "noexcept" || word == "throw") && !java_) {
              const std::size_t open = SkipBlanks(text, end);
              if (open < text.size() && text[open] == '(') {
                const std::size_t close = ParenRunEnd(text, open);
                if (close != std::string_view::npos) {
                  i = close;
                  continue;
                }
              }
            }
            if (word == "const" || word == "noexcept" || word == "override" ||
                (word == "final" && !java_)) {
              i = end;
              continue;
            }
            if (java_ && word == "throws") {
              // The exception list: names, dots and commas up to the body or the `;`.
              i = end;
              while (i < text.size() && text[i] != '{' && text[i] != ';') ++i;
              continue;
            }
          }
          if (c == ';') {
            shape.found = true;
            shape.type = kPrototype;
            shape.endLine = ln;
            shape.endColumn = i + 1;
            return shape;
          }
          if (c == ':' && next != ':' && (type == kMethod || memberMode_)) {
            state = State::Init;
            ++i;
            continue;
          }
          if (c == '{') {
            shape.found = true;
            shape.type = type;
            shape.atBrace = true;
            shape.braceLine = shape.endLine = ln;
            shape.braceColumn = i;
            shape.endColumn = i + 1;
            return shape;
          }
          state = State::Skip;
          depth = 0;
          typeWords = 0;
          segmentStart = true;
          segmentParen = false;
          segmentWordCopy.clear();
          continue;  // the same character, read in the next state
        }
        case State::Init:
        case State::Skip: {
          // ({ ... }) is no body, and neither is struct tag { ... } after a macro call.
          if (c == '{' && state == State::Skip && (depth > 0 || aggregateInSkip)) return {};
          if (c == '{') {
            shape.found = true;
            shape.type = type;
            shape.atBrace = true;
            shape.braceLine = shape.endLine = ln;
            shape.braceColumn = i;
            shape.endColumn = i + 1;
            return shape;
          }
          if (c == '}') return {};
          if (state == State::Init) {
            if (c == '"' || c == '\'') {
              i = LiteralEnd(text, i);
              continue;
            }
            ++i;
            continue;
          }
          if (depth > 0 && (c == '"' || c == '\'')) {
            i = LiteralEnd(text, i);
            continue;
          }
          if (c == '(') {
            ++depth;
            segmentParen = true;
          } else if (c == ')') {
            if (depth > 0) --depth;
            if (depth == 0) typeWords = 0;
          } else if (depth == 0 && c == ':' && next == ':') {
            ++i;  // a qualified name in a trailing return type: -> std::size_t
          } else if (depth == 0 && (c == ':' || c == '"' || c == '!' || c == '=')) {
            return {};
          } else if (depth == 0 && c == '*') {
            ++typeWords;
          } else if (depth == 0 && c == ';') {
            typeWords = 0;
            aggregateInSkip = false;
            const bool attribute = cpp_ || memberMode_ || segmentParen || segmentWordCopy.empty() ||
                                   segmentWordCopy.compare(0, 2, "__") == 0;
            if (attribute) {
              shape.found = true;
              shape.type = kPrototype;
              shape.endLine = ln;
              shape.endColumn = i + 1;
              return shape;
            }
            segmentStart = true;
            segmentParen = false;
            segmentWordCopy.clear();
          } else if (depth == 0 && IsIdentChar(c)) {
            const std::size_t end = IdentEnd(text, i);
            const std::string_view word = text.substr(i, end - i);
            if (segmentStart) {
              segmentWordCopy.assign(word.substr(0, std::min<std::size_t>(word.size(), 64)));
              segmentStart = false;
            }
            std::size_t after = SkipBlanks(text, end);
            std::string op;
            if (!java_ && word == "operator") op = OperatorName(text, end, after);
            // A destructor after a macro call without a semicolon restarts as well.
            if ((typeWords > 0 || word[0] == '~') && after < text.size() && text[after] == '(' &&
                !IsAttributeWord(word) && (!op.empty() || !IsReservedName(language, word))) {
              // `__printf(2, 3) static int name(...)`: a type and a name after a parenthesized
              // list, so what came first was an attribute or a macro call, and this is the
              // function.
              const std::string_view name = op.empty() ? word : std::string_view(op);
              shape.name.assign(name.substr(0, std::min(name.size(), kMaxSymbolName)));
              shape.lnName = ln;
              shape.ichName = i;
              state = State::Params;
              depth = 1;
              linesAfter = 0;
              i = after + 1;
              continue;
            }
            if (word == "struct" || word == "union" || word == "enum" || word == "class" ||
                word == "namespace")
              aggregateInSkip = true;
            // Annotations (__cold, __must_check) are no return type.
            if (word.compare(0, 2, "__") != 0) ++typeWords;
            i = end;
            continue;
          }
          ++i;
          continue;
        }
      }
    }
  }
  return {};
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
