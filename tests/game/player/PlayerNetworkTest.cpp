// The player character across devices: a host and clients in one process.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "game/settings/SettingsManager.h"

namespace tamo::playertest {
namespace {

using State = PlayerController::State;

// Runs a host and its clients in one process and checks what each device ends up with when a
// player is hurt, killed, revived, moved or levelled. Damage goes in at the server's copy;
// stepping the session then carries the result to the owner's copy and to the other clients, whose
// recorded sounds, windows and HUD calls are compared. Direct calls on a copy are made inside a
// scope of that device's runtime. The last two suites count the commands a held stick sends and
// check the values a player starts with.
constexpr const char* kDamageSound = "2:player_damage";
constexpr const char* kDeathSound = "2:player_death";

// Joins a host and two clients, so that each effect can be checked on the server, on the owner and
// on a client that merely looks on.
class PlayerNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Join());
    // What joining showed (start-up health, the kill reset's experience) is not under test.
    for (auto& client : session.clients) cameraFollowsAtJoin.push_back(client->ui.cameraFollows);
    // Has to follow the loop above: wiping the recorders first would lose the camera counts that
    // the identity test reads.
    session.host->ui = {};
    for (auto& client : session.clients) client->ui = {};
  }
  // The flag is set on the host only; the five steps give it time to reach the clients before a
  // test goes on.
  void StartMatch() {
    engine::Runtime::Scope scope(session.host->runtime);
    session.host->Match()->matchStarted = true;
    session.Step(5);
  }
  PlayerSession session{2};
  std::vector<int> cameraFollowsAtJoin;
};

TEST_F(PlayerNetworkTest, EachPlayerRegistersItsIdentityAndGetsARecord) {
  MatchManager* match = session.host->Match();
  for (const char* id : {"host", "client0", "client1"}) {
    SCOPED_TRACE(id);
    MatchManager::PlayerData record = match->GetPlayerData(id);
    ASSERT_TRUE(record.IsFound());
    ASSERT_TRUE(record.player.IsAlive());
    EXPECT_EQ(record.player->playerID.Get(), id);
    // Exactly one entry: a player registered twice would be listed twice.
    EXPECT_EQ(std::count(match->activePlayers.begin(), match->activePlayers.end(), record.player), 1);
  }
  // Every device's own player is its Instance and carries its own identity; the others'
  // identities arrive by replication.
  EXPECT_EQ(session.host->LocalPlayer()->playerID.Get(), "host");
  for (int i = 0; i < 2; ++i) {
    PlayerDevice& device = *session.clients[i];
    EXPECT_EQ(device.LocalPlayer()->playerID.Get(), "client" + std::to_string(i));
    EXPECT_NE(device.PlayerWithId("host"), nullptr);
    EXPECT_NE(device.PlayerWithId(i == 0 ? "client1" : "client0"), nullptr);
    EXPECT_EQ(cameraFollowsAtJoin[i], 1);
    EXPECT_EQ(PlayerController::playerTransform(device.runtime), &device.LocalPlayer()->GetTransform());
  }
}

TEST_F(PlayerNetworkTest, ServerDamageReachesTheOwnerWithItsHookEffects) {
  StartMatch();
  PlayerController* server = session.ServerCopyOf(0);
  PlayerController* own = session.OwnCopy(0);
  PlayerDevice& owner = *session.clients[0];
  PlayerDevice& other = *session.clients[1];

  session.Damage(server, 30);
  session.Step(10);

  EXPECT_FLOAT_EQ(server->_Health.Get(), 70);
  EXPECT_FLOAT_EQ(own->_Health.Get(), 70);
  ASSERT_EQ(owner.ui.hpChanges.size(), 1u);  // the owner's HUD only
  EXPECT_EQ(owner.ui.hpChanges[0], std::make_pair(100.f, 70.f));
  // The other client gets no HUD change, yet its bar over the hurt player, checked below, still
  // falls to 70.
  EXPECT_TRUE(other.ui.hpChanges.empty());
  EXPECT_FLOAT_EQ(own->HPBar->ShownHealth(), 70);
  // Every client plays the hit sound of a player it sees; the server's copy takes no part.
  EXPECT_EQ(owner.CountSound(kDamageSound), 1);
  EXPECT_EQ(other.CountSound(kDamageSound), 1);
  EXPECT_FLOAT_EQ(other.PlayerWithId("client0")->HPBar->ShownHealth(), 70);
  EXPECT_EQ(own->PlayerState.Get(), State::IDLE);
}

TEST_F(PlayerNetworkTest, HitSoundsComeFromWhereThePlayerStandsOnEveryDevice) {
  StartMatch();
  // client0's player stands at the same spot on every device (its own moves it there; the
  // other copies are placed as replication would place them).
  const engine::Vector3 spot{3, 0, -4};
  PlayerController* server = session.ServerCopyOf(0);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // Called on the server's copy but carried out by the owning client, whose own copy is the one
    // that moves.
    server->TargetRpcTeleportToPosition(spot);
  }
  session.StepSeconds(0.5);
  for (auto* device : {session.host.get(), session.clients[1].get()})
    device->PlayerWithId("client0")->GetTransform().SetPosition(spot);
  session.Step(2);
  for (auto* device : {session.host.get(), session.clients[0].get(), session.clients[1].get()}) {
    // Makes sure that all copies stand on the spot before the hit; otherwise a misplaced sound
    // could be the fault of a misplaced player.
    ASSERT_LT(engine::Vector3::Distance(device->PlayerWithId("client0")->GetTransform().Position(), spot),
              0.05f);
    // Drops whatever sounded before, so that the single entry expected below can only come from
    // the coming hit.
    device->ui.placedSounds.clear();
  }

  session.Damage(server, 10);
  session.Step(10);
  for (auto* device : {session.host.get(), session.clients[0].get(), session.clients[1].get()}) {
    ASSERT_EQ(device->ui.placedSounds.size(), 1u);
    EXPECT_EQ(device->ui.placedSounds[0].first, kDamageSound);
    EXPECT_LT(engine::Vector3::Distance(device->ui.placedSounds[0].second, spot), 0.05f);
  }
}

TEST_F(PlayerNetworkTest, DamageDuringCeaseFireChangesNothingButHealingApplies) {
  PlayerController* server = session.ServerCopyOf(0);
  session.Damage(server, 40);
  session.Step(5);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    session.host->Match()->SetCeaseFire(true);
  }
  session.Step(5);
  session.Damage(server, 25);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // The multiplier is set on the server's copy, since that is the copy that works out the heal.
    // The whole sum is 100 - 40 = 60, the 25 ignored under cease fire, then + 15 = 75.
    server->HealBoni = 1.5f;
    server->CmdHeal(10);  // 1.5 x 10
  }
  session.Step(5);
  EXPECT_FLOAT_EQ(server->_Health.Get(), 75);
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_Health.Get(), 75);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // 75 + 1500 stops at the maximum.
    server->CmdHeal(1000);
  }
  EXPECT_FLOAT_EQ(server->_Health.Get(), server->_MaxHp);
}

TEST_F(PlayerNetworkTest, LethalDamageKillsOnceAndOffersTheReviveToThatClientOnly) {
  StartMatch();
  PlayerController* server = session.ServerCopyOf(0);
  PlayerDevice& owner = *session.clients[0];
  PlayerDevice& other = *session.clients[1];
  std::vector<std::any> died;
  {
    engine::Runtime::Scope scope(other.runtime);
    // Registered inside the other client's scope, so the list collects only what is raised on that
    // device.
    GameEvent::RegisterToEvent(
        "PlayerDied",
        EventCallback(other.uiOwner, "test", [&died](const std::any& arg) { died.push_back(arg); }));
  }
  session.Step(2);

  session.Damage(server, 250);
  session.Step(10);
  session.Damage(server, 10);  // a dead player takes no second death
  session.Step(10);

  EXPECT_FLOAT_EQ(server->_Health.Get(), 0);
  EXPECT_TRUE(server->isDead());
  EXPECT_EQ(server->PlayerState.Get(), State::DEAD);
  EXPECT_EQ(session.OwnCopy(0)->PlayerState.Get(), State::DEAD);
  EXPECT_EQ(owner.CountSound(kDeathSound), 1);
  EXPECT_EQ(other.CountSound(kDeathSound), 1);
  ASSERT_EQ(died.size(), 1u);  // raised where the player is somebody else's
  // The event carries the network id, which is the same number on every device, so the listener
  // can tell which player died.
  EXPECT_EQ(std::any_cast<std::uint32_t>(died[0]), server->NetId());

  // The owner asks for its revive check three seconds later; the offer goes to it alone.
  EXPECT_TRUE(session.host->Match()->GetPlayerData("client0").hasRevive);
  // The check comes 3 s after the death, and the 20 steps above have already used a little of that
  // time.
  session.StepSeconds(3.2);
  // The revive is spent when it is offered, not when the player accepts it.
  EXPECT_FALSE(session.host->Match()->GetPlayerData("client0").hasRevive);
  EXPECT_EQ(std::count(owner.ui.windows.begin(), owner.ui.windows.end(), "popup:RevivePopup"), 1);
  EXPECT_EQ(std::count(other.ui.windows.begin(), other.ui.windows.end(), "popup:RevivePopup"), 0);
  EXPECT_EQ(std::count(session.host->ui.windows.begin(), session.host->ui.windows.end(), "popup:RevivePopup"),
            0);
}

TEST_F(PlayerNetworkTest, ReviveOnTheClientRestoresTheServerCopyToo) {
  PlayerController* server = session.ServerCopyOf(0);
  PlayerController* own = session.OwnCopy(0);
  session.Damage(server, 100);
  session.StepSeconds(3.5);  // death, then the revive offer
  MatchManager* match = session.host->Match();
  // Compares with exactly one, so both a missing and a doubled entry count as not active.
  auto active = [&] {
    return std::count(match->activePlayers.begin(), match->activePlayers.end(), server) == 1;
  };
  // Death alone does not take the player off the active list; only the start of the respawn does.
  ASSERT_TRUE(active());

  {
    engine::Runtime::Scope scope(session.clients[0]->runtime);
    // Asked on the client's copy, so the request has to travel to the server, which does the
    // respawn and sends the new health to every device.
    own->Resurrect();  // the revive button
  }
  session.Step(10);
  EXPECT_FALSE(active());  // out of the active players while the respawn waits
  session.StepSeconds(2.2);
  EXPECT_FLOAT_EQ(server->_Health.Get(), server->_MaxHp);
  EXPECT_FLOAT_EQ(own->_Health.Get(), own->_MaxHp);
  EXPECT_FLOAT_EQ(session.clients[1]->PlayerWithId("client0")->_Health.Get(), 100);
  EXPECT_TRUE(active());
  EXPECT_EQ(server->PlayerState.Get(), State::IDLE);

  // The offer is used up: a second request is refused by the server.
  session.Damage(server, 100);
  session.Step(10);
  {
    engine::Runtime::Scope scope(session.clients[0]->runtime);
    own->Resurrect();
  }
  // Longer than a respawn needs, so a request that was granted after all would show here.
  session.StepSeconds(2.5);
  EXPECT_TRUE(server->isDead());
  // Counts lines in the host's log by their text, so rewording that message breaks the test.
  EXPECT_GE(session.host->log.Count("CmdRespawn refused"), 1u);
}

TEST_F(PlayerNetworkTest, SecondWindIsSpentOnceThenTheReviveCheckFollows) {
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // Added on the host only; the skill list is shared by all players, and the steps below bring
    // it to the clients.
    session.host->Skills()->AddSkill(session.host->Skills()->GetSkillIndex(Skill::SecondWindName));
  }
  session.Step(5);
  // Every copy reads the shared skills into its cache.
  for (auto* device : {session.host.get(), session.clients[0].get(), session.clients[1].get()}) {
    engine::Runtime::Scope scope(device->runtime);
    for (PlayerController* player : device->Players()) player->CheckSkills();
  }
  PlayerController* server = session.ServerCopyOf(0);
  PlayerController* own = session.OwnCopy(0);
  // The cached flag on the owner's copy is what the death below uses up.
  ASSERT_TRUE(own->HasSecondWind);

  session.Damage(server, 120);
  session.Step(10);
  EXPECT_FALSE(own->HasSecondWind);
  EXPECT_FALSE(session.host->Skills()->HasSecondWind());  // one level spent for everyone
  EXPECT_FALSE(session.clients[1]->Skills()->HasSecondWind());
  // Enough for the respawn, which comes without a request from the player. It is also less than
  // the 3 s of the revive check, so the flag read below is looked at again, in effect, by the
  // second death.
  session.StepSeconds(2.2);
  EXPECT_FLOAT_EQ(server->_Health.Get(), 100);
  EXPECT_FLOAT_EQ(own->_Health.Get(), 100);
  EXPECT_TRUE(session.host->Match()->GetPlayerData("client0").hasRevive);  // no revive check ran

  // The second death goes the normal way: a revive check three seconds later.
  session.Damage(server, 120);
  // This time the 3 s check runs and spends the revive. The player stays dead, because nobody
  // accepts the offer.
  session.StepSeconds(3.5);
  EXPECT_TRUE(server->isDead());
  EXPECT_FALSE(session.host->Match()->GetPlayerData("client0").hasRevive);
}

TEST_F(PlayerNetworkTest, NoReviveCheckOnceTheMatchIsLost) {
  PlayerController* server = session.ServerCopyOf(1);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // The result is set before the fatal hit, so the match is already lost when the owner's 3 s
    // wait ends.
    session.host->Match()->matchResult = MatchManager::MatchResult::DEFEAT;
  }
  session.Step(5);
  session.Damage(server, 200);
  session.StepSeconds(4);
  // A check would have spent the revive, so a flag that still stands after 4 s shows that none was
  // made.
  EXPECT_TRUE(session.host->Match()->GetPlayerData("client1").hasRevive);
}

TEST_F(PlayerNetworkTest, TeleportAndWalkIntoTheNextRoomReportReady) {
  MatchManager* match = session.host->Match();
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // Everybody starts as not ready, so a flag that is cleared later can only come from that
    // player's own arrival.
    match->SetPlayerNotReadyToAll(true);
  }
  ASSERT_TRUE(match->AreClientsNotReady());
  PlayerController* server0 = session.ServerCopyOf(0);
  PlayerController* server1 = session.ServerCopyOf(1);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    // The two clients take different ways: client0 is placed at once after a short wait, client1
    // walks. Each reports ready for itself.
    server0->TargetRpcTeleportToPosition(engine::Vector3{3, 0, -4});
    server1->TargetRpcMoveToPosition(engine::Vector3{-2, 0, 2});
  }
  session.Step(2);
  EXPECT_TRUE(match->GetPlayerData("client0").notReady);  // the teleport waits 0.1 s
  session.StepSeconds(0.3);
  EXPECT_FALSE(match->GetPlayerData("client0").notReady);
  engine::Vector3 landed = session.OwnCopy(0)->GetTransform().Position();
  EXPECT_NEAR(landed.x, 3, 0.05);
  EXPECT_NEAR(landed.z, -4, 0.05);

  session.StepSeconds(3);
  // The walking player reports ready on arrival, and by then its forced move has ended and the
  // stick has control again.
  EXPECT_FALSE(match->GetPlayerData("client1").notReady);
  EXPECT_FALSE(session.OwnCopy(1)->forcedMove().enabled());
  engine::Vector3 walked = session.OwnCopy(1)->GetTransform().Position();
  EXPECT_NEAR(walked.x, -2, 0.05);
  EXPECT_NEAR(walked.z, 2, 0.05);
  EXPECT_TRUE(match->GetPlayerData("host").notReady);  // nobody moved the host's player
}

TEST_F(PlayerNetworkTest, LevelUpAndExperienceRelaysReachEveryClient) {
  PlayerController* server = session.ServerCopyOf(0);
  {
    engine::Runtime::Scope scope(session.host->runtime);
    server->LevelUp(3);
    server->RpcUpdateXp(100, 150, 200, 3);
    server->RpcSetMaxLevel();
    server->RpcOpenWindow("ResultWindow");
  }
  session.Step(5);
  for (auto* device : {session.host.get(), session.clients[0].get(), session.clients[1].get()}) {
    EXPECT_EQ(device->PlayerWithId("client0")->level, 3);
    // The skill choice and experience are the player's own; the result is everybody's.
    const bool owner = device == session.clients[0].get();
    // The whole list is compared, so order counts as well: the skill choice opens before the
    // result.
    EXPECT_EQ(device->ui.windows, owner ? (std::vector<std::string>{"SkillSelectionWindow", "ResultWindow"})
                                        : std::vector<std::string>{"ResultWindow"});
    // Of the four numbers sent, the recorder keeps the second, 150.
    EXPECT_EQ(device->ui.xp, owner ? std::vector<float>{150} : std::vector<float>{});
    EXPECT_EQ(device->ui.maxLevelCalls, owner ? 1 : 0);
  }
}

TEST_F(PlayerNetworkTest, ACheatingClientCannotCreditKillsOrHealByDamage) {
  PlayerController* own = session.OwnCopy(0);
  PlayerController* server = session.ServerCopyOf(0);
  // Leaves room for a heal: at full health the maximum would hide the effect of the negative
  // damage below, which would lift 50 to 90.
  session.Damage(server, 50);
  session.Step(5);
  {
    engine::Runtime::Scope scope(session.clients[0]->runtime);
    own->CmdUpdateKills("client0", 50);
    own->CmdUpdateKills("client1", 0);
    own->CmdTakeDamage(-40);
    own->CmdRemoveSkill("Metabolism");
    // The enum can hold a number that names no state, so the server has to check the value it
    // receives.
    own->CmdSetState(static_cast<State>(42));  // no such state
  }
  session.Step(10);
  EXPECT_EQ(session.host->Match()->GetPlayerData("client0").killCount, 0);
  EXPECT_FLOAT_EQ(server->_Health.Get(), 50);
  // One for the player's own record and one for the other client's.
  EXPECT_EQ(session.host->log.Count("CmdUpdateKills refused"), 2u);
  EXPECT_EQ(session.host->log.Count("CmdRemoveSkill refused"), 1u);
  EXPECT_EQ(session.host->log.Count("CmdSetState refused"), 1u);
}

}  // namespace
}  // namespace tamo::playertest

namespace tamo::playertest {
namespace {

// Counts the commands a client's device sends.
class CommandCountingTransport : public engine::MemoryTransport {
 public:
  CommandCountingTransport(engine::MemoryNetwork& network, const engine::TransportSettings& settings,
                           engine::LogSink& sink, int& commands)
      : MemoryTransport(network, settings, &sink), _commands(commands) {}
  // Looks only at the kind of message and passes the bytes on unchanged, so the connection behaves
  // as it would without the count.
  engine::SendResult Send(engine::ConnectionId connection, engine::Channel channel,
                          std::span<const std::uint8_t> bytes) override {
    if (engine::PeekKind(bytes) == engine::MessageKind::Command) ++_commands;
    return MemoryTransport::Send(connection, channel, bytes);
  }

 private:
  int& _commands;
};

TEST(PlayerClientMovementTest, AClientsStickMovesItsOwnPlayerAndEveryoneSeesTheRun) {
  PlayerSession session{1};
  int commands = 0;
  // Set before Join, because the client's transport is made while it joins.
  session.clients[0]->manager->transportFactory = [&](const engine::TransportSettings& settings,
                                                      engine::LogSink& sink) {
    return std::make_unique<CommandCountingTransport>(session.network, settings, sink, commands);
  };
  ASSERT_NO_FATAL_FAILURE(session.Join());
  PlayerDevice& client = *session.clients[0];
  PlayerController* own = session.OwnCopy(0);
  StickControllerBase* stick = nullptr;
  {
    engine::Runtime::Scope scope(client.runtime);
    stick = client.runtime.CreateObject("Stick")->AddComponent<SingleStick>();
  }
  session.Step(30);
  // Starts afresh after joining and settling, so that the commands sent on the way in do not
  // count.
  commands = 0;
  session.Step(60);
  EXPECT_EQ(commands, 0);  // an idle stick asks the server for nothing
  ASSERT_TRUE(own->navMeshAgent->Enabled());
  // Remote copies are placed by replication: their agents stay off.
  EXPECT_FALSE(session.ServerCopyOf(0)->navMeshAgent->Enabled());
  EXPECT_FALSE(client.PlayerWithId("host")->navMeshAgent->Enabled());

  const engine::Vector3 from = own->GetTransform().Position();
  commands = 0;
  {
    engine::Runtime::Scope scope(client.runtime);
    stick->OnPointerDown({0, 0});  // a touch without movement: the character stays put
  }
  session.StepSeconds(0.5);
  EXPECT_LT(engine::Vector3::Distance(from, own->GetTransform().Position()), 0.05f);
  {
    engine::Runtime::Scope scope(client.runtime);
    stick->OnDrag({0, -1}, {0, -1});  // inverted: forward
  }
  session.StepSeconds(1);
  // One second at speed 4, forward along z.
  EXPECT_NEAR(own->GetTransform().Position().z - from.z, 4, 0.3);
  EXPECT_EQ(session.ServerCopyOf(0)->PlayerState.Get(), PlayerController::State::RUNNING);
  // Counted since before the finger went down, so the resting touch sent nothing either.
  EXPECT_EQ(commands, 1);  // the run was asked for once, not every frame
  {
    engine::Runtime::Scope scope(client.runtime);
    stick->OnPointerUp();
  }
  session.Step(10);
  EXPECT_EQ(session.ServerCopyOf(0)->PlayerState.Get(), PlayerController::State::IDLE);
  EXPECT_EQ(own->PlayerState.Get(), PlayerController::State::IDLE);
}

}  // namespace
}  // namespace tamo::playertest

namespace tamo::playertest {
namespace {

// A device's own player takes the stored tuning values and announces itself; the copies
// on other devices keep their own.
TEST(PlayerStartTest, TheOwnPlayerStartsWithTheStoredTuningAndAnnouncesItself) {
  PlayerSession session{1};
  PlayerDevice& client = *session.clients[0];
  SettingsManager* settings = nullptr;
  std::vector<std::any> spawned;
  {
    engine::Runtime::Scope scope(client.runtime);
    engine::SceneObject* object = client.runtime.CreateObject("Settings");
    // Keeps the settings object alive through the scene loads that joining may bring.
    client.runtime.DontDestroyOnLoad(object);
    settings = object->AddComponent<SettingsManager>();
    // Registered before Join, since the event is raised while the player spawns and a later
    // listener would miss it.
    GameEvent::RegisterToEvent(
        "MyPlayerSpawned",
        EventCallback(client.uiOwner, "test", [&spawned](const std::any& arg) { spawned.push_back(arg); }));
  }
  session.Step(3);  // the settings' own load has run
  // Written only after the settings' own load, which could otherwise replace these values with the
  // stored ones.
  settings->Player_MaxHP = 120;
  settings->Player_MoveSpeed = 5;
  settings->IsLoaded = true;

  ASSERT_NO_FATAL_FAILURE(session.Join());
  PlayerController* own = session.OwnCopy(0);
  EXPECT_FLOAT_EQ(own->_MaxHp, 120);
  EXPECT_FLOAT_EQ(own->speed, 5);
  EXPECT_FLOAT_EQ(own->_Health.Get(), 120);
  ASSERT_FALSE(client.ui.hpChanges.empty());
  // The very first report already shows 120 of 120, so the maximum is taken over before the health
  // is filled and shown.
  EXPECT_EQ(client.ui.hpChanges.front(), std::make_pair(120.f, 120.f));
  EXPECT_FLOAT_EQ(own->HPBar->ShownMax(), 120);
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(std::any_cast<engine::Ref<PlayerController>>(spawned[0]).Get(), own);
  // The host has no stored tuning: its copies, its own player's included, keep the template's.
  EXPECT_FLOAT_EQ(session.ServerCopyOf(0)->_MaxHp, 100);
  EXPECT_FLOAT_EQ(session.host->LocalPlayer()->speed, 4);
}

}  // namespace
}  // namespace tamo::playertest
