// artgen: draws the game's sprite atlas (content/art/sprites.png and its index) from shapes
// in code. Same code, same bytes: the output is checked in and a test compares it.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/artgen/Shapes.h"

namespace {

using tamo::artgen::Rgb;
namespace shapes = tamo::artgen;
namespace palette = tamo::artgen::Palette;

constexpr int kCell = 64;
constexpr int kColumns = 4;

struct Sprite {
  std::string name;
  std::function<void(tamo::engine::PixelImage&, int x, int y)> draw;
};

// Every sprite faces up (the drawing turns it to the heading); silhouettes differ by shape
// as much as by colour.
std::vector<Sprite> Sprites() {
  using shapes::Circle, shapes::Box, shapes::Polygon, shapes::Star, shapes::Paint, shapes::Mark;
  return {
      {"player",
       [](auto& image, int x, int y) {
         // A round body with a pointed visor showing where it faces.
         Paint(
             image, x, y, kCell,
             [](float px, float py) { return std::min(Circle(px, py, 20), Polygon(px, py - 14, 3, 14)); },
             palette::Player, 3);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py - 10, 5); },
             palette::Highlight, 0.9f);
       }},
      {"grunt",
       [](auto& image, int x, int y) {
         // A spiky square: nothing like the round players.
         Paint(
             image, x, y, kCell, [](float px, float py) { return Star(px, py, 4, 13, 26); }, palette::Grunt,
             3);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py - 6, 4); }, palette::Outline,
             1);
       }},
      {"boss",
       [](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Star(px, py, 8, 20, 29); }, palette::Boss,
             3);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Polygon(px, py, 6, 11); }, palette::Outline,
             1);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py - 3, 4); }, palette::Highlight,
             1);
       }},
      {"wall",
       [](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Box(px, py, 30, 30); }, palette::Wall, 2);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Box(px, py - 24, 26, 3); },
             palette::Highlight, 0.25f);
       }},
      {"bullet_player",
       [](auto& image, int x, int y) {
         // A long dart along the flight.
         Paint(
             image, x, y, kCell, [](float px, float py) { return Box(px, py, 5, 20) - 4; },
             palette::PlayerBullet, 3);
       }},
      {"bullet_enemy",
       [](auto& image, int x, int y) {
         // A bright orb in a thick outline with the enemies' colour at its core: it stands out
         // on the dark floor for every kind of colour vision.
         Paint(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py, 20); }, palette::EnemyBullet,
             4);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py, 8); }, palette::Grunt, 1);
       }},
      {"impact",
       [](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Star(px, py, 6, 9, 28); }, palette::Impact,
             2, 0.9f);
       }},
      {"decal",
       [](auto& image, int x, int y) {
         // A splat: a blob with lobes, half see-through so the floor shows.
         Paint(
             image, x, y, kCell,
             [](float px, float py) {
               float lobes = std::sin(std::atan2(px, py) * 5) * 4;
               return Circle(px, py, 20 + lobes);
             },
             palette::Decal, 0, 0.6f);
       }},
      {"floor",
       [](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Box(px, py, 32, 32); }, palette::Floor, 0);
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: artgen OUTPUT_FOLDER   (writes sprites.png and sprites.json there)\n";
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::vector<Sprite> sprites = Sprites();
  int rows = (static_cast<int>(sprites.size()) + kColumns - 1) / kColumns;
  tamo::engine::PixelImage image;
  image.width = kCell * kColumns;
  image.height = kCell * rows;
  image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
  std::string index = "{\n  \"image\": \"sprites.png\",\n  \"sprites\": {\n";
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    int x = static_cast<int>(i) % kColumns * kCell, y = static_cast<int>(i) / kColumns * kCell;
    sprites[i].draw(image, x, y);
    // One pixel in from the cell's edges, so filtering never picks up a neighbour.
    index += fmt::format("    \"{}\": [{}, {}, {}, {}]{}\n", sprites[i].name, x + 1, y + 1, kCell - 2,
                         kCell - 2, i + 1 < sprites.size() ? "," : "");
  }
  index += "  }\n}\n";
  std::string error;
  if (!tamo::engine::SavePng(out / "sprites.png", image, error)) {
    std::cerr << "artgen: " << error << "\n";
    return 1;
  }
  std::ofstream(out / "sprites.json") << index;
  std::cout << fmt::format("artgen: {} sprites in {}\n", sprites.size(), (out / "sprites.png").string());
  return 0;
}
