/*
 * Puts a navigation mesh through its serialized form, as raw bytes and as Base64 text, and expects
 * an equal blob and an equal path back. The refusal tests spoil a fresh copy of one good blob per
 * table row and look for a given phrase in the error, so a refusal for another reason also fails.
 * Damage to the wrapped bytes exercises length, header and checksum; edits to the bare tile,
 * wrapped again, get past those to the structure checks.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestRooms.h"

namespace tamo::engine::test {
namespace {

std::vector<Vector3> PathOf(const NavMeshBlob& blob) {
  const auto mesh = LoadOrFail(blob);
  return mesh ? mesh->FindPath({4, 0, 4}, {4, 0, 16}).corners : std::vector<Vector3>{};
}

TEST(NavMeshBlob, RoundTripThroughBase64TextGivesTheSamePath) {
  const NavMeshBlob built = BuildOrFail(WallRoom());
  const std::vector<Vector3> expected = PathOf(built);
  // Start, bend and end make three corners. PathOf returns an empty path when a blob does not
  // load, so without this bound two failed loads would compare equal below.
  ASSERT_GE(expected.size(), 3u);

  const std::string text = ToBase64(built.bytes);
  std::string error;
  const auto bytes = FromBase64(text, error);
  ASSERT_TRUE(bytes.has_value()) << error;
  const NavMeshBlob reloaded{*bytes};
  EXPECT_EQ(reloaded, built);
  EXPECT_EQ(PathOf(reloaded), expected);
}

TEST(NavMeshBlob, DamagedBlobsAreRefusedWithAReason) {
  const NavMeshBlob good = BuildOrFail(WallRoom());
  ASSERT_GT(good.bytes.size(), 200u);
  // Half way into the bytes behind the header: 1000 of them would put it 500 past the header. A
  // flip there leaves length and header intact, so the checksum has to notice it.
  const std::size_t middle = NavMeshBlob::kHeaderSize + (good.bytes.size() - NavMeshBlob::kHeaderSize) / 2;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* message;
  };
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "empty"},
      {"shorter than the header", [](auto& b) { b.resize(10); }, "truncated"},
      {"header only", [](auto& b) { b.resize(NavMeshBlob::kHeaderSize); }, "truncated"},
      {"tile cut short", [](auto& b) { b.resize(b.size() - 7); }, "truncated"},
      {"bytes appended", [](auto& b) { b.push_back(0); }, "too long"},
      {"flipped byte in the tile", [middle](auto& b) { b[middle] ^= 0x10; }, "checksum"},
      {"flipped byte in the last tile byte", [](auto& b) { b.back() ^= 0x01; }, "checksum"},
      {"wrong magic", [](auto& b) { b[0] = 'X'; }, "magic"},
      {"wrong version", [](auto& b) { b[4] = 9; }, "version 9"},
      {"text instead of a blob",
       [](auto& b) {
         // Seven bytes are shorter than the header, and the expected reason is the length, so size
         // has to be tested before content.
         b.assign({'{', '"', 'a', '"', ':', '1', '}'});
       },
       "truncated"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good.bytes;
    c.damage(bytes);
    std::string error;
    EXPECT_EQ(NavMesh::Load(bytes, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

// A forged tile passes the checksum (it is wrapped anew), so the tile's own structure is
// what must be checked before Detour reads it.
TEST(NavMeshBlob, ForgedTilesWithAValidChecksumAreRefused) {
  const NavMeshBlob good = BuildOrFail(WallRoom());
  const std::vector<std::uint8_t> tile(good.bytes.begin() + NavMeshBlob::kHeaderSize, good.bytes.end());
  const auto header = [](std::vector<std::uint8_t>& t) { return reinterpret_cast<dtMeshHeader*>(t.data()); };
  const auto firstPoly = [&header](std::vector<std::uint8_t>& t) {
    // Polygons follow the header and the vertices, each block padded to 4 bytes: adding 3 and
    // clearing the low two bits turns 13 into 16 and keeps 16. The offset depends on the header's
    // vertCount, so a case that uses firstPoly must leave that count alone.
    const std::size_t at =
        ((sizeof(dtMeshHeader) + 3) & ~std::size_t{3}) +
        ((sizeof(float) * 3 * static_cast<std::size_t>(header(t)->vertCount) + 3) & ~std::size_t{3});
    return reinterpret_cast<dtPoly*>(t.data() + at);
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> forge;
    const char* message;
  };
  // Detour reads a neighbour value without the 0x8000 flag as a polygon of the same tile, so
  // 0x7ff0 is an index far beyond this small mesh. Seven corners is one above Detour's limit of
  // six.
  const Case cases[] = {
      {"polygon count beyond the data",
       [&](auto& t) {
         // The three counts rise together so that they still agree with each other and the data
         // size gives the forgery away. The next case raises polyCount alone and must fail on the
         // disagreement.
         header(t)->polyCount += 1000;
         header(t)->offMeshBase += 1000;
         header(t)->detailMeshCount += 1000;
       },
       "bytes"},
      {"off-mesh counts disagree", [&](auto& t) { header(t)->polyCount += 1; }, "disagree"},
      {"huge link count", [&](auto& t) { header(t)->maxLinkCount = 1 << 30; }, "out of range"},
      {"negative vertex count", [&](auto& t) { header(t)->vertCount = -1; }, "out of range"},
      {"Detour magic", [&](auto& t) { header(t)->magic = 0x12345678; }, "magic"},
      {"Detour version", [&](auto& t) { header(t)->version = DT_NAVMESH_VERSION + 1; }, "version"},
      {"flat bounds", [&](auto& t) { header(t)->bmax[0] = header(t)->bmin[0]; }, "bounds"},
      {"vertex index out of range", [&](auto& t) { firstPoly(t)->verts[0] = 0xfffe; }, "vertex out of range"},
      {"neighbour out of range", [&](auto& t) { firstPoly(t)->neis[0] = 0x7ff0; }, "neighbour out of range"},
      {"too many polygon corners", [&](auto& t) { firstPoly(t)->vertCount = 7; }, "7 vertices"},
      {"tile cut short", [](auto& t) { t.resize(t.size() - 4); }, "bytes"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> forged = tile;
    c.forge(forged);
    std::string error;
    EXPECT_EQ(NavMesh::Load(WrapTileData(forged).bytes, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  // The untouched tile, wrapped the same way, must load; otherwise the refusals above could come
  // from the wrapping.
  EXPECT_NE(NavMesh::Load(WrapTileData(tile).bytes, error), nullptr) << error;
}

TEST(NavMeshBlob, Base64MatchesTheStandardAlphabetAndPadding) {
  // The last row splits FF FE 00 into the six-bit values 63, 63, 56 and 0, which are the
  // characters //4A. Its explicit length of 3 keeps the zero byte, where a plain C string would
  // end.
  const std::pair<std::string, std::string> known[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [plain, encoded] : known) {
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(ToBase64(bytes), encoded);
    std::string error;
    EXPECT_EQ(FromBase64(encoded, error), bytes) << encoded << ": " << error;
  }
  std::string error;
  EXPECT_EQ(FromBase64("Zm9v\nYmFy\n", error), (std::vector<std::uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
}

TEST(NavMeshBlob, MalformedBase64IsRefusedWithAReason) {
  // "Zm9v!" must be refused for its character although its length is wrong too. In "Z===" a single
  // character carries 6 bits, too few for one byte.
  const std::pair<const char*, const char*> cases[] = {
      {"Zm9", "truncated"},
      {"Zm9v!", "invalid character"},
      {"Z===", "misplaced padding"},
      {"Zg==Zm9v", "after"},
      {"Zg=v", "after"},
      {"=Zg=", "misplaced padding"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(FromBase64(text, error).has_value()) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << ": " << error;
  }
}

}  // namespace
}  // namespace tamo::engine::test
