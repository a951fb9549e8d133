#pragma once

#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace tamo::engine {

// Runs its listeners on a click: a press and a release both over it.
class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<> onClick;

  void OnPointerClick(PointerEvent&) override {
    if (IsInteractable()) onClick.Invoke();
  }
};

}  // namespace tamo::engine
