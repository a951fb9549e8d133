#include "app/CommandFlood.h"

#include <array>
#include <utility>

#include "engine/core/Runtime.h"
#include "game/player/PlayerController.h"

namespace tamo::app {
namespace {

struct Named {
  const char* option;
  const char* command;
};

constexpr std::array<Named, 6> Names{{{"pause", "CmdPause"},
                                      {"levelup", "CmdLevelup"},
                                      {"addskill", "CmdAddSkill"},
                                      {"setplayerid", "CmdSetPlayerId"},
                                      {"removeskill", "CmdRemoveSkill"},
                                      {"setstate", "CmdSetState"}}};

}  // namespace

std::optional<FloodCommand> ParseFloodCommand(std::string_view name) {
  for (std::size_t i = 0; i < Names.size(); ++i)
    if (name == Names[i].option) return static_cast<FloodCommand>(i);
  return std::nullopt;
}

const char* FloodCommandName(FloodCommand command) {
  return Names[static_cast<std::size_t>(command)].command;
}

const char* FloodCommandOption(FloodCommand command) {
  return Names[static_cast<std::size_t>(command)].option;
}

Options LoopbackOptions(NetRole role, const std::string& profile, std::uint16_t hostPort,
                        std::filesystem::path content) {
  Options options;
  options.headless = true;
  options.role = role;
  options.profile = profile;
  options.content = std::move(content);
  if (role == NetRole::Client) {
    options.connectAddress = "127.0.0.1:" + std::to_string(hostPort);
  } else {
    options.port = 0;
    options.listenHost = "127.0.0.1";
  }
  return options;
}

bool SendFlood(engine::Runtime& runtime, FloodCommand command, int count) {
  PlayerController* own = PlayerController::Instance(runtime);
  if (!own || !own->HasAuthority()) return false;
  engine::Runtime::Scope scope(runtime);
  const std::string id = own->playerID.Get();
  const std::string junk(4000, '\x01');
  for (int i = 0; i < count; ++i) {
    switch (command) {
      case FloodCommand::Pause:
        own->CmdPause(i % 2 == 0);
        break;
      case FloodCommand::Levelup:
        own->CmdLevelup(2);
        break;
      case FloodCommand::AddSkill:
        own->CmdAddSkill("Power Shot");
        break;
      case FloodCommand::SetPlayerId:
        own->CmdSetPlayerId(id);
        break;
      case FloodCommand::RemoveSkill:
        own->CmdRemoveSkill(junk);
        break;
      case FloodCommand::SetState:
        own->CmdSetState(PlayerController::State::RUNNING);
        break;
    }
  }
  return true;
}

}  // namespace tamo::app
