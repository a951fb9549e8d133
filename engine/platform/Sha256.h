#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tamo::engine {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Used to derive the device identifier from the machine id without revealing it.
Sha256Digest Sha256(std::string_view data);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

}  // namespace tamo::engine
