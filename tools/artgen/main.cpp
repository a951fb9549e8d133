// artgen: draws the game's sprite atlases under content/art from shapes in code: the world's
// sprites in the usual palette (sprites.png) and in the colour-blind one
// (sprites_colourblind.png), the UI's sprites (ui.png), each with its index, and the UI
// colours the colour-blind palette swaps (palette.json). Same code, same bytes: the output
// is checked in and a test compares it.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/artgen/Sprites.h"

namespace {

using namespace tamo::artgen;

constexpr int kColumns = 4;

bool WriteAtlas(const std::filesystem::path& out, const std::string& name,
                const std::vector<Sprite>& sprites) {
  int rows = (static_cast<int>(sprites.size()) + kColumns - 1) / kColumns;
  tamo::engine::PixelImage image;
  image.width = kCell * kColumns;
  image.height = kCell * rows;
  image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
  std::string index = fmt::format("{{\n  \"image\": \"{}.png\",\n  \"sprites\": {{\n", name);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    int x = static_cast<int>(i) % kColumns * kCell, y = static_cast<int>(i) / kColumns * kCell;
    sprites[i].draw(image, x, y);
    // One pixel in from the cell's edges, so filtering never picks up a neighbour.
    index += fmt::format("    \"{}\": [{}, {}, {}, {}]{}\n", sprites[i].name, x + 1, y + 1, kCell - 2,
                         kCell - 2, i + 1 < sprites.size() ? "," : "");
  }
  index += "  }\n}\n";
  std::string error;
  if (!tamo::engine::SavePng(out / (name + ".png"), image, error)) {
    std::cerr << "artgen: " << error << "\n";
    return false;
  }
  std::ofstream(out / (name + ".json")) << index;
  std::cout << fmt::format("artgen: {} sprites in {}\n", sprites.size(), (out / (name + ".png")).string());
  return true;
}

std::string Hex(Rgb c) { return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

// The UI's colours that change in the colour-blind palette, usual first.
void WritePaletteMap(const std::filesystem::path& out) {
  auto usualWorld = WorldColours(Usual), blindWorld = WorldColours(ColourBlind);
  auto usualHud = HudColours(Usual), blindHud = HudColours(ColourBlind);
  std::vector<std::pair<Rgb, Rgb>> pairs;
  for (std::size_t i = 0; i < usualHud.size(); ++i) pairs.emplace_back(usualHud[i], blindHud[i]);
  for (std::size_t i = 0; i < usualWorld.size(); ++i) pairs.emplace_back(usualWorld[i], blindWorld[i]);
  std::string text = "{\n  \"ui\": [\n";
  bool first = true;
  for (const auto& [from, to] : pairs) {
    if (Hex(from) == Hex(to)) continue;
    text += fmt::format("{}    [\"{}\", \"{}\"]", first ? "" : ",\n", Hex(from), Hex(to));
    first = false;
  }
  text += "\n  ]\n}\n";
  std::ofstream(out / "palette.json") << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: artgen OUTPUT_FOLDER   (writes the atlases and palette.json there)\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (!WriteAtlas(out, "sprites", WorldSprites(Usual)) ||
      !WriteAtlas(out, "sprites_colourblind", WorldSprites(ColourBlind)) ||
      !WriteAtlas(out, "ui", UiSprites()))
    return 1;
  WritePaletteMap(out);
  return 0;
}
