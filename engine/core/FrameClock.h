#pragma once

#include <cstdint>

namespace tamo::engine {

// The clocks of one device. The runtime advances them once per frame by the unscaled
// step it is given; the scaled clock moves by that step times the time scale.
class FrameClock {
 public:
  void Advance(double unscaledStep);

  float DeltaTime() const { return static_cast<float>(_delta); }
  float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
  double Time() const { return _time; }
  double UnscaledTime() const { return _unscaledTime; }
  // Wall time since the runtime started; equal to UnscaledTime under a driven clock.
  double RealtimeSinceStartup() const { return _unscaledTime; }
  std::uint64_t FrameCount() const { return _frame; }

  float TimeScale() const { return _timeScale; }
  void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }

  // A step longer than this counts as this much scaled time (a hitch never makes the
  // simulation leap).
  void SetMaximumDeltaTime(double seconds) { _maxDelta = seconds; }

 private:
  double _delta = 0;
  double _unscaledDelta = 0;
  double _time = 0;
  double _unscaledTime = 0;
  double _maxDelta = 1.0 / 3.0;
  float _timeScale = 1;
  std::uint64_t _frame = 0;
};

}  // namespace tamo::engine
