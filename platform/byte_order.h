#pragma once
// Little-endian stored fields. Every file the program writes or reads back is serialized one
// field at a time through these, never by copying a struct's memory image, so the bytes are the
// same on every machine. Header-only and free of the rest of the program, so every layer,
// the platform's own command socket included, uses the one copy.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codalith {

inline void StoreU16(void* to, uint16_t v) {
  auto* p = static_cast<unsigned char*>(to);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline uint16_t LoadU16(const void* from) {
  const auto* p = static_cast<const unsigned char*>(from);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline void StoreU32(void* to, uint32_t v) {
  auto* p = static_cast<unsigned char*>(to);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint32_t LoadU32(const void* from) {
  const auto* p = static_cast<const unsigned char*>(from);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A 64-bit value as two words, low word first.
inline void StoreU64(void* to, uint64_t v) {
  StoreU32(to, static_cast<uint32_t>(v));
  StoreU32(static_cast<unsigned char*>(to) + 4, static_cast<uint32_t>(v >> 32));
}

inline uint64_t LoadU64(const void* from) {
  return static_cast<uint64_t>(LoadU32(from)) |
         static_cast<uint64_t>(LoadU32(static_cast<const unsigned char*>(from) + 4)) << 32;
}

// Appends the four bytes of `v` to a record being built.
inline void AppendU32(std::string& out, uint32_t v) {
  char b[4];
  StoreU32(b, v);
  out.append(b, 4);
}

// The word at byte `at` of `bytes`; the caller has checked that four bytes are there.
inline uint32_t LoadU32At(std::string_view bytes, std::size_t at) {
  return LoadU32(bytes.data() + at);
}

}  // namespace codalith
