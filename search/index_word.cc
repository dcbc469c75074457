/*
 * Returns the one word a quick-index lookup can use for this search, or nullopt when the options
 * or the pattern rule the index out.
 */
#include "search/index_word.h"

#include "search/pattern_match.h"
#include "search/search_options.h"

namespace codalith {

namespace {

bool IsWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> QuickIndexWord(const CompiledPattern& pattern, uint32_t options) {
  if (!(options & kSearchWholeWords) || !(options & kSearchUseQuickIndex) ||
      (options & kSearchFindNonMatching) || !IsPlainLiteral(pattern))
    return std::nullopt;
  const std::string_view word = pattern.text;
  // A one-byte word, or one whose first byte is (for example) a digit, is refused before the
  // remaining bytes are checked with IsWordByte.
  if (word.size() < 2 || !IsWordStart(word[0])) return std::nullopt;
  for (char c : word)
    if (!IsWordByte(static_cast<uint8_t>(c))) return std::nullopt;
  return std::string(word);
}

}  // namespace codalith
