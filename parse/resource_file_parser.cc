/*
 * Walks a resource script token by token and appends Resource symbols to the list. Run reads the
 * first token of each statement and passes it to Statement, which usually reads a second token
 * (the kind) to pick the form. SkipToOpening and SkipBlock consume BEGIN/END or brace blocks, and
 * StringTable switches the tokenizer into hash-lines mode around TableEntries. Every statement
 * returns a Step: Ok continues from the tokenizer's current position, NextLine resumes at the line
 * after the statement's first token, and Fail ends the parse. All helpers share one tokenizer, so
 * a helper that changes its line limit or hash-lines mode restores it before returning.
 */
#include "parse/resource_file_parser.h"

#include <initializer_list>
#include <string_view>

#include "parse/directive.h"
#include "parse/symbol_type.h"
#include "parse/tokenizer.h"
#include "parse/wildcard.h"

namespace codalith {
namespace {

constexpr int kPollInterval = 50;
// Line bound passed to SkipToOpening for a STRINGTABLE, so a table whose opening is not found
// within it goes to Failed().
constexpr std::size_t kTableStartLines = 100;

// Case-insensitive match against any of the words; an empty list matches nothing.
bool IsOneOf(const Token& t, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (EqualIgnoringAsciiCase(t.Text(), w)) return true;
  }
  return false;
}

// Braces and BEGIN/END are interchangeable in every depth count, so a block may open with one form
// and close with the other.
bool Opens(const Token& t) {
  return t.Is('{') || IsOneOf(t, {"BEGIN"});
}
bool Closes(const Token& t) {
  return t.Is('}') || IsOneOf(t, {"END"});
}

enum class Step { Ok, NextLine, Fail };

class ResourceParser {
 public:
  ResourceParser(SymbolList& list, LineSource& source, const std::function<bool()>& poll)
      : list_(list), tok_(source) {
    // The check is installed only when a callable was given, because calling an empty
    // std::function throws.
    if (poll) tok_.SetInterruptCheck(kPollInterval, poll);
  }

  bool Run() {
    Token t;
    for (;;) {
      // A failed read at the end of the text ends the parse successfully; any other failed read
      // ends it as failed.
      if (!tok_.NextToken(t)) return tok_.IsEndOfFile();
      const Step step = Statement(t);
      if (step == Step::Fail) return false;
      if (step == Step::NextLine) {
        tok_.ClearError();
        tok_.SetPosition(t.line + 1, 0);
      }
    }
  }

 private:
  // What a failed read means inside a statement.
  Step Failed() const {
    return tok_.IsInterrupted() || tok_.IsEndOfFile() ? Step::Fail : Step::NextLine;
  }

  Step Statement(const Token& t) {
    if (t.Is('#')) {
      // ReadDirective returns the last line it consumed; an interruption is checked before the
      // error is cleared, and otherwise reading resumes on the line after it.
      const std::size_t last = ReadDirective(tok_, t, list_, 0);
      if (tok_.IsInterrupted()) return Step::Fail;
      tok_.ClearError();
      tok_.SetPosition(last + 1, 0);
      return Step::Ok;
    }
    if (t.Is(';')) return Step::Ok;
    // A nameless block is skipped whole and gives no symbol.
    if (t.Is('{')) return SkipBlock(nullptr) ? Step::Ok : Failed();
    if (IsOneOf(t, {"STRINGTABLE"})) return StringTable(t);
    Token kind;
    if (!tok_.NextToken(kind)) return Failed();
    // A one-line resource spans only the line of its name, and the rest of that line is skipped.
    if (IsOneOf(kind, {"BITMAP", "CURSOR", "FONT", "LANGUAGE", "MESSAGETABLE", "ICON"})) {
      Add(t.Text(), t, t.line);
      return Step::NextLine;
    }
    if (IsOneOf(kind, {"ACCELERATORS", "DIALOG", "MENU", "VERSIONINFO", "RCDATA"})) {
      Token end;
      if (!SkipToOpening(0) || !SkipBlock(&end)) return Failed();
      Add(t.Text(), t, end.line);
      return Step::Ok;
    }
    // An unknown kind followed directly by an opening has its block skipped without a symbol.
    if (Opens(kind)) return SkipBlock(nullptr) ? Step::Ok : Failed();
    return Step::NextLine;
  }

  // Reads up to BEGIN or `{`, within `lines` lines (0: no bound).
  bool SkipToOpening(std::size_t lines) {
    // The caller's limit mode and bound are saved here and restored below, so a bounded search
    // does not leak into later reads; a bound of 0 turns the limit mode off.
    const bool wasLimited = (tok_.Flags() & Tokenizer::kLineLimit) != 0;
    tok_.SetLineLimitMode(lines > 0);
    const std::size_t previous = tok_.SetLineLimit(lines);
    Token t;
    bool found = false;
    while (tok_.NextToken(t)) {
      if (Opens(t)) {
        found = true;
        break;
      }
    }
    tok_.SetLineLimit(previous);
    tok_.SetLineLimitMode(wasLimited);
    return found;
  }

  // After an opening: reads to the matching closing, which `end` receives.
  bool SkipBlock(Token* end) {
    Token t;
    // Depth starts at 1 because the caller has already consumed the opening; any failed read
    // returns false and leaves `end` untouched.
    for (int depth = 1; depth > 0;) {
      if (!tok_.NextToken(t)) return false;
      if (Opens(t)) ++depth;
      if (Closes(t)) --depth;
    }
    if (end) *end = t;
    return true;
  }

  Step StringTable(const Token& keyword) {
    if (!SkipToOpening(kTableStartLines)) return Failed();
    tok_.EnterHashLines();
    // The step is captured first so hash-lines mode is left on every path, failures included.
    const Step step = TableEntries(keyword);
    tok_.LeaveHashLines();
    return step;
  }

  Step TableEntries(const Token& keyword) {
    Token t;
    for (int depth = 1;;) {
      if (!tok_.NextToken(t)) return Failed();
      if (Opens(t)) {
        ++depth;
      } else if (Closes(t)) {
        if (--depth == 0) break;
      } else if (depth == 1) {
        // Only tokens at depth 1 are identifiers; tokens in nested blocks are passed over without
        // symbols.
        Add(t.Text(), t, t.line);
        Token next;
        if (!tok_.NextToken(next)) return Failed();
        // The comma between the identifier and its string is optional.
        if (next.Is(',') && !tok_.NextToken(next)) return Failed();
        // When no quoted string follows, the rest of the identifier's line is skipped.
        if (next.First() != '"') {
          tok_.Unget();
          tok_.SetPosition(t.line + 1, 0);
        }
      }
    }
    // The table's own symbol runs from the keyword to the line of its closing token.
    Add("STRINGTABLE", keyword, t.line);
    return Step::Ok;
  }

  // lnLast is always set, so these symbols never stay open; a name that Append refuses is dropped,
  // because its result is not checked.
  void Add(std::string_view name, const Token& at, std::size_t lnLast) {
    SymbolSpec s;
    s.name = name;
    s.type = static_cast<uint8_t>(SymbolType::Resource);
    s.lnFirst = s.lnName = at.line;
    s.ichFirst = s.ichName = at.column;
    s.lnLast = lnLast;
    list_.Append(s);
  }

  SymbolList& list_;
  Tokenizer tok_;
};

}  // namespace

bool ParseResourceFile(SymbolList& list, LineSource& source,
                       const std::function<bool()>& inputPending) {
  ResourceParser parser(list, source, inputPending);
  return parser.Run();
}

}  // namespace codalith
