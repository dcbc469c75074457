#pragma once
// Little-endian field access inside the fixed-size records and trailers of the project
// database. Every stored field goes through these, one at a time: records are never copied to
// or from a struct's memory image.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_order.h"

namespace codalith::dbbytes {

inline void PutU32(std::span<uint8_t> b, size_t at, uint32_t v) {
  assert(at + 4 <= b.size());
  StoreU32(b.data() + at, v);
}

inline uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  assert(at + 4 <= b.size());
  return LoadU32(b.data() + at);
}

inline void PutI32(std::span<uint8_t> b, size_t at, int32_t v) {
  PutU32(b, at, static_cast<uint32_t>(v));
}
inline int32_t GetI32(std::span<const uint8_t> b, size_t at) {
  return static_cast<int32_t>(GetU32(b, at));
}

// A 64-bit value as two words, low word first.
inline void PutU64(std::span<uint8_t> b, size_t at, uint64_t v) {
  PutU32(b, at, static_cast<uint32_t>(v));
  PutU32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
inline uint64_t GetU64(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint64_t>(GetU32(b, at)) | static_cast<uint64_t>(GetU32(b, at + 4)) << 32;
}

// A NUL-terminated text in a zero-filled field of `width` bytes; at most width - 1 characters
// are kept, so the terminator always fits.
inline void PutCString(std::span<uint8_t> b, size_t at, size_t width, std::string_view text) {
  assert(at + width <= b.size() && width > 0);
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  for (size_t i = 0; i < width; ++i) b[at + i] = i < n ? static_cast<uint8_t>(text[i]) : uint8_t{0};
}
// Reads up to the first NUL, never past the field.
inline std::string GetCString(std::span<const uint8_t> b, size_t at, size_t width) {
  assert(at + width <= b.size());
  size_t n = 0;
  while (n < width && b[at + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

// A length byte, the characters and zero fill over `width` bytes; at most width - 1
// characters.
inline void PutShortName(std::span<uint8_t> b, size_t at, size_t width, std::string_view text) {
  assert(at + width <= b.size() && width > 1 && width <= 256);
  size_t n = text.size() < width - 1 ? text.size() : width - 1;
  b[at] = static_cast<uint8_t>(n);
  for (size_t i = 1; i < width; ++i)
    b[at + i] = i <= n ? static_cast<uint8_t>(text[i - 1]) : uint8_t{0};
}
// The stored length byte as read (may exceed the field in a damaged record; the characters
// returned never do).
inline uint8_t ShortNameLength(std::span<const uint8_t> b, size_t at) {
  return b[at];
}
inline std::string GetShortName(std::span<const uint8_t> b, size_t at, size_t width) {
  size_t n = b[at];
  if (n > width - 1) n = width - 1;
  return std::string(reinterpret_cast<const char*>(b.data() + at + 1), n);
}

}  // namespace codalith::dbbytes
