#include "app/GameDevice.h"

#include <fmt/format.h>

#include <charconv>
#include <random>
#include <utility>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/transport/Transport.h"
#include "engine/scene/SceneManager.h"
#include "game/bots/BotPlayer.h"
#include "game/core/GameSetup.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"

namespace tamo::app {

namespace {

engine::RuntimeConfig MakeConfig(const Options& options, std::vector<std::string> commandLine,
                                 std::filesystem::path preferencesFile, bool soundCard) {
  engine::RuntimeConfig config;
  config.audioDevice = soundCard;
  config.seed =
      options.seed ? *options.seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  config.contentRoot = options.content;
  config.profile = options.profile;
  config.preferencesFile = std::move(preferencesFile);
  config.commandLine = std::move(commandLine);
  return config;
}

// The port of a "host:port" text; 0 when there is none.
std::uint16_t PortOf(const std::string& address) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return 0;
  unsigned value = 0;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc{} && end == last && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

GameDevice::GameDevice(const Options& options, std::vector<std::string> commandLine,
                       std::filesystem::path preferencesFile, bool soundCard)
    : _options(options),
      _runtime(std::make_unique<engine::Runtime>(
          MakeConfig(options, std::move(commandLine), std::move(preferencesFile), soundCard))),
      _role(options.role) {
  InstallGame(*_runtime);
}

GameDevice::~GameDevice() = default;

bool GameDevice::Begin(std::string& error) {
  if (!_runtime->Content().SceneExists(_options.scene)) {
    error = fmt::format("no scene '{}' in {}", _options.scene, _options.content.string());
    return false;
  }
  engine::Runtime::Scope scope(*_runtime);
  if (_options.bot) BotPlayer::Attach(*_runtime);
  _startLoad = _runtime->Scenes().LoadSceneAsync(_options.scene, engine::LoadSceneMode::Single);
  _state = _role == NetRole::None ? RoleState::Off : RoleState::Waiting;
  return true;
}

TamoNetworkManager* GameDevice::Manager() const { return TamoNetworkManager::Instance(*_runtime); }

void GameDevice::Fail(std::string message, int exitCode) {
  _state = RoleState::Failed;
  _failure = std::move(message);
  _failureExitCode = exitCode;
}

void GameDevice::Step(double seconds) {
  _runtime->Step(seconds);
  ConfigureManager();
  if (_options.menu && _state == RoleState::Off) TakeRoleFromMenu();
  if (_state == RoleState::Waiting) {
    // The start scene loads within a frame or two; one without a manager cannot play.
    if (Manager()) {
      StartRole();
    } else if (!_startLoad || _startLoad->IsDone()) {
      Fail(_startLoad && _startLoad->Failed()
               ? fmt::format("scene '{}' could not be loaded: {}", _options.scene, _startLoad->Error())
               : fmt::format("scene '{}' has no network manager to {} with", _options.scene,
                             _role == NetRole::Client ? "join" : "host"),
           2);
    }
    return;
  }
  TamoNetworkManager* manager = Manager();
  if (_left) return;
  if (_state == RoleState::Running) NoteMatch();
  if (_state == RoleState::Starting || _state == RoleState::Running) {
    if (!manager) {
      Fail("the network manager is gone", 1);
      return;
    }
    if (_options.menu && !manager->isNetworkActive()) return BackToMenu();
    if (_role == NetRole::Client) {
      engine::NetworkClient& client = manager->Client();
      if (!client.Active()) {
        if (_finished) return Leave();  // the host closed the match after its end
        Fail(_wasJoined ? fmt::format("lost the connection to {}", JoinAddress())
                        : fmt::format("could not join {}", JoinAddress()),
             1);
        return;
      }
      if (Joined()) {
        _wasJoined = true;
        _state = RoleState::Running;
      }
    } else if (!manager->Server().Active()) {
      Fail("the server has stopped", 1);
    }
  }
}

void GameDevice::NoteMatch() {
  // The server plays the first rooms of the sequence only when asked to.
  if (_options.rooms && _role != NetRole::Client)
    if (RoomManager* rooms = RoomManager::Instance(*_runtime)) rooms->roomLimit = *_options.rooms;
  if (!_finished) _finished = tamo::FinishedMatch(*_runtime);
}

void GameDevice::Leave() {
  if (_left) return;
  _left = true;
  if (TamoNetworkManager* manager = Manager()) {
    engine::Runtime::Scope scope(*_runtime);
    manager->QuitToMenu();
  }
}

void GameDevice::ConfigureManager() {
  TamoNetworkManager* manager = Manager();
  if (!manager || manager == _configured) return;
  _configured = manager;
  if (_options.port) manager->port = *_options.port;
  if (!_options.listenHost.empty()) manager->listenHost = _options.listenHost;
}

void GameDevice::TakeRoleFromMenu() {
  TamoNetworkManager* manager = Manager();
  if (!manager) return;
  const bool serving = manager->Server().Active();
  if (!serving && !manager->Client().Active()) return;
  // The menu's commands started the manager; from here on the role runs as if asked for.
  _role = !serving ? NetRole::Client : manager->Client().Active() ? NetRole::Host : NetRole::Server;
  _joinAddress = _role == NetRole::Client ? manager->networkAddress : std::string();
  _state = _role == NetRole::Client ? RoleState::Starting : RoleState::Running;
  _wasJoined = false;
  _left = false;
  _finished.reset();
}

void GameDevice::BackToMenu() {
  // Quitting to the menu, a lost host or a failed join: the menu is where the player is
  // again (the GUI says why); the last match played stays as the run's summary.
  _role = NetRole::None;
  _state = RoleState::Off;
}

void GameDevice::StartRole() {
  TamoNetworkManager* manager = Manager();
  engine::Runtime::Scope scope(*_runtime);
  switch (_role) {
    case NetRole::Host:
      if (!manager->HostGame())
        return Fail(fmt::format("could not host a match on port {}", manager->port), 1);
      _state = RoleState::Running;
      return;
    case NetRole::Server:
      if (!manager->StartDedicatedServer())
        return Fail(fmt::format("could not start a server on port {}", manager->port), 1);
      _state = RoleState::Running;
      return;
    case NetRole::Client:
      if (!manager->JoinGame(_options.connectAddress))
        return Fail(fmt::format("could not join {}", JoinAddress()), 1);
      _state = RoleState::Starting;
      return;
    case NetRole::None:
      return;
  }
}

std::uint16_t GameDevice::ListeningPort() const {
  TamoNetworkManager* manager = Manager();
  if (!manager || !manager->Server().Active()) return 0;
  engine::Transport* transport = manager->Server().GetTransport();
  std::uint16_t bound = transport ? PortOf(transport->LocalAddress()) : 0;
  return bound != 0 ? bound : manager->port;
}

std::string GameDevice::JoinAddress() const {
  if (_role != NetRole::Client) return {};
  const std::string& address = _options.menu ? _joinAddress : _options.connectAddress;
  if (address.find(':') != std::string::npos) return address;
  TamoNetworkManager* manager = Manager();
  std::uint16_t port = _options.port ? *_options.port : manager ? manager->port : 0;
  return fmt::format("{}:{}", address, port);
}

int GameDevice::PlayerCount() const {
  return static_cast<int>(_runtime->FindObjectsOfType<PlayerController>().size());
}

bool GameDevice::Joined() const {
  TamoNetworkManager* manager = Manager();
  if (!manager || _state == RoleState::Failed) return false;
  switch (_role) {
    case NetRole::Client:
    case NetRole::Host: {
      engine::NetworkClient& client = manager->Client();
      return client.Active() && client.IsConnected() && client.LocalPlayer() != nullptr;
    }
    case NetRole::Server:
      return _state == RoleState::Running;
    case NetRole::None:
      break;
  }
  return false;
}

std::string GameDevice::RoleSummary() const {
  if (_role == NetRole::None) return _options.menu ? std::string(", main menu") : std::string();
  int players = PlayerCount();
  std::string where;
  switch (_role) {
    case NetRole::Host:
    case NetRole::Server:
      where = _state == RoleState::Running ? fmt::format(" on port {}", ListeningPort()) : " (not running)";
      break;
    case NetRole::Client:
      where = Joined()     ? fmt::format(" joined {}", JoinAddress())
              : _left      ? fmt::format(" left {}", JoinAddress())
              : _wasJoined ? fmt::format(" lost {}", JoinAddress())
                           : fmt::format(" not joined {}", JoinAddress());
      break;
    case NetRole::None:
      break;
  }
  return fmt::format(", {}{}, {} player{}", RoleName(_role), where, players, players == 1 ? "" : "s");
}

std::string GameDevice::StatusLine() const {
  return fmt::format("tamo: {:.0f} s, scene '{}'{}", _runtime->Clock().Time(),
                     _runtime->Scenes().ActiveSceneName(), RoleSummary());
}

}  // namespace tamo::app
