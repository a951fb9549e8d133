#pragma once

#include <algorithm>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo {

// The in-world health bar shown with a character: what it shows, kept here so that a
// view (the HUD's bar) can draw it. A player without one skips the bar's steps.
class PlayerHealthBar : public engine::Component {
 public:
  bool ShowText = true;
  engine::Color ForegroundColor = engine::Color::Green();
  engine::Color BackgroundColor = engine::Color::Black();
  float current = 0;
  float max = 0;

  void UpdateVisuals(float currentValue, float maxValue) {
    current = currentValue;
    max = maxValue;
  }
  // The share of the bar that is filled, 0..1.
  float Fill() const { return max > 0 ? std::clamp(current / max, 0.f, 1.f) : 0.f; }
};

}  // namespace tamo
