#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Projection.h"

namespace tamo {

// The camera itself: the lens at the end of the rig. It sees from its object's world
// placement, looking along the object's forward; a renderer draws through View(), and
// the rig hands the same view to the UI for world-space elements.
class CameraLens : public engine::Behaviour {
 public:
  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the visible height, world units

  engine::CameraView View() const;
};

}  // namespace tamo
