#include "app/BotClients.h"

#include <fmt/format.h>

#include "app/CommandFlood.h"
#include "game/match/TamoNetworkManager.h"

namespace tamo::app {

bool BotClients::Join(GameDevice& host, std::string& error) {
  _joined = true;
  TamoNetworkManager* manager = host.Manager();
  if (manager && _host.bots > manager->maxConnections) {
    error = fmt::format("--bots {}: this match takes at most {} players besides the host", _host.bots,
                        manager->maxConnections);
    return false;
  }
  for (int i = 1; i <= _host.bots; ++i) {
    Options options = LoopbackOptions(NetRole::Client, fmt::format("{}-bot{}", _host.profile, i),
                                      host.ListeningPort(), _host.content);
    options.bot = true;
    options.step = _host.step;
    if (_host.seed) options.seed = *_host.seed + static_cast<std::uint64_t>(i);
    auto device = std::make_unique<GameDevice>(options, std::vector<std::string>{}, "");
    if (!device->Begin(error)) return false;
    _devices.push_back(std::move(device));
  }
  return true;
}

void BotClients::Step(double seconds) {
  for (auto& device : _devices) device->Step(seconds);
}

bool BotClients::AllFinished() const {
  for (const auto& device : _devices)
    if (!device->FinishedMatch()) return false;
  return true;
}

std::vector<std::string> BotClients::SummaryLines() const {
  std::vector<std::string> lines;
  for (const auto& device : _devices) {
    const std::string& profile = device->options().profile;
    lines.push_back(device->FinishedMatch()
                        ? fmt::format("tamo: {}: {}", profile, SummaryText(*device->FinishedMatch()))
                        : fmt::format("tamo: {}: the match did not end{}", profile, device->RoleSummary()));
  }
  return lines;
}

std::vector<std::string> BotClients::Failures() const {
  std::vector<std::string> failures;
  for (const auto& device : _devices)
    if (device->State() == RoleState::Failed)
      failures.push_back(fmt::format("{}: {}", device->options().profile, device->Failure()));
  return failures;
}

}  // namespace tamo::app
