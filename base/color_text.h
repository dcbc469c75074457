#pragma once
// A colour as text, "#RRGGBB", for front ends that ask for a colour with a prompt and for
// answers files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codalith {

// 0xRRGGBB as "#RRGGBB" (upper-case hexadecimal digits).
std::string ColorText(uint32_t rgb);
// "#RRGGBB" or "RRGGBB" (either case, blanks around allowed) as 0xRRGGBB; nullopt otherwise.
std::optional<uint32_t> ParseColorText(std::string_view text);

}  // namespace codalith
