#pragma once

#include "engine/scene/Component.h"

namespace tamo::engine {

// Base of the controls: one that is not interactable, disabled, or under a canvas group
// that is not interactable ignores pointers and keys.
class Selectable : public Behaviour {
 public:
  bool interactable = true;

  bool IsInteractable() const;
};

}  // namespace tamo::engine
