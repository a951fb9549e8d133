/*
 * Runs a host and up to two clients over an in-memory network and checks that skills acquired or
 * removed on the host end up the same on every started device. Each SkillDevice has its own
 * runtime, scene source and player id; the fixture starts the devices, steps them until all
 * players are visible everywhere, then calls the host's SkillManager inside the host's runtime
 * scope. Results are read only after further steps, because the changes have to travel over the
 * network first. The tests compare the acquired list as text, plus player health, damage bonus and
 * log counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"
#include "tests/game/player/SkillTestSupport.h"
#include "tests/game/support/GameDevices.h"

using namespace tamo;
using engine::Runtime;
using skilltest::MakeSkill;
using Type = Skill::Type;

namespace {

// Goes both onto the player's NetworkIdentity in MakePlayer and into SpawnInCode, so the two uses
// must keep the same value for a spawn to find its factory.
constexpr const char* kSkillPlayerAsset = "736b696c6c706c617965723031323334";

// The skills every device authors, in the same order.
std::vector<std::shared_ptr<Skill>> AuthoredSkills() {
  // Tests address these by position: 0 is Power Shot, 1 Heal Juice, 2 Second Wind, 3 Piercing
  // Shot. Reordering them changes what AddSkill(2) means throughout the tests.
  return {MakeSkill("Power Shot", Type::AttackUp, 10, 5), MakeSkill("Heal Juice", Type::HealJuice, 30, 10),
          MakeSkill(std::string(Skill::SecondWindName), Type::SecondWind, 0, 2),
          MakeSkill("Piercing Shot", Type::PiercingShot, 0, 1)};
}

// "Online" carries the shared skills as a scene network object.
class SkillScenes : public engine::SceneSource {
 public:
  explicit SkillScenes(Runtime& runtime) : _runtime(runtime) {}
  bool SceneExists(const std::string& name) const override { return name == "Online"; }
  bool BuildScene(const std::string&, engine::SceneId scene, std::string&) override {
    _runtime.BeginConstruction();
    engine::SceneObject* object = _runtime.CreateObjectInScene("BattleManagers", scene);
    object->AddComponent<engine::NetworkIdentity>();
    SkillManager* manager = object->AddComponent<SkillManager>();
    // The record reference is emptied and the list filled by hand before construction ends, so the
    // manager works with these four skills and not with a record file.
    manager->SkillsRecord = {};
    manager->Skills = AuthoredSkills();
    _runtime.EndConstruction();
    return true;
  }

 private:
  Runtime& _runtime;
};

engine::SceneObject* MakePlayer(Runtime& runtime, engine::Vector3 position) {
  runtime.BeginConstruction();
  engine::SceneObject* object = runtime.CreateObject("Player");
  // Keeps the player alive when a scene change replaces the loaded scene.
  runtime.DontDestroyOnLoad(object);
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kSkillPlayerAsset;
  object->AddComponent<PlayerController>();
  runtime.EndConstruction();
  return object;
}

// Players come at the origin: the scenes have no start positions.
using SkillNetManager = gametest::CodePlayersManager<engine::NetworkManager, MakePlayer>;

// The runtime belongs to the base class, so it exists before scenes takes a reference to it and
// outlives that member on destruction.
struct SkillDevice : gametest::Device<SkillNetManager> {
  SkillDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId)
      : Device(gametest::DeviceConfig(seed)), id(playerId), scenes(runtime) {
    runtime.Scenes().SetSource(&scenes);
    Runtime::Scope scope(runtime);
    // The id is stored before the manager is added and before any connection, so the player can
    // later be looked up by it, as in PlayerWithId("client0").
    runtime.Prefs().SetString("playerID", playerId);
    AddManager(network);
    manager->onlineScene = "Online";
    SpawnInCode(kSkillPlayerAsset, MakePlayer);
  }

  // Names and levels of the acquired list, "Power Shot:2,Second Wind:1".
  std::string Acquired() {
    // Follows the order of first acquisition, not the authored order: adding skill 3 and then 0
    // gives "Piercing Shot:1,Power Shot:1". An empty list gives an empty string.
    std::string text;
    for (const auto& skill : Skills()->AcquiredSkills)
      text += (text.empty() ? "" : ",") + skill->Name + ":" + std::to_string(skill->CurrentLevel);
    return text;
  }

  std::string id;
  bool started = false;
  SkillScenes scenes;
};

// The host and two clients; a test starts the clients it needs.
struct SkillNetworkTest : ::testing::Test, gametest::Session<SkillDevice> {
  SkillNetworkTest() : Session(1) {}
  void SetUp() override {
    host = std::make_unique<SkillDevice>(network, 100, "host");
    for (int i = 0; i < 2; ++i)
      AddClient(std::make_unique<SkillDevice>(network, 200 + i, "client" + std::to_string(i)));
  }
  // True once the host and every started client see the expected number of players and have a
  // local one. Clients not yet started are skipped, so a late joiner does not hold up the first
  // join.
  bool Joined(size_t expected) {
    if (host->Players().size() != expected || !host->LocalPlayer()) return false;
    for (auto& client : clients)
      if (client->started && (client->Players().size() != expected || !client->LocalPlayer())) return false;
    return true;
  }
  // The host counts as a player too, hence clientCount + 1. The loop gives up after 600 steps, and
  // the ten steps after success let remaining start-up traffic settle.
  void Join(size_t clientCount) {
    ASSERT_TRUE(host->manager->StartHost());
    for (size_t i = 0; i < clientCount; ++i) StartClient(i);
    for (int f = 0; f < 600 && !Joined(clientCount + 1); ++f) Step();
    ASSERT_TRUE(Joined(clientCount + 1));
    Step(10);
  }
  void StartClient(size_t i) {
    ASSERT_TRUE(clients[i]->manager->StartClient());
    clients[i]->started = true;
  }
  // Makes the host's runtime the current one for the length of the call, since several runtimes
  // live in this process.
  void OnHost(const std::function<void(SkillManager&)>& call) {
    Runtime::Scope scope(host->runtime);
    call(*host->Skills());
  }
};

}  // namespace

TEST_F(SkillNetworkTest, AcquisitionsAndRemovalsReachEveryDeviceOnce) {
  Join(2);
  // Indexes 0, 2, 2, 0 raise each of the two skills to level 2. A repeat raises the level of the
  // existing entry and adds no second one.
  OnHost([](SkillManager& skills) {
    skills.AddSkill(0);
    skills.AddSkill(2);
    skills.AddSkill(2);
    skills.AddSkill(0);
  });
  Step(5);
  for (SkillDevice* device : Devices()) {
    // The host's own client takes the broadcast too, but does not acquire a second time.
    EXPECT_EQ(device->Acquired(), "Power Shot:2,Second Wind:2") << device->id;
    // Two levels of 10 percent each: 1 + 2 * 0.10 = 1.2. A broadcast applied twice on the host
    // would show up here as a larger value.
    EXPECT_FLOAT_EQ(device->Skills()->GetDamageBoni(), 1.2f);
  }
  OnHost([](SkillManager& skills) { skills.RemoveSkill("Second Wind"); });
  Step(5);
  for (SkillDevice* device : Devices()) EXPECT_EQ(device->Acquired(), "Power Shot:2,Second Wind:1");
  OnHost([](SkillManager& skills) {
    skills.RemoveSkill("Second Wind");
    skills.RemoveSkill("Second Wind");  // nothing left: no broadcast, nothing changes
  });
  Step(5);
  for (SkillDevice* device : Devices()) {
    EXPECT_EQ(device->Acquired(), "Power Shot:2");
    EXPECT_FALSE(device->Skills()->HasSecondWind());
    EXPECT_EQ(device->log.Count(engine::LogType::Error), 0u);
  }
}

TEST_F(SkillNetworkTest, ClientsMatchARemovalByTheRecordsOwnName) {
  Join(2);
  // A client whose display name differs (say, a translated one) still finds the record.
  for (const auto& skill : clients[0]->Skills()->Skills)
    if (skill->SkillType == Type::SecondWind) skill->Name = "Zweiter Wind";
  OnHost([](SkillManager& skills) { skills.AddSkill(2); });
  Step(5);
  EXPECT_EQ(clients[0]->Acquired(), "Zweiter Wind:1");
  EXPECT_EQ(clients[1]->Acquired(), "Second Wind:1");
  OnHost([](SkillManager& skills) { skills.RemoveSkill("Second Wind"); });
  Step(5);
  for (SkillDevice* device : Devices()) EXPECT_EQ(device->Acquired(), "") << device->id;
}

TEST_F(SkillNetworkTest, HealJuiceHealsEveryPlayerOnceByItsOwnDevice) {
  Join(2);
  {
    // Each player starts from 100, so 60 damage leaves the 40 asserted below.
    Runtime::Scope scope(host->runtime);
    for (PlayerController* player : host->Players()) player->CmdTakeDamage(60);
  }
  Step(10);
  for (PlayerController* player : host->Players()) ASSERT_FLOAT_EQ(player->_Health.Get(), 40.f);
  OnHost([](SkillManager& skills) { skills.AddSkill(1); });  // 30 % of the maximum
  Step(20);
  // 40 + 30 = 70 for every player, on the host and on both clients. If more than one device healed
  // the same player, the value would go past 70.
  for (const char* id : {"host", "client0", "client1"}) {
    PlayerController* serverCopy = host->PlayerWithId(id);
    ASSERT_NE(serverCopy, nullptr) << id;
    EXPECT_FLOAT_EQ(serverCopy->_Health.Get(), 70.f) << id;
    for (auto& client : clients) {
      PlayerController* copy = client->PlayerWithId(id);
      ASSERT_NE(copy, nullptr) << id;
      EXPECT_FLOAT_EQ(copy->_Health.Get(), 70.f) << id;
    }
  }
  for (SkillDevice* device : Devices()) {
    // Heal Juice takes effect at once and is not kept among the acquired skills, yet its level
    // still counts up to 1 on each device.
    EXPECT_TRUE(device->Skills()->AcquiredSkills.empty());
    EXPECT_EQ(device->Skills()->Skills[1]->CurrentLevel, 1);
  }
}

TEST_F(SkillNetworkTest, AClientsPickRefreshesThatPlayersCacheEverywhere) {
  Join(2);
  // The offer for this player id is opened on the host first; the client's command then picks a
  // skill from that offer.
  OnHost([](SkillManager& skills) { skills.OpenOffer("client0", {skills.GetSkillIndex("Power Shot")}); });
  {
    Runtime::Scope scope(clients[0]->runtime);
    clients[0]->LocalPlayer()->CmdAddSkill("Power Shot");
  }
  Step(10);
  for (SkillDevice* device : Devices()) {
    EXPECT_EQ(device->Acquired(), "Power Shot:1");
    PlayerController* picker = device->PlayerWithId("client0");
    ASSERT_NE(picker, nullptr);
    // One level of 10 percent gives 1.1, and it must be cached on the picker's copy on every
    // device, not only on its own.
    EXPECT_FLOAT_EQ(picker->DamageBoni, 1.1f);
  }
}

TEST_F(SkillNetworkTest, ALateJoinerIsGivenTheGroupsSkills) {
  Join(1);
  OnHost([](SkillManager& skills) {
    skills.AddSkill(0);
    skills.AddSkill(0);
  });
  Step(5);
  // Starts only after both levels were gained, so this client has missed those broadcasts and must
  // receive level 2 as part of joining.
  StartClient(1);
  for (int f = 0; f < 600 && !Joined(3); ++f) Step();
  ASSERT_TRUE(Joined(3));
  Step(10);
  EXPECT_EQ(clients[1]->Acquired(), "Power Shot:2");
  EXPECT_EQ(clients[0]->Acquired(), "Power Shot:2");
  // A later broadcast must extend the list handed over at the join, on the new client as well as
  // on the old one.
  OnHost([](SkillManager& skills) { skills.AddSkill(3); });
  Step(5);
  EXPECT_EQ(clients[1]->Acquired(), "Power Shot:2,Piercing Shot:1");
  EXPECT_EQ(clients[0]->Acquired(), "Power Shot:2,Piercing Shot:1");
}

TEST_F(SkillNetworkTest, AnIndexBeyondAClientsListIsRefusedThere) {
  Join(2);
  // Leaves only indexes 0 and 1 on this client. Index 3 is then logged and skipped there, while
  // index 0 after it still applies.
  clients[1]->Skills()->Skills.resize(2);  // content out of step with the server's
  OnHost([](SkillManager& skills) {
    skills.AddSkill(3);
    skills.AddSkill(0);
  });
  Step(5);
  EXPECT_EQ(clients[0]->Acquired(), "Piercing Shot:1,Power Shot:1");
  EXPECT_EQ(clients[1]->Acquired(), "Power Shot:1");
  EXPECT_EQ(clients[1]->log.Count("RpcAddSkill: no skill at index 3 of 2 on this device"), 1u);
}
