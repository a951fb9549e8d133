// A host and a client set up by the app's own device code, joined over real UDP on
// 127.0.0.1, stepped frame by frame with fixed steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/GameDevice.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkStartPosition.h"
#include "game/player/PlayerController.h"

namespace tamo::app {
namespace {

constexpr double Step = 1.0 / 60.0;
// Generous: a join takes a few dozen frames; the sockets only need the kernel's turn.
constexpr int MaxFrames = 3000;

// The first room of the shipped room list.
constexpr const char* StartRoom = "Room01_Start";

Options DeviceOptions(NetRole role, std::uint64_t seed, const std::string& profile) {
  Options options;
  options.headless = true;
  options.role = role;
  options.seed = seed;
  options.profile = profile;
  options.content = TAMO_SOURCE_DIR "/content";
  if (role != NetRole::Client) {
    options.port = 0;  // the system picks a free one: parallel tests never collide
    options.listenHost = "127.0.0.1";
  }
  return options;
}

bool HasScene(engine::Runtime& runtime, const std::string& name) {
  const engine::Scene* scene = runtime.Scenes().GetSceneByName(name);
  return scene && scene->isLoaded;
}

// On the ground plane, at one of the start points that the device's rooms hold.
bool AtAStartOfTheRoom(engine::Runtime& runtime, engine::Vector3 at) {
  for (auto* start : runtime.FindObjectsOfType<Networking::TamoNetworkStartPosition>()) {
    const engine::Vector3 point = start->GetTransform().Position();
    if (std::abs(at.x - point.x) < 0.05f && std::abs(at.z - point.z) < 0.05f) return true;
  }
  return false;
}

std::string Describe(GameDevice& device) {
  return std::string(RoleName(device.options().role)) + ": " + device.StatusLine() +
         (device.Failure().empty() ? "" : " (" + device.Failure() + ")");
}

// Devices stepped in turn, with a breath between frames so loopback packets arrive.
class Devices {
 public:
  void Add(GameDevice& device) {
    std::string error;
    ASSERT_TRUE(device.Begin(error)) << error;
    _devices.push_back(&device);
  }
  void Remove(GameDevice& device) { std::erase(_devices, &device); }
  template <class F>
  bool StepUntil(F&& done, int maxFrames = MaxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      for (GameDevice* device : _devices) device->Step(Step);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
  }

 private:
  std::vector<GameDevice*> _devices;
};

class HostAndJoin : public ::testing::Test {
 protected:
  // The host runs with its start room on top of the online scene.
  void StartHost(NetRole role) {
    host = std::make_unique<GameDevice>(DeviceOptions(role, 11, "host"), std::vector<std::string>{}, "");
    devices.Add(*host);
    ASSERT_TRUE(devices.StepUntil([&] {
      return host->State() == RoleState::Failed ||
             (host->State() == RoleState::Running && HasScene(host->runtime(), "BattleManagers"));
    })) << Describe(*host);
    ASSERT_EQ(host->State(), RoleState::Running) << Describe(*host);
    ASSERT_NE(host->ListeningPort(), 0);
  }
  void Join() {
    Options options = DeviceOptions(NetRole::Client, 12, "client");
    options.connectAddress = "127.0.0.1:" + std::to_string(host->ListeningPort());
    client = std::make_unique<GameDevice>(options, std::vector<std::string>{}, "");
    devices.Add(*client);
  }

  Devices devices;
  std::unique_ptr<GameDevice> host;
  std::unique_ptr<GameDevice> client;
};

TEST_F(HostAndJoin, AClientJoinsAHostAndBothSeeTwoPlayersInTheStartRoom) {
  StartHost(NetRole::Host);
  ASSERT_TRUE(devices.StepUntil([&] {
    return HasScene(host->runtime(), StartRoom) && host->PlayerCount() == 1;
  })) << Describe(*host);
  Join();
  ASSERT_TRUE(devices.StepUntil([&] {
    return client->State() == RoleState::Failed ||
           (client->Joined() && client->PlayerCount() == 2 && host->PlayerCount() == 2 &&
            MatchManager::Instance(host->runtime()) &&
            MatchManager::Instance(host->runtime())->players.size() == 2);
  })) << Describe(*host)
      << "\n"
      << Describe(*client);
  ASSERT_TRUE(client->Joined()) << Describe(*client);

  // The server keeps one record per player, under two identities.
  MatchManager* match = MatchManager::Instance(host->runtime());
  std::set<std::string> ids;
  for (const MatchManager::PlayerData& record : match->players) {
    EXPECT_TRUE(record.player) << record.playerID;
    ids.insert(record.playerID);
  }
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_FALSE(ids.contains(""));

  // Both devices are in the start room, over the online scene.
  for (GameDevice* device : {host.get(), client.get()}) {
    EXPECT_TRUE(HasScene(device->runtime(), "BattleManagers")) << Describe(*device);
    EXPECT_TRUE(HasScene(device->runtime(), StartRoom)) << Describe(*device);
    RoomManager* rooms = RoomManager::Instance(device->runtime());
    ASSERT_NE(rooms, nullptr) << Describe(*device);
    EXPECT_EQ(rooms->currentRoom(), StartRoom);
    EXPECT_TRUE(rooms->isStartRoom());
  }

  // The client's own player stands at a start point of the room, on both devices.
  PlayerController* own = PlayerController::Instance(client->runtime());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(AtAStartOfTheRoom(client->runtime(), own->Owner().GetTransform().Position()));
  // (The host's own player came before the room did; putting it on a start point is the
  // room start's business, not the join's.)
  bool seenOnHost = false;
  for (PlayerController* player : host->runtime().FindObjectsOfType<PlayerController>()) {
    if (player->playerID.Get() != own->playerID.Get()) continue;
    seenOnHost = true;
    EXPECT_TRUE(AtAStartOfTheRoom(host->runtime(), player->Owner().GetTransform().Position()));
  }
  EXPECT_TRUE(seenOnHost) << own->playerID.Get();

  EXPECT_EQ(host->RoleSummary(), ", host on port " + std::to_string(host->ListeningPort()) + ", 2 players");
  EXPECT_EQ(client->RoleSummary(),
            ", client joined 127.0.0.1:" + std::to_string(host->ListeningPort()) + ", 2 players");
}

TEST_F(HostAndJoin, ADedicatedServerStartsTheRoomWhenItsFirstClientIsReady) {
  StartHost(NetRole::Server);
  // Nobody to play with yet: no room, no player.
  devices.StepUntil([] { return false; }, 30);
  EXPECT_FALSE(HasScene(host->runtime(), StartRoom));
  EXPECT_EQ(host->PlayerCount(), 0);

  Join();
  ASSERT_TRUE(devices.StepUntil([&] {
    return client->State() == RoleState::Failed ||
           (client->Joined() && HasScene(client->runtime(), StartRoom) && host->PlayerCount() == 1);
  })) << Describe(*host)
      << "\n"
      << Describe(*client);
  EXPECT_TRUE(HasScene(host->runtime(), StartRoom));
  EXPECT_EQ(client->PlayerCount(), 1);
  EXPECT_NE(PlayerController::Instance(client->runtime()), nullptr);
  MatchManager* match = MatchManager::Instance(host->runtime());
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->players.size(), 1u);
  EXPECT_EQ(host->RoleSummary(), ", server on port " + std::to_string(host->ListeningPort()) + ", 1 player");
}

TEST_F(HostAndJoin, AClientWhoseHostLeavesHasLostTheMatch) {
  StartHost(NetRole::Host);
  Join();
  ASSERT_TRUE(devices.StepUntil([&] { return client->State() == RoleState::Failed || client->Joined(); }))
      << Describe(*client);
  devices.Remove(*host);
  host.reset();  // the host's process ends: its socket closes
  ASSERT_TRUE(devices.StepUntil([&] { return client->State() == RoleState::Failed; }, 4 * MaxFrames))
      << Describe(*client);
  EXPECT_EQ(client->Failure(), "lost the connection to " + client->JoinAddress());
  EXPECT_EQ(client->FailureExitCode(), 1);
}

// A joined client's claims that are not its own, and another profile claiming its identity,
// refused by the host over real UDP while the genuine player plays on.
TEST_F(HostAndJoin, TheHostRefusesClaimsThatAreNotAClientsOwn) {
  StartHost(NetRole::Host);
  engine::LogCapture hostLog(host->runtime().Log());
  Join();
  ASSERT_TRUE(devices.StepUntil([&] { return client->State() == RoleState::Failed || client->Joined(); }))
      << Describe(*client);
  PlayerController* own = PlayerController::Instance(client->runtime());
  ASSERT_NE(own, nullptr);
  const std::string id = own->playerID.Get();
  {
    engine::Runtime::Scope scope(client->runtime());
    own->CmdLevelup(4);
    own->CmdAddSkill("Power Shot");
  }
  ASSERT_TRUE(devices.StepUntil([&] { return hostLog.Count("CmdAddSkill refused") == 1; }))
      << Describe(*host);
  EXPECT_EQ(hostLog.Count("CmdLevelup refused"), 1u);

  Options options = DeviceOptions(NetRole::Client, 13, "impostor");
  options.connectAddress = "127.0.0.1:" + std::to_string(host->ListeningPort());
  GameDevice impostor(options, {}, "");
  impostor.runtime().Prefs().SetString("playerID", id);
  devices.Add(impostor);
  ASSERT_TRUE(devices.StepUntil([&] { return impostor.State() == RoleState::Failed; })) << Describe(impostor);
  devices.Remove(impostor);
  EXPECT_EQ(hostLog.Count("CmdSetPlayerId refused"), 1u);
  MatchManager* match = MatchManager::Instance(host->runtime());
  EXPECT_TRUE(match->GetPlayerData(id).player.IsAlive());
  EXPECT_EQ(match->activePlayers.size(), 2u);
  EXPECT_TRUE(match->GetPlayerData(id).player->ConnectionToClient() != nullptr);
  devices.StepUntil([] { return false; }, 30);
  EXPECT_TRUE(client->Joined()) << Describe(*client);
}

TEST(GameDeviceRole, AStartSceneWithoutANetworkManagerCannotHost) {
  Options options = DeviceOptions(NetRole::Host, 5, "host");
  options.scene = "TestRoom";
  GameDevice device(options, {}, "");
  std::string error;
  ASSERT_TRUE(device.Begin(error)) << error;
  for (int frame = 0; frame < 10 && device.State() != RoleState::Failed; ++frame) device.Step(Step);
  EXPECT_EQ(device.State(), RoleState::Failed);
  EXPECT_EQ(device.Failure(), "scene 'TestRoom' has no network manager to host with");
  EXPECT_EQ(device.FailureExitCode(), 2);
  EXPECT_EQ(device.RoleSummary(), ", host (not running), 0 players");
}

}  // namespace
}  // namespace tamo::app
