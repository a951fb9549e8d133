#pragma once

#include <array>
#include <cstdint>

namespace tamo::artgen {

struct Rgb {
  std::uint8_t r, g, b;
};

// The colours of one palette. The world's sprites are drawn in them (each also has a shape
// of its own and a black outline, so nothing is told apart by hue alone), and the HUD's
// bars use the four HUD colours.
struct Colours {
  Rgb player, enemy, boss, playerBullet, enemyBullet, floor;
  Rgb health, damage, experience, cooldown;  // the HUD's
};

// The usual palette: the Okabe-Ito set in the world, which already holds up for the common
// colour-vision deficiencies, and the HUD's customary green, red, amber and blue.
inline constexpr Colours Usual{
    .player = {86, 180, 233},        // sky blue
    .enemy = {213, 94, 0},           // vermillion
    .boss = {204, 121, 167},         // reddish purple
    .playerBullet = {240, 228, 66},  // yellow
    .enemyBullet = {255, 255, 255},  // white, with an enemy-coloured core
    .floor = {38, 52, 56},
    .health = {76, 175, 80},
    .damage = {229, 57, 53},
    .experience = {255, 193, 7},
    .cooldown = {33, 150, 243},
};

// The colour-blind palette: every pair further apart under protanopia, deuteranopia and
// tritanopia. The HUD turns blue against vermillion (what red against green loses), pale
// yellow and grey; in the world the boss turns violet and the players' darts sand.
inline constexpr Colours ColourBlind{
    .player = {85, 170, 210},
    .enemy = {213, 94, 0},
    .boss = {120, 95, 230},
    .playerBullet = {205, 170, 125},
    .enemyBullet = {255, 255, 255},
    .floor = {38, 52, 56},
    .health = {0, 114, 178},
    .damage = {213, 94, 0},
    .experience = {255, 245, 160},
    .cooldown = {160, 160, 160},
};

// The colours every palette shares, and the usual palette's by name.
namespace Palette {
inline constexpr Rgb Outline{0, 0, 0};
inline constexpr Rgb Highlight{255, 255, 255};
inline constexpr Rgb Impact{255, 236, 190};
inline constexpr Rgb Decal{40, 30, 30};
inline constexpr Rgb Wall{70, 74, 86};
inline constexpr Rgb Player = Usual.player;
inline constexpr Rgb Floor = Usual.floor;
}  // namespace Palette

// The colours a player must tell apart at a glance: in the world, and on the HUD.
inline constexpr std::array<const char*, 6> WorldColourNames{"player",        "enemy",        "boss",
                                                             "player bullet", "enemy bullet", "floor"};
inline constexpr std::array<Rgb, 6> WorldColours(const Colours& p) {
  return {p.player, p.enemy, p.boss, p.playerBullet, p.enemyBullet, p.floor};
}
inline constexpr std::array<const char*, 4> HudColourNames{"health", "damage", "experience", "cooldown"};
inline constexpr std::array<Rgb, 4> HudColours(const Colours& p) {
  return {p.health, p.damage, p.experience, p.cooldown};
}

}  // namespace tamo::artgen
