#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class ComponentTypes;

// A UI image: a tinted sprite, optionally drawn only in part (fill amount). It holds what
// a renderer needs and nothing more, so UI code runs the same headless.
class Image : public Component {
 public:
  Color color = Color::White();
  std::string sprite;  // content address of the sprite; empty draws a plain rectangle
  bool enabled = true;

  // The drawn share of the image, always within 0..1 (authored values too).
  float FillAmount() const;
  void SetFillAmount(float amount) { _fillAmount = amount; }

 private:
  friend void RegisterUiComponents(ComponentTypes& types);
  float _fillAmount = 1;
};

}  // namespace tamo::engine
