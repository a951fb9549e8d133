#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace tamo::engine {

class ComponentTypes;

// A UI image: a tinted sprite, optionally drawn only in part (fill amount). It holds what
// a renderer needs and nothing more, so UI code runs the same headless.
class Image : public Graphic {
 public:
  // How a partly filled image is cut: along x or y from the origin edge, or as a sweep
  // around a corner (90), an edge's middle (180) or the centre (360).
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::string sprite;  // content address of the sprite; empty draws a plain rectangle
  FillMethod fillMethod = FillMethod::Horizontal;
  // The edge or corner the fill starts from: 0 left/bottom, 1 right/top for the linear
  // methods; 0..3 bottom-left, top-left, top-right, bottom-right (or edge) for the sweeps.
  int fillOrigin = 0;
  bool fillClockwise = true;

  // The drawn share of the image, always within 0..1 (authored values too).
  float FillAmount() const;
  void SetFillAmount(float amount) { _fillAmount = amount; }

 private:
  friend void RegisterUiComponents(ComponentTypes& types);
  float _fillAmount = 1;
};

}  // namespace tamo::engine
