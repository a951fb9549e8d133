#pragma once

#include <array>
#include <cstdint>

namespace tamo::artgen {

struct Rgb {
  std::uint8_t r, g, b;
};

// The game's colours: the Okabe-Ito set, chosen so that hues stay apart for players with
// the common colour-vision deficiencies; each sprite also has a shape of its own and a
// black outline, so nothing is told apart by hue alone.
namespace Palette {
constexpr Rgb Outline{0, 0, 0};
constexpr Rgb Player{86, 180, 233};        // sky blue
constexpr Rgb Grunt{213, 94, 0};           // vermillion
constexpr Rgb Boss{204, 121, 167};         // reddish purple
constexpr Rgb PlayerBullet{240, 228, 66};  // yellow
constexpr Rgb EnemyBullet{255, 255, 255};  // white, with an enemy-coloured core
constexpr Rgb Impact{255, 236, 190};
constexpr Rgb Decal{40, 30, 30};
constexpr Rgb Wall{70, 74, 86};
constexpr Rgb Floor{38, 52, 56};
constexpr Rgb Highlight{255, 255, 255};
}  // namespace Palette

// The colours the players must tell apart at a glance, in the order of their names.
constexpr std::array<Rgb, 6> KeyColours{Palette::Player,       Palette::Grunt,       Palette::Boss,
                                        Palette::PlayerBullet, Palette::EnemyBullet, Palette::Floor};
constexpr std::array<const char*, 6> KeyColourNames{"player",        "grunt",        "boss",
                                                    "player bullet", "enemy bullet", "floor"};

}  // namespace tamo::artgen
