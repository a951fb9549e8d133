/*
 * Checks SHA-256 and HMAC results against known digests, then the form, distinctness and
 * repeatability of generated GUIDs. Digests are compared as lower-case hex, which keeps a mismatch
 * readable. The GUIDs draw on seeded engines, so a run does not depend on chance.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "engine/platform/Guid.h"
#include "engine/platform/Sha256.h"

namespace tamo::engine {
namespace {

std::string Hex(const Sha256Digest& digest) {
  constexpr char Digits[] = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    // High half first: the byte 0xba becomes "b", then "a".
    out += Digits[b >> 4];
    out += Digits[b & 0x0f];
  }
  return out;
}

TEST(Sha256Test, MatchesPublishedVectors) {
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 56 bytes: the length no longer fits in the first block, so padding takes a second one.
  EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the padding fills a block of its own.
  EXPECT_EQ(Hex(Sha256(std::string(1000000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256Test, HmacMatchesPublishedVectors) {
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // A key longer than a block is hashed first.
  EXPECT_EQ(
      Hex(HmacSha256(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First")),
      "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(GuidTest, IsAVersion4GuidInItsUsualTextForm) {
  // The fixed 4 is the version digit; 8, 9, a or b carries the variant in its top two bits.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  Random random(12345);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string guid = NewGuid(random.Engine());
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GuidTest, TheSameSeedGivesTheSameGuids) {
  Random a(7), b(7), c(8);
  std::string first = NewGuid(a.Engine());
  EXPECT_EQ(first, NewGuid(b.Engine()));
  EXPECT_NE(first, NewGuid(c.Engine()));
  // The engine of a has moved on since its first GUID, so the same seed now gives another one.
  EXPECT_NE(first, NewGuid(a.Engine()));
}

}  // namespace
}  // namespace tamo::engine
