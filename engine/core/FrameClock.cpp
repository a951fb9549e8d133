/*
 * Moves both clocks: with the default cap, a 1 s step at scale 0.5 adds 1/6 s of scaled time.
 */
#include "engine/core/FrameClock.h"

#include <algorithm>

namespace tamo::engine {

void FrameClock::Advance(double unscaledStep) {
  // A negative step counts as zero, yet the frame is still counted.
  unscaledStep = std::max(0.0, unscaledStep);
  _unscaledDelta = unscaledStep;
  _unscaledTime += unscaledStep;
  _delta = std::min(unscaledStep, _maxDelta) * _timeScale;
  _time += _delta;
  ++_frame;
}

}  // namespace tamo::engine
