/*
 * Turns the stored fill amount into a usable share, reading NaN as 0.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace tamo::engine {

float Image::FillAmount() const {
  if (std::isnan(_fillAmount)) return 0;
  return Mathf::Clamp01(_fillAmount);
}

}  // namespace tamo::engine
