#pragma once
// Character-level scans of C-like text that the C parser uses where tokens would be too slow or
// too coarse: the function recognizer, brace matching over comments, strings and character
// literals, and the comment test for lookups. All of them read lines through a LineSource and
// copy nothing but names.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/language.h"
#include "parse/line_source.h"
#include "parse/symbol_type.h"

namespace codalith {

struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

// What the function recognizer found from a statement start.
struct FunctionShape {
  bool found = false;
  SymbolType type = SymbolType::Function;  // Function, Method or Prototype
  std::string name;                        // at most 63 bytes
  std::size_t lnName = 0;
  std::size_t ichName = 0;
  // Prototype: the position after its `;`. Definition: the `{` that opens the body.
  bool atBrace = false;
  bool passedBrace = false;  // a `{` or `}` stood before the name (struct S { ... } *f(void))
  std::size_t braceLine = 0;
  std::size_t braceColumn = 0;
  std::size_t endLine = 0;
  std::size_t endColumn = 0;
};

// Where a statement starts, for the function recognizer: in a class body `= 0` declares a pure
// method and a `:` after the parameter list starts constructor initializers whatever the name.
enum class RecognizerScope { Other, ClassBody };

// Recognizes a function definition or prototype by its shape on raw text, comments read as
// blanks: a name, a balanced parameter list, then `;` (a prototype) or, after optional const,
// throws clauses, constructor initializers, attributes or old-style parameter declarations,
// `{` (a definition). Reads at most 100 lines before the parameter list ends and 50 after it.
//
// The scan is a state machine over characters, one method per state; each reads the character
// at the scan position and moves the position, changes state, or ends the scan.
class FunctionRecognizer {
 public:
  // Java reads `throws` clauses and has no templates or operators; C++ has no old-style
  // parameter declarations, so words and a `;` after the list are attributes of a prototype.
  FunctionRecognizer(LineSource& source, Language language, RecognizerScope scope)
      : source_(source),
        java_(language == Language::Java),
        cpp_(language == Language::Cpp),
        classBody_(scope == RecognizerScope::ClassBody) {}
  // Scans from the statement start at (line, column); every call starts afresh.
  FunctionShape Recognize(std::size_t line, std::size_t column);

 private:
  enum class State {
    Name,    // before the parameter list: the candidate name, qualifiers, a return type
    Params,  // inside the parameter list
    After,   // after it: qualifiers, `;`, `{`, a `:` of initializers
    Init,    // constructor initializers, up to the body
    Skip,    // attributes, macro calls or old-style parameter declarations, up to `;` or `{`
  };
  enum class Verdict { Scanning, Found, NotFound };

  void Start(std::size_t line);
  // Between a parameter list and its body, whether the current line is a directive, and
  // whether that directive is a conditional (passed over) or another one (ends the scan).
  enum class LineStart { Text, Conditional, OtherDirective };
  LineStart ClassifyLine() const;
  Verdict ReadName(char c, char next);
  Verdict ReadParams(char c);
  Verdict ReadAfter(char c, char next);
  Verdict ReadInit(char c);
  Verdict ReadSkip(char c, char next);
  // Ends the scan with a prototype whose `;` is at the scan position.
  Verdict PrototypeEnds();
  // Ends the scan with a definition whose body opens at the scan position.
  Verdict BodyOpens();
  // The candidate name: `text` cut to the longest stored name, found at the scan position.
  void NameAt(std::string_view text);
  // The language whose reserved words are no function names.
  Language NameLanguage() const { return java_ ? Language::Java : Language::C; }

  LineSource& source_;
  bool java_;
  bool cpp_;
  bool classBody_;

  // The scan position: the line, its text and the byte in it.
  std::size_t ln_ = 0;
  std::string_view text_;
  std::size_t i_ = 0;
  bool inComment_ = false;  // inside a block comment not closed yet

  FunctionShape shape_;
  State state_ = State::Name;
  SymbolType type_ = SymbolType::Function;
  bool haveName_ = false;
  bool qualifiedNext_ = false;    // the identifier after `::` is the member's name
  bool aggregateOnLine_ = false;  // struct, union, class or enum earlier on this line
  int depth_ = 0;                 // parentheses, in the parameter list and in Skip
  std::size_t linesAfter_ = 0;    // lines read since the parameter list ended
  // Old-style parameter declarations end in `;` too; a segment that begins with a reserved
  // prefix or holds parentheses is an attribute of a prototype instead.
  bool segmentParen_ = false;
  bool segmentStart_ = true;
  std::string segmentWord_;
  // Words (other than __annotations) and stars since the last `)` or `;` after the parameter
  // list: a return type, when a name and `(` follow.
  int typeWords_ = 0;
  bool aggregateInSkip_ = false;  // struct, union, enum or class since the last `;` there
};

// Finds the `}` that matches the `{` at (line, column), passing over block and line comments,
// strings and character literals. Of a preprocessor conditional that the body opens, only the
// first branch counts, so that alternative headers (`#ifdef A` `if (x) {` `#else` `if (y) {`)
// do not unbalance the count. maxLines 0 means no limit.
class BraceMatcher {
 public:
  explicit BraceMatcher(LineSource& source) : source_(source) {}
  // Polled every 20 lines; a true answer ends the match with Interrupted().
  void SetInterruptCheck(std::function<bool()> poll) { poll_ = std::move(poll); }
  // Lines of `#define` directives passed over are appended here, those of the branches that
  // do not count included.
  void CollectDefines(std::vector<std::size_t>* lines) { defines_ = lines; }
  std::optional<TextPosition> Match(std::size_t line, std::size_t column, std::size_t maxLines);
  bool Interrupted() const { return interrupted_; }

 private:
  LineSource& source_;
  std::function<bool()> poll_;
  std::vector<std::size_t>* defines_ = nullptr;
  bool interrupted_ = false;
};

// Whether (line, column) lies inside a block or line comment, scanning from the top.
bool CommentStateAt(LineSource& source, std::size_t line, std::size_t column);

}  // namespace codalith
