#pragma once
// The lexers of syntax colouring: they cut one line into tokens and give each its colour
// style, carrying a state from line to line (inside a "/*" comment for the C family, inside a
// tag for HTML). They never look at other lines: the state at a line's start comes from the
// row above or a bounded search back (view/window_rows.h).
//
// The C lexer serves every language but Assembly Language and HTML Language:
//   blanks and tabs (one token per run)        Default Text, even inside a comment
//   "..." or '...' outside a comment           String (a backslash takes the next character)
//   /* and */                                  Comment; they enter and leave the comment state
//   // outside a comment                       Comment to the line's end
//   ( ) { }                                    Delimiter
//   a word (letters, digits, _ ~ $, non-ASCII) Number when it starts with a digit, else Default
//   any other character                        Operator
// Inside a comment the last three are Comment; otherwise the language's keyword table may give
// a word or a character its own style (so ";" is a Delimiter and "while" a Control word in C).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "parse/language.h"

namespace codalith {

struct StyledToken {
  uint32_t end = 0;  // byte index after the token
  ColourStyle style = ColourStyle::DefaultText;
  bool word = false;  // a word that neither a keyword nor a number: a symbol may colour it
};

// Whether colouring applies to a language: every language with a keyword table.
bool LanguageIsColoured(Language language);
// Whether the language carries a comment state from line to line (C, C++, Editor Macro File,
// Resource File, Java).
bool LanguageHasBlockComments(Language language);

// Cuts `text` into tokens from lexer state `state` (0 or 1) and returns the state after the
// line. `keywordStyle` answers the language's keyword table (nullopt: not a keyword).
using KeywordLookup = std::function<std::optional<ColourStyle>(std::string_view)>;
int LexLine(Language language, std::string_view text, int state, const KeywordLookup& keywordStyle,
            std::vector<StyledToken>& out);

// The keyword lookup of the program's current tables.
KeywordLookup CurrentKeywords(Language language);

}  // namespace codalith
