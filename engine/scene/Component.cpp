/*
 * Forwards to the owner's transform, and reports enabled changes to the runtime once Registry() is
 * set.
 */
#include "engine/scene/Component.h"

#include "engine/core/Runtime.h"

namespace tamo::engine {

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  if (Registry()) runtime().RefreshBehaviour(*this);
}

}  // namespace tamo::engine
