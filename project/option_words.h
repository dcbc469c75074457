#pragma once
// The prompt stand-ins of the project dialogs take their check boxes as blank-separated words
// ("AddNew Force", "Size Lines Symbols"); these split and compare them (case ignored).

#include <strings.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace codalith {

inline std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

inline bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace codalith
