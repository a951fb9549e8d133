#pragma once

#include <string>

#include "app/CommandLine.h"

namespace tamo::app {

class BotClients;
class GameDevice;

// The terminal's status lines of a networked run without --frames (also one the main menu
// started): one when this device comes into the match, then one every `statusInterval` of
// game time.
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

// A run whose own player is a bot ends with the match: after its end a client stays a
// moment, so the end reaches its screen, and a host stays until its clients have left.
class BotRunEnd {
 public:
  // After each step; true once the run is over (a client or in-process bot may be told to
  // leave on the way).
  bool Over(GameDevice& device, BotClients* bots);

 private:
  double _endedAt = -1;
};

// Ends a run, windowed or not, the same way: tells the device it is quitting, prints why a
// role failed, the bots could not join or play, or a client never joined, then the match
// summaries and the run's summary line; returns the exit status.
int FinishRun(GameDevice& device, const Options& options, int frames, const BotClients* bots = nullptr,
              const std::string& botError = {});

}  // namespace tamo::app
