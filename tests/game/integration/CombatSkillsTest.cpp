// The skills that change a bullet, picked the way players pick them, in a real fight: a
// client's player fires at the nearest of three grunts (one in front, one right behind it,
// one off to the side) and each skill changes what its hits do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "CombatTestSupport.h"

namespace tamo::integrationtest {
namespace {

// What the server saw while the front grunt lived.
struct FightSeen {
  float frontMax = 0;
  std::set<float> frontHealth;  // every value the front grunt's health took
  float othersLoss = 0;         // health the other two lost meanwhile
  bool frontOnFire = false, othersOnFire = false;
  float frontBurn = 0;
  bool frontFrozen = false, othersFrozen = false;
  float burnBoni = 0;
};

struct SkillCase {
  const char* name;
  const char* skill;  // empty: plain bullets
  std::function<void(const FightSeen&)> expect;
};

bool IsStepOf(float loss, float step) {
  return loss > 0 && std::abs(loss / step - std::round(loss / step)) < 1e-3f;
}

const SkillCase kCases[] = {
    {"Plain", "",
     [](const FightSeen& seen) {
       for (float health : seen.frontHealth)
         EXPECT_TRUE(health == seen.frontMax || IsStepOf(seen.frontMax - health, 10)) << health;
       EXPECT_EQ(seen.othersLoss, 0);
       EXPECT_FALSE(seen.frontOnFire || seen.frontFrozen);
     }},
    {"Piercing", "Piercing Shot",
     [](const FightSeen& seen) {
       EXPECT_TRUE(IsStepOf(seen.othersLoss, 10)) << "the grunt behind lost " << seen.othersLoss;
     }},
    {"Ricochet", "Rubber Bullets",
     [](const FightSeen& seen) {
       EXPECT_TRUE(IsStepOf(seen.othersLoss, 5)) << "the others lost " << seen.othersLoss;
     }},
    {"Burn", "Blaze",
     [](const FightSeen& seen) {
       EXPECT_TRUE(seen.frontOnFire);
       EXPECT_GT(seen.burnBoni, 0);
       EXPECT_FLOAT_EQ(seen.frontBurn, seen.burnBoni);
       EXPECT_FALSE(seen.othersOnFire);
       EXPECT_FALSE(seen.frontFrozen);
     }},
    {"Slow", "Cryo",
     [](const FightSeen& seen) {
       EXPECT_TRUE(seen.frontFrozen);
       EXPECT_FALSE(seen.othersFrozen);
       EXPECT_FALSE(seen.frontOnFire);
     }},
    {"InstantKill", "Headshot",
     [](const FightSeen& seen) {
       // From whole to dead in one hit.
       for (float health : seen.frontHealth) EXPECT_TRUE(health == seen.frontMax || health <= 0) << health;
       EXPECT_EQ(seen.othersLoss, 0);
     }},
};

class CombatSkillsTest : public ::testing::TestWithParam<SkillCase> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
  }
  CombatSession session;
};

TEST_P(CombatSkillsTest, ChangesWhatTheShootersHitsDo) {
  const SkillCase& skillCase = GetParam();
  PlayerController* shooter = session.ServerCopy("client0");
  if (*skillCase.skill) {
    session.OfferSkill("client0", skillCase.skill);
    GameDevice& picker = *session.clients[0];
    picker.Do([&] {
      picker.LocalPlayer()->CmdAddSkill(skillCase.skill);
      picker.LocalPlayer()->CmdCheckPlayerLevelUpConditions();
    });
    session.Step(10);
    ASSERT_EQ(session.host->Acquired(), std::vector<std::string>{std::string(skillCase.skill) + ":1"});
  }
  // A headshot is drawn per bullet; this shooter's is sure, so the test shows its effect.
  if (std::string(skillCase.skill) == "Headshot") session.host->Do([&] { shooter->HeadshotBoni = 2; });

  ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
  Enemy_Grunt* front = session.SpawnGrunt({0, 0, -3});
  Enemy_Grunt* behind = session.SpawnGrunt({0, 0, -0.5f});
  Enemy_Grunt* side = session.SpawnGrunt({-6, 0, -6});
  ASSERT_TRUE(front && behind && side) << session.Logs();
  // They stand still and hold fire: only the shooter's bullets change anything.
  session.host->Do([&] {
    for (Enemy_Grunt* grunt : {front, behind, side}) grunt->EquippedWeapon.reset();
  });
  session.Step(5);
  session.GiveStick(0);

  FightSeen seen;
  seen.frontMax = front->HP();
  seen.burnBoni = shooter->BurnBoni;
  const float othersMax = behind->HP() + side->HP();
  const std::uint32_t frontId = front->NetId();
  for (int frame = 0; frame < 5 * 60 && CombatSession::EnemyWithNetId(*session.host, frontId); ++frame) {
    seen.frontHealth.insert(front->HP());
    seen.frontOnFire |= front->isOnFire;
    seen.frontBurn = std::max(seen.frontBurn, front->burnDamage);
    seen.frontFrozen |= front->frozen;
    seen.othersLoss = othersMax - behind->HP() - side->HP();
    seen.othersOnFire |= behind->isOnFire || side->isOnFire;
    seen.othersFrozen |= behind->frozen || side->frozen;
    session.Step();
  }
  EXPECT_GT(seen.frontHealth.size(), 1u) << "the front grunt was never hit\n" << session.Logs();
  skillCase.expect(seen);
}

INSTANTIATE_TEST_SUITE_P(Skills, CombatSkillsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SkillCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tamo::integrationtest
