#pragma once
// Keyword table files, the text form of a language's keyword table that the Language Keywords
// dialog imports and exports: one entry per line, the word, a comma, a blank and the style name
// ("while, Control"); a word holding a comma is put in double quotes ("\",\", Delimiter").

#include <string>
#include <string_view>

#include "parse/language.h"

namespace codalith {

// The file text, entries in table order, each line ended by '\n'. Inside quotes a double quote
// or a backslash of the word is preceded by a backslash, so that reading gives the word back.
std::string ExportKeywordTable(const KeywordTable& table);

// Reads a file text into a table with the given case rule. Blank lines are skipped; the word is
// the text before the first comma, or the quoted text (a backslash escaping the next byte); the
// style is the text after the comma, optionally quoted; both are trimmed. Lines whose word is
// empty or holds a blank, and lines whose style is none of the 17 names (ignoring letter case),
// are skipped. A word listed twice keeps its first style.
KeywordTable ImportKeywordTable(std::string_view text, bool ignoreCase);

// "Merge current keyword list with imported list": the imported table plus every current word it
// lacks; imported styles win.
KeywordTable MergeKeywordTables(KeywordTable imported, const KeywordTable& current);

}  // namespace codalith
