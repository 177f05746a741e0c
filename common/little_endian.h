// 32-bit words as the registry and the timing record store them: four
// bytes, least significant first.
#pragma once

#include <cstdint>

constexpr void PutLittleEndian32(unsigned char* to, std::uint32_t value) {
  to[0] = static_cast<unsigned char>(value);
  to[1] = static_cast<unsigned char>(value >> 8);
  to[2] = static_cast<unsigned char>(value >> 16);
  to[3] = static_cast<unsigned char>(value >> 24);
}

constexpr std::uint32_t GetLittleEndian32(const unsigned char* from) {
  return static_cast<std::uint32_t>(from[0]) | static_cast<std::uint32_t>(from[1]) << 8 |
         static_cast<std::uint32_t>(from[2]) << 16 | static_cast<std::uint32_t>(from[3]) << 24;
}
