/*
 * Checks the connect cookies, which tie a value to a host, port and time window, and the datagram
 * that carries such a cookie to the client.
 */
#include <gtest/gtest.h>

#include "engine/net/transport/EnetCookie.h"

namespace tamo::engine {
namespace {

TEST(EnetCookieTest, HoldsForItsAddressInItsWindowAndTheNextOnly) {
  ConnectCookies cookies;
  constexpr std::uint32_t host = 0x0100007F;
  constexpr std::uint16_t port = 7777;
  // Issued in window 10, so the table below expects it to hold in 10 and 11 and to fail in 9 and
  // 12.
  std::uint32_t cookie = cookies.For(host, port, 10);
  struct Case {
    const char* what;
    std::uint32_t host;
    std::uint16_t port;
    std::uint64_t window;
    bool valid;
  };
  for (const Case& c :
       {Case{"same window", host, port, 10, true}, Case{"next window", host, port, 11, true},
        Case{"two windows on", host, port, 12, false}, Case{"window before", host, port, 9, false},
        Case{"other port", host, 7778, 10, false}, Case{"other address", host + 1, port, 10, false}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cookies.Check(c.host, c.port, cookie, c.window), c.valid);
  }
  // Another server's secret: its cookie for the same address is no good here.
  ConnectCookies other;
  EXPECT_FALSE(cookies.Check(host, port, other.For(host, port, 10), 10));
}

TEST(EnetCookieTest, ChallengeCarriesTheCookieAndNothingElseReadsAsOne) {
  std::array<std::uint8_t, ChallengeSize> challenge = ChallengeDatagram(0xDEADBEEF);
  EXPECT_EQ(ReadChallenge(challenge), std::optional<std::uint32_t>(0xDEADBEEF));
  std::vector<std::uint8_t> longer(challenge.begin(), challenge.end());
  longer.push_back(0);
  std::array<std::uint8_t, ChallengeSize> marked = challenge;
  // Flips one bit and keeps the length, so this rejection must come from the content, while the
  // longer copy and the empty input are refused for their size.
  marked[2] ^= 1;
  EXPECT_FALSE(ReadChallenge(longer));
  EXPECT_FALSE(ReadChallenge(marked));
  EXPECT_FALSE(ReadChallenge({}));
}

}  // namespace
}  // namespace tamo::engine
