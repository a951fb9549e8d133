/*
 * Makes and checks the cookies that tie a connection attempt to its source address, and carries
 * them in challenge datagrams. A check recomputes the cookie from address, port and window, so the
 * only state is the secret the constructor draws. Integers are laid out high byte first, which
 * makes the bytes the same on any machine.
 */
#include "engine/net/transport/EnetCookie.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <random>

namespace tamo::engine {

namespace {

constexpr std::array<std::uint8_t, 4> ChallengeMarker = {0xFF, 0xFF, 'T', 'c'};

void PutBigEndian(std::uint8_t* out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[i] = static_cast<std::uint8_t>(value);
}

}  // namespace

ConnectCookies::ConnectCookies() {
  if (RAND_bytes(_secret.data(), static_cast<int>(_secret.size())) != 1) {
    // Without OpenSSL's generator the system's is still far from guessable for a day's secret.
    std::random_device device;
    for (std::uint8_t& byte : _secret) byte = static_cast<std::uint8_t>(device());
  }
}

std::uint32_t ConnectCookies::For(std::uint32_t host, std::uint16_t port, std::uint64_t window) const {
  // Holds 4 bytes of address, 2 of port and 8 of window; the fixed widths keep two different
  // triples from giving the same bytes.
  std::array<std::uint8_t, 14> message{};
  PutBigEndian(message.data(), host, 4);
  PutBigEndian(message.data() + 4, port, 2);
  PutBigEndian(message.data() + 6, window, 8);
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned length = 0;
  HMAC(EVP_sha256(), _secret.data(), static_cast<int>(_secret.size()), message.data(), message.size(),
       digest.data(), &length);
  std::uint32_t cookie = 0;
  // Takes the first 4 of the digest's 32 bytes, as the cookie has to fit in 32 bits.
  for (int i = 0; i < 4; ++i) cookie = cookie << 8 | digest[static_cast<size_t>(i)];
  return cookie;
}

bool ConnectCookies::Check(std::uint32_t host, std::uint16_t port, std::uint32_t cookie,
                           std::uint64_t window) const {
  // A cookie made in window 6 passes in windows 6 and 7. Window 0 has none before it, and
  // subtracting there would wrap around.
  return cookie == For(host, port, window) || (window > 0 && cookie == For(host, port, window - 1));
}

std::array<std::uint8_t, ChallengeSize> ChallengeDatagram(std::uint32_t cookie) {
  std::array<std::uint8_t, ChallengeSize> datagram{};
  std::memcpy(datagram.data(), ChallengeMarker.data(), ChallengeMarker.size());
  PutBigEndian(datagram.data() + ChallengeMarker.size(), cookie, 4);
  return datagram;
}

std::optional<std::uint32_t> ReadChallenge(std::span<const std::uint8_t> datagram) {
  // The size is compared first, so memcmp never reads past the end of a short datagram.
  if (datagram.size() != ChallengeSize ||
      std::memcmp(datagram.data(), ChallengeMarker.data(), ChallengeMarker.size()) != 0) {
    return std::nullopt;
  }
  std::uint32_t cookie = 0;
  for (size_t i = ChallengeMarker.size(); i < ChallengeSize; ++i) cookie = cookie << 8 | datagram[i];
  return cookie;
}

}  // namespace tamo::engine
