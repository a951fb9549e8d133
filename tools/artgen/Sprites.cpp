#include "tools/artgen/Sprites.h"

#include <algorithm>
#include <cmath>

#include "tools/artgen/Shapes.h"

namespace tamo::artgen {

namespace {

// One shape, filled and outlined, as a sprite.
Sprite Shape(std::string name, Distance shape, Rgb fill, float outline, float alpha = 1) {
  return {std::move(name), [=](engine::PixelImage& image, int x, int y) {
            Paint(image, x, y, kCell, shape, fill, outline, alpha);
          }};
}

// A shape with a mark inside it (a face's notch, a bullet's core).
Sprite Marked(std::string name, Distance shape, Rgb fill, float outline, Distance mark, Rgb markColour,
              float markAlpha) {
  return {std::move(name), [=](engine::PixelImage& image, int x, int y) {
            Paint(image, x, y, kCell, shape, fill, outline);
            Mark(image, x, y, kCell, mark, markColour, markAlpha);
          }};
}

// A splat: a blob with lobes, half see-through so the floor shows.
Sprite Splat(std::string name, int lobes, float phase) {
  return Shape(
      std::move(name),
      [=](float px, float py) {
        return Circle(px, py, 19 + std::sin(std::atan2(px, py) * lobes + phase) * 5);
      },
      Palette::Decal, 0, 0.6f);
}

}  // namespace

std::vector<Sprite> WorldSprites(const Colours& c) {
  return {
      {"player",
       [c](auto& image, int x, int y) {
         // A round body with a pointed visor showing where it faces.
         Paint(
             image, x, y, kCell,
             [](float px, float py) { return std::min(Circle(px, py, 20), Polygon(px, py - 14, 3, 14)); },
             c.player, 3);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py - 10, 5); },
             Palette::Highlight, 0.9f);
       }},
      // A spiky square: nothing like the round players.
      Marked(
          "grunt", [](float px, float py) { return Star(px, py, 4, 13, 26); }, c.enemy, 3,
          [](float px, float py) { return Circle(px, py - 6, 4); }, Palette::Outline, 1),
      {"boss",
       [c](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Star(px, py, 8, 20, 29); }, c.boss, 3);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Polygon(px, py, 6, 11); }, Palette::Outline,
             1);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Circle(px, py - 3, 4); }, Palette::Highlight,
             1);
       }},
      // A bomb with its fuse: round like nothing else of the enemies.
      Marked(
          "exploder",
          [](float px, float py) { return std::min(Circle(px, py + 3, 19), Box(px, py - 19, 4, 6)); },
          c.enemy, 3, [](float px, float py) { return Circle(px, py - 25, 4); }, Palette::Impact, 1),
      // A fire hydrant: a post with two side outlets.
      Marked(
          "hydrant", [](float px, float py) { return std::min(Box(px, py, 11, 22), Box(px, py, 24, 6)) - 2; },
          c.enemy, 3, [](float px, float py) { return Circle(px, py - 14, 5); }, Palette::Highlight, 0.8f),
      // A cardboard box with its tape.
      Marked(
          "box", [](float px, float py) { return Box(px, py, 22, 22) - 2; }, c.enemy, 3,
          [](float px, float py) { return Box(px, py, 3, 22); }, Palette::Outline, 0.6f),
      // A swarm enemy: small and pointed.
      Shape(
          "swarm", [](float px, float py) { return Polygon(px, 2 - py, 3, 22); }, c.enemy, 3),
      {"wall",
       [](auto& image, int x, int y) {
         Paint(
             image, x, y, kCell, [](float px, float py) { return Box(px, py, 30, 30); }, Palette::Wall, 2);
         Mark(
             image, x, y, kCell, [](float px, float py) { return Box(px, py - 24, 26, 3); },
             Palette::Highlight, 0.25f);
       }},
      // A long dart along the flight.
      Shape(
          "bullet_player", [](float px, float py) { return Box(px, py, 5, 20) - 4; }, c.playerBullet, 3),
      // A bright orb in a thick outline with the enemies' colour at its core: it stands out on
      // the dark floor for every kind of colour vision.
      Marked(
          "bullet_enemy", [](float px, float py) { return Circle(px, py, 20); }, c.enemyBullet, 4,
          [](float px, float py) { return Circle(px, py, 8); }, c.enemy, 1),
      Shape(
          "impact", [](float px, float py) { return Star(px, py, 6, 9, 28); }, Palette::Impact, 2, 0.9f),
      // A particle: a small bright star, tinted and faded as it flies.
      Shape(
          "spark", [](float px, float py) { return Star(px, py, 4, 7, 24); }, Palette::Highlight, 0),
      Splat("decals/splat1", 5, 0),
      Splat("decals/splat2", 6, 1.3f),
      Splat("decals/splat3", 7, 2.1f),
      Shape(
          "floor", [](float px, float py) { return Box(px, py, 32, 32); }, c.floor, 0),
  };
}

std::vector<Sprite> UiSprites() {
  auto white = [](std::string name, Distance shape) {
    return Sprite{std::move(name), [=](engine::PixelImage& image, int x, int y) {
                    Mark(image, x, y, kCell, shape, Palette::Highlight, 1);
                  }};
  };
  auto ring = [](float px, float py, float radius, float width) {
    return std::abs(Circle(px, py, radius)) - width / 2;
  };
  return {
      white("ui/circle", [](float px, float py) { return Circle(px, py, 30); }),
      white("ui/ring", [=](float px, float py) { return ring(px, py, 27, 5); }),
      white("ui/rounded", [](float px, float py) { return Box(px, py, 22, 22) - 8; }),
      // The target reticle: a ring with four ticks pointing in.
      white("ui/reticle",
            [=](float px, float py) {
              float ticks = std::min(Box(px, py - 20, 2, 7), Box(px, py + 20, 2, 7));
              ticks = std::min(ticks, std::min(Box(px - 20, py, 7, 2), Box(px + 20, py, 7, 2)));
              return std::min(ring(px, py, 24, 4), ticks);
            }),
      white("ui/stick_bg.png", [=](float px, float py) { return ring(px, py, 28, 4); }),
      white("ui/stick_knob.png", [](float px, float py) { return Circle(px, py, 26); }),
  };
}

}  // namespace tamo::artgen
