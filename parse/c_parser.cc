#include "parse/c_parser.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/raw_scan.h"
#include "parse/tokenizer.h"

namespace codalith {
namespace {

constexpr auto kTypeFunction = static_cast<uint8_t>(SymbolType::Function);
constexpr auto kTypeMethod = static_cast<uint8_t>(SymbolType::Method);
constexpr auto kTypePrototype = static_cast<uint8_t>(SymbolType::Prototype);

bool IsWordStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '~' || c == '$';
}

// A token that is no punctuation (the characters _ $ ~ begin words).
bool IsWord(const Token& t) {
  return t.length > 0 && IsWordStart(t.First());
}

// Punctuation other than _ $ ~ * & and not `::`: what ends a declarator list.
bool EndsDeclarators(const Token& t) {
  if (IsWord(t)) return false;
  if (t == "::" || t.Is('*') || t.Is('&') || t == "&&") return false;
  return true;
}

enum class Step { Ok, Fail, EndBody };

// Restores the tokenizer's line limit when a bounded operation ends.
class LineLimit {
 public:
  LineLimit(Tokenizer& t, std::size_t lines) : tok_(t), previous_(t.SetLineLimit(lines)) {}
  ~LineLimit() { tok_.SetLineLimit(previous_); }
  LineLimit(const LineLimit&) = delete;
  LineLimit& operator=(const LineLimit&) = delete;

 private:
  Tokenizer& tok_;
  std::size_t previous_;
};

class CParser {
 public:
  CParser(LineSource& source, const CParseOptions& options)
      : src_(source),
        opt_(options),
        tok_(source),
        java_(options.language == Language::Java),
        cpp_(options.language == Language::Cpp) {
    if (opt_.inputPending) tok_.SetInterruptCheck(100, opt_.inputPending);
  }

  bool ParseFile(SymbolList& list, std::size_t startLine) {
    list_ = &list;
    funcList_ = &list;
    tok_.SetPosition(startLine, 0);
    return StatementLoop(false) && !tok_.IsInterrupted();
  }

  bool ParseBody(SymbolList& list, std::size_t index);

 private:
  // --- the statement loop and its rules ---
  bool StatementLoop(bool body);
  Step Statement(Token& t, bool body);
  Step Declaration(const Token& first, bool body);
  Step Directive(const Token& hash);
  Step Aggregate(const Token& keyword, uint8_t type, bool body, bool recordDeclarators = true);
  Step Typedef(const Token& keyword, bool body);
  Step TemplateHead();
  Step Namespace(const Token& keyword);
  Step Using(const Token& keyword);
  bool SkipAngles();
  Step Enumerators();
  bool NestedAggregates(const Token& body);
  bool DeclaratorList(const Token* typedefKeyword, bool record = true);
  bool AddDefinesAmongEnumerators(const Token& brace);
  enum class ParenShape { Declarator, Other, Error };
  ParenShape ParenDeclarator(Token& name, bool& pointer, int depth);
  bool SkipAttributes(Token& n, bool bare);
  Step SkipStatement(const Token& first);
  Step NestedBlock(const Token& brace);
  Step ControlStatement(Token& t, bool body);
  Step OleInterface(const Token& macro);
  Step OleMethod(const Token& macro, bool underscore);
  bool ParseMemberBody(std::size_t braceLine, std::size_t braceColumn, std::size_t classNameLine,
                       std::size_t classNameColumn, std::string_view className);

  // --- helpers ---
  bool Next(Token& t) { return tok_.NextToken(t); }
  Step Fail() {
    if (!tok_.HasError()) tok_.Raise(TokenError::Syntax);
    return Step::Fail;
  }
  bool SkipTo(char c, std::size_t lines);
  bool SkipParens();  // after the `(` was read: to the matching `)`
  bool SkipBrackets();
  bool SkipExpression();
  bool SkipBraceBody(const Token& brace, std::size_t lines);
  void ResumeNextLine(std::size_t line) { tok_.SetPosition(line + 1, 0); }
  void AddSymbol(std::string_view name, uint8_t type, std::size_t lnFirst, std::size_t ichFirst,
                 std::size_t lnLast, std::size_t lnName, std::size_t ichName,
                 bool parameter = false, SymbolList* into = nullptr, uint32_t level = ~0u);
  bool Interrupted() const { return tok_.IsInterrupted() || matcherInterrupted_; }
  BraceMatcher Matcher() {
    BraceMatcher m(src_);
    if (opt_.inputPending) m.SetInterruptCheck(opt_.inputPending);
    // Macros defined inside skipped file-level bodies are file-level symbols all the same.
    defines_.clear();
    if (level_ == 0 && memberDepth_ == 0) m.CollectDefines(&defines_);
    return m;
  }
  void AddSkippedDefines();

  LineSource& src_;
  CParseOptions opt_;
  Tokenizer tok_;
  bool java_;
  bool cpp_;
  SymbolList* list_ = nullptr;      // the list being filled
  SymbolList* funcList_ = nullptr;  // the function's own list (labels go there)
  uint32_t level_ = 0;
  int depth_ = 0;  // recursion of nested blocks and class bodies
  int memberDepth_ = 0;
  int typedefDepth_ = 0;
  bool paramMode_ = false;
  bool finished_ = false;  // a second end of file: every loop returns success
  bool matcherInterrupted_ = false;
  std::vector<std::size_t> defines_;
};

void CParser::AddSkippedDefines() {
  for (const std::size_t ln : defines_) {
    const std::string_view text = src_.Line(ln);
    std::size_t i = text.find('#');
    if (i == std::string_view::npos) continue;
    const std::size_t hash = i;
    i = text.find("define", i);
    if (i == std::string_view::npos) continue;
    i += 6;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && IsWordStart(text[end])) ++end;
    if (end == i) continue;
    std::size_t last = ln;
    while (last + 1 < src_.LineCount()) {
      std::string_view d = src_.Line(last);
      while (!d.empty() && (d.back() == ' ' || d.back() == '\t' || d.back() == '\r'))
        d.remove_suffix(1);
      if (d.empty() || d.back() != '\\') break;
      ++last;
    }
    const std::string_view line = src_.Line(ln);
    const bool constant = end >= line.size() || line[end] == ' ' || line[end] == '\t';
    const std::string name(line.substr(i, end - i));
    AddSymbol(name, static_cast<uint8_t>(constant ? SymbolType::Constant : SymbolType::Macro), ln,
              hash, last, ln, i);
  }
  defines_.clear();
}

void CParser::AddSymbol(std::string_view name, uint8_t type, std::size_t lnFirst,
                        std::size_t ichFirst, std::size_t lnLast, std::size_t lnName,
                        std::size_t ichName, bool parameter, SymbolList* into, uint32_t level) {
  SymbolSpec s;
  s.name = name;
  s.type = type;
  s.lnFirst = lnFirst;
  s.ichFirst = ichFirst;
  s.lnLast = lnLast;
  s.lnName = lnName;
  s.ichName = ichName;
  s.level = level == ~0u ? level_ : level;
  s.parameter = parameter;
  (into ? into : list_)->Append(s);
}

bool CParser::SkipTo(char c, std::size_t lines) {
  LineLimit limit(tok_, lines);
  Token t;
  for (;;) {
    if (!Next(t)) return false;
    if (t.Is(c)) return true;
  }
}

bool CParser::SkipParens() {
  int depth = 1;
  Token t;
  while (depth > 0) {
    if (!Next(t)) return false;
    if (t.Is('(')) {
      ++depth;
    } else if (t.Is(')')) {
      --depth;
    }
  }
  return true;
}

bool CParser::SkipBrackets() {
  Token t;
  for (;;) {
    if (!Next(t)) return false;
    if (!t.Is('[')) {
      tok_.Unget();
      return true;
    }
    LineLimit limit(tok_, 10);
    int depth = 1;
    while (depth > 0) {
      if (!Next(t)) return false;
      if (t.Is('[')) ++depth;
      if (t.Is(']')) --depth;
    }
  }
}

bool CParser::SkipExpression() {
  LineLimit limit(tok_, 10);
  int depth = 0;
  Token t;
  for (;;) {
    if (!Next(t)) return false;
    if (t.Is('(') || t.Is('[')) {
      ++depth;
    } else if (depth > 0 && (t.Is(')') || t.Is(']'))) {
      --depth;
    } else if (depth == 0 && (t.Is(',') || t.Is(';') || t.Is(']') || t.Is('}') || t.Is(')'))) {
      tok_.Unget();
      return true;
    }
  }
}

// The brace was just read; moves past its matching `}`.
bool CParser::SkipBraceBody(const Token& brace, std::size_t lines) {
  BraceMatcher m = Matcher();
  // Like the tokenizer's bounds, the line bound holds only in line limit mode.
  const bool bounded = (tok_.Flags() & Tokenizer::kLineLimit) != 0;
  const auto close = m.Match(brace.line, brace.column, bounded ? lines : 0);
  if (m.Interrupted()) {
    matcherInterrupted_ = true;
    tok_.Raise(TokenError::UserInterrupted);
    return false;
  }
  if (!close) {
    tok_.Raise(bounded && lines ? TokenError::ExceededLimits : TokenError::UnexpectedEof);
    return false;
  }
  AddSkippedDefines();
  tok_.SetPosition(close->line, close->column + 1);
  return true;
}

bool CParser::StatementLoop(bool body) {
  const uint32_t loopLevel = level_;
  std::size_t previousLine = 0;
  bool havePrevious = false;
  int sameLine = 0;
  Token t;
  for (;;) {
    if (finished_) return true;
    if (!Next(t)) {
      if (Interrupted()) return false;
      if (tok_.IsEndOfFile()) {
        if (!body) return true;  // the real end of the text at file level
        finished_ = true;        // a body left open: what was found is kept
        return true;
      }
      // A line limit met between statements: carry on from the next line.
      tok_.ClearError();
      ResumeNextLine(tok_.Line());
      continue;
    }
    if (havePrevious && t.line <= previousLine) {
      if (++sameLine > 10) return false;
    } else {
      sameLine = 0;
    }
    havePrevious = true;
    previousLine = t.line;

    const std::size_t startLine = t.line;
    SymbolList* const startList = list_;
    const Step step = Statement(t, body);
    if (step == Step::EndBody) return true;
    if (step == Step::Ok) continue;
    if (Interrupted()) return false;
    if (tok_.IsEndOfFile()) {
      if (tok_.Flags() & Tokenizer::kLineLimit) {
        finished_ = true;
        return true;
      }
      tok_.SetLineLimitMode(true);
    }
    tok_.ClearError();
    level_ = loopLevel;
    list_ = startList;
    ResumeNextLine(startLine);
  }
}

Step CParser::Statement(Token& t, bool body) {
  const std::string_view w = t.Text();
  if (t.Is('#')) return Directive(t);
  if (t.Is(';')) return Step::Ok;
  if (t.Is('{')) return body ? NestedBlock(t) : SkipStatement(t);
  if (t.Is('}')) return body ? Step::EndBody : Step::Ok;
  if (!IsWord(t)) return Declaration(t, body);

  if (opt_.oleMacros && !java_) {
    if (w == "DECLARE_INTERFACE" || w == "DECLARE_INTERFACE_") return OleInterface(t);
    if (w == "STDMETHOD") return OleMethod(t, false);
    if (w == "STDMETHOD_") return OleMethod(t, true);
    if (w == "STDAPI_" || w == "STDMETHODIMP_" || w == "STDMETHODIMPV_") {
      // The return type in parentheses; the definition that follows is a statement of its own.
      Token p;
      if (!tok_.Expect(p, '(')) return Fail();
      return SkipParens() ? Step::Ok : Fail();
    }
  }
  if (w == "__declspec") {
    Token p;
    if (!tok_.Expect(p, '(')) return Fail();
    return SkipParens() ? Step::Ok : Fail();
  }
  if (java_ && (w == "abstract" || w == "final" || w == "public")) return Step::Ok;
  if (w == "break" || w == "continue" || w == "goto" || w == "case" || w == "default" ||
      w == "do" || w == "else" || w == "for" || w == "if" || w == "switch" || w == "while" ||
      w == "return")
    return ControlStatement(t, body);
  if (w == "class") return Aggregate(t, static_cast<uint8_t>(SymbolType::Class), body);
  if (w == "struct") return Aggregate(t, static_cast<uint8_t>(SymbolType::Struct), body);
  if (w == "union") return Aggregate(t, static_cast<uint8_t>(SymbolType::Union), body);
  if (w == "enum") return Aggregate(t, static_cast<uint8_t>(SymbolType::Enum), body);
  if (w == "interface" && (opt_.oleMacros || java_))
    return Aggregate(t, static_cast<uint8_t>(SymbolType::Interface), body);
  if (w == "typedef") return Typedef(t, body);
  if (cpp_ && w == "template") return TemplateHead();
  if (cpp_ && w == "namespace" && level_ == 0 && memberDepth_ == 0) return Namespace(t);
  if (cpp_ && w == "using") return Using(t);
  if (w == "extern" && level_ == 0 && memberDepth_ == 0) {
    Token s;
    if (!Next(s)) return Fail();
    if (s.First() == '"') {
      // extern "C" { ... }: the region's contents are file-level statements and its closing
      // brace is ignored at file level; extern "C" before a declaration is passed over.
      Token b;
      if (!Next(b)) return Fail();
      if (!b.Is('{')) tok_.Unget();
      return Step::Ok;
    }
    tok_.Unget();
    return Declaration(t, body);
  }
  if (java_ && w == "import") return SkipStatement(t);
  return Declaration(t, body);
}

Step CParser::ControlStatement(Token& t, bool body) {
  const std::string_view w = t.Text();
  Token n;
  auto thenNextToken = [&]() -> Step {
    if (!Next(n)) return Fail();
    if (!n.Is(';')) ResumeNextLine(n.line);
    return Step::Ok;
  };
  if (w == "goto") {
    if (!Next(n)) return Fail();
    return thenNextToken();
  }
  if (w == "break" || w == "continue") return thenNextToken();
  if (w == "return") {
    if (!SkipExpression()) return Fail();
    return thenNextToken();
  }
  if (w == "case" || w == "default") {
    if (w == "case") {
      LineLimit limit(tok_, 100);
      for (;;) {
        if (!Next(n)) return Fail();
        if (n.Is(':')) break;
      }
      return Step::Ok;
    }
    if (!Next(n)) return Fail();
    if (!n.Is(':')) ResumeNextLine(n.line);
    return Step::Ok;
  }
  auto blockOrGiveBack = [&]() -> Step {
    if (!Next(n)) return Fail();
    if (n.Is('{')) return body ? NestedBlock(n) : SkipStatement(n);
    tok_.Unget();
    return Step::Ok;
  };
  if (w == "do") {
    if (!Next(n)) return Fail();
    if (!n.Is('{')) {
      tok_.Unget();
      return Step::Ok;
    }
    const Step s = body ? NestedBlock(n) : SkipStatement(n);
    if (s != Step::Ok) return s;
    if (!Next(n)) return Fail();  // while
    return thenNextToken();
  }
  if (w == "else") return blockOrGiveBack();
  // for, if, switch, while
  if (!Next(n)) return Fail();
  if (!n.Is('(')) return Step::Ok;
  {
    LineLimit limit(tok_, 50);
    if (!SkipParens()) return Fail();
  }
  return blockOrGiveBack();
}

Step CParser::SkipStatement(const Token& first) {
  std::size_t ownLine = first.line;
  int depth = first.Is('{') ? 1 : 0;
  if (first.Is(';')) return Step::Ok;
  Token t;
  for (;;) {
    std::optional<LineLimit> limit;
    if (depth > 0) limit.emplace(tok_, 1000);
    if (!Next(t)) return Fail();
    if (depth == 0 && t.line > ownLine) {
      ResumeNextLine(ownLine);
      return Step::Ok;
    }
    if (t.Is('{')) {
      ++depth;
    } else if (t.Is('}')) {
      if (depth == 0) {
        tok_.Unget();  // closes an enclosing block: the statement loop takes it
        return Step::Ok;
      }
      --depth;
      ownLine = t.line;
    } else if (t.Is(';') && depth == 0) {
      return Step::Ok;
    }
  }
}

Step CParser::NestedBlock(const Token& brace) {
  if (depth_ >= kMaxNestedDepth || level_ >= kMaxNestingLevel) {
    return SkipBraceBody(brace, 0) ? Step::Ok : Fail();
  }
  SymbolSpec s;
  s.name = "{block}";
  s.type = kBlockSymbolType;
  s.lnFirst = s.lnName = brace.line;
  s.ichFirst = s.ichName = brace.column;
  s.lnLast = brace.line;
  s.level = level_;
  const auto at = list_->Add(s);
  if (!at) return Fail();
  ParsedSymbol& block = list_->At(*at);
  block.children = std::make_unique<SymbolList>(list_->language(), list_);
  SymbolList* const outer = list_;
  SymbolList* const inner = block.children.get();
  const std::size_t blockLine = brace.line;
  const std::string blockKey = block.name;
  const uint32_t instance = block.Instance();

  list_ = inner;
  ++level_;
  ++depth_;
  const bool ok = StatementLoop(true);
  --depth_;
  --level_;
  list_ = outer;
  if (!ok) return Fail();
  // The block's own entry reaches the closing line (it may have moved while the list grew).
  if (const auto again = outer->Find(blockKey, instance)) {
    ParsedSymbol& b = outer->At(*again);
    const std::size_t end = tok_.LastTokenPosition().line;
    if (b.lineCount == 1 && end > blockLine) b.lineCount = end - blockLine + 1;
  }
  return Step::Ok;
}

Step CParser::Declaration(const Token& first, bool body) {
  const bool fileLevel = level_ == 0 && memberDepth_ == 0;
  FunctionShape shape;
  {
    FunctionRecognizer r(src_, opt_.language,
                         memberDepth_ > 0 ? RecognizerScope::ClassBody : RecognizerScope::Other);
    shape = r.Recognize(first.line, first.column);
  }
  // A call of a macro at file level (EXPORT_SYMBOL(f); DEFINE_MUTEX(m);) has the shape of a
  // prototype without a return type; no C prototype looks like that.
  if (shape.found && fileLevel && shape.type == SymbolType::Prototype &&
      shape.lnName == first.line && shape.ichName == first.column)
    shape.found = false;
  if (shape.found) {
    if (shape.atBrace && level_ > 0 && memberDepth_ == 0) {
      // Inside a function body: a statement with a block (a loop macro, say).
      tok_.SetPosition(shape.braceLine, shape.braceColumn);
      Token brace;
      if (!Next(brace)) return Fail();
      return NestedBlock(brace);
    }
    if (level_ > 0 && memberDepth_ == 0) {
      tok_.SetPosition(shape.endLine, shape.endColumn);
      return Step::Ok;  // a prototype or call inside a body
    }
    if (shape.atBrace) {
      BraceMatcher m = Matcher();
      const auto close = m.Match(shape.braceLine, shape.braceColumn, 0);
      if (m.Interrupted()) {
        matcherInterrupted_ = true;
        tok_.Raise(TokenError::UserInterrupted);
        return Step::Fail;
      }
      if (close) {
        AddSkippedDefines();
        shape.endLine = close->line;
        shape.endColumn = close->column + 1;
      } else {
        shape.endLine = shape.braceLine;
        shape.endColumn = Tokenizer::kLineEndColumn;
      }
    }
    auto type = static_cast<uint8_t>(shape.type);
    if (memberDepth_ > 0 && type == kTypeFunction) type = kTypeMethod;
    AddSymbol(shape.name, type, first.line, first.column, shape.endLine, shape.lnName,
              shape.ichName);
    if (shape.endColumn == Tokenizer::kLineEndColumn) {
      tok_.SetPosition(shape.endLine, Tokenizer::kLineEndColumn);
    } else {
      tok_.SetPosition(shape.endLine, shape.endColumn);
    }
    return Step::Ok;
  }

  // No function: a declaration, a label or something to pass over.
  tok_.SetPosition(first.line, first.column);
  Token t;
  if (!Next(t)) return Fail();
  if (t == "friend" || !IsWord(t)) return SkipStatement(t);
  const Token statementStart = t;
  Token n;
  if (!Next(n)) return Fail();
  // static struct tag { ... } var;: the aggregate rule, after the storage words. After extern
  // only the aggregate's own definition counts: its declarators are defined elsewhere.
  bool isExtern = t == "extern";
  auto storageWord = [](const Token& w) {
    return w == "static" || w == "const" || w == "volatile" || w == "extern";
  };
  while (storageWord(t)) {
    if (n == "struct" || n == "union" || n == "enum" || n == "class") {
      const std::string_view w = n.Text();
      const auto type = static_cast<uint8_t>(w == "struct"  ? SymbolType::Struct
                                             : w == "union" ? SymbolType::Union
                                             : w == "enum"  ? SymbolType::Enum
                                                            : SymbolType::Class);
      return Aggregate(n, type, body, !isExtern);
    }
    if (!storageWord(n)) break;
    t = n;
    isExtern = isExtern || t == "extern";
    if (!Next(n)) return Fail();
  }
  if (isExtern) {
    tok_.SetPosition(statementStart.line, statementStart.column);
    Token again;
    if (!Next(again)) return Fail();
    return SkipStatement(again);
  }
  if (cpp_ && n.Is('<')) {
    // A template type: QList<int> list;
    if (!SkipAngles() || !Next(n)) return Fail();
    if (IsWord(n) || n == "::" || n.Is('*') || n.Is('&') || n == "&&") {
      tok_.Unget();
      return DeclaratorList(nullptr) ? Step::Ok : Fail();
    }
    return SkipStatement(n);
  }
  if (n.Is(';')) return Step::Ok;
  if (n.Is(':')) {
    AddSymbol(t.Text(), static_cast<uint8_t>(SymbolType::Label), t.line, t.column, t.line, t.line,
              t.column, false, funcList_, 1);
    return Step::Ok;
  }
  if (n.Is('{') && body) {
    tok_.Unget();
    return Step::Ok;
  }
  if (IsWord(n) || n.Is('(') || n.Is('*') || n.Is('&') || n == "::") {
    tok_.Unget();
    return DeclaratorList(nullptr) ? Step::Ok : Fail();
  }
  return SkipStatement(n);
}

// After the `(` of a declarator: reads a parenthesized declarator such as (*name), (*const
// name[4]), (name), (*(*name)(int)) or (Class::*name) up to its `)`, with the name (the last
// word before the `)`, a `[` or an inner parameter list) in `name`. Other means the parentheses
// hold something else (a macro's arguments, a cast); the position is then undefined and the
// caller restores it.
CParser::ParenShape CParser::ParenDeclarator(Token& name, bool& pointer, int depth) {
  bool haveName = false;
  Token t;
  for (;;) {
    if (!Next(t)) return ParenShape::Error;
    if (t.Is('*') || t.Is('&') || t == "&&" || t.Is('^')) {
      pointer = true;
      haveName = false;  // (__rcu *name): what stood before the star was a qualifier
    } else if (t == "::") {
      haveName = false;
    } else if (IsWord(t)) {
      name = t;
      haveName = true;
    } else if (t.Is('(')) {
      if (haveName) {
        // (*name(int)): a function returning what the outer declarator says.
        if (!SkipParens()) return ParenShape::Error;
      } else {
        if (depth >= 8) return ParenShape::Other;
        const ParenShape inner = ParenDeclarator(name, pointer, depth + 1);
        if (inner != ParenShape::Declarator) return inner;
        haveName = true;
        Token p;
        if (!Next(p)) return ParenShape::Error;
        if (p.Is('(')) {
          if (!SkipParens()) return ParenShape::Error;
        } else {
          tok_.Unget();
        }
      }
    } else if (t.Is('[')) {
      if (!haveName) return ParenShape::Other;
      tok_.Unget();
      if (!SkipBrackets()) return ParenShape::Error;
    } else if (t.Is(')')) {
      return haveName ? ParenShape::Declarator : ParenShape::Other;
    } else {
      return ParenShape::Other;
    }
  }
}

// Attributes after a declarator (__attribute__((unused)), __aligned(8), __printf(1, 2)): a word
// of two leading underscores followed by a parenthesized list; with `bare`, such a word without
// a list too (__initdata, __read_mostly). `n` is the token after the declarator; it becomes the
// first token after the attributes.
bool CParser::SkipAttributes(Token& n, bool bare) {
  while (n.length > 2 && n.text[0] == '_' && n.text[1] == '_' && IsWord(n)) {
    Token p;
    if (!Next(p)) return false;
    if (p.Is('(')) {
      if (!SkipParens() || !Next(n)) return false;
    } else if (bare) {
      n = p;
    } else {
      tok_.Unget();
      return true;
    }
  }
  return true;
}

// `record` false reads the list without adding symbols (the declarators of an extern
// declaration name objects defined elsewhere).
bool CParser::DeclaratorList(const Token* typedefKeyword, bool record) {
  const uint8_t kind = typedefDepth_ > 0  ? static_cast<uint8_t>(SymbolType::Typedef)
                       : memberDepth_ > 0 ? static_cast<uint8_t>(SymbolType::Member)
                                          : static_cast<uint8_t>(SymbolType::Variable);
  const char listEnd = paramMode_ ? ')' : ';';
  struct Added {
    std::string name;
    std::size_t line, column;
  };
  std::vector<Added> added;
  auto failed = [&]() {
    for (const Added& a : added) {
      const auto [first, last] = list_->EqualRange(a.name);
      for (std::size_t i = last; i-- > first;) {
        const ParsedSymbol& e = (*list_)[i];
        if (e.lnName == a.line && e.ichName == a.column && e.Type() == kind) {
          list_->Remove(i);
          break;
        }
      }
    }
    return false;
  };
  Token t;
  int tokensSinceDeclarator = 0;
  for (;;) {
    if (++tokensSinceDeclarator > 100) return failed();
    if (!Next(t)) return failed();
    bool starred = false;
    while (t.Is('*') || t.Is('&') || t == "&&") {
      starred = true;
      if (!Next(t)) return failed();
    }
    if (paramMode_ && t == "...") continue;
    if (t.Is(listEnd)) return true;
    Token name;
    bool haveName = false;
    bool array = false;
    if (t.Is('(')) {
      const ReaderPosition inside = tok_.SavePosition();
      bool pointer = false;
      const ParenShape shape = ParenDeclarator(name, pointer, 0);
      if (shape == ParenShape::Error) return failed();
      // A bare (name) names a function type only in a typedef; elsewhere it is the argument
      // list of a macro call (DEFINE_MUTEX(lock);) and yields nothing.
      if (shape == ParenShape::Declarator && (pointer || typedefDepth_ > 0)) {
        haveName = true;
        // What the parentheses apply to: a parameter list, array bounds.
        Token p;
        if (!Next(p)) return failed();
        if (p.Is('(')) {
          // The qualifiers of a pointer to a member function: (Obj::*fn)(Args...) const
          if (!SkipParens() || !Next(p)) return failed();
          while (p == "const" || p == "volatile" || p == "noexcept" || p.Is('&') || p == "&&") {
            if (!Next(p)) return failed();
          }
        }
        tok_.Unget();
        if (!SkipBrackets()) return failed();
      } else {
        tok_.RestorePosition(inside);
        if (!SkipParens()) return failed();
      }
    } else {
      if (EndsDeclarators(t) && !t.Is(',')) return failed();
      if (t.Is(',')) continue;
      name = t;
      haveName = IsWord(t);
      Token b;
      if (!Next(b)) return failed();
      array = b.Is('[');
      tok_.Unget();
      if (!SkipBrackets()) return failed();
    }
    Token n;
    if (!Next(n)) return failed();
    if (cpp_ && haveName && n.Is('<')) {
      // The candidate named a template (QHash<int, QString> hash): part of the type.
      if (!SkipAngles()) return failed();
      continue;
    }
    // A name after a star or before bounds is the declarator's own (no type word stands
    // there), so double-underscore words after it are annotations even without a list:
    // *cachep __read_mostly, root[64] __initdata.
    if (haveName && !SkipAttributes(n, starred || array)) return failed();
    if (typedefDepth_ > 0 && haveName && n.Is('(')) {
      // typedef int handler_t(int): the name of a function type. When another list follows
      // the parentheses, as in typedef void (fn)(void), they held the declarator and the
      // candidate was part of the type.
      const Token open = n;
      if (!SkipParens() || !Next(n)) return failed();
      if (n.Is('(')) {
        tok_.SetPosition(open.line, open.column);
        continue;
      }
    }
    if (n.Is(':') && !paramMode_) {
      if (!tok_.SkipToken() || !Next(n)) return failed();
    }
    if (n.Is('=')) {
      Token v;
      if (!Next(v)) return failed();
      if (v.Is('{')) {
        if (!SkipBraceBody(v, 1000)) return failed();
      } else {
        tok_.Unget();
        if (!SkipExpression()) return failed();
      }
      if (!Next(n)) return failed();
    }
    if (n.Is(',') || n.Is(listEnd)) {
      if (haveName && record) {
        const std::size_t firstLine = typedefKeyword ? typedefKeyword->line : name.line;
        const std::size_t firstColumn = typedefKeyword ? typedefKeyword->column : name.column;
        AddSymbol(name.Text(), kind, firstLine, firstColumn, n.line, name.line, name.column,
                  paramMode_);
        added.push_back(
            {std::string(name.Text().substr(0, kMaxSymbolName)), name.line, name.column});
      }
      tokensSinceDeclarator = 0;
      if (n.Is(listEnd)) return true;
      continue;
    }
    // The candidate was part of the type (unsigned long x): the next token starts again.
    if (EndsDeclarators(n) && !n.Is('(') && !(paramMode_ && n == "...")) return failed();
    tok_.Unget();
  }
}

Step CParser::Directive(const Token& hash) {
  const std::size_t hashLine = hash.line;
  // The extent: the `#` line and its backslash continuations.
  std::size_t last = hashLine;
  const std::size_t count = src_.LineCount();
  while (last + 1 < count) {
    std::string_view text = src_.Line(last);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    if (text.empty() || text.back() != '\\') break;
    const std::string_view next = src_.Line(last + 1);
    if (next.find_first_not_of(" \t\r") == std::string_view::npos) break;
    ++last;
  }
  Token w;
  if (Next(w) && w.line == hashLine && IsWord(w)) {
    if (w == "define") {
      Token name;
      if (Next(name) && name.line == hashLine && IsWord(name)) {
        const std::string_view line = src_.Line(hashLine);
        const std::size_t after = name.column + name.fullLength;
        const bool constant = after >= line.size() || line[after] == ' ' || line[after] == '\t';
        AddSymbol(name.Text(),
                  static_cast<uint8_t>(constant ? SymbolType::Constant : SymbolType::Macro),
                  hashLine, hash.column, last, name.line, name.column);
      }
    } else {
      std::string_view line = src_.Line(hashLine).substr(w.column);
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
      const std::string name(line.substr(0, std::min(line.size(), kMaxSymbolName)));
      AddSymbol(name, static_cast<uint8_t>(SymbolType::Directive), hashLine, hash.column, last,
                w.line, w.column);
    }
  }
  tok_.ClearErrorUnlessInterrupted();
  if (tok_.IsInterrupted()) return Step::Fail;
  ResumeNextLine(last);
  return Step::Ok;
}

Step CParser::Aggregate(const Token& keyword, uint8_t type, bool body, bool recordDeclarators) {
  const bool isClass = type == static_cast<uint8_t>(SymbolType::Class) ||
                       type == static_cast<uint8_t>(SymbolType::Interface);
  // In C++ a structure or union is a class whose members are public: it may have bases, and
  // its body holds methods, types and members like a class body.
  const bool classBody = isClass || (cpp_ && (type == static_cast<uint8_t>(SymbolType::Struct) ||
                                              type == static_cast<uint8_t>(SymbolType::Union)));
  // struct tag *f(void) { ... } is a function whose return type names an aggregate.
  if (typedefDepth_ == 0) {
    FunctionRecognizer r(src_, opt_.language,
                         memberDepth_ > 0 ? RecognizerScope::ClassBody : RecognizerScope::Other);
    const FunctionShape shape = r.Recognize(keyword.line, keyword.column);
    if (shape.found && !shape.passedBrace) return Declaration(keyword, body);
    tok_.SetPosition(keyword.line, keyword.column);
    Token again;
    if (!Next(again)) return Fail();
  }
  // Directive lines between the keyword and the body (a base list under #ifndef) are no part
  // of the declaration.
  tok_.EnterHashLines();
  struct Leave {
    Tokenizer& t;
    bool left = false;
    void operator()() {
      if (!left) t.LeaveHashLines();
      left = true;
    }
    ~Leave() { (*this)(); }
  } leaveHashLines{tok_};
  Token tag;
  bool anonymous = false;
  if (!java_) {
    const ReaderPosition afterKeyword = tok_.SavePosition();
    Token t;
    Token previous = keyword;
    {
      LineLimit limit(tok_, 100);
      for (;;) {
        if (!Next(t)) return Fail();
        if (t.Is('{') || t.Is(';') || t.Is(':') || t.Is('=') || t.Is(')')) break;
        if (t.Is('(')) {
          // alignas(8), __declspec(dllexport), __attribute__((packed)) before the tag.
          if (!SkipParens()) return Fail();
          continue;
        }
        if (cpp_ && t.Is('<') && IsWord(previous)) {
          // A specialization: class List<int> { ... }; the tag is the word before the list.
          if (!SkipAngles()) return Fail();
          continue;
        }
        if (cpp_ && t == "final") continue;
        previous = t;
      }
    }
    tok_.RestorePosition(afterKeyword);
    if (t.Is(';') || t.Is('=') || t.Is(')')) {
      // A declaration of a named type: the tag follows the keyword.
      if (!Next(tag)) return Fail();
      if (!IsWord(tag)) {
        tok_.Unget();
        anonymous = true;
      }
    } else {
      if (!IsWordStart(previous.First())) return Fail();
      if (previous.line == keyword.line && previous.column == keyword.column) {
        anonymous = true;
      } else {
        // Passes over what stands between the keyword and the tag (attributes, export macros).
        for (;;) {
          if (!Next(tag)) return Fail();
          if (tag.line == previous.line && tag.column == previous.column) break;
        }
      }
    }
  } else {
    if (!Next(tag) || !IsWord(tag)) return Fail();
  }

  Token n;
  if (!Next(n)) return Fail();
  if (cpp_ && !anonymous && n.Is('<')) {
    if (!SkipAngles() || !Next(n)) return Fail();
  }
  if (cpp_ && n == "final" && !Next(n)) return Fail();
  // A base list, or the underlying type of an enumeration (enum class Kind : quint8 { ... }).
  const bool isEnum = type == static_cast<uint8_t>(SymbolType::Enum);
  if (((!anonymous && classBody) || (cpp_ && isEnum && n.Is(':'))) && (n.Is(':') || java_)) {
    LineLimit limit(tok_, 100);
    while (!n.Is('{')) {
      if (n.Is(';')) break;
      if (!Next(n)) return Fail();
    }
  }
  leaveHashLines();
  bool haveBody = false;
  std::size_t braceLine = 0;
  std::size_t braceColumn = 0;
  if (n.Is('{')) {
    haveBody = true;
    braceLine = n.line;
    braceColumn = n.column;
    if (type == static_cast<uint8_t>(SymbolType::Enum) ||
        (type == static_cast<uint8_t>(SymbolType::Interface) && typedefDepth_ > 0)) {
      const Step s = Enumerators();
      if (s != Step::Ok) return s;
      if (!AddDefinesAmongEnumerators(n)) return Step::Fail;
    } else {
      if (!SkipBraceBody(n, 200)) return Fail();
      if (!classBody && !NestedAggregates(n)) return Step::Fail;
    }
  } else if (n.Is(';')) {
    return Step::Ok;
  } else {
    tok_.Unget();
  }
  if (!(java_ && isClass)) {
    if (!DeclaratorList(nullptr, recordDeclarators)) return Fail();
  }
  if (haveBody && !anonymous) {
    const std::size_t end = tok_.LastTokenPosition().line;
    AddSymbol(tag.Text(), type, tag.line, tag.column, std::max(end, tag.line), tag.line,
              tag.column);
  }
  if (haveBody && classBody && !anonymous) {
    const ReaderPosition after = tok_.SavePosition();
    if (!ParseMemberBody(braceLine, braceColumn, tag.line, tag.column, tag.Text()) && Interrupted())
      return Step::Fail;
    tok_.ClearError();
    tok_.RestorePosition(after);
  }
  return Step::Ok;
}

// Parses a class body in member mode into a list of its own, then copies the members that the
// file's list keeps (nested types, methods, prototypes, members, enumerators) with the class's
// name recorded in the class-name table.
bool CParser::ParseMemberBody(std::size_t braceLine, std::size_t braceColumn, std::size_t,
                              std::size_t, std::string_view className) {
  if (depth_ >= kMaxNestedDepth) return true;
  SymbolList members(list_->language());
  SymbolList* const outer = list_;
  SymbolList* const outerFunc = funcList_;
  const int savedTypedef = typedefDepth_;
  list_ = &members;
  funcList_ = &members;
  typedefDepth_ = 0;
  ++memberDepth_;
  ++depth_;
  tok_.SetPosition(braceLine, braceColumn + 1);
  const bool ok = StatementLoop(true);
  --depth_;
  --memberDepth_;
  typedefDepth_ = savedTypedef;
  list_ = outer;
  funcList_ = outerFunc;
  finished_ = false;
  const int32_t classIndex = list_->AddClassName(className);
  for (const ParsedSymbol& m : members.Elements()) {
    const auto t = static_cast<SymbolType>(m.Type());
    // Nested structures, unions and typedefs are types of the file's scope as much as nested
    // classes and enumerations are.
    if (t != SymbolType::Enum && t != SymbolType::Class && t != SymbolType::Method &&
        t != SymbolType::EnumConstant && t != SymbolType::Prototype && t != SymbolType::Member &&
        t != SymbolType::Interface && t != SymbolType::Struct && t != SymbolType::Union &&
        t != SymbolType::Typedef)
      continue;
    SymbolSpec s;
    s.name = m.name;
    s.type = m.Type();
    s.lnFirst = m.lnFirst;
    s.ichFirst = m.ichFirst;
    s.lnLast = m.LnLast();
    s.lnName = m.lnName;
    s.ichName = m.ichName;
    s.level = level_;
    s.classIndex = classIndex;
    list_->Append(s);
  }
  return ok;
}

// Named structures, unions and enumerations declared inside the body of a structure or union
// (struct outer { struct inner { ... } in; union { enum kind { A, B } k; }; }): C gives their
// tags the scope of the outer declaration, so they are symbols of the list like the outer one,
// and so are the enumerators. The body, from `open` to the position the tokenizer stands at
// (after its matching `}`), was matched already; this walks its tokens once more. False only
// when the user interrupted; any other trouble keeps what was found.
bool CParser::NestedAggregates(const Token& body) {
  const ReaderPosition after = tok_.SavePosition();
  const auto inside = [&](const Token& t) {
    return t.line < after.line || (t.line == after.line && t.column + 1 < after.column);
  };
  struct Open {
    Token name;
    uint8_t type;
    int depth;
  };
  std::vector<Open> pending;
  int depth = 0;
  tok_.SetPosition(body.line, body.column + 1);
  tok_.EnterHashLines();
  Token t;
  while (Next(t) && inside(t)) {
    if (t.Is('{')) {
      ++depth;
    } else if (t.Is('}')) {
      if (!pending.empty() && pending.back().depth == depth) {
        const Open& o = pending.back();
        AddSymbol(o.name.Text(), o.type, o.name.line, o.name.column, t.line, o.name.line,
                  o.name.column);
        pending.pop_back();
      }
      --depth;
    } else if (t == "struct" || t == "union" || t == "enum") {
      const uint8_t type = static_cast<uint8_t>(t == "struct"  ? SymbolType::Struct
                                                : t == "union" ? SymbolType::Union
                                                               : SymbolType::Enum);
      Token name;
      Token brace;
      if (!Next(name)) break;
      if (name.Is('{')) {
        brace = name;
        name = Token();
      } else if (!IsWord(name) || !Next(brace)) {
        continue;
      }
      if (!brace.Is('{')) {
        tok_.Unget();  // a use of the type (struct inner *p;): go on after its name
        continue;
      }
      if (type == static_cast<uint8_t>(SymbolType::Enum)) {
        if (Enumerators() != Step::Ok) break;
        if (name.length > 0)
          AddSymbol(name.Text(), type, name.line, name.column, tok_.LastTokenPosition().line,
                    name.line, name.column);
      } else {
        ++depth;
        if (name.length > 0) pending.push_back({name, type, depth});
      }
    }
  }
  tok_.LeaveHashLines();
  // Braces that a conditional left open close with the outer body.
  for (const Open& o : pending)
    AddSymbol(o.name.Text(), o.type, o.name.line, o.name.column, after.line, o.name.line,
              o.name.column);
  if (tok_.IsInterrupted() || Interrupted()) return false;
  tok_.ClearError();
  tok_.RestorePosition(after);
  return true;
}

Step CParser::Enumerators() {
  LineLimit limit(tok_, 200);
  tok_.EnterHashLines();
  struct Leave {
    Tokenizer& t;
    ~Leave() { t.LeaveHashLines(); }
  } leave{tok_};
  const auto kConst = static_cast<uint8_t>(SymbolType::EnumConstant);
  Token t;
  for (;;) {
    if (!Next(t)) return Fail();
    if (t.Is('}')) return Step::Ok;
    if (t.Is(',')) continue;
    Token n;
    if (!Next(n)) return Fail();
    if (IsWord(t) && n.Is('(')) {
      // A macro that expands to enumerators (FOR_EACH_TYPE(DEFINE_ID)), perhaps with no comma
      // after it: no symbol, and what follows (the next enumerator, the closing brace) is read
      // as after a comma.
      if (!SkipParens() || !Next(n)) return Fail();
      if (!n.Is(',')) tok_.Unget();
      continue;
    }
    if (IsWord(t)) AddSymbol(t.Text(), kConst, t.line, t.column, t.line, t.line, t.column);
    // Attributes after the name: Name DEPRECATED_X("use Other") = 3, Name __deprecated,
    while (IsWord(t) && IsWord(n)) {
      const bool underscores = n.length > 2 && n.text[0] == '_' && n.text[1] == '_';
      Token p;
      if (!Next(p)) return Fail();
      if (p.Is('(')) {
        if (!SkipParens() || !Next(n)) return Fail();
      } else if (underscores) {
        n = p;
      } else {
        // No comma between two enumerators: the word is the next one.
        tok_.Unget(2);
        break;
      }
    }
    if (IsWord(t) && n.Is('=')) {
      LineLimit inner(tok_, 100);
      int depth = 0;
      for (;;) {
        if (!Next(n)) return Fail();
        if (n.Is('(') || n.Is('{')) ++depth;
        if ((n.Is(')') || n.Is('}')) && depth > 0) {
          --depth;
          continue;
        }
        if (depth == 0 && (n.Is(',') || n.Is('}'))) break;
      }
    }
    if (n.Is(',') || (IsWord(t) && IsWord(n))) continue;
    if (n.Is('}')) return Step::Ok;
    // Something else: the rest of the body is passed over by brace counting.
    int depth = 1;
    if (n.Is('{')) ++depth;
    while (depth > 0) {
      if (!Next(n)) return Fail();
      if (n.Is('{')) ++depth;
      if (n.Is('}')) --depth;
    }
    return Step::Ok;
  }
}

// The enumerators were read from `brace` to the closing brace, `#` lines passed over. Macros
// defined on those lines (enum op { OP_A, #define OP_MASK 1 ... }) are file-level symbols like
// any other #define. False only when the user interrupted.
bool CParser::AddDefinesAmongEnumerators(const Token& brace) {
  const std::size_t end = tok_.LastTokenPosition().line;
  if (end <= brace.line || level_ != 0 || memberDepth_ != 0) return true;
  BraceMatcher m = Matcher();
  m.Match(brace.line, brace.column, end - brace.line + 1);
  if (m.Interrupted()) {
    matcherInterrupted_ = true;
    tok_.Raise(TokenError::UserInterrupted);
    return false;
  }
  // A conditional may unbalance the matcher's count; what lies after the body is not ours.
  std::erase_if(defines_, [&](std::size_t ln) { return ln >= end; });
  AddSkippedDefines();
  return true;
}

Step CParser::Typedef(const Token& keyword, bool body) {
  ++typedefDepth_;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{typedefDepth_};
  Token t;
  if (!Next(t)) return Fail();
  const std::string_view w = t.Text();
  uint8_t type = 0xFF;
  if (w == "class") type = static_cast<uint8_t>(SymbolType::Class);
  if (w == "struct") type = static_cast<uint8_t>(SymbolType::Struct);
  if (w == "union") type = static_cast<uint8_t>(SymbolType::Union);
  if (w == "enum" || w == "interface") type = static_cast<uint8_t>(SymbolType::Enum);
  if (type != 0xFF) {
    // Declarators that follow the aggregate are typedef names starting at the keyword.
    const Step s = Aggregate(t, type, body);
    (void)keyword;
    return s;
  }
  tok_.Unget();
  return DeclaratorList(&keyword) ? Step::Ok : Fail();
}

// After a `<`: to its matching `>`, passing over nested lists and parenthesized expressions
// (template <int N = (1 > 0)>). A `;`, `{` or `}` on the way means this was no list.
bool CParser::SkipAngles() {
  LineLimit limit(tok_, 20);
  int depth = 1;
  Token t;
  while (depth > 0) {
    if (!Next(t)) return false;
    if (t.Is('<')) {
      ++depth;
    } else if (t.Is('>')) {
      --depth;
    } else if (t == ">>") {
      depth -= 2;
    } else if (t.Is('(')) {
      if (!SkipParens()) return false;
    } else if (t.Is(';') || t.Is('{') || t.Is('}')) {
      tok_.Raise(TokenError::Syntax);
      return false;
    }
  }
  return true;
}

// template <...>: the parameter list is passed over and the declaration that follows is a
// statement of its own (template <class T> class List { ... };). A template body is not
// instantiated, so its symbols are those of the text.
Step CParser::TemplateHead() {
  Token t;
  if (!Next(t)) return Fail();
  if (!t.Is('<')) {
    tok_.Unget();  // an explicit instantiation: template class List<int>;
    return Step::Ok;
  }
  return SkipAngles() ? Step::Ok : Fail();
}

// namespace Name { ... }: like extern "C" { ... }, the contents are file-level statements and
// the closing brace is ignored. Namespaces give no symbol of their own; an alias (namespace
// fs = std::filesystem;) gives nothing either.
Step CParser::Namespace(const Token& keyword) {
  LineLimit limit(tok_, 10);
  Token t;
  for (;;) {
    if (!Next(t)) return Fail();
    if (t.Is('{')) return Step::Ok;
    if (t.Is(';')) return Step::Ok;
    if (t.Is('=')) return SkipStatement(keyword);
    if (!IsWord(t) && t != "::" && !t.Is('(') && !t.Is(')') && !t.Is('[') && !t.Is(']'))
      return SkipStatement(keyword);
  }
}

// using Name = type;: an alias, a Typedef. Other using declarations (using namespace std;,
// using Base::f;) give nothing.
Step CParser::Using(const Token& keyword) {
  Token name;
  Token eq;
  if (!Next(name)) return Fail();
  if (IsWord(name) && name != "namespace" && Next(eq) && eq.Is('=')) {
    const Step s = SkipStatement(eq);
    if (s != Step::Ok) return s;
    AddSymbol(name.Text(), static_cast<uint8_t>(SymbolType::Typedef), keyword.line, keyword.column,
              std::max(tok_.LastTokenPosition().line, name.line), name.line, name.column);
    return Step::Ok;
  }
  if (tok_.HasError()) return Fail();
  if (name.Is(';') || eq.Is(';')) return Step::Ok;
  return SkipStatement(keyword);
}

Step CParser::OleInterface(const Token& macro) {
  Token t;
  Token name;
  if (!tok_.Expect(t, '(') || !Next(name)) return Fail();
  if (!SkipTo('{', 100)) return Fail();
  const Token brace = [&] {
    Token b;
    b.line = tok_.LastTokenPosition().line;
    b.column = tok_.LastTokenPosition().column;
    return b;
  }();
  if (!SkipBraceBody(brace, 1000)) return Fail();
  AddSymbol(name.Text(), static_cast<uint8_t>(SymbolType::Interface), macro.line, macro.column,
            tok_.LastTokenPosition().line, name.line, name.column);
  const ReaderPosition after = tok_.SavePosition();
  if (!ParseMemberBody(brace.line, brace.column, name.line, name.column, name.Text()) &&
      Interrupted())
    return Step::Fail;
  tok_.ClearError();
  tok_.RestorePosition(after);
  return Step::Ok;
}

Step CParser::OleMethod(const Token& macro, bool underscore) {
  Token t;
  Token name;
  if (!tok_.Expect(t, '(')) return Fail();
  if (underscore) {
    // The type expression, up to the comma at depth 0.
    int depth = 0;
    for (;;) {
      if (!Next(t)) return Fail();
      if (t.Is('(')) ++depth;
      if (t.Is(')') && depth-- == 0) return Fail();
      if (t.Is(',') && depth == 0) break;
    }
  }
  if (!Next(name) || !tok_.Expect(t, ')') || !tok_.Expect(t, '(') || !SkipParens()) return Fail();
  if (!SkipTo(';', 100)) return Fail();
  AddSymbol(name.Text(), kTypePrototype, macro.line, macro.column, tok_.LastTokenPosition().line,
            name.line, name.column);
  return Step::Ok;
}

bool CParser::ParseBody(SymbolList& list, std::size_t index) {
  if (index >= list.Size()) return false;
  ParsedSymbol& sym = list.At(index);
  const auto type = static_cast<SymbolType>(sym.Type());
  const bool function = type == SymbolType::Function || type == SymbolType::Method;
  const bool aggregate = type == SymbolType::Class || type == SymbolType::Interface;
  if (!function && !aggregate) return false;
  sym.children = std::make_unique<SymbolList>(list.language(), &list);
  list_ = sym.children.get();
  funcList_ = list_;
  level_ = sym.Level() + 1;
  const std::size_t lnName = sym.lnName;
  const std::size_t ichName = sym.ichName;
  tok_.SetPosition(lnName, ichName);
  Token t;
  if (function) {
    if (!SkipTo('(', 50)) return false;
    paramMode_ = true;
    const bool params = DeclaratorList(nullptr);
    paramMode_ = false;
    if (!params) {
      if (Interrupted()) return false;
      tok_.ClearError();
    }
    if (!SkipTo('{', 50)) return false;
    return StatementLoop(true) && !Interrupted();
  }
  if (!SkipTo('{', 100)) return false;
  ++memberDepth_;
  const bool ok = StatementLoop(true);
  --memberDepth_;
  return ok && !Interrupted();
}

}  // namespace

bool ParseC(SymbolList& list, LineSource& source, const CParseOptions& options,
            std::size_t startLine) {
  CParser parser(source, options);
  return parser.ParseFile(list, startLine);
}

bool ParseBody(SymbolList& list, std::size_t index, LineSource& source,
               const CParseOptions& options) {
  CParser parser(source, options);
  return parser.ParseBody(list, index);
}

bool IsInsideComment(LineSource& source, std::size_t line, std::size_t column) {
  return CommentStateAt(source, line, column);
}

}  // namespace codalith
