#include "engine/platform/Guid.h"

#include <array>
#include <cstdint>

namespace tamo::engine {

std::string NewGuid(std::mt19937_64& rng) {
  std::array<std::uint8_t, 16> bytes{};
  std::uint64_t high = rng();
  std::uint64_t low = rng();
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(high >> (56 - i * 8));
    bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - i * 8));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

  constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(Digits[bytes[i] >> 4]);
    text.push_back(Digits[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace tamo::engine
