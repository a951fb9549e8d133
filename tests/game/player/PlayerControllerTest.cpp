// The player character on the hosting device: its own player is the server's copy too.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "game/gui/GuiPort.h"
#include "tests/game/projectiles/BulletTestSupport.h"

namespace tamo::playertest {
namespace {

using State = PlayerController::State;

// Exercises the player character where one copy is both the device's own player and the server's:
// damage, contacts, respawn, running, skills and trigger volumes. The fixture joins a session
// without clients and keeps the host's runtime scope open, so commands such as CmdTakeDamage can
// be called directly and many effects checked at once. Touch and the hand-made colliders feed the
// collision handlers without physics; the suite at the end walks a real body into a trigger. Waits
// such as 2.2 s are there to outlast the delays of respawn and teleport.
class PlayerHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Join());
    player = session.host->LocalPlayer();
    ASSERT_NE(player, nullptr);
    scope = std::make_unique<engine::Runtime::Scope>(rt());
  }
  engine::Runtime& rt() { return session.host->runtime; }
  MatchManager& Match() { return *session.host->Match(); }
  // Tag and behaviour are set apart, so that a test can give an enemy's body a tag that is not an
  // enemy's and see which of the two stops the contact.
  engine::SceneObject* MakeEnemy(float damage, bool boss, const std::string& tag = "Enemy") {
    engine::SceneObject* enemy = rt().CreateObject("Enemy");
    enemy->SetTag(tag);
    TestEnemyBody* body = enemy->AddComponent<TestEnemyBody>();
    body->damage = damage;
    body->boss = boss;
    return enemy;
  }
  // Calls the player's handler directly with only the other object filled in, so the contact rules
  // run without bodies, positions or a physics step.
  void Touch(engine::SceneObject* other, PlayerController* who = nullptr) {
    engine::Collision collision;
    collision.otherObject = other;
    (who ? who : player)->OnCollisionEnter(collision);
  }
  StickControllerBase* MakeStick() { return rt().CreateObject("Stick")->AddComponent<SingleStick>(); }
  // A drag to the right (the stick is inverted: the finger moves left of the start).
  void HoldRight(StickControllerBase* stick) {
    stick->OnPointerDown({0, 0});
    stick->OnDrag({-1, 0}, {-1, 0});
  }

  PlayerSession session{0};
  PlayerController* player = nullptr;
  // Declared last so that it is destroyed first, while the session's runtime is still there.
  std::unique_ptr<engine::Runtime::Scope> scope;
};

TEST_F(PlayerHostTest, HostPlayerStartsAsTheDevicesOwnWithFullHealth) {
  EXPECT_EQ(PlayerController::Instance(rt()), player);
  EXPECT_EQ(PlayerController::playerTransform(rt()), &player->GetTransform());
  EXPECT_FLOAT_EQ(player->_Health.Get(), 100);
  EXPECT_TRUE(Match().GetPlayerData("host").IsFound());
  EXPECT_TRUE(player->HPBar->ShowText);
  EXPECT_FLOAT_EQ(player->HPBar->ShownHealth(), 100);
  // A newcomer never replaces the device's own player.
  engine::SceneObject* other = MakePlayer(rt());
  EXPECT_EQ(PlayerController::Instance(rt()), player);
  rt().Destroy(other);
}

// 100 - 30 leaves 70, the 500 stops at 0 and does not go to -430, and the 5 meets a dead player
// and is ignored.
TEST_F(PlayerHostTest, LethalDamageLeavesExactlyZeroAndDiesOnce) {
  Match().matchStarted = true;
  session.Step(2);
  // Wiped only after the match start has had two frames, so that what it showed is not counted
  // with the hits.
  session.host->ui = {};
  player->CmdTakeDamage(30);
  player->CmdTakeDamage(500);
  player->CmdTakeDamage(5);
  session.Step(5);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 0);
  EXPECT_EQ(player->PlayerState.Get(), State::DEAD);
  EXPECT_EQ(session.host->CountSound("2:player_death"), 1);
  // The 30 and the lethal hit each show and sound once; the hit after death does neither.
  EXPECT_EQ(session.host->CountSound("2:player_damage"), 2);
  // Each pair is the maximum and the new health, not the old and the new: the second hit reads 100
  // and 0, although health stood at 70.
  EXPECT_EQ(session.host->ui.hpChanges, (std::vector<std::pair<float, float>>{{100.f, 70.f}, {100.f, 0.f}}));
  // Healing does not bring a dead player back; only a respawn does.
  player->CmdHeal(50);
  EXPECT_TRUE(player->isDead());
}

// The expected value is the damage taken, not the health left. The name becomes part of the test's
// name, so it may hold only letters and digits.
struct ContactCase {
  const char* name;
  int roomIndex;
  bool progressive;
  bool boss;
  float expected;
};

class PlayerContactDifficultyTest : public PlayerHostTest,
                                    public ::testing::WithParamInterface<ContactCase> {};

// Rooms 1 and 2 deal the plain 10. From room 3 on, the modifier applies once per further room: 10
// x 1.5 = 15 in room 3 and 10 x 1.5 x 1.5 = 22.5 in room 4. Bosses, and matches without
// progressive difficulty, keep the 10 in every room tried.
TEST_P(PlayerContactDifficultyTest, ContactDamageGrowsWithTheRoomForNonBosses) {
  const ContactCase& c = GetParam();
  Match().AllowProgressiveDifficulty = c.progressive;
  Match().DamageDifficultyModifierPerRoom = 1.5f;
  RoomManager::Instance(rt())->currentRoomIndex = c.roomIndex;
  Touch(MakeEnemy(10, c.boss));
  EXPECT_FLOAT_EQ(player->_Health.Get(), 100 - c.expected);
  // A hit opens the immunity window at its full length; time has not been stepped yet, so nothing
  // has run off.
  EXPECT_FLOAT_EQ(player->_CollisionImmunityCur, player->CollisionImmunityDuration);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, PlayerContactDifficultyTest,
    ::testing::Values(ContactCase{"StartRoom", 1, true, false, 10}, ContactCase{"Room2", 2, true, false, 10},
                      ContactCase{"Room3", 3, true, false, 15}, ContactCase{"Room4", 4, true, false, 22.5f},
                      ContactCase{"Room4Boss", 4, true, true, 10},
                      ContactCase{"Room4NotProgressive", 4, false, false, 10}),
    [](const ::testing::TestParamInfo<ContactCase>& param) { return std::string(param.param.name); });

TEST_F(PlayerHostTest, AResetRemovesEveryBulletInFlight) {
  // References, not plain pointers, because IsAlive is asked after the bullets have been
  // destroyed.
  std::vector<engine::Ref<engine::SceneObject>> shots;
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject* object = bullettest::MakeBullet(rt(), {static_cast<float>(i), 0, 0});
    object->GetComponent<Bullet>()->InitEntity();
    session.host->Server().Spawn(object);
    shots.emplace_back(object);
  }
  session.Step(2);
  // Makes sure that the bullets outlast two frames by themselves; otherwise the check after the
  // reset would prove nothing.
  for (const auto& shot : shots) ASSERT_TRUE(shot.IsAlive());
  player->Reset();
  session.Step(2);
  for (const auto& shot : shots) EXPECT_FALSE(shot.IsAlive());
}

TEST_F(PlayerHostTest, ContactsWithinTheImmunityHurtOnce) {
  engine::SceneObject* enemy = MakeEnemy(10, false);
  Touch(enemy);
  Touch(enemy);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 90);
  // The template's window is 0.1 s. The touch at 0.05 s falls inside it and does nothing; the one
  // at 0.15 s falls after it and takes health from 90 to 80.
  session.StepSeconds(0.05);
  Touch(enemy);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 90);
  session.StepSeconds(0.1);
  Touch(enemy);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 80);
}

TEST_F(PlayerHostTest, ContactsThatAreNotEnemyHitsDoNothing) {
  Touch(MakeEnemy(10, false, "Untagged"));  // not an enemy
  Touch(MakeEnemy(10, false, "Player"));    // a fellow player
  engine::SceneObject* plain = rt().CreateObject("Crate");
  plain->SetTag("Enemy");  // tagged, but no enemy behaviour
  Touch(plain);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 100);
  Match().SetCeaseFire(true);
  Touch(MakeEnemy(10, false));
  EXPECT_FLOAT_EQ(player->_Health.Get(), 100);
  // An ignored contact must not open the immunity window either, or the next real hit would be
  // swallowed.
  EXPECT_LE(player->_CollisionImmunityCur, 0);
}

TEST_F(PlayerHostTest, RespawnToTheStartLandsOnAStartPositionOrTheOrigin) {
  player->CmdTakeDamage(100);
  player->Respawn(true);
  // The player leaves the active list as soon as the respawn is asked for and is back in it,
  // exactly once, when the respawn is done.
  EXPECT_EQ(std::count(Match().activePlayers.begin(), Match().activePlayers.end(), player), 0);
  session.StepSeconds(2.2);
  engine::Vector3 at = player->GetTransform().Position();
  std::vector<engine::Transform*> starts = session.host->manager->startPositions();
  bool onStart = false;
  // Any start position will do, so the test does not depend on which one the respawn picks.
  for (engine::Transform* start : starts) onStart |= engine::Vector3::Distance(start->Position(), at) < 0.05f;
  EXPECT_TRUE(onStart) << at.x << "," << at.z;
  EXPECT_FLOAT_EQ(player->_Health.Get(), 100);
  EXPECT_EQ(player->PlayerState.Get(), State::IDLE);
  EXPECT_EQ(std::count(Match().activePlayers.begin(), Match().activePlayers.end(), player), 1);
  EXPECT_EQ(session.host->ui.hpChanges.back(), std::make_pair(100.f, 100.f));

  // Without start positions the same call falls back to the origin.
  session.host->manager->ClearStartPositions();
  player->Respawn(true);
  session.StepSeconds(2.2);
  at = player->GetTransform().Position();
  EXPECT_NEAR(at.x, 0, 0.05);
  EXPECT_NEAR(at.z, 0, 0.05);
}

TEST_F(PlayerHostTest, RespawnDuringVictoryDoesNothing) {
  player->CmdTakeDamage(100);
  Match().matchResult = MatchManager::MatchResult::VICTORY;
  player->Respawn(false);
  // Longer than the 2.2 s that suffices in the respawn test above, so a respawn that was merely
  // delayed would show.
  session.StepSeconds(2.5);
  EXPECT_TRUE(player->isDead());
}

TEST_F(PlayerHostTest, ResetRespawnsAtTheStartWithKillsCleared) {
  MatchManager::PlayerData record = Match().GetPlayerData("host");
  record.killCount = 7;
  // The record is a local value, so the changed kill count reaches the match only when it is set
  // back.
  Match().SetPlayerData(record);
  player->GetTransform().SetPosition({-12, 0, -12});
  player->Reset();
  // The kills are cleared within Reset itself, while the move to the start comes only after the
  // respawn delay.
  EXPECT_EQ(Match().GetPlayerData("host").killCount, 0);
  session.StepSeconds(2.2);
  EXPECT_GT(engine::Vector3::Distance(player->GetTransform().Position(), {-12, 0, -12}), 1);
}

TEST_F(PlayerHostTest, HoldingTheStickRunsAtTheCharactersPaceWhateverTheDeflection) {
  StickControllerBase* stick = MakeStick();
  session.Step(30);  // the agent settles on the mesh
  const engine::Vector3 from = player->GetTransform().Position();
  HoldRight(stick);
  // The second argument is the change since the last drag: from -1 to -0.1 is 0.9. The finger is
  // still left of its start, so the run stays to the right.
  stick->OnDrag({-0.1f, 0}, {0.9f, 0});  // a small deflection: same pace
  session.StepSeconds(1);
  engine::Vector3 to = player->GetTransform().Position();
  // One second at the template's speed of 4; a pace scaled by the deflection would give only about
  // 0.4.
  EXPECT_NEAR(to.x - from.x, 4, 0.3);
  EXPECT_NEAR(to.z - from.z, 0, 0.1);
  EXPECT_EQ(player->PlayerState.Get(), State::RUNNING);
  EXPECT_EQ(player->_previousTrigger, "RUNNING");
  EXPECT_NEAR(player->GetTransform().Forward().x, 1, 1e-3);  // faces where it runs
  EXPECT_EQ(player->position, to);

  stick->OnPointerUp();
  session.Step(2);
  EXPECT_EQ(player->PlayerState.Get(), State::IDLE);
  const engine::Vector3 rest = player->GetTransform().Position();
  session.StepSeconds(0.5);
  EXPECT_LT(engine::Vector3::Distance(rest, player->GetTransform().Position()), 0.05f);
}

TEST_F(PlayerHostTest, GameSpeedSlowsTheRunAndWinFreezesIt) {
  StickControllerBase* stick = MakeStick();
  session.Step(30);
  Match().SetServerGameSpeed(0.5f);
  session.Step(2);
  engine::Vector3 from = player->GetTransform().Position();
  HoldRight(stick);
  session.StepSeconds(1);
  // Speed 4 at game speed 0.5 covers 2 units in one second.
  EXPECT_NEAR(player->GetTransform().Position().x - from.x, 2, 0.3);

  // The win sequence's transition screen is up and fading in: the player holds its pose.
  int screens = 0;
  GuiPort& gui = GuiPort::Of(rt());
  gui.gui.owner = &player->Owner();
  gui.gui.showRoomLoadingScreen = [&] { ++screens; };
  player->CmdSetState(State::WIN);
  // Entering WIN fires a trigger with another name than the state, unlike RUNNING and ATTACKING.
  EXPECT_EQ(player->_previousTrigger, "CANCEL_OVERRIDE");
  EXPECT_EQ(screens, 1);
  // The stick is still held from above, so standing still shows that WIN overrides the input and
  // not that there is none.
  from = player->GetTransform().Position();
  session.StepSeconds(0.5);
  EXPECT_LT(engine::Vector3::Distance(from, player->GetTransform().Position()), 0.05f);
  EXPECT_EQ(player->PlayerState.Get(), State::WIN);
}

TEST_F(PlayerHostTest, LeavingTheBurstStatesReadiesTheNextBurst) {
  auto burst = std::make_shared<Weapon>();
  burst->IsBurst = true;
  burst->TimeBetweenBursts = 1;
  player->equippedWeapon = burst;
  struct Case {
    State state;
    bool readied;
  };
  // The order matters: the player starts idle, and setting the state it already has does nothing,
  // so each entry has to differ from the one before.
  for (Case c : {Case{State::ATTACKING, false}, Case{State::AIMING, false}, Case{State::IDLE, true},
                 Case{State::RUNNING, true}}) {
    // Planted values that differ from the readied ones (0 shots, 1 s), so a reset and no reset can
    // be told apart. No frame is stepped before the checks, so only the change of state can alter
    // them.
    player->_shotsFiredDuringBurst = 2;
    player->_curTimeBetweenBursts = 0.25f;
    player->CmdSetState(c.state);
    EXPECT_EQ(player->_shotsFiredDuringBurst, c.readied ? 0 : 2) << static_cast<int>(c.state);
    EXPECT_FLOAT_EQ(player->_curTimeBetweenBursts, c.readied ? 1.f : 0.25f);
  }
}

TEST_F(PlayerHostTest, RepeatedTriggersAreIgnoredUntilAnotherFires) {
  player->triggerAnimation("HIT");
  EXPECT_EQ(player->_previousTrigger, "HIT");
  // An empty trigger is dropped and does not overwrite the remembered one.
  player->triggerAnimation("");
  EXPECT_EQ(player->_previousTrigger, "HIT");
  player->CmdSetState(State::ATTACKING);
  EXPECT_EQ(player->_previousTrigger, "ATTACKING");
  player->CmdSetState(State::ATTACKING);  // no change of state: nothing fires
  EXPECT_EQ(player->_previousTrigger, "ATTACKING");
}

TEST_F(PlayerHostTest, TriggerVolumesCallTheMatch) {
  engine::SceneObject* end = rt().CreateObject("End");
  end->SetTag("MatchEndTrigger");
  engine::Collider* endVolume = end->AddComponent<engine::BoxCollider>();
  endVolume->isTrigger = true;
  engine::SceneObject* change = rt().CreateObject("Change");
  change->SetTag("SceneChangeTrigger");
  engine::Collider* changeVolume = change->AddComponent<engine::BoxCollider>();
  changeVolume->isTrigger = true;

  player->OnTriggerEnter(*changeVolume);  // everyone not ready, teleported, ready again
  EXPECT_TRUE(Match().GetPlayerData("host").notReady);
  session.StepSeconds(0.3);
  EXPECT_FALSE(Match().GetPlayerData("host").notReady);

  // The room is won only in a started match, so the flag is set before the end volume is entered.
  Match().matchStarted = true;
  player->OnTriggerEnter(*endVolume);  // no enemies left: the room is cleared
  EXPECT_EQ(Match().matchResult.Get(), MatchManager::MatchResult::ROOMVICTORY);
}

TEST_F(PlayerHostTest, MaxHealthSkillRaisesTheMaximumAndHealsTheDifference) {
  SkillManager* skills = SkillManager::Instance(rt());
  skills->OpenOffer("host", {skills->GetSkillIndex("Max Health")});
  player->CmdTakeDamage(40);
  player->CmdAddSkill("Max Health");
  // Damage leaves 60 of 100. The skill lifts the maximum by 50 and heals those same 50, giving 110
  // of 150.
  EXPECT_FLOAT_EQ(player->_MaxHp, 150);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 110);
}

TEST_F(PlayerHostTest, ANewMaximumHealsAtTheHealingMultiplierHeldUntilThen) {
  player->CmdTakeDamage(60);
  SkillManager* skills = SkillManager::Instance(rt());
  // Both reach the shared list before this player's next refresh (acquiring refreshes nobody).
  skills->AcquireSkill(skills->Skills[static_cast<size_t>(skills->GetSkillIndex("Metabolism"))]);
  skills->AcquireSkill(skills->Skills[static_cast<size_t>(skills->GetSkillIndex("Max Health"))]);
  // One refresh meets both skills, so its inner order decides the result: with the new multiplier
  // taken up first, health would be 40 + 75 = 115.
  player->CheckSkills();
  EXPECT_FLOAT_EQ(player->_MaxHp, 150);
  EXPECT_FLOAT_EQ(player->_Health.Get(), 90);  // 40 + 50 x 1, not 50 x 1.5
  EXPECT_FLOAT_EQ(player->HealBoni, 1.5f);
  player->CmdHeal(10);  // later heals use the new multiplier
  // 10 x 1.5 adds 15 to the 90.
  EXPECT_FLOAT_EQ(player->_Health.Get(), 105);
}

// The server judges every player's contacts, with the immunity window and the room's
// difficulty; the client's own copy of a joined player ignores its touch (no second hit).
TEST(PlayerContactTest, AJoinedPlayerTakesContactDamageOnTheServerOnce) {
  PlayerSession session{1};
  ASSERT_NO_FATAL_FAILURE(session.Join());
  session.host->Rooms()->currentRoomIndex = 4;
  // Each device has its own runtime, so the enemy is created in the same one as the player copy it
  // touches.
  auto touch = [&](PlayerDevice& device, PlayerController* copy) {
    engine::Runtime::Scope scope(device.runtime);
    engine::SceneObject* enemy = device.runtime.CreateObject("Enemy");
    enemy->SetTag("Enemy");
    enemy->AddComponent<TestEnemyBody>()->damage = 10;
    engine::Collision collision;
    collision.otherObject = enemy;
    copy->OnCollisionEnter(collision);
  };
  PlayerController* server = session.ServerCopyOf(0);
  // The client's touch comes first: had it counted, the server's copy would end below the value
  // expected further down.
  touch(*session.clients[0], session.OwnCopy(0));
  touch(*session.host, server);
  touch(*session.host, server);  // within the immunity window
  session.Step(5);
  EXPECT_FLOAT_EQ(server->_Health.Get(), 77.5f);  // 10 x 1.5^2 in room 4
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_Health.Get(), 77.5f);
  // The window runs out on the server's copy too.
  session.StepSeconds(0.2);
  touch(*session.host, server);
  // A second full hit: 77.5 - 22.5.
  EXPECT_FLOAT_EQ(server->_Health.Get(), 55.f);
}

TEST(PlayerSkillTest, AClientsMaxHealthSkillHealsItsPlayerOnce) {
  PlayerSession session{1};
  ASSERT_NO_FATAL_FAILURE(session.Join());
  PlayerController* server = session.ServerCopyOf(0);
  session.Damage(server, 50);
  session.Step(5);
  {
    engine::Runtime::Scope scope(session.clients[0]->runtime);
    session.host->Skills()->OpenOffer("client0", {session.host->Skills()->GetSkillIndex("Max Health")});
    session.OwnCopy(0)->CmdAddSkill("Max Health");
  }
  session.Step(10);
  EXPECT_FLOAT_EQ(server->_MaxHp, 150);
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_MaxHp, 150);
  // Health was 50 and the raise heals 50. Had the client's copy and the server's both asked for
  // the heal, this would read 150.
  EXPECT_FLOAT_EQ(server->_Health.Get(), 100);
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_Health.Get(), 100);
}

}  // namespace
}  // namespace tamo::playertest

namespace tamo::playertest {
namespace {

// The volumes are met through physics: a player body walking into a trigger box.
TEST(PlayerTriggerPhysicsTest, WalkingIntoTheSceneChangeVolumeTeleportsEveryone) {
  PlayerSession session{0};
  ASSERT_NO_FATAL_FAILURE(session.Join());
  engine::Runtime& rt = session.host->runtime;
  PlayerController* player = session.host->LocalPlayer();
  MatchManager* match = session.host->Match();
  StickControllerBase* stick = nullptr;
  {
    engine::Runtime::Scope scope(rt);
    rt.BeginConstruction();
    auto* body = player->Owner().AddComponent<engine::Rigidbody>();
    body->linearDamping = 10;
    body->fixedRotation = true;
    player->Owner().AddComponent<engine::SphereCollider>()->radius = 0.45f;
    engine::SceneObject* volume = rt.CreateObject("Scene Change Trigger");
    volume->SetTag("SceneChangeTrigger");
    // The box reaches 0.5 towards the player and the player's sphere 0.45 towards the box, so they
    // meet after 3 - 0.95 = 2.05 units, about half a second of running.
    volume->GetTransform().SetPosition(player->GetTransform().Position() + engine::Vector3{3, 0, 0});
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->size = {1, 2, 4};
    box->isTrigger = true;
    stick = rt.CreateObject("Stick")->AddComponent<SingleStick>();
    rt.EndConstruction();
  }
  session.Step(30);
  ASSERT_FALSE(match->GetPlayerData("host").notReady);
  {
    engine::Runtime::Scope scope(rt);
    stick->OnPointerDown({0, 0});
    stick->OnDrag({-1, 0}, {-1, 0});
  }
  bool wentNotReady = false;
  // Looks after every frame and stops at the first one that is not ready, because the teleport
  // soon clears the flag and a single later look could miss it.
  for (int frame = 0; frame < 60 && !wentNotReady; ++frame) {
    session.Step();
    wentNotReady = match->GetPlayerData("host").notReady;
  }
  EXPECT_TRUE(wentNotReady);
  {
    engine::Runtime::Scope scope(rt);
    // A stick still held could run the player into the volume again and raise the flag once more.
    stick->OnPointerUp();
  }
  session.StepSeconds(0.3);
  EXPECT_FALSE(match->GetPlayerData("host").notReady);
}

}  // namespace
}  // namespace tamo::playertest
