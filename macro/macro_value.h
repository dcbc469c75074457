#pragma once
// A macro value: a string of at most 255 characters or a 32-bit signed integer, and the
// conversions between them. Integer arithmetic wraps; nothing here has undefined behaviour.

#include <cstdint>
#include <string>
#include <string_view>

namespace codalith {

inline constexpr std::size_t kMaxMacroString = 255;

struct MacroValue {
  bool isInteger = false;
  int32_t integer = 0;
  std::string text;

  static MacroValue Int(int32_t v) { return {true, v, {}}; }
  static MacroValue Str(std::string_view s) { return {false, 0, std::string(s)}; }

  // The value where a string is needed: an integer is written in decimal.
  std::string AsString() const;
  // The value where an integer is needed: a string is read as a leading decimal number.
  int32_t AsInt() const;
  // False for the integer 0 and the one-character string "0"; true for everything else.
  bool IsTrue() const;
};

// Reads a leading decimal number as the C library does (leading white space and one sign
// allowed; no digits gives 0). Digits beyond the range wrap modulo 2^32 instead of overflowing.
int32_t ParseLeadingInt(std::string_view text);

// Arithmetic on 32-bit values that wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b);
int32_t WrapSubtract(int32_t a, int32_t b);
int32_t WrapMultiply(int32_t a, int32_t b);
// Truncating division; b must not be 0. INT32_MIN / -1 is INT32_MIN.
int32_t WrapDivide(int32_t a, int32_t b);

}  // namespace codalith
