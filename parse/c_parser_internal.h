#pragma once
// The C, C++ and Java parser's own declarations, shared by its files and by nothing else:
//
//   c_parser.cc               entry points, the statement loop and its dispatch, token skips
//   c_parser_statements.cc    inside function bodies: control statements, nested blocks, skips
//   c_parser_declarations.cc  the declaration rule, declarator lists, typedefs
//   c_parser_types.cc         structures, unions, classes, enumerations, class bodies
//   c_parser_preprocessor.cc  directives, and the #defines that brace matching passes over
//   c_parser_cpp.cc           templates, namespaces and using declarations
//   c_parser_ole.cc           the OLE interface and method macros
//
// Every rule reads from the parser's one Tokenizer and answers a Step; a failed rule leaves the
// tokenizer's error set and the statement loop resumes on the line after the statement's start.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "parse/c_parser.h"
#include "parse/raw_scan.h"
#include "parse/symbol_type.h"
#include "parse/tokenizer.h"

namespace codalith::c_parser_internal {

inline bool IsWordStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '~' || c == '$';
}

// A token that is no punctuation (the characters _ $ ~ begin words).
inline bool IsWord(const Token& t) {
  return t.length > 0 && IsWordStart(t.First());
}

// Punctuation other than _ $ ~ * & and not `::`: what ends a declarator list.
inline bool EndsDeclarators(const Token& t) {
  if (IsWord(t)) return false;
  if (t == "::" || t.Is('*') || t.Is('&') || t == "&&") return false;
  return true;
}

inline TextPosition PositionOf(const Token& t) {
  return {t.line, t.column};
}

// The answer of a rule: done, failed (the tokenizer's error tells why), or, inside a body, the
// `}` that ends it was read.
enum class Step { Ok, Fail, EndBody };

// Where the statement loop runs. At file level function and class bodies are skipped by brace
// matching and a stray `}` is ignored; inside a body a `{` opens a nested block and a `}` ends
// the body.
enum class Scope { File, Body };

// Whether a declarator list adds its names as symbols: the declarators of an extern declaration
// name objects defined elsewhere and are only read.
enum class Declarators { Record, Skip };

// Which words after a declarator are annotations: only those followed by a parenthesized list
// (__attribute__((unused)), __aligned(8)), or any word of two leading underscores as well
// (__initdata, __read_mostly).
enum class Annotations { WithList, AlsoBare };

// STDMETHOD(name) or STDMETHOD_(type, name).
enum class OleMethodForm { NameOnly, TypeAndName };

// A symbol the parser found. The extent runs from `first` to the end of `lastLine`; `name` is
// where the name token stands. Symbols go to the list being filled at the current level.
struct FoundSymbol {
  std::string_view name;
  SymbolType type = SymbolType::Function;
  TextPosition first;
  std::size_t lastLine = 0;
  TextPosition nameAt;
  bool parameter = false;  // a function's parameter, read in parameter mode
};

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
  CParser(LineSource& source, const CParseOptions& options);

  bool ParseFile(SymbolList& list, std::size_t startLine);
  bool ParseBody(SymbolList& list, std::size_t index);

 private:
  // --- the statement loop and its dispatch (c_parser.cc) ---
  bool StatementLoop(Scope scope);
  Step Statement(Token& t, Scope scope);

  // --- inside bodies (c_parser_statements.cc) ---
  Step ControlStatement(Token& t, Scope scope);
  Step SkipStatement(const Token& first);
  Step NestedBlock(const Token& brace);

  // --- declarations (c_parser_declarations.cc) ---
  Step Declaration(const Token& first, Scope scope);
  Step FunctionDeclaration(const Token& first, FunctionShape& shape);
  Step ObjectDeclaration(const Token& first, Scope scope);
  Step Typedef(const Token& keyword, Scope scope);
  bool DeclaratorList(const Token* typedefKeyword, Declarators declarators = Declarators::Record);
  enum class ParenShape { Declarator, Other, Error };
  ParenShape ParenDeclarator(Token& name, bool& pointer, int depth);
  bool SkipAnnotations(Token& n, Annotations annotations);

  // --- aggregates (c_parser_types.cc) ---
  Step Aggregate(const Token& keyword, SymbolType type, Scope scope,
                 Declarators declarators = Declarators::Record);
  Step Enumerators();
  bool NestedAggregates(const Token& body);
  bool ParseMemberBody(std::size_t braceLine, std::size_t braceColumn, std::string_view className);

  // --- the preprocessor (c_parser_preprocessor.cc) ---
  Step Directive(const Token& hash);
  void AddSkippedDefines();
  bool AddDefinesAmongEnumerators(const Token& brace);

  // --- C++ (c_parser_cpp.cc) ---
  bool SkipAngles();
  Step TemplateHead();
  Step Namespace(const Token& keyword);
  Step Using(const Token& keyword);

  // --- OLE macros (c_parser_ole.cc) ---
  Step OleInterface(const Token& macro);
  Step OleMethod(const Token& macro, OleMethodForm form);

  // --- token skips and symbols (c_parser.cc) ---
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
  void AddSymbol(const FoundSymbol& s);
  // A label goes to the function's own list at level 1, whatever block it stands in.
  void AddLabel(const Token& name);
  bool Interrupted() const { return tok_.IsInterrupted() || matcherInterrupted_; }
  // A brace matcher that collects the #defines it passes over while at file level.
  BraceMatcher Matcher();
  bool AtFileLevel() const { return level_ == 0 && memberDepth_ == 0; }
  FunctionRecognizer Recognizer() const;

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

}  // namespace codalith::c_parser_internal
