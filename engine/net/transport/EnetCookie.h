#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tamo::engine {

// Stateless proof that a connecting client receives at the address it sends from. A server
// answers a connection attempt that carries no valid cookie with a challenge holding one, and
// keeps nothing; the client repeats its attempt with the cookie, and only then does the server
// give it a peer. Spoofed source addresses never see the challenge, so they cost the host one
// keyed hash and an 8-byte reply, never a peer slot.
//
// A cookie is a keyed hash (HMAC-SHA-256 under a random per-server secret) of the address, the
// port and a time window; it holds for its window and the next.
class ConnectCookies {
 public:
  ConnectCookies();  // draws a fresh secret

  std::uint32_t For(std::uint32_t host, std::uint16_t port, std::uint64_t window) const;
  // True when the cookie was made for this address in this window or the one before.
  bool Check(std::uint32_t host, std::uint16_t port, std::uint32_t cookie, std::uint64_t window) const;

 private:
  std::array<std::uint8_t, 32> _secret{};
};

constexpr std::size_t ChallengeSize = 8;

// The challenge datagram: a marker no ENet datagram starts with (ENet would drop it as
// compressed data for no peer), then the cookie.
std::array<std::uint8_t, ChallengeSize> ChallengeDatagram(std::uint32_t cookie);
// The cookie of a challenge datagram; nothing for any other datagram.
std::optional<std::uint32_t> ReadChallenge(std::span<const std::uint8_t> datagram);

}  // namespace tamo::engine
