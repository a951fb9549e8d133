#pragma once

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace tamo::engine {

class ComponentTypes;

// A switch that flips on each click; its graphic (the check mark) shows while it is on.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  bool IsOn() const { return _isOn; }
  // Tells the listeners when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Awake() override { SetIsOnWithoutNotify(_isOn); }
  void OnPointerClick(PointerEvent&) override {
    if (IsInteractable()) SetIsOn(!_isOn);
  }

 private:
  friend void RegisterUiComponents(ComponentTypes& types);
  bool _isOn = false;
};

}  // namespace tamo::engine
