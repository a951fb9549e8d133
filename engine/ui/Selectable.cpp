/*
 * Decides whether a control reacts by checking its own state, then the canvas groups on its object
 * and on each ancestor.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace tamo::engine {

bool Selectable::IsInteractable() const {
  if (!interactable || !IsActiveAndEnabled()) return false;
  for (const SceneObject* at = &Owner(); at; at = at->Parent())
    for (const CanvasGroup* group : at->GetComponents<CanvasGroup>())
      if (!group->interactable) return false;
  return true;
}

}  // namespace tamo::engine
