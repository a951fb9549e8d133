/*
 * Holds one constrained value and shows it through anchors. A pointer position becomes a fraction
 * of the slider's rectangle, then a value, which is stored before the fill and handle are moved;
 * listeners are told last, so they see the finished state.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"

namespace tamo::engine {

float Slider::Constrain(float value) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN has to go before the clamp, since its comparisons are all false and it would pass straight
  // through.
  if (std::isnan(value)) value = lo;
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::SetValue(float value) {
  const float before = _value;
  SetValueWithoutNotify(value);
  // Compares constrained values, so dragging on past an end notifies nobody again.
  if (_value != before) onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float value) {
  _value = Constrain(value);
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  return Mathf::Clamp01((_value - minValue) / (maxValue - minValue));
}

// Also works with the ends swapped: from 10 to 0, a fraction of 0.25 gives 7.5.
void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Slider::FollowPointer(const PointerEvent& event) {
  if (!IsInteractable()) return;
  const auto* rect = Owner().GetComponent<RectTransform>();
  if (!rect) return;
  const Rect area = rect->ScreenRect();
  const Vector2 p = event.position;
  float t = 0;
  switch (direction) {
    case Direction::LeftToRight:
      t = area.width > 0 ? (p.x - area.x) / area.width : 0;
      break;
    case Direction::RightToLeft:
      t = area.width > 0 ? (area.XMax() - p.x) / area.width : 0;
      break;
    case Direction::BottomToTop:
      t = area.height > 0 ? (p.y - area.y) / area.height : 0;
      break;
    case Direction::TopToBottom:
      t = area.height > 0 ? (area.YMax() - p.y) / area.height : 0;
      break;
  }
  SetNormalizedValue(t);
}

void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  auto along = [&](Vector2& v, float value) { (vertical ? v.y : v.x) = value; };
  if (RectTransform* fill = fillRect.Get()) {
    // At 0.25 reversed, the fill spans 0.75 to 1 and the handle sits at 0.75.
    along(fill->anchorMin, reversed ? 1 - t : 0);
    along(fill->anchorMax, reversed ? 1 : t);
  }
  if (RectTransform* handle = handleRect.Get()) {
    along(handle->anchorMin, reversed ? 1 - t : t);
    along(handle->anchorMax, reversed ? 1 - t : t);
  }
}

}  // namespace tamo::engine
