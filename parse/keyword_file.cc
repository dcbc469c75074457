/*
 * Reads and writes the text form of a keyword table. Export writes each entry on its own line,
 * quoting and escaping words that hold a comma. Import splits the text at '\n' and lets ReadLine
 * parse each line on its own, dropping any line it cannot read. Merge adds the current table's
 * entries into the imported one.
 */
#include "parse/keyword_file.h"

#include <optional>

namespace codalith {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The quoted text at s[0] == '"' with its escapes undone, and the rest after the closing quote.
// nullopt when the quote is not closed.
std::optional<std::string> Unquote(std::string_view s, std::string_view& rest) {
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // A backslash takes the next byte literally, so \" inside quotes yields a double quote; a
    // backslash that is the last byte is kept as itself and the quote stays unclosed.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out.push_back(s[++i]);
    } else if (s[i] == '"') {
      rest = s.substr(i + 1);
      return out;
    } else {
      out.push_back(s[i]);
    }
  }
  return std::nullopt;
}

void ReadLine(std::string_view line, KeywordTable& table) {
  line = Trim(line);
  if (line.empty()) return;
  std::string word;
  std::string_view rest;
  // A quoted word must be followed, after any blanks, by a comma; anything else between them drops
  // the line.
  if (line.front() == '"') {
    std::optional<std::string> quoted = Unquote(line, rest);
    if (!quoted) return;
    word = std::move(*quoted);
    rest = Trim(rest);
    if (rest.empty() || rest.front() != ',') return;
    rest.remove_prefix(1);
  } else {
    // Unquoted, the word ends at the first comma, so a word holding a comma can only be read when
    // quoted.
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    word = std::string(Trim(line.substr(0, comma)));
    rest = line.substr(comma + 1);
  }
  std::string_view styleText = Trim(rest);
  std::string unquotedStyle;
  // Text after a quoted style's closing quote is not looked at.
  if (!styleText.empty() && styleText.front() == '"') {
    std::string_view after;
    std::optional<std::string> quoted = Unquote(styleText, after);
    if (!quoted) return;
    unquotedStyle = std::move(*quoted);
    styleText = Trim(unquotedStyle);
  }
  // This check runs after unquoting, so a quoted word with a space or tab inside is dropped too.
  if (word.empty() || word.find_first_of(" \t") != std::string::npos) return;
  const std::optional<ColourStyle> style = ColourStyleFromName(styleText);
  if (!style) return;
  table.Add(word, *style);
}

}  // namespace

std::string ExportKeywordTable(const KeywordTable& table) {
  std::string out;
  for (const KeywordEntry& e : table.Entries()) {
    // Only a comma triggers quoting, and escapes are written only inside quotes.
    if (e.word.find(',') != std::string::npos) {
      out.push_back('"');
      for (char c : e.word) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
      }
      out.push_back('"');
    } else {
      out += e.word;
    }
    out += ", ";
    out += ColourStyleName(e.style);
    out.push_back('\n');
  }
  return out;
}

KeywordTable ImportKeywordTable(std::string_view text, bool ignoreCase) {
  KeywordTable table(ignoreCase);
  std::size_t start = 0;
  // The <= lets an empty text still make one call, and a last line without '\n' is still read.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    ReadLine(text.substr(start, end - start), table);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return table;
}

KeywordTable MergeKeywordTables(KeywordTable imported, const KeywordTable& current) {
  // Current entries are offered in their table order after all imported ones; Add on the imported
  // table settles any word present in both.
  for (const KeywordEntry& e : current.Entries()) imported.Add(e.word, e.style);
  return imported;
}

}  // namespace codalith
