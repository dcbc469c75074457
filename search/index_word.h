#pragma once
// Whether a search can be narrowed by a Quick Search Index: the index records, per file, the
// words it holds (two hash bits per word), so only a whole-word search for one plain word can
// ask it.

#include <cstdint>
#include <optional>
#include <string>

#include "search/pattern.h"

namespace codalith {

// The word to put to the index, when the pattern is one plain literal of at least two word
// bytes beginning with a letter, `_` or `~`, and the options (kSearch... bits) ask for whole
// words, allow the index and do not ask for non-matching lines. nullopt otherwise.
std::optional<std::string> QuickIndexWord(const CompiledPattern& pattern, uint32_t options);

}  // namespace codalith
