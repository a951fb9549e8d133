// Targeting and shooting on the hosting device, whose own player is the server's copy too:
// what it aims at, when it fires, and the bullets the server makes of a shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>

#include "ShootingTestSupport.h"
#include "game/core/GameEvent.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/player/LeadPrediction.h"
#include "tests/game/projectiles/BulletTestSupport.h"

namespace tamo::playertest {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using PlayerState = PlayerController::State;

// Fixture for a session with no joined clients, where the host's own player is also the server's
// copy. The raw pointers are only borrowed from the session's device, so they must not be used
// once the session is gone.
class ShootingHostTest : public ::testing::Test {
 protected:
  // Each step builds on the one before: the content types are registered before the session joins,
  // the player exists only after the join, and the equipment goes onto that player. The ASSERT
  // lines leave SetUp early, so nothing below them runs with a null player.
  void SetUp() override {
    RegisterBulletContent(rt());
    ASSERT_NO_FATAL_FAILURE(session.Join());
    player = session.host->LocalPlayer();
    ASSERT_NE(player, nullptr);
    scope = std::make_unique<engine::Runtime::Scope>(rt());
    // With the player at the origin, an enemy's coordinate along an axis is also its distance from
    // the player.
    player->GetTransform().SetPosition({});
    player->bulletTemplate = {"templates/PlayerBullet"};
    Equip(MakeWeapon());
    stick = rt().CreateObject("Stick")->AddComponent<FakeStick>();
    flash = player->Owner().AddComponent<CountingFlash>();
    player->MuzzleFlash = &player->Owner();
    GameEvent::RegisterToEvent(rt(), "PlayerTargetChanged",
                               EventCallback(session.host->uiOwner, "targets", [this](const std::any& args) {
                                 // The pointer form of any_cast yields null instead of throwing,
                                 // so an event with another kind of argument is listed as a null
                                 // target and fails the comparison with the expected list.
                                 const auto* object = std::any_cast<engine::Ref<SceneObject>>(&args);
                                 targetEvents.push_back(object ? object->Get() : nullptr);
                               }));
  }
  engine::Runtime& rt() { return session.host->runtime; }
  // Fill in a weapon completely before passing it here, because the change to IDLE readies the
  // first burst from the weapon as it is then.
  void Equip(std::shared_ptr<Weapon> weapon) {
    player->equippedWeapon = std::move(weapon);
    player->OnStateChanged(PlayerState::IDLE);  // readies a burst weapon's first burst
  }
  // The shot sounds so far (one per shot), each with the time it was played at.
  void Record(int frames) {
    // Steps one frame at a time, so that each new sound gets the time of the frame it was played
    // in. Stepping all frames at once would give every shot the same time.
    for (int f = 0; f < frames; ++f) {
      session.Step();
      const int sounds = session.host->CountSound("0:pistol_shoot");
      // Unscaled time runs on at the real rate whatever the game speed is, which lets the cadence
      // test see slow motion as longer gaps.
      for (; recorded < sounds; ++recorded) shotTimes.push_back(rt().Clock().UnscaledTime());
    }
  }
  std::vector<double> Intervals() const {
    std::vector<double> gaps;
    // Starts at the second shot, so n shots give n - 1 gaps, and one shot or none gives an empty
    // list.
    for (size_t i = 1; i < shotTimes.size(); ++i) gaps.push_back(shotTimes[i] - shotTimes[i - 1]);
    return gaps;
  }
  // The server's bullets of one shot fired at `yaw`, as yaw offsets from it in degrees.
  std::vector<float> FanOf(float yaw, int diagbullets) {
    // Removed bullets are gone only at the end of the frame, so the step has to come before the
    // shot. Otherwise bullets of the previous shot would be counted with this one.
    ClearBullets(rt());
    session.Step();
    player->CmdFire(Vector3{0, 1, 0}, Quaternion::Euler(0, yaw, 0), diagbullets);
    std::vector<float> offsets;
    for (Bullet* bullet : Bullets(rt())) {
      // Brings the difference back into -180 to 180. For a shot at yaw 350, a bullet 15 degrees to
      // one side has yaw 5; 5 - 350 is -345, and adding 360 gives 15.
      float offset = bullet->entityRotation.Get().EulerAngles().y - yaw;
      if (offset > 180) offset -= 360;
      if (offset < -180) offset += 360;
      offsets.push_back(offset);
    }
    // Sorted, so the expected lists can run from lowest to highest whatever order the bullets are
    // found in.
    std::sort(offsets.begin(), offsets.end());
    return offsets;
  }

  PlayerSession session{0, ShootingSetup()};
  PlayerController* player = nullptr;
  FakeStick* stick = nullptr;
  CountingFlash* flash = nullptr;
  // Declared after the session, so it is destroyed first, while the runtime it refers to still
  // exists.
  std::unique_ptr<engine::Runtime::Scope> scope;
  std::vector<SceneObject*> targetEvents;
  std::vector<double> shotTimes;
  // Counts the shots since the start of the test and is never set back, even where a test clears
  // shotTimes.
  int recorded = 0;
};

TEST_F(ShootingHostTest, TargetIsTheNearestLivingEnemyStrictlyInsideTheAimRange) {
  struct Case {
    const char* what;
    std::vector<float> distances;  // along x, in scene order; negative: a dead enemy there
    int expected;                  // index of the target, -1 for none
  };
  const Case cases[] = {
      {"exactly at the range", {10}, -1},       {"just inside", {9.99f}, 0},
      {"the nearest of several", {8, 3, 5}, 1}, {"a tie goes to the first listed", {4, 4}, 0},
      {"the dead are skipped", {-2, 6}, 1},     {"only the dead in range", {-2, 12}, -1},
  };
  for (const Case& c : cases) {
    std::vector<SceneObject*> enemies;
    for (size_t i = 0; i < c.distances.size(); ++i) {
      // Ties stand on either side of the player, so they are the same distance away.
      const float side = i % 2 ? -1.f : 1.f;
      // The minus sign only marks the enemy as dead, so abs removes it, and the index decides the
      // side. Distances 8, 3, 5 become x = 8, -3, 5, and the enemy at index 1 is the nearest.
      enemies.push_back(MakeEnemy(rt(), {side * std::abs(c.distances[i]), 0, 0}));
      if (c.distances[i] < 0) enemies.back()->GetComponent<EnemyBase>()->EnemyState = State::DEAD;
    }
    SceneObject* expected = c.expected < 0 ? nullptr : enemies[static_cast<size_t>(c.expected)];
    EXPECT_EQ(player->getTarget(), expected) << c.what;
    // The enemies must be gone before the next case, or a leftover at distance 3 would win over a
    // new one at 6.
    for (SceneObject* enemy : enemies) rt().Destroy(enemy);
    session.Step();
  }
  player->equippedWeapon = nullptr;
  MakeEnemy(rt(), {1, 0, 0});
  EXPECT_EQ(player->getTarget(), nullptr) << "without a weapon nothing is in range";
}

TEST_F(ShootingHostTest, SwarmEnemiesAreTargetedLikeTheOthersAfterThemInOrder) {
  auto swarmAt = [this](Vector3 at) {
    SceneObject* object = rt().CreateObject("Swarm");
    object->GetTransform().SetPosition(at);
    object->AddComponent<engine::NetworkIdentity>();
    return object->AddComponent<Hybrid_DestroyMe>();
  };
  Hybrid_DestroyMe* near = swarmAt({3, 0, 0});
  // The swarm enemy at 3 beats this one at 5, which becomes the target only once the nearer one is
  // dying.
  SceneObject* enemy = MakeEnemy(rt(), {5, 0, 0});
  EXPECT_EQ(player->getTarget(), &near->Owner()) << "the nearer swarm enemy";
  near->IsDead = true;
  EXPECT_EQ(player->getTarget(), enemy) << "a dying swarm enemy is skipped";
  Hybrid_DestroyMe* tie = swarmAt({-5, 0, 0});
  EXPECT_EQ(player->getTarget(), enemy) << "at the same distance the enemy listed first wins";
  enemy->GetComponent<EnemyBase>()->EnemyState = State::DEAD;
  EXPECT_EQ(player->getTarget(), &tie->Owner());
  // getTarget searches anew at each call, while target() is what the player currently holds, so
  // frames have to pass before it follows.
  session.Step(3);
  EXPECT_EQ(player->target(), &tie->Owner());
  tie->IsDead = true;
  session.Step(3);
  EXPECT_EQ(player->target(), nullptr) << "its death ends the aim at it";
}

TEST_F(ShootingHostTest, TargetChangesAreAnnouncedAndATargetReachingTheRangeIsDropped) {
  SceneObject* enemy = MakeEnemy(rt(), {6, 0, 0});
  session.Step(3);
  EXPECT_EQ(player->target(), enemy);
  // The range is 10 and the limit is strict, so an enemy at exactly 10 is already out.
  enemy->GetTransform().SetPosition({10, 0, 0});
  // The last position moves along, so the jump of 4 units is not taken for the enemy's speed.
  enemy->GetComponent<EnemyBase>()->lastPos = {10, 0, 0};
  session.Step(3);
  EXPECT_EQ(player->target(), nullptr);
  // The cleared target is announced with the player's own object, once each.
  EXPECT_EQ(targetEvents, (std::vector<SceneObject*>{enemy, &player->Owner()}));
}

TEST_F(ShootingHostTest, AMovingPlayerSwitchesToANearerEnemyOnlyAfterTheCountdown) {
  SceneObject* far = MakeEnemy(rt(), {8, 0, 0});
  session.Step(2);
  ASSERT_EQ(player->target(), far);
  SceneObject* near = MakeEnemy(rt(), {0, 0, 3});
  session.Step(30);
  EXPECT_EQ(player->target(), far) << "a standing player keeps its target";
  stick->moving = true;
  // Starts from a full countdown. The target is still kept after 0.25 seconds and has changed
  // after 0.35, so the countdown must end between the two.
  player->timeToTargetAgain = player->timeToTargetAgainMax;
  session.StepSeconds(0.25);
  EXPECT_EQ(player->target(), far);
  session.StepSeconds(0.1);
  EXPECT_EQ(player->target(), near);
  // The countdown runs in game time: paused, a moving player keeps its target.
  SceneObject* nearer = MakeEnemy(rt(), {0, 0, -1});
  bullettest::SetGameSpeed(rt(), 0);
  // A whole second is longer than the countdown, so a countdown in real time would have switched
  // to the enemy at distance 1 by now.
  session.StepSeconds(1);
  EXPECT_EQ(player->target(), near);
  bullettest::SetGameSpeed(rt(), 1);
  session.StepSeconds(0.4);
  EXPECT_EQ(player->target(), nearer);
}

TEST_F(ShootingHostTest, LeadPointFollowsTheEnemysLastPosition) {
  const float shotSpeed = 22;  // the shipped player bullet's
  struct Case {
    const char* what;
    Vector3 velocity;  // units per second, from the enemy's position a frame ago
    bool led;          // aimed ahead of the enemy
  };
  // An enemy running straight away at 30 can't be caught by a shot at 22, so there is no meeting
  // point and the aim stays on the enemy. A crossing enemy at distance 6 moves about 1.1 units
  // during the shot's flight of roughly 0.27 seconds, well above the 0.1 that counts as a lead
  // below.
  const Case cases[] = {
      {"standing", {0, 0, 0}, false},
      {"creeping below the standing threshold", {0.02f, 0, 0}, false},
      {"fleeing faster than the shot", {30, 0, 0}, false},
      {"crossing", {0, 0, 4}, true},
  };
  const Vector3 at{6, 0, 0};
  SceneObject* enemy = MakeEnemy(rt(), at);
  for (const Case& c : cases) {
    auto* base = enemy->GetComponent<EnemyBase>();
    const auto frame = static_cast<float>(gametest::kFrameStep);
    // Each frame the enemy is put back at `at`, as having come from a frame's way back.
    for (int f = 0; f < 3; ++f) {
      enemy->GetTransform().SetPosition(at);
      // Puts the last position one frame's travel back, so that the distance covered divided by
      // the frame time gives the velocity of the case.
      base->lastPos = at - c.velocity * frame;
      session.Step();
    }
    const Vector3 expected = c.led ? PredictivePos({}, {}, shotSpeed, at, c.velocity) : at;
    EXPECT_LT(Vector3::Distance(player->targetPosition, expected), 1e-3f) << c.what;
    EXPECT_EQ(Vector3::Distance(player->targetPosition, at) > 0.1f, c.led) << c.what;
  }
  // Facing while auto-shooting turns the character to the lead point on the ground.
  const Vector3 facing = player->GetTransform().Rotation() * Vector3::Forward();
  const Vector3 toLead = Vector3{player->targetPosition.x, 0, player->targetPosition.z}.Normalized();
  EXPECT_LT(Vector3::Distance(facing, toLead), 1e-3f);
}

TEST_F(ShootingHostTest, SingleShotsKeepTheirCadenceInGameTime) {
  struct Case {
    float attackSpeed, gameSpeed;
    double gap;  // seconds of real time between shots
  };
  // The weapon fires 4 shots a second. With attack speed 1.25 that is 5 a second, a gap of 0.2
  // seconds, which half the game speed stretches to 0.4 of real time. Without the bonus it is
  // 0.25.
  const Case cases[] = {{1.25f, 1, 0.2}, {1.25f, 0.5f, 0.4}, {1, 1, 0.25}};
  MakeEnemy(rt(), {5, 0, 0});
  for (const Case& c : cases) {
    player->AttackSpeedBoni = c.attackSpeed;
    bullettest::SetGameSpeed(rt(), c.gameSpeed);
    shotTimes.clear();
    Record(90);
    std::vector<double> gaps = Intervals();
    ASSERT_GE(gaps.size(), 3u);
    gaps.erase(gaps.begin());  // the first gap may span the change of cadence
    for (double gap : gaps) {
      // A shot can only happen on a frame, so it may come up to one frame late but never early.
      EXPECT_GE(gap, c.gap - 1e-6) << c.attackSpeed << " at " << c.gameSpeed;
      EXPECT_LE(gap, c.gap + gametest::kFrameStep + 1e-6) << c.attackSpeed << " at " << c.gameSpeed;
    }
  }
  // Every shot flashed, sounded at the listener and put the player in ATTACKING.
  EXPECT_EQ(flash->plays, recorded);
  EXPECT_EQ(player->PlayerState.Get(), PlayerState::ATTACKING);
}

TEST_F(ShootingHostTest, NoShotWithoutATargetInRangeOrDuringACeaseFire) {
  Record(30);
  EXPECT_EQ(recorded, 0) << "no enemy";
  MakeEnemy(rt(), {12, 0, 0});
  Record(30);
  EXPECT_EQ(recorded, 0) << "out of range";
  // This enemy is well within the range of 10, so only the cease fire can hold the shots back now.
  MakeEnemy(rt(), {4, 0, 0});
  session.host->Match()->SetCeaseFire(true);
  Record(30);
  EXPECT_EQ(recorded, 0) << "cease fire";
  session.host->Match()->SetCeaseFire(false);
  Record(30);
  EXPECT_GT(recorded, 0);
}

TEST_F(ShootingHostTest, ABurstFiresItsShotsSpendsATriggerAndPausesAiming) {
  auto burst = MakeWeapon(10);
  burst->IsBurst = true;
  burst->BulletsPerBurst = 3;
  burst->TimeBetweenBursts = 1;
  Equip(burst);
  MakeEnemy(rt(), {5, 0, 0});
  // Long enough for the three shots of the first burst but not for the pause after it, so a fourth
  // shot would mean that the pause was skipped.
  Record(40);
  EXPECT_EQ(recorded, 3);
  EXPECT_EQ(player->PlayerState.Get(), PlayerState::AIMING);
  Record(100);  // the second burst, not yet the third
  ASSERT_EQ(shotTimes.size(), 6u);
  const double frame = gametest::kFrameStep;
  // Gaps between six shots: at 10 shots a second they lie 0.1 apart within a burst. Between the
  // bursts the last shot's own 0.1 is added to the pause of 1.
  const double expected[] = {0.1, 0.1, 0.1 + 1.0, 0.1, 0.1};
  std::vector<double> gaps = Intervals();
  for (size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], expected[i] - 1e-6) << i;
    EXPECT_LE(gaps[i], expected[i] + 2 * frame + 1e-6) << i;
  }
}

TEST_F(ShootingHostTest, AWeaponWithoutAFireRateIsCorrectedInItsRecord) {
  auto broken = MakeWeapon(0);
  Equip(broken);
  player->AttackSpeedBoni = 2;
  MakeEnemy(rt(), {5, 0, 0});
  Record(5);
  EXPECT_EQ(recorded, 1);
  // The correction is written into the weapon record itself, which the test sees through its
  // shared pointer. The delay follows from it: 1 / (0.1 x 2) is 5 seconds.
  EXPECT_FLOAT_EQ(broken->FireRate, 0.1f);
  EXPECT_NEAR(player->_delayBetweenShots, 5, 0.1);
}

TEST_F(ShootingHostTest, AShotsBulletsFanOutExactlyWithoutInaccuracy) {
  struct Case {
    int bulletsPerShot, spread, diagbullets;
    std::vector<float> offsets;
  };
  // Several bullets share the spread evenly from edge to edge, so 3 over 30 degrees fly at -15, 0
  // and 15, while a single one flies straight whatever the spread. Diagonal bullets come on top
  // and ignore the spread: two fly at 45 degrees to either side, and four add a pair at 22.5.
  const Case cases[] = {
      {1, 0, 0, {0}},
      {3, 30, 0, {-15, 0, 15}},
      {2, 20, 0, {-10, 10}},
      {1, 30, 2, {-45, 0, 45}},
      {1, 30, 4, {-45, -22.5f, 0, 22.5f, 45}},
      {0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    player->equippedWeapon->BulletsPerShot = c.bulletsPerShot;
    player->equippedWeapon->BulletSpread = c.spread;
    // Near north, so that the fan's yaws wrap past 0 and 360.
    for (float yaw : {10.f, 350.f}) {
      const std::vector<float> offsets = FanOf(yaw, c.diagbullets);
      // Stops the test on a wrong count, since the loop below indexes both lists together.
      ASSERT_EQ(offsets.size(), c.offsets.size()) << c.bulletsPerShot << "+" << c.diagbullets;
      for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], c.offsets[i], 1e-3) << yaw;
    }
  }
  // With an accuracy each bullet strays within it, differently.
  player->equippedWeapon->BulletsPerShot = 1;
  player->equippedWeapon->Accuracy = 3;
  std::vector<float> strays;
  for (int i = 0; i < 8; ++i) strays.push_back(FanOf(90, 0)[0]);
  for (float stray : strays) EXPECT_LE(std::abs(stray), 3.001f);
  // Eight strays within 3 degrees must also differ by more than half a degree, which a constant
  // offset for all bullets would not.
  EXPECT_GT(*std::max_element(strays.begin(), strays.end()) - *std::min_element(strays.begin(), strays.end()),
            0.5f);
}

TEST_F(ShootingHostTest, BulletsCarryTheShootersSkills) {
  player->DamageBoni = 1.2f;
  player->HasAdrenaline = true;
  player->HasPierce = true;
  player->HasRicochet = true;
  player->HasFreeze = true;
  player->BurnBoni = 3;
  // The skills are set on the player directly, and the shot must take them over into the bullet
  // when it is made.
  FanOf(0, 0);
  std::vector<Bullet*> bullets = Bullets(rt());
  ASSERT_EQ(bullets.size(), 1u);
  const Bullet& bullet = *bullets[0];
  EXPECT_FLOAT_EQ(bullet.damage, 24);  // 10 x 1.2, doubled
  EXPECT_TRUE(bullet.Piercing && bullet.Ricochet && bullet.Slow && bullet.Burn);
  EXPECT_FLOAT_EQ(bullet.BurnAmount, 3);
  EXPECT_FALSE(bullet.InstantKill);
  EXPECT_FLOAT_EQ(bullet.speed, 22);
  EXPECT_FLOAT_EQ(bullet.lifeTime, 1.5f);
  EXPECT_EQ(bullet.ownerPlayerId, "host");
  EXPECT_EQ(bullet.Owner().Tag(), "Player");
  // The bullet starts at the muzzle position passed to CmdFire, not at the player's own position.
  EXPECT_EQ(bullet.entityPosition.Get(), (Vector3{0, 1, 0}));
}

TEST_F(ShootingHostTest, HeadshotsComeAtTheSkillsChance) {
  struct Case {
    float headshotBoni;
    int low, high;  // instant kills among 400 bullets
  };
  // The chance is the part above 1, so 1.25 means a quarter: about 100 of 400 bullets, and the
  // bounds leave some 3.5 standard deviations on either side. Both 1 and 0, the value without the
  // skill, must give none at all.
  const Case cases[] = {{1.25f, 70, 130}, {1, 0, 0}, {0, 0, 0}};
  player->equippedWeapon->BulletsPerShot = 400;
  for (const Case& c : cases) {
    player->HeadshotBoni = c.headshotBoni;
    FanOf(0, 0);
    int kills = 0;
    for (Bullet* bullet : Bullets(rt())) kills += bullet->InstantKill ? 1 : 0;
    EXPECT_GE(kills, c.low) << c.headshotBoni;
    EXPECT_LE(kills, c.high) << c.headshotBoni;
  }
}

TEST_F(ShootingHostTest, ChangeWeaponTakesOnlyAKnownIndex) {
  auto first = MakeWeapon();
  auto second = MakeWeapon(2);
  player->allWeapons = {first, second};
  player->ChangeWeapon(1);
  EXPECT_EQ(player->equippedWeapon, second);
  // The indices just outside a list of two, one on either side. The equipped weapon stays as it
  // was.
  for (int bad : {-1, 2}) {
    player->ChangeWeapon(bad);
    EXPECT_EQ(player->equippedWeapon, second) << bad;
  }
}

}  // namespace
}  // namespace tamo::playertest
