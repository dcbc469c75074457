/*
 * Walks an HTML source token by token and adds Label symbols for tags. Run hands each `<` to Tag,
 * which reads the tag name, skips past `>` and either dispatches to Element for heading-like tags,
 * to Paragraph for P and LI, or adds the tag itself. Element and Paragraph collect their text
 * through LabelText, which rebuilds spacing from token positions. All of them share one tokenizer;
 * they set and restore its line limit around bounded reads, and Run clears its over-limit error so
 * the walk continues.
 */
#include "parse/html_parser.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "parse/symbol_type.h"
#include "parse/tokenizer.h"
#include "parse/wildcard.h"

namespace codalith {
namespace {

constexpr int kPollInterval = 50;
constexpr std::size_t kTagLines = 100;
constexpr std::size_t kParagraphLines = 10;

bool IsOneOf(std::string_view tag, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (tag == n) return true;
  }
  return false;
}

// A name starts with a letter or digit, so tags such as `<!DOCTYPE` or `<?xml` are not names and
// are skipped to their `>`.
bool IsName(const Token& t) {
  return std::isalnum(static_cast<unsigned char>(t.First())) != 0;
}

// A label's name: "TAG: text", the text's tokens joined by one blank where the source had white
// space between them.
class LabelText {
 public:
  // prefix_ is the length of "TAG: ", so Empty stays true until the first token is appended.
  explicit LabelText(std::string_view tag) : name_(tag), prefix_(tag.size() + 2) { name_ += ": "; }
  // False once the name is full.
  bool Append(const Token& t) {
    // A blank is put back when the token is on a new line or starts past the previous token's end:
    // 'a' at column 3 ends at 4, so 'b' at column 5 gives "a b" and 'b' at column 4 gives "ab".
    const bool spaced = hasToken_ && (t.line != lastLine_ || t.column > lastEnd_);
    hasToken_ = true;
    lastLine_ = t.line;
    lastEnd_ = t.column + t.fullLength;
    const std::size_t needed = (spaced ? 1 : 0) + t.length;
    // On overflow the token is still appended and the name cut to kMaxSymbolName, so the last word
    // may be partial; the false return tells the caller to stop adding.
    if (name_.size() + needed > kMaxSymbolName) {
      name_.append(spaced ? " " : "").append(t.Text());
      name_.resize(kMaxSymbolName);
      return false;
    }
    if (spaced) name_ += ' ';
    name_ += t.Text();
    return true;
  }
  bool Empty() const { return name_.size() == prefix_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::size_t prefix_;
  bool hasToken_ = false;
  std::size_t lastLine_ = 0;
  std::size_t lastEnd_ = 0;
};

class HtmlParser {
 public:
  HtmlParser(SymbolList& list, LineSource& source, const std::function<bool()>& poll)
      : list_(list), tok_(source) {
    tok_.SetFlags(0);  // `//` and `/*` are text here
    tok_.SetLineLimitMode(true);
    if (poll) tok_.SetInterruptCheck(kPollInterval, poll);
  }

  bool Run() {
    Token t;
    while (tok_.NextToken(t)) {
      if (t.Is('<')) Tag(t);
      // The interrupt is checked after each top-level token and ends the parse as failed.
      if (tok_.IsInterrupted()) return false;
      if (tok_.IsOverLimit()) tok_.ClearError();
    }
    // Success means the tokenizer stopped at end of file rather than on another error.
    return tok_.IsEndOfFile();
  }

 private:
  // Reads past the `>` that ends the tag, within `lines` lines (0: no bound).
  bool SkipPastClose(std::size_t lines, Token& close) {
    // SetLineLimit returns the limit in force, which is restored afterwards so a bound set by an
    // enclosing read survives.
    const std::size_t previous = tok_.SetLineLimit(lines);
    bool found = false;
    while (!found && tok_.NextToken(close)) found = close.Is('>');
    tok_.SetLineLimit(previous);
    return found;
  }

  void Tag(const Token& open) {
    Token name;
    Token close;
    if (!tok_.NextToken(name)) return;
    // Closing tags and tags that do not start with a name are skipped with no line bound and add
    // nothing.
    if (name.Is('/') || !IsName(name)) {
      SkipPastClose(0, close);
      return;
    }
    std::string tag(name.Text());
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A tag whose `>` is not found within 100 lines adds nothing.
    if (!SkipPastClose(kTagLines, close)) return;
    if (IsOneOf(tag, {"TITLE", "ABSTRACT", "ADDRESS", "H1", "H2", "H3", "H4", "H5", "H6"})) {
      Element(tag);
    } else if (IsOneOf(tag, {"P", "LI"})) {
      Paragraph(tag);
    } else if (!IsOneOf(tag, {"B", "I", "U", "BR", "IMG", "A", "FONT", "CENTER", "STRONG", "EM"})) {
      Add(tag, open, close.line, name);
    }
  }

  // The text up to the closing tag of `tag`; markup inside is passed over.
  void Element(const std::string& tag) {
    LabelText text(tag);
    Token t;
    Token first;
    bool haveFirst = false;
    bool full = false;
    while (tok_.NextToken(t)) {
      // The first token after the opening tag, markup included, is both the label's start and its
      // name position.
      if (!haveFirst) first = t, haveFirst = true;
      if (!t.Is('<')) {
        if (!full) full = !text.Append(t);
        continue;
      }
      Token next;
      Token close;
      if (!tok_.NextToken(next)) break;
      // Tag names compare ignoring case, so `</h1>` closes H1; a closing tag of another name, such
      // as `</B>`, has its name consumed here and is skipped to its `>` below.
      if (next.Is('/') && tok_.NextToken(next) && EqualIgnoringAsciiCase(next.Text(), tag)) {
        // The label is added when the closing `>` is found or the text has ended; its last line is
        // that of the `<` opening the closing tag.
        if (SkipPastClose(0, close) || tok_.IsEndOfFile()) Add(text.Name(), first, t.line, first);
        return;
      }
      // `<>` is already closed; any other markup inside the text is skipped to its `>`.
      if (!next.Is('>')) SkipPastClose(0, close);
    }
  }

  // The text that follows, up to the next tag, within 10 lines.
  void Paragraph(const std::string& tag) {
    LabelText text(tag);
    Token t;
    Token first;
    std::size_t lastLine = 0;
    const std::size_t previous = tok_.SetLineLimit(kParagraphLines);
    while (tok_.NextToken(t)) {
      if (t.Is('<')) {
        // The `<` is put back so that Run's loop sees it and reads the next tag.
        tok_.Unget();
        break;
      }
      // first is set only while no text has been appended, which means it holds the first token.
      if (text.Empty()) first = t;
      lastLine = t.line;
      if (!text.Append(t)) break;
    }
    tok_.SetLineLimit(previous);
    // Reaching the 10-line bound ends the paragraph, not the whole parse.
    if (tok_.IsOverLimit()) tok_.ClearError();
    if (!text.Empty()) Add(text.Name(), first, lastLine, first);
  }

  void Add(std::string_view name, const Token& at, std::size_t lnLast, const Token& nameAt) {
    SymbolSpec s;
    s.name = name;
    s.type = static_cast<uint8_t>(SymbolType::Label);
    s.lnFirst = at.line;
    s.ichFirst = at.column;
    s.lnLast = lnLast;
    s.lnName = nameAt.line;
    s.ichName = nameAt.column;
    list_.Append(s);
  }

  SymbolList& list_;
  Tokenizer tok_;
};

}  // namespace

bool ParseHtml(SymbolList& list, LineSource& source, const std::function<bool()>& inputPending) {
  HtmlParser parser(list, source, inputPending);
  return parser.Run();
}

}  // namespace codalith
