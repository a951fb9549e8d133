/*
 * Reads and writes PNG files as 8-bit RGBA pixels and loads a sprite atlas: a JSON index naming
 * one image and the pixel rectangle of each sprite. LoadSpriteAtlas reads the image first, since
 * every rectangle is checked against its size, and gives up on the whole atlas at the first bad
 * one. Uv later turns a stored rectangle into fractions of the image. Failures are reported
 * through error, with the file's name in front.
 */
#include "engine/render/AtlasImage.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace tamo::engine {

std::optional<PixelImage> LoadPng(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot open the image", file.string());
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!pixels) {
    error = fmt::format("{}: not a readable PNG ({})", file.string(), stbi_failure_reason());
    return std::nullopt;
  }
  PixelImage image;
  image.width = width;
  image.height = height;
  // Widened before multiplying so the byte count is not computed in int. A 100x50 image gives
  // 20000 bytes.
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  // The decoder owns its buffer, so it is released once the pixels are copied.
  stbi_image_free(pixels);
  return image;
}

bool SavePng(const std::filesystem::path& file, const PixelImage& image, std::string& error) {
  // The PNG writer gets a bare pointer and reads height rows of width * 4 bytes, so a shorter rgba
  // would be read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    error = fmt::format("{}: the image to write is empty or malformed", file.string());
    return false;
  }
  if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    error = fmt::format("{}: cannot write the PNG", file.string());
    return false;
  }
  return true;
}

std::optional<UvRect> SpriteAtlas::Uv(std::string_view sprite) const {
  auto found = regions.find(sprite);
  // An unknown sprite and an image without size both give nullopt; the second would otherwise
  // divide by zero.
  if (found == regions.end() || image.width <= 0 || image.height <= 0) return std::nullopt;
  const AtlasRegion& r = found->second;
  auto w = static_cast<float>(image.width);
  auto h = static_cast<float>(image.height);
  // In a 64x32 image the region x 16, y 8, width 16, height 8 gives 0.25, 0.25, 0.5, 0.5.
  return UvRect{static_cast<float>(r.x) / w, static_cast<float>(r.y) / h,
                static_cast<float>(r.x + r.width) / w, static_cast<float>(r.y + r.height) / h};
}

std::optional<SpriteAtlas> LoadSpriteAtlas(const std::filesystem::path& index, std::string& error) {
  std::ifstream in(index);
  if (!in) {
    error = fmt::format("{}: cannot open the atlas index", index.string());
    return std::nullopt;
  }
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // looks for first.
  nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  // Each contains test must precede its [] access, which would insert a null member for a missing
  // key.
  if (json.is_discarded() || !json.is_object() || !json.contains("image") || !json["image"].is_string() ||
      !json.contains("sprites") || !json["sprites"].is_object()) {
    error = fmt::format("{}: not an atlas index (expected an object with \"image\" and \"sprites\")",
                        index.string());
    return std::nullopt;
  }
  // The image name is taken relative to the index's folder, not the working directory.
  std::filesystem::path imageFile = index.parent_path() / json["image"].get<std::string>();
  std::optional<PixelImage> image = LoadPng(imageFile, error);
  // LoadPng has already filled error, naming the image and not the index.
  if (!image) return std::nullopt;
  SpriteAtlas atlas;
  atlas.image = std::move(*image);
  for (const auto& [name, value] : json["sprites"].items()) {
    // Establishes four integers before any element is read; otherwise get<int> could throw on a
    // string or cut a fraction off.
    bool numbers = value.is_array() && value.size() == 4 &&
                   std::all_of(value.begin(), value.end(),
                               [](const nlohmann::json& v) { return v.is_number_integer(); });
    AtlasRegion r;
    if (numbers) r = {value[0].get<int>(), value[1].get<int>(), value[2].get<int>(), value[3].get<int>()};
    // A sprite may touch the far edge: in an image 64 wide, x 48 with width 16 ends at 64 and
    // passes, while width 17 is refused.
    if (!numbers || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
        r.x + r.width > atlas.image.width || r.y + r.height > atlas.image.height) {
      error = fmt::format("{}: sprite '{}' is not [x, y, width, height] inside the {}x{} image",
                          index.string(), name, atlas.image.width, atlas.image.height);
      return std::nullopt;
    }
    atlas.regions.emplace(name, r);
  }
  return atlas;
}

}  // namespace tamo::engine
