#include <gtest/gtest.h>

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

TEST(Palette, KeyColoursStayApartForColourBlindPlayers) {
  const double normal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double protanopia[3][3] = {
      {0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}};
  const double deuteranopia[3][3] = {
      {0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}};
  const double tritanopia[3][3] = {
      {1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}};
  struct Vision {
    const char* name;
    const double (&matrix)[3][3];
  };
  const Vision visions[] = {{"normal", normal},
                            {"protanopia", protanopia},
                            {"deuteranopia", deuteranopia},
                            {"tritanopia", tritanopia}};
  // A difference of 20 in L*a*b* reads at a glance; shapes and outlines add to it.
  constexpr double kApart = 20;
  for (const Vision& vision : visions) {
    for (std::size_t i = 0; i < KeyColours.size(); ++i) {
      for (std::size_t j = i + 1; j < KeyColours.size(); ++j) {
        auto a = Lab(Simulate(KeyColours[i], vision.matrix));
        auto b = Lab(Simulate(KeyColours[j], vision.matrix));
        double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        EXPECT_GT(distance, kApart) << KeyColourNames[i] << " and " << KeyColourNames[j] << " under "
                                    << vision.name;
      }
    }
  }
}

}  // namespace
}  // namespace tamo::artgen
