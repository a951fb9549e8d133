#pragma once

namespace tamo::engine {

// The frame's clock split in two: the simulation advances in fixed steps, drawing happens
// once per frame somewhere between the last two steps. Real time goes in; out come the
// number of steps to simulate and how far the drawing is past the last of them.
//
// A frame that took too long adds at most `maxSteps` steps and drops the rest of its
// time, so a stall slows the game down for a moment instead of running it in a burst
// (and never makes a step longer: the game always sees `step` seconds).
class FixedStep {
 public:
  explicit FixedStep(double step, int maxSteps = 5);

  // Adds a frame's real seconds; returns how many steps to simulate now. Negative or
  // non-finite time counts as none.
  int Advance(double realSeconds);
  // Where drawing stands between the previous step (0) and the latest (1).
  float Alpha() const;

  double Step() const { return _step; }
  double Accumulated() const { return _accumulated; }
  // Real time dropped because frames took longer than `maxSteps` steps.
  double Dropped() const { return _dropped; }

 private:
  double _step;
  int _maxSteps;
  double _accumulated = 0;
  double _dropped = 0;
};

}  // namespace tamo::engine
