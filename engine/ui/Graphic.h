#pragma once

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

// Something a renderer draws in its object's rectangle. A graphic that is a raycast
// target is what pointers hit; the events then go to the handlers on its object or the
// nearest parent that has one.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool enabled = true;
  bool raycastTarget = true;
};

}  // namespace tamo::engine
