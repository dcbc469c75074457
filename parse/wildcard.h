#pragma once
// The program's own wildcard matching of file names: `*` matches any run of bytes (the empty run
// too), `?` any one byte, every other pattern byte itself. Letter case is ignored for ASCII
// letters only; file names are bytes, so bytes of 128 and above must be equal.

#include <string_view>

namespace codalith {

bool WildcardMatch(std::string_view pattern, std::string_view name);

// Byte-wise equality that ignores the case of ASCII letters.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace codalith
