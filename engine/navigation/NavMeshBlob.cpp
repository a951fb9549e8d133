#include "engine/navigation/NavMeshBlob.h"

#include <array>

namespace tamo::engine {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::uint32_t Fnv1a32(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 16777619u;
  }
  return hash;
}

NavMeshBlob WrapTileData(std::span<const std::uint8_t> tileData) {
  NavMeshBlob blob;
  blob.bytes.reserve(NavMeshBlob::kHeaderSize + tileData.size());
  PutU32(blob.bytes, NavMeshBlob::kMagic);
  PutU32(blob.bytes, NavMeshBlob::kVersion);
  PutU32(blob.bytes, static_cast<std::uint32_t>(tileData.size()));
  PutU32(blob.bytes, Fnv1a32(tileData));
  blob.bytes.insert(blob.bytes.end(), tileData.begin(), tileData.end());
  return blob;
}

std::optional<std::span<const std::uint8_t>> UnwrapTileData(std::span<const std::uint8_t> blob,
                                                            std::string& error) {
  if (blob.empty()) {
    error = "navmesh blob is empty";
    return std::nullopt;
  }
  if (blob.size() < NavMeshBlob::kHeaderSize) {
    error = "navmesh blob is truncated: " + std::to_string(blob.size()) + " bytes, shorter than its header";
    return std::nullopt;
  }
  if (GetU32(blob, 0) != NavMeshBlob::kMagic) {
    error = "navmesh blob has a wrong magic: not a navmesh blob";
    return std::nullopt;
  }
  const std::uint32_t version = GetU32(blob, 4);
  if (version != NavMeshBlob::kVersion) {
    error = "navmesh blob has version " + std::to_string(version) + ", this build reads version " +
            std::to_string(NavMeshBlob::kVersion);
    return std::nullopt;
  }
  const std::uint64_t declared = GetU32(blob, 8);
  const std::uint64_t present = blob.size() - NavMeshBlob::kHeaderSize;
  if (declared != present) {
    error = "navmesh blob is " + std::string(present < declared ? "truncated" : "too long") +
            ": header says " + std::to_string(declared) + " bytes of tile data, found " +
            std::to_string(present);
    return std::nullopt;
  }
  if (declared == 0) {
    error = "navmesh blob holds no tile data";
    return std::nullopt;
  }
  const auto payload = blob.subspan(NavMeshBlob::kHeaderSize);
  if (Fnv1a32(payload) != GetU32(blob, 12)) {
    error = "navmesh blob is damaged: checksum mismatch";
    return std::nullopt;
  }
  return payload;
}

std::string ToBase64(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text, std::string& error) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::array<int, 4> group{};
  int filled = 0;
  int padding = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsSpace(c)) continue;
    if (padding > 0 && c != '=') {
      error = "base64 text has data after its padding at offset " + std::to_string(pos);
      return std::nullopt;
    }
    if (c == '=') {
      if (filled < 2) {
        error = "base64 text has misplaced padding at offset " + std::to_string(pos);
        return std::nullopt;
      }
      ++padding;
      group[static_cast<std::size_t>(filled++)] = 0;
    } else {
      const int value = Base64Value(c);
      if (value < 0) {
        error = "base64 text has an invalid character at offset " + std::to_string(pos);
        return std::nullopt;
      }
      group[static_cast<std::size_t>(filled++)] = value;
    }
    if (filled == 4) {
      const std::uint32_t v =
          (static_cast<std::uint32_t>(group[0]) << 18) | (static_cast<std::uint32_t>(group[1]) << 12) |
          (static_cast<std::uint32_t>(group[2]) << 6) | static_cast<std::uint32_t>(group[3]);
      out.push_back(static_cast<std::uint8_t>(v >> 16));
      if (padding < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
      if (padding < 1) out.push_back(static_cast<std::uint8_t>(v));
      filled = 0;
      if (padding > 0) padding = 3;  // nothing but whitespace may follow a padded group
    }
  }
  if (filled != 0) {
    error = "base64 text is truncated: its length is not a multiple of 4";
    return std::nullopt;
  }
  return out;
}

}  // namespace tamo::engine
