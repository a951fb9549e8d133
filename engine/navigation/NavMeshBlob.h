#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::engine {

// A baked navigation mesh as stored with a room's content: our own header, then the
// Detour tile data. Header (little-endian): magic "TNAV", format version, payload byte
// count, FNV-1a 32 checksum of the payload. The payload is Detour's tile in this
// machine's byte order; a tile of the other byte order is refused on load.
struct NavMeshBlob {
  static constexpr std::uint32_t kMagic = 0x5641'4e54;  // "TNAV" read as little-endian
  static constexpr std::uint32_t kVersion = 1;
  static constexpr std::size_t kHeaderSize = 16;

  std::vector<std::uint8_t> bytes;

  bool Empty() const { return bytes.empty(); }
  bool operator==(const NavMeshBlob&) const = default;
};

// FNV-1a, 32 bits: catches the truncations and flipped bytes that storage and copying
// produce. It is not a defence against a crafted file; the tile check on load is.
std::uint32_t Fnv1a32(std::span<const std::uint8_t> bytes);

// Wraps Detour tile data in our header.
NavMeshBlob WrapTileData(std::span<const std::uint8_t> tileData);

// The Detour tile data inside a blob, after checking magic, version, size and checksum.
// On failure returns nothing and says why in `error`.
std::optional<std::span<const std::uint8_t>> UnwrapTileData(std::span<const std::uint8_t> blob,
                                                            std::string& error);

// Text form for JSON content: standard base64 with padding.
std::string ToBase64(std::span<const std::uint8_t> bytes);
// Refuses characters outside the alphabet, bad padding and bad lengths; ASCII whitespace
// between groups is skipped so that wrapped text reads back.
std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text, std::string& error);

}  // namespace tamo::engine
