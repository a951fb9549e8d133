#pragma once

#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace tamo::engine {

class ComponentTypes;

// A value between minValue and maxValue, set by code or by pressing and dragging along
// the slider's rectangle. The fill's anchors stretch to the value and the handle's sit
// on it, so a renderer draws them with no slider logic of its own.
class Slider : public Selectable, public PointerDownHandler, public DragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float Value() const { return _value; }
  // Clamped into the range (and rounded with wholeNumbers); listeners hear of a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // Where the value sits in the range, 0..1.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void Awake() override { SetValueWithoutNotify(_value); }
  void OnPointerDown(PointerEvent& event) override { FollowPointer(event); }
  void OnDrag(PointerEvent& event) override { FollowPointer(event); }

 private:
  friend void RegisterUiComponents(ComponentTypes& types);
  float Constrain(float value) const;
  void FollowPointer(const PointerEvent& event);
  void UpdateVisuals();

  float _value = 0;
};

}  // namespace tamo::engine
