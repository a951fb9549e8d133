/*
 * Projects the target's position each LateUpdate and passes the result to the RectTransform, or
 * hides the element through the CanvasGroup that Awake makes sure exists.
 */
#include "engine/ui/WorldFollower.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

void WorldFollower::Awake() {
  if (!Owner().GetComponent<CanvasGroup>()) Owner().AddComponent<CanvasGroup>();
}

void WorldFollower::LateUpdate() {
  SceneObject* followed = target.Get();
  auto* rect = Owner().GetComponent<RectTransform>();
  if (!followed || !rect) return Show(false);
  const Vector3 screen =
      Ui(runtime()).Projector().WorldToScreenPoint(followed->GetTransform().Position() + worldOffset);
  // The early return leaves the rect where it last was, because x and y are only used for a point
  // in front of the camera.
  if (screen.z <= 0) return Show(false);
  rect->SetScreenPosition({screen.x, screen.y});
  Show(true);
}

void WorldFollower::Show(bool visible) {
  _visible = visible;
  if (auto* group = Owner().GetComponent<CanvasGroup>()) {
    group->alpha = visible ? 1 : 0;
    group->blocksRaycasts = visible;
  }
}

}  // namespace tamo::engine
