/*
 * Splits one line into styled tokens for syntax colouring; each token holds the byte offset where
 * it ends, its style and a flag set only for plain words. LexLine clears the output and picks by
 * language either a C-like lexer or an HTML lexer; the C-like one also serves assembly, with ';'
 * comments and square brackets as extra delimiters. The state passed in is the previous line's and
 * the value returned is this line's: nonzero means inside a block comment for the C lexer and
 * inside a tag for HTML.
 */
#include "view/syntax_lexer.h"

namespace codalith {
namespace {

bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '~' || c == '$' || c >= 0x80;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The end of a quoted string starting at i (the quote), a backslash taking the next character
// along; the line's end when it is not closed.
uint32_t QuoteEnd(std::string_view t, uint32_t i) {
  const char quote = t[i];
  const uint32_t n = static_cast<uint32_t>(t.size());
  for (uint32_t k = i + 1; k < n; ++k) {
    if (t[k] == '\\') {
      // Skips the escaped character, so a backslashed quote does not close the string; a trailing
      // backslash just ends the loop.
      ++k;
    } else if (t[k] == quote) {
      return k + 1;
    }
  }
  return n;
}

// A run of blanks and tabs at i becomes one Default Text token; false when there is none.
bool TakeBlanks(std::string_view t, uint32_t& i, std::vector<StyledToken>& out) {
  uint32_t k = i;
  while (k < t.size() && IsBlank(t[k])) ++k;
  if (k == i) return false;
  out.push_back({k, ColourStyle::DefaultText, false});
  i = k;
  return true;
}

enum class Kind : uint8_t { C, Assembly, Html };

Kind KindOf(Language language) {
  if (language == Language::Assembly) return Kind::Assembly;
  if (language == Language::Html) return Kind::Html;
  return Kind::C;
}

int LexC(Kind kind, std::string_view t, int state, const KeywordLookup& keyword,
         std::vector<StyledToken>& out) {
  const uint32_t n = static_cast<uint32_t>(t.size());
  uint32_t i = 0;
  const bool asmLexer = kind == Kind::Assembly;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    const char next = i + 1 < n ? t[i + 1] : '\0';
    if (TakeBlanks(t, i, out)) continue;
    if (state == 0 && (c == '"' || c == '\'')) {
      // Strings are only recognised outside comments; an unclosed one runs to the line's end.
      i = QuoteEnd(t, i);
      out.push_back({i, ColourStyle::String, false});
      continue;
    }
    if (!asmLexer) {
      if (c == '/' && next == '*') {
        i += 2;
        state = 1;
        out.push_back({i, ColourStyle::Comment, false});
        continue;
      }
      if (c == '*' && next == '/') {
        i += 2;
        state = 0;
        out.push_back({i, ColourStyle::Comment, false});
        continue;
      }
      // A line comment only counts outside a block comment, and ends the line with state 0.
      if (state == 0 && c == '/' && next == '/') {
        out.push_back({n, ColourStyle::Comment, false});
        return 0;
      }
    } else if (c == ';') {
      out.push_back({n, ColourStyle::Comment, false});
      return 0;
    }
    uint32_t end = i + 1;
    ColourStyle style = ColourStyle::Operator;
    const bool delimiter =
        c == '(' || c == ')' || c == '{' || c == '}' || (asmLexer && (c == '[' || c == ']'));
    bool word = false;
    if (delimiter) {
      style = ColourStyle::Delimiter;
    } else if (IsWordByte(c) || (state != 0 && (c == '"' || c == '\''))) {
      while (end < n && IsWordByte(static_cast<unsigned char>(t[end]))) ++end;
      // Inside a comment a quote begins a word run rather than a string; a run starting with a
      // digit is a Number, so 0x1F is one token.
      style = c >= '0' && c <= '9' ? ColourStyle::Number : ColourStyle::DefaultText;
      word = style == ColourStyle::DefaultText;
    }
    // Inside a comment every token is Comment and no keyword lookup is made.
    if (state != 0) {
      style = ColourStyle::Comment;
      word = false;
    } else if (auto k = keyword(t.substr(i, end - i))) {
      // Every token outside comments is looked up, so a match restyles operators and numbers too.
      style = *k;
      word = false;
    }
    out.push_back({end, style, word});
    i = end;
  }
  return state;
}

int LexHtml(std::string_view t, int state, const KeywordLookup& keyword,
            std::vector<StyledToken>& out) {
  const uint32_t n = static_cast<uint32_t>(t.size());
  uint32_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (TakeBlanks(t, i, out)) continue;
    // A '<' anywhere opens a tag, even in the middle of text, and is itself styled as inside.
    if (c == '<') state = 1;
    const bool inside = state != 0;
    if (inside && c == '"') {
      i = QuoteEnd(t, i);
      out.push_back({i, ColourStyle::String, false});
      continue;
    }
    uint32_t end = i + 1;
    if (IsWordByte(c))
      while (end < n && IsWordByte(static_cast<unsigned char>(t[end]))) ++end;
    ColourStyle style = ColourStyle::DefaultText;
    if (inside) style = keyword(t.substr(i, end - i)).value_or(ColourStyle::Keyword);
    // State clears after the '>' token was styled, so '>' keeps the inside style.
    if (c == '>') state = 0;
    out.push_back({end, style, false});
    i = end;
  }
  return state;
}

}  // namespace

bool LanguageIsColoured(Language language) {
  return language != Language::None && language != Language::SearchResults;
}

bool LanguageHasBlockComments(Language language) {
  switch (language) {
    case Language::C:
    case Language::Cpp:
    case Language::EditorMacro:
    case Language::ResourceFile:
    case Language::Java:
      return true;
    default:
      return false;
  }
}

int LexLine(Language language, std::string_view text, int state, const KeywordLookup& keywordStyle,
            std::vector<StyledToken>& out) {
  out.clear();
  const Kind kind = KindOf(language);
  if (kind == Kind::Html) return LexHtml(text, state, keywordStyle, out);
  // Assembly carries no state across lines: each line starts outside any comment.
  if (kind == Kind::Assembly) state = 0;
  return LexC(kind, text, state, keywordStyle, out);
}

KeywordLookup CurrentKeywords(Language language) {
  const KeywordTable* table = &CurrentKeywordTable(language);
  // The lambda captures the table's address, so the table must outlive the returned lookup.
  return [table](std::string_view word) { return table->Find(word); };
}

}  // namespace codalith
