#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/GameDevice.h"

namespace tamo::app {

// The bot players a host adds in its own process (--bots N): each a device of its own, a
// client that joins the host over UDP on 127.0.0.1 with its preferences in memory, played
// by a bot. They step with the host's frames.
class BotClients {
 public:
  explicit BotClients(const Options& hostOptions) : _host(hostOptions) {}

  // Once the host listens: the bots join it. False, with `error` set, when they cannot
  // (more bots than the match takes, or a bot's start scene will not load).
  bool Join(GameDevice& host, std::string& error);
  bool Joined() const { return _joined; }
  void Step(double seconds);

  // Every bot has seen the match end.
  bool AllFinished() const;
  // Each bot's own summary of the match, or why it has none.
  std::vector<std::string> SummaryLines() const;
  // Failed bots, each with its reason; a failure is the run's.
  std::vector<std::string> Failures() const;
  const std::vector<std::unique_ptr<GameDevice>>& Devices() const { return _devices; }

 private:
  Options _host;
  bool _joined = false;
  std::vector<std::unique_ptr<GameDevice>> _devices;
};

}  // namespace tamo::app
