// The parser's entry points, its statement loop with the dispatch on a statement's first token,
// and the token skips every rule uses. The rules themselves live in the files that
// c_parser_internal.h lists.

#include "parse/c_parser.h"

#include "parse/c_parser_internal.h"
#include "parse/raw_scan.h"
#include "parse/tokenizer.h"

namespace codalith {
namespace c_parser_internal {
namespace {

// The level is passed in rather than taken from the found symbol, so each caller decides the
// nesting depth of what it appends.
SymbolSpec SpecOf(const FoundSymbol& f, uint32_t level) {
  SymbolSpec s;
  s.name = f.name;
  s.type = static_cast<uint8_t>(f.type);
  s.lnFirst = f.first.line;
  s.ichFirst = f.first.column;
  s.lnLast = f.lastLine;
  s.lnName = f.nameAt.line;
  s.ichName = f.nameAt.column;
  s.level = level;
  s.parameter = f.parameter;
  return s;
}

}  // namespace

CParser::CParser(LineSource& source, const CParseOptions& options)
    : src_(source),
      opt_(options),
      tok_(source),
      java_(options.language == Language::Java),
      cpp_(options.language == Language::Cpp) {
  // The interrupt check is installed only when a pending-input callback was given, with 100 passed
  // as its interval; a foreground parse has no check.
  if (opt_.inputPending) tok_.SetInterruptCheck(100, opt_.inputPending);
}

bool CParser::ParseFile(SymbolList& list, std::size_t startLine) {
  list_ = &list;
  funcList_ = &list;
  tok_.SetPosition(startLine, 0);
  // The result is false when the tokenizer reports an interruption, even if the statement loop
  // itself returned true.
  return StatementLoop(Scope::File) && !tok_.IsInterrupted();
}

// Only functions, methods, classes and interfaces qualify. Any other type, or an index past the
// end, returns false before anything is changed.
bool CParser::ParseBody(SymbolList& list, std::size_t index) {
  if (index >= list.size()) return false;
  ParsedSymbol& sym = list.at(index);
  const auto type = static_cast<SymbolType>(sym.Type());
  const bool function = type == SymbolType::Function || type == SymbolType::Method;
  const bool aggregate = type == SymbolType::Class || type == SymbolType::Interface;
  if (!function && !aggregate) return false;
  // Any existing children are replaced. New symbols and labels both go into the fresh list, one
  // level below the owner.
  sym.children = std::make_unique<SymbolList>(list.language(), &list);
  list_ = sym.children.get();
  funcList_ = list_;
  level_ = sym.Level() + 1;
  const std::size_t lnName = sym.lnName;
  const std::size_t ichName = sym.ichName;
  // Reading restarts at the symbol's name, so the parameter list is found by looking forward for
  // the first ( within 50 lines.
  tok_.SetPosition(lnName, ichName);
  Token t;
  if (function) {
    if (!SkipTo('(', 50)) return false;
    // paramMode_ makes DeclaratorList stop at ) and mark each symbol as a parameter. It is reset
    // before the body is read, so the body's statements are read as ordinary ones.
    paramMode_ = true;
    const bool params = DeclaratorList(nullptr);
    paramMode_ = false;
    // An unreadable parameter list is not fatal unless the parse was interrupted. The error is
    // cleared, and the search for the body's { continues from wherever the reader stopped.
    if (!params) {
      if (Interrupted()) return false;
      tok_.ClearError();
    }
    if (!SkipTo('{', 50)) return false;
    return StatementLoop(Scope::Body) && !Interrupted();
  }
  if (!SkipTo('{', 100)) return false;
  // memberDepth_ is raised around the loop so that declarations become members and functions
  // become methods. It is lowered again whether or not the loop succeeds.
  ++memberDepth_;
  const bool ok = StatementLoop(Scope::Body);
  --memberDepth_;
  return ok && !Interrupted();
}

// defines_ is emptied on each call and filled only at file level. AddSkippedDefines therefore
// reports just the macros from the body that this matcher skips.
BraceMatcher CParser::Matcher() {
  BraceMatcher m(src_);
  if (opt_.inputPending) m.SetInterruptCheck(opt_.inputPending);
  // Macros defined inside skipped file-level bodies are file-level symbols all the same.
  defines_.clear();
  if (AtFileLevel()) m.CollectDefines(&defines_);
  return m;
}

FunctionRecognizer CParser::Recognizer() const {
  return FunctionRecognizer(src_, opt_.language,
                            memberDepth_ > 0 ? RecognizerScope::ClassBody : RecognizerScope::Other);
}

void CParser::AddSymbol(const FoundSymbol& s) {
  list_->Append(SpecOf(s, level_));
}

// Labels are appended to funcList_, which both entry points set to the list being filled. They
// always get level 1, never level_.
void CParser::AddLabel(const Token& name) {
  funcList_->Append(SpecOf({.name = name.Text(),
                            .type = SymbolType::Label,
                            .first = PositionOf(name),
                            .lastLine = name.line,
                            .nameAt = PositionOf(name)},
                           1));
}

// Consumes tokens until one is exactly c, and consumes that one too. The LineLimit bounds the
// search to the given number of lines for as long as limit lives.
bool CParser::SkipTo(char c, std::size_t lines) {
  LineLimit limit(tok_, lines);
  Token t;
  for (;;) {
    if (!Next(t)) return false;
    if (t.Is(c)) return true;
  }
}

// Called just after a ( was read, so depth starts at 1. For a, (b), c) the depth goes 1, 2, 1, 0,
// and the loop stops after the last ). Brackets and braces are not counted.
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

// Passes a run of bracketed groups such as [4][N+1], and ungets the first token that is not [.
// Each group gets its own 10-line limit, and nested [ are counted within it.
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

// Parentheses and brackets share one depth counter. In f(a, b), c the inner comma is passed at
// depth 1, and the reader stops in front of the outer comma.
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
  // A bound of 0 is passed outside line limit mode. A failed match then raises end of file rather
  // than exceeded limits.
  const auto close = m.Match(brace.line, brace.column, bounded ? lines : 0);
  if (m.Interrupted()) {
    // The interruption is recorded and also raised on the tokenizer, so callers see it through
    // their usual error path.
    matcherInterrupted_ = true;
    tok_.Raise(TokenError::UserInterrupted);
    return false;
  }
  if (!close) {
    tok_.Raise(bounded && lines ? TokenError::ExceededLimits : TokenError::UnexpectedEof);
    return false;
  }
  AddSkippedDefines();
  // Reading resumes one column past the matching }, so the caller's next token is whatever follows
  // the body.
  tok_.SetPosition(close->line, close->column + 1);
  return true;
}

bool CParser::StatementLoop(Scope scope) {
  // level_ and list_ at entry are restored after a failed statement, which undoes any descent that
  // statement made before failing.
  const uint32_t loopLevel = level_;
  std::size_t previousLine = 0;
  bool havePrevious = false;
  int sameLine = 0;
  Token t;
  for (;;) {
    // finished_ is not reset here: once it is set, each enclosing loop returns true at its next
    // turn without reading further.
    if (finished_) return true;
    if (!Next(t)) {
      if (Interrupted()) return false;
      if (tok_.IsEndOfFile()) {
        if (scope == Scope::File) return true;  // the real end of the text at file level
        finished_ = true;                       // a body left open: what was found is kept
        return true;
      }
      // A line limit met between statements: carry on from the next line.
      tok_.ClearError();
      ResumeNextLine(tok_.Line());
      continue;
    }
    // This is the runaway guard. Three statements a; b; c; on one line count 0, 1 and 2. An
    // eleventh start in a row that does not move past the previous start's line ends the loop with
    // failure.
    if (havePrevious && t.line <= previousLine) {
      if (++sameLine > 10) return false;
    } else {
      sameLine = 0;
    }
    havePrevious = true;
    previousLine = t.line;

    const std::size_t startLine = t.line;
    SymbolList* const startList = list_;
    const Step step = Statement(t, scope);
    if (step == Step::EndBody) return true;
    if (step == Step::Ok) continue;
    if (Interrupted()) return false;
    // A failure at end of file is retried once in line limit mode from the line after the
    // statement's start, so an unclosed brace no longer swallows the rest. If the tokenizer was
    // already in that mode, the parse stops and keeps what was found.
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

Step CParser::Statement(Token& t, Scope scope) {
  const std::string_view w = t.Text();
  const bool body = scope == Scope::Body;
  if (t.Is('#')) return Directive(t);
  if (t.Is(';')) return Step::Ok;
  // At file level a stray { is skipped as a statement and a } is ignored, which lets extern "C"
  // and namespace regions close silently. In a body a } returns EndBody, which ends the loop.
  if (t.Is('{')) return body ? NestedBlock(t) : SkipStatement(t);
  if (t.Is('}')) return body ? Step::EndBody : Step::Ok;
  // Any token that is not a word goes straight to Declaration. The keyword tests below compare
  // exactly, so letter case matters.
  if (!IsWord(t)) return Declaration(t, scope);

  if (opt_.oleMacros && !java_) {
    if (w == "DECLARE_INTERFACE" || w == "DECLARE_INTERFACE_") return OleInterface(t);
    if (w == "STDMETHOD") return OleMethod(t, OleMethodForm::NameOnly);
    if (w == "STDMETHOD_") return OleMethod(t, OleMethodForm::TypeAndName);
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
  // These Java modifiers are statements of their own, so the declaration after them is read as a
  // fresh statement.
  if (java_ && (w == "abstract" || w == "final" || w == "public")) return Step::Ok;
  if (w == "break" || w == "continue" || w == "goto" || w == "case" || w == "default" ||
      w == "do" || w == "else" || w == "for" || w == "if" || w == "switch" || w == "while" ||
      w == "return")
    return ControlStatement(t, scope);
  if (w == "class") return Aggregate(t, SymbolType::Class, scope);
  if (w == "struct") return Aggregate(t, SymbolType::Struct, scope);
  if (w == "union") return Aggregate(t, SymbolType::Union, scope);
  if (w == "enum") return Aggregate(t, SymbolType::Enum, scope);
  if (w == "interface" && (opt_.oleMacros || java_))
    return Aggregate(t, SymbolType::Interface, scope);
  if (w == "typedef") return Typedef(t, scope);
  if (cpp_ && w == "template") return TemplateHead();
  if (cpp_ && w == "namespace" && AtFileLevel()) return Namespace(t);
  if (cpp_ && w == "using") return Using(t);
  if (w == "extern" && AtFileLevel()) {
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
    // Any other token after extern is put back, and Declaration starts again from the extern
    // token.
    tok_.Unget();
    return Declaration(t, scope);
  }
  if (java_ && w == "import") return SkipStatement(t);
  return Declaration(t, scope);
}

}  // namespace c_parser_internal

bool ParseC(SymbolList& list, LineSource& source, const CParseOptions& options,
            std::size_t startLine) {
  // Each call builds a fresh parser, so no parser state carries from one parse to the next.
  c_parser_internal::CParser parser(source, options);
  return parser.ParseFile(list, startLine);
}

bool ParseBody(SymbolList& list, std::size_t index, LineSource& source,
               const CParseOptions& options) {
  c_parser_internal::CParser parser(source, options);
  return parser.ParseBody(list, index);
}

bool IsInsideComment(LineSource& source, std::size_t line, std::size_t column) {
  return CommentStateAt(source, line, column);
}

}  // namespace codalith
