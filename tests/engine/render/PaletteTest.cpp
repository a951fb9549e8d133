#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/artgen/Palette.h"

namespace tamo::artgen {
namespace {

struct Linear {
  double r, g, b;
};

double ToLinear(std::uint8_t channel) {
  double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// How a colour looks with a colour-vision deficiency (Machado, Oliveira and Fernandes 2009,
// severity 1), in linear RGB.
Linear Simulate(Rgb colour, const double (&m)[3][3]) {
  double r = ToLinear(colour.r), g = ToLinear(colour.g), b = ToLinear(colour.b);
  return {m[0][0] * r + m[0][1] * g + m[0][2] * b, m[1][0] * r + m[1][1] * g + m[1][2] * b,
          m[2][0] * r + m[2][1] * g + m[2][2] * b};
}

// CIE L*a*b*, D65, for a distance that follows what eyes tell apart.
std::array<double, 3> Lab(Linear c) {
  auto clamp = [](double v) { return std::clamp(v, 0.0, 1.0); };
  double r = clamp(c.r), g = clamp(c.g), b = clamp(c.b);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

struct Vision {
  const char* name;
  double matrix[3][3];
};

const Vision kNormal{"normal vision", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const Vision kDeficient[] = {
    {"protanopia",
     {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia",
     {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia",
     {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}};

// Every pair of the set at least `apart` from each other in L*a*b* as `vision` sees them.
template <std::size_t N>
void ExpectApart(const std::array<Rgb, N>& colours, const std::array<const char*, N>& names,
                 const Vision& vision, double apart, const char* palette) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      auto a = Lab(Simulate(colours[i], vision.matrix));
      auto b = Lab(Simulate(colours[j], vision.matrix));
      double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
      EXPECT_GT(distance, apart) << palette << ": " << names[i] << " and " << names[j] << " under "
                                 << vision.name;
    }
  }
}

// A difference of 20 in L*a*b* reads at a glance; shapes and outlines add to it.
TEST(Palette, TheUsualWorldStaysApartForEveryVisionAndItsHudForNormalVision) {
  ExpectApart(WorldColours(Usual), WorldColourNames, kNormal, 20, "usual");
  for (const Vision& vision : kDeficient)
    ExpectApart(WorldColours(Usual), WorldColourNames, vision, 20, "usual");
  ExpectApart(HudColours(Usual), HudColourNames, kNormal, 20, "usual");
}

// The switch is for those whom the usual HUD fails (its green and red under deuteranopia
// are 14 apart): with it on, the world and the HUD stay further apart for every vision.
TEST(Palette, TheColourBlindPaletteKeepsTheWorldAndTheHudApartForEveryVision) {
  constexpr double kApart = 25;
  for (const Vision& vision : {kNormal, kDeficient[0], kDeficient[1], kDeficient[2]}) {
    ExpectApart(WorldColours(ColourBlind), WorldColourNames, vision, kApart, "colour-blind");
    ExpectApart(HudColours(ColourBlind), HudColourNames, vision, kApart, "colour-blind");
  }
}

}  // namespace
}  // namespace tamo::artgen
