#pragma once

#include "app/CommandLine.h"

namespace tamo::app {

class GameDevice;

// The terminal's status lines of a networked run without --frames: one when this device
// comes into the match, then one every `statusInterval` of game time.
class StatusLines {
 public:
  explicit StatusLines(const Options& options);
  // After each step.
  void AfterStep(GameDevice& device);

 private:
  bool _enabled;
  double _interval;
  double _next;
  bool _inMatch = false;
};

// Ends a run, windowed or not, the same way: tells the device it is quitting, prints why a
// role failed or a client never joined, and the summary line; returns the exit status.
int FinishRun(GameDevice& device, const Options& options, int frames);

}  // namespace tamo::app
