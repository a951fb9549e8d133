/*
 * Packs navigation tile bytes behind a checked header, and converts bytes to and from base64 text.
 * WrapTileData and UnwrapTileData are a pair: the fields are written in the order magic, version,
 * size, checksum, and read back at offsets 0, 4, 8 and 12, so a change to one needs the same
 * change in the other. The reading functions report bad input through an empty optional and a
 * message in `error`, which they leave untouched on success.
 */
#include "engine/navigation/NavMeshBlob.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace tamo::engine {
namespace {

// Shifts put the lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Rebuilds the value from its highest byte, at + 3, down to the lowest. There is no bounds check:
// the caller must ensure four bytes from `at`.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

bool IsBase64Digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::uint32_t Fnv1a32(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t b : bytes) {
    // FNV-1a mixes the byte in before multiplying; swapping the two steps would change the
    // checksum and make stored blobs fail. The product wraps at 32 bits by design of the hash.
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

// The returned span points into `blob` and copies nothing, so the blob's bytes must outlive it.
std::optional<std::span<const std::uint8_t>> UnwrapTileData(std::span<const std::uint8_t> blob,
                                                            std::string& error) {
  if (blob.empty()) {
    error = "navmesh blob is empty";
    return std::nullopt;
  }
  // Has to come before the first GetU32, since the header reads rely on 16 bytes being there.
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
  // The size must match exactly. A 20-byte blob holds 4 bytes after its header, so a declared 8 is
  // "truncated" and a declared 2 is "too long".
  if (declared != present) {
    error = "navmesh blob is " + std::string(present < declared ? "truncated" : "too long") +
            ": header says " + std::to_string(declared) + " bytes of tile data, found " +
            std::to_string(present);
    return std::nullopt;
  }
  // A header with nothing after it passes the size check as 0 == 0. WrapTileData produces such a
  // blob from empty input, and it is refused here.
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
  // Each started group of 3 bytes takes 4 characters: 4 bytes give 2 groups, so 8 characters. The
  // encoder also writes a closing zero, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(written, 0)));
  return out;
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view text, std::string& error) {
  // The library decodes; the check first says where a bad text goes wrong, which it does not.
  std::string compact;
  compact.reserve(text.size());
  int filled = 0;
  int padding = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsSpace(c)) continue;
    // After a '=' only another '=' in the same group of four may follow. `filled` back at 0 means
    // that group is complete, so anything but whitespace is then an error.
    if (padding > 0 && (c != '=' || filled == 0)) {
      error = "base64 text has data after its padding at offset " + std::to_string(pos);
      return std::nullopt;
    }
    if (c == '=') {
      // A group needs two digits to carry even one byte, so '=' can only be its third or fourth
      // character.
      if (filled < 2) {
        error = "base64 text has misplaced padding at offset " + std::to_string(pos);
        return std::nullopt;
      }
      ++padding;
    } else if (!IsBase64Digit(c)) {
      error = "base64 text has an invalid character at offset " + std::to_string(pos);
      return std::nullopt;
    }
    compact += c;
    filled = (filled + 1) % 4;
  }
  if (filled != 0) {
    error = "base64 text is truncated: its length is not a multiple of 4";
    return std::nullopt;
  }
  // Sized for full groups, padding included: "QQ==" gets 3 bytes here and is cut to 1 below, as
  // its padding count is 2.
  std::vector<std::uint8_t> out(compact.size() / 4 * 3);
  const int decoded = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                                      static_cast<int>(compact.size()));
  if (decoded < 0) {
    error = "base64 text could not be decoded";
    return std::nullopt;
  }
  // The block decoder counts the padding as zero bytes.
  out.resize(static_cast<std::size_t>(decoded) - static_cast<std::size_t>(padding));
  return out;
}

}  // namespace tamo::engine
