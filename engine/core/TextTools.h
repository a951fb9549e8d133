#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamo::engine {

// The text without the white space (in the C locale's sense) at either end.
std::string_view TrimmedView(std::string_view text);

// Lowercase hexadecimal digits, two for each byte.
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace tamo::engine
