/*
 * Keeps the mark in step with the state, which is already set when the listeners run.
 */
#include "engine/ui/Toggle.h"

namespace tamo::engine {

void Toggle::SetIsOn(bool on) {
  if (on == _isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  _isOn = on;
  if (Graphic* mark = graphic.Get()) mark->enabled = on;
}

}  // namespace tamo::engine
