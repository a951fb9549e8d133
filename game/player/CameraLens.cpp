/*
 * Combines the object's current placement with the lens values into a snapshot, which must be
 * taken again after the object moves or the lens changes.
 */
#include "game/player/CameraLens.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace tamo {

engine::CameraView CameraLens::View() const {
  const engine::Transform& at = Owner().GetTransform();
  engine::CameraView view;
  view.position = at.Position();
  view.rotation = at.Rotation();
  view.orthographic = orthographic;
  view.fieldOfView = fieldOfView;
  view.orthographicSize = orthographicSize;
  return view;
}

}  // namespace tamo
