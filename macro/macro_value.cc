/*
 * Converts macro values between their integer and string forms and does 32-bit arithmetic through
 * unsigned types, where overflow is defined to wrap.
 */
#include "macro/macro_value.h"

#include <cstdio>
#include <limits>

namespace codalith {

std::string MacroValue::AsString() const {
  if (!isInteger) return text;
  // Sixteen bytes hold the longest int32 in decimal, "-2147483648", which is eleven characters
  // plus the terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", integer);
  return buffer;
}

int32_t MacroValue::AsInt() const {
  return isInteger ? integer : ParseLeadingInt(text);
}

bool MacroValue::IsTrue() const {
  if (isInteger) return integer != 0;
  return text != "0";
}

int32_t ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (i < text.size() && space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The digits are summed in unsigned arithmetic so that too many digits wrap modulo 2^32:
  // "4294967297" gives 1.
  uint32_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  // Negating in unsigned arithmetic keeps "-2147483648" exact: the digits give 2147483648u, 0u
  // minus that is 2147483648u again, and the cast yields INT32_MIN.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t WrapMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t WrapDivide(int32_t a, int32_t b) {
  // This is the one quotient that does not fit in int32; returning a matches the wrapped negation
  // of INT32_MIN.
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return a;
  return a / b;
}

}  // namespace codalith
