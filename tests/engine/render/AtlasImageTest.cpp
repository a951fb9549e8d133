/*
 * Writes small atlases to disk and loads them back through LoadSpriteAtlas: a JSON index that
 * names a PNG and gives each sprite a pixel rectangle. One test follows a good pair through to
 * texture coordinates, the other feeds in broken pairs and reads the error text. The fixture makes
 * a clean folder per test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/AtlasImage.h"

namespace tamo::engine {
namespace {

class AtlasFiles : public ::testing::Test {
 protected:
  AtlasFiles() {
    dir = std::filesystem::temp_directory_path() /
          ("tamo-atlas-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~AtlasFiles() override { std::filesystem::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  // Each channel of each pixel is 200, so any byte shows whether the pixels survived saving and
  // loading. A failed ASSERT here returns from this helper only; the calling test goes on.
  void WriteImage(int width, int height) {
    PixelImage image{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
    std::string error;
    ASSERT_TRUE(SavePng(dir / "a.png", image, error)) << error;
  }

  std::filesystem::path dir;
};

TEST_F(AtlasFiles, ReadsAnIndexAndItsImage) {
  WriteImage(64, 32);
  Write("a.json", R"({"image": "a.png", "sprites": {"dot": [32, 0, 32, 16]}})");
  std::string error;
  std::optional<SpriteAtlas> atlas = LoadSpriteAtlas(dir / "a.json", error);
  ASSERT_TRUE(atlas) << error;
  EXPECT_EQ(atlas->image.width, 64);
  EXPECT_EQ(atlas->image.rgba[0], 200);
  std::optional<UvRect> uv = atlas->Uv("dot");
  ASSERT_TRUE(uv);
  // The sprite is x 32, y 0, width 32, height 16 in a 64 by 32 image: u0 is 32 / 64 and v1 is (0 +
  // 16) / 32.
  EXPECT_FLOAT_EQ(uv->u0, 0.5f);
  EXPECT_FLOAT_EQ(uv->v1, 0.5f);
  EXPECT_FALSE(atlas->Uv("nothing"));
}

// Every broken asset is refused with the path of the file at fault.
TEST_F(AtlasFiles, AMissingOrDamagedAssetIsNamedWithItsPath) {
  struct Case {
    std::string index, image;  // image: "" none, "ok" a good one, else these bytes
    std::string file;          // the file the error must name
    std::string what;
  };
  // An empty index means that a.json is not written at all. 'big' is 65 wide in a 64-pixel image,
  // one pixel too many, and 'odd' has a string where a number belongs.
  const std::vector<Case> cases = {
      {"", "ok", "a.json", "cannot open"},
      {"{not json", "ok", "a.json", "not an atlas index"},
      {R"({"image": "a.png"})", "ok", "a.json", "not an atlas index"},
      {R"({"image": "a.png", "sprites": {}})", "", "a.png", "cannot open the image"},
      {R"({"image": "a.png", "sprites": {}})", "\x89PNG garbage", "a.png", "not a readable PNG"},
      {R"({"image": "a.png", "sprites": {"big": [0, 0, 65, 8]}})", "ok", "a.json", "'big'"},
      {R"({"image": "a.png", "sprites": {"odd": [0, 0, "8", 8]}})", "ok", "a.json", "'odd'"},
  };
  for (const Case& c : cases) {
    // Both go first, or a case without a file would find the one left by the case before.
    std::filesystem::remove(dir / "a.json");
    std::filesystem::remove(dir / "a.png");
    if (!c.index.empty()) Write("a.json", c.index);
    if (c.image == "ok")
      WriteImage(64, 64);
    else if (!c.image.empty())
      Write("a.png", c.image);
    std::string error;
    EXPECT_FALSE(LoadSpriteAtlas(dir / "a.json", error)) << c.index;
    EXPECT_NE(error.find((dir / c.file).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tamo::engine
