#pragma once
// The C, C++ and Java symbol parser: a forgiving scanner that recognizes declarations by their
// shape. It reads tokens through a Tokenizer and, to find function definitions and prototypes,
// raw line text; it never evaluates preprocessor conditionals nor reads included files.
//
// At file level function and class bodies are skipped by brace matching; ParseBody fills the
// children (parameters, locals, labels, nested blocks, members) of one symbol on demand.
//
// Contracts: any input ends (every loop advances the tokenizer or the line, and every failure
// resumes on a later line); recursion is bounded (nested blocks and class bodies deeper than
// kMaxNestedDepth are skipped by brace matching); a failure leaves the symbols found so far in
// the list, and the caller (the parse driver) decides what to keep.

#include <cstddef>
#include <functional>

#include "parse/language.h"
#include "parse/line_source.h"
#include "parse/symbol_list.h"

namespace codalith {

struct CParseOptions {
  Language language = Language::C;  // C, Cpp or Java
  // The option "Parse standard C/C++ OLE macros": DECLARE_INTERFACE, STDMETHOD, interface...
  bool oleMacros = true;
  // Set for a background parse: polled every 100 tokens and every 20 lines; a true answer ends
  // the parse with failure ("user interrupted").
  std::function<bool()> inputPending;
};

inline constexpr int kMaxNestedDepth = 64;

// Parses from startLine to the end of the source into the list (which is not cleared). False
// when the parse failed: interrupted, or stopped by the runaway guard (more than ten statement
// starts in a row that do not move past the previous statement's line).
bool ParseC(SymbolList& list, LineSource& source, const CParseOptions& options,
            std::size_t startLine = 0);

// Fills list[index].children with the parameters (with the parameter mark), locals, labels and
// nested {block} entries of a Function or Method, or the members of a Class or Interface. False
// for other kinds, when interrupted, or when the body cannot be found.
bool ParseBody(SymbolList& list, std::size_t index, LineSource& source,
               const CParseOptions& options);

// Whether the position lies inside a block comment or a line comment (strings and character
// literals are taken into account, so "/*" in a string opens nothing).
bool IsInsideComment(LineSource& source, std::size_t line, std::size_t column);

}  // namespace codalith
