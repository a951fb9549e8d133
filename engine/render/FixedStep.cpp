#include "engine/render/FixedStep.h"

#include <algorithm>
#include <cmath>

namespace tamo::engine {

FixedStep::FixedStep(double step, int maxSteps)
    : _step(step > 0 && std::isfinite(step) ? step : 1.0 / 60.0), _maxSteps(std::max(maxSteps, 1)) {}

int FixedStep::Advance(double realSeconds) {
  if (std::isfinite(realSeconds) && realSeconds > 0) _accumulated += realSeconds;
  // A tiny tolerance, so 1/60 s of real time fed at 60 Hz is one step and not sometimes none.
  const double epsilon = _step * 1e-9;
  int steps = static_cast<int>(std::floor((_accumulated + epsilon) / _step));
  if (steps > _maxSteps) {
    _dropped += _accumulated - _maxSteps * _step;
    _accumulated = _maxSteps * _step;
    steps = _maxSteps;
  }
  _accumulated = std::max(0.0, _accumulated - steps * _step);
  return steps;
}

float FixedStep::Alpha() const { return static_cast<float>(std::clamp(_accumulated / _step, 0.0, 1.0)); }

}  // namespace tamo::engine
