#pragma once

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

// Keeps a screen-space element over a point in the world (a health bar over a character,
// the reticle on a target, a room number on the floor): late in every frame its pivot
// moves to where the UI's projector puts the target's position plus the offset. While
// the point is behind the camera, or the target is gone, the element's canvas group
// hides it and lets pointers through.
class WorldFollower : public Behaviour {
 public:
  Ref<SceneObject> target;
  Vector3 worldOffset;

  bool Visible() const { return _visible; }

  void Awake() override;
  void LateUpdate() override;

 private:
  void Show(bool visible);
  bool _visible = true;
};

}  // namespace tamo::engine
