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
#include <vector>

#include "parse/line_source.h"

namespace codalith {

struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

// What the function recognizer found from a statement start.
struct FunctionShape {
  bool found = false;
  uint8_t type = 0;  // Function, Method or Prototype
  std::string name;  // at most 63 bytes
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

// Recognizes a function definition or prototype by its shape on raw text, comments read as
// blanks: a name, a balanced parameter list, then `;` (a prototype) or, after optional const,
// throws clauses, constructor initializers, attributes or old-style parameter declarations,
// `{` (a definition). Reads at most 100 lines before the parameter list ends and 50 after it.
class FunctionRecognizer {
 public:
  // `cpp`: C++ has no old-style parameter declarations, so words and a `;` after the list are
  // attributes of a prototype.
  FunctionRecognizer(LineSource& source, bool java, bool memberMode, bool cpp = false)
      : source_(source), java_(java), memberMode_(memberMode), cpp_(cpp) {}
  FunctionShape Recognize(std::size_t line, std::size_t column);

 private:
  LineSource& source_;
  bool java_;
  bool memberMode_;
  bool cpp_;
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
