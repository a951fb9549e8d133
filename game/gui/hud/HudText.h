#pragma once

#include <cmath>
#include <string>

namespace tamo::UGUI {

// A value as the HUD writes numbers: rounded to the nearest whole number (halves to even),
// in decimal without grouping, and never "-0".
inline std::string WholeNumber(float value) {
  if (!std::isfinite(value)) return "0";
  const long rounded = std::lrint(value);
  return std::to_string(rounded);
}

}  // namespace tamo::UGUI
