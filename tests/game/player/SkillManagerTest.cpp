/*
 * Checks how acquired skills become boni and flags, how their levels rise and fall, and which
 * skill is offered next. Most tests build skill records, hand them to a manager on a runtime,
 * acquire some by list index or by record, and read the results from the manager or through a
 * SkillCache. The records are shared pointers, so a level counted by the manager shows on the
 * test's own record. Creating a manager and resetting it both set the levels to 0. Tests that
 * depend on a seed or on a preferences file start a runtime of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/player/SkillCache.h"
#include "game/player/SkillManager.h"
#include "game/settings/SettingsManager.h"
#include "tests/game/player/SkillTestSupport.h"

using namespace tamo;
using engine::Runtime;
using skilltest::MakeManager;
using skilltest::MakeSkill;
using Type = Skill::Type;

namespace {

// The member order matters: the log capture and the scope refer to the runtime, so they are
// declared after it and destroyed before it.
struct SkillManagerTest : ::testing::Test {
  Runtime runtime;
  engine::LogCapture log{runtime.Log()};
  Runtime::Scope scope{runtime};
  // Runs before any member is destroyed, so the runtime no longer has a writer by the time the
  // capture goes away.
  ~SkillManagerTest() override { runtime.Log().SetWriter({}); }

  SkillManager* Manager(std::vector<std::shared_ptr<Skill>> skills) {
    return MakeManager(runtime, std::move(skills));
  }
};

// Acquires `levels` levels of a fresh record on the manager.
struct Owned {
  Type type;
  float amount;
  int levels;
};

// One row of the formula table: the skills to acquire, and the one value to read afterwards. The
// name also becomes part of the test's name, so it must be unique and made of letters and digits.
struct BoniCase {
  std::string name;
  std::vector<Owned> owned;
  std::string value;  // which computed value
  float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoniCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const BoniCase& c, std::ostream* out) { *out << c.name; }

// Maps the names used in the table to the manager's getters. The diagonal count is an integer and
// is cast, so that one comparison serves all the values. A name that is not listed makes at()
// throw, which fails the test.
const std::map<std::string, std::function<float(const SkillManager&)>>& Getters() {
  static const std::map<std::string, std::function<float(const SkillManager&)>> getters{
      {"Damage", [](const SkillManager& m) { return m.GetDamageBoni(); }},
      {"AttackSpeed", [](const SkillManager& m) { return m.GetAttackSpeedBoni(); }},
      {"MaxHP", [](const SkillManager& m) { return m.GetMaxHPBoni(); }},
      {"Xp", [](const SkillManager& m) { return m.GetXpBoni(); }},
      {"Heal", [](const SkillManager& m) { return m.GetHealBoni(); }},
      {"Leech", [](const SkillManager& m) { return m.GetLeechBoni(); }},
      {"Headshot", [](const SkillManager& m) { return m.GetHeadshotBoni(); }},
      {"Burn", [](const SkillManager& m) { return m.GetBurnBoni(); }},
      {"Diagonal", [](const SkillManager& m) { return static_cast<float>(m.GetDiagonalBulletsCount()); }},
  };
  return getters;
}

struct BoniTest : SkillManagerTest, ::testing::WithParamInterface<BoniCase> {};

}  // namespace

TEST_P(BoniTest, AcquiredSkillsAddUp) {
  const BoniCase& c = GetParam();
  std::vector<std::shared_ptr<Skill>> records;
  // The names are numbered to keep two records of the same type apart, and the maximum of 10
  // leaves room for all the levels in the table.
  for (size_t i = 0; i < c.owned.size(); ++i)
    records.push_back(MakeSkill("Skill" + std::to_string(i), c.owned[i].type, c.owned[i].amount, 10));
  SkillManager* manager = Manager(records);
  // Records are made in the order of the case's list, so the same index names the skill in both.
  for (size_t i = 0; i < c.owned.size(); ++i)
    for (int level = 0; level < c.owned[i].levels; ++level) manager->AddSkill(static_cast<int>(i));
  EXPECT_FLOAT_EQ(Getters().at(c.value)(*manager), c.expected);
}

// Most values are 1 plus the sum of amount x level / 100: 10 at level 3 and 5 at level 1 give 1 +
// 0.30 + 0.05 = 1.35. Vampirism starts at 0 and each record brings its own 1, so 20 and 10 give
// 1.2 + 1.1 = 2.3. Headshot is 0 without the skill, and a later record replaces an earlier one: 10
// at level 2 gives 1.2. Blaze adds up undivided, 4 x 3 + 1 = 13. Diagonal fire gives two bullets
// per level, whatever the amount.
INSTANTIATE_TEST_SUITE_P(
    Formulas, BoniTest,
    ::testing::Values(
        BoniCase{"DamageWithoutSkills", {}, "Damage", 1.f},
        BoniCase{"DamageOneRecordAtLevel3", {{Type::AttackUp, 10, 3}}, "Damage", 1.3f},
        BoniCase{"DamageTwoRecordsAddUp", {{Type::AttackUp, 10, 3}, {Type::AttackUp, 5, 1}}, "Damage", 1.35f},
        BoniCase{"DamageIgnoresOtherTypes",
                 {{Type::AttackSpeedUp, 50, 1}, {Type::RearFire, 10, 2}},
                 "Damage",
                 1.f},
        BoniCase{"AttackSpeed", {{Type::AttackSpeedUp, 25, 1}}, "AttackSpeed", 1.25f},
        BoniCase{"MaxHPTwoLevels", {{Type::MaxHealthUp, 20, 2}}, "MaxHP", 1.4f},
        BoniCase{"MaxHPWithoutSkills", {}, "MaxHP", 1.f},
        BoniCase{"Brainiac", {{Type::Brainiac, 15, 2}}, "Xp", 1.3f},
        BoniCase{"Metabolism", {{Type::MetabolismUp, 20, 1}}, "Heal", 1.2f},
        BoniCase{"VampirismWithoutSkills", {}, "Leech", 0.f},
        BoniCase{"VampirismOneRecord", {{Type::Vampirism, 20, 1}}, "Leech", 1.2f},
        BoniCase{"VampirismEachRecordCountsOne",
                 {{Type::Vampirism, 20, 1}, {Type::Vampirism, 10, 1}},
                 "Leech",
                 2.3f},
        BoniCase{"HeadshotWithoutSkills", {}, "Headshot", 0.f},
        BoniCase{"HeadshotLevel1", {{Type::Headshot, 25, 1}}, "Headshot", 1.25f},
        BoniCase{
            "HeadshotLastRecordWins", {{Type::Headshot, 25, 1}, {Type::Headshot, 10, 2}}, "Headshot", 1.2f},
        BoniCase{"BlazeIsNotDividedBy100", {{Type::Blaze, 4, 3}, {Type::Blaze, 1, 1}}, "Burn", 13.f},
        BoniCase{"BlazeWithoutSkills", {}, "Burn", 0.f},
        BoniCase{"DiagonalFireLevel2", {{Type::DiagonalFire, 0, 2}}, "Diagonal", 4.f},
        BoniCase{"HealJuiceChangesNothing", {{Type::HealJuice, 50, 3}}, "Heal", 1.f}),
    [](const ::testing::TestParamInfo<BoniCase>& param) { return param.param.name; });

TEST_F(SkillManagerTest, EachFlagComesFromItsOwnType) {
  struct Flag {
    Type type;
    // A pointer to a member function, so one loop can call each test on the same manager.
    bool (SkillManager::*test)() const;
  };
  const std::vector<Flag> flags{{Type::PiercingShot, &SkillManager::HasPierce},
                                {Type::RubberBullet, &SkillManager::HasRicochet},
                                {Type::Cryo, &SkillManager::HasFreeze},
                                {Type::AdrenalineRush, &SkillManager::HasAdrenaline},
                                {Type::SecondWind, &SkillManager::HasSecondWind}};
  std::vector<std::shared_ptr<Skill>> records;
  for (const Flag& flag : flags)
    records.push_back(MakeSkill(std::string(SkillTypeName(flag.type)), flag.type));
  SkillManager* manager = Manager(records);
  for (size_t owned = 0; owned < flags.size(); ++owned) {
    // Clears the skill of the previous round, so that exactly one is owned and each flag is also
    // checked against the four skills that must not set it.
    manager->Reset();
    manager->AddSkill(static_cast<int>(owned));
    for (size_t i = 0; i < flags.size(); ++i)
      EXPECT_EQ((manager->*flags[i].test)(), i == owned)
          << SkillTypeName(flags[owned].type) << " owned, testing " << SkillTypeName(flags[i].type);
  }
}

TEST_F(SkillManagerTest, AcquiringAgainRaisesTheLevelInsteadOfListingTwice) {
  auto power = MakeSkill("Power", Type::AttackUp, 10);
  auto pierce = MakeSkill("Pierce", Type::PiercingShot);
  SkillManager* manager = Manager({power, pierce});
  manager->AcquireSkill(power);
  manager->AcquireSkill(pierce);
  // The second time, the record keeps its place in the list and only its level goes up, so the
  // list stays in the order of first acquisition.
  manager->AcquireSkill(power);
  ASSERT_EQ(manager->AcquiredSkills.size(), 2u);
  EXPECT_EQ(manager->AcquiredSkills[0], power);
  EXPECT_EQ(manager->AcquiredSkills[1], pierce);
  EXPECT_EQ(power->CurrentLevel, 2);
  EXPECT_EQ(pierce->CurrentLevel, 1);
}

TEST_F(SkillManagerTest, HealJuiceCountsLevelsButNeverEntersTheList) {
  auto juice = MakeSkill("Heal Juice", Type::HealJuice, 35, 10);
  SkillManager* manager = Manager({juice});
  for (int i = 0; i < 3; ++i) manager->AddSkill(0);  // no own player here: nobody to heal
  EXPECT_EQ(juice->CurrentLevel, 3);
  EXPECT_TRUE(manager->AcquiredSkills.empty());
  SkillCache cache;
  // ReadSkills returns the maximum health. Three levels of 35 leave it at the base, because a
  // skill outside the list adds to no value.
  EXPECT_FLOAT_EQ(cache.ReadSkills(*manager), SkillCache::BaseMaxHp);
  EXPECT_FLOAT_EQ(cache.HealBoni, 1.f);
  EXPECT_FLOAT_EQ(cache.DamageBoni, 1.f);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(SkillManagerTest, AddSkillTakesOnlyIndicesOfTheList) {
  auto power = MakeSkill("Power", Type::AttackUp, 10);
  SkillManager* manager = Manager({power});
  // -1 is what GetSkillIndex returns for an unknown skill, and it is ignored without a log line.
  // Any other index outside the list is reported as an error.
  manager->AddSkill(-1);
  EXPECT_TRUE(manager->AcquiredSkills.empty());
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
  // One past the end of a list of one. The message names the index first and then the size of the
  // list.
  manager->AddSkill(1);
  EXPECT_TRUE(manager->AcquiredSkills.empty());
  EXPECT_EQ(power->CurrentLevel, 0);
  EXPECT_EQ(log.Count("no skill at index 1 of 1"), 1u);
}

TEST_F(SkillManagerTest, SkillIndexByNameAndByRecord) {
  auto first = MakeSkill("Twin", Type::AttackUp);
  auto second = MakeSkill("Twin", Type::Blaze);  // a duplicate name: the first one counts
  auto other = MakeSkill("Other", Type::Cryo);
  SkillManager* manager = Manager({first, second});
  EXPECT_EQ(manager->GetSkillIndex("Twin"), 0);
  EXPECT_EQ(manager->GetSkillIndex("Missing"), -1);
  EXPECT_EQ(manager->GetSkillIndex(second), 1);
  EXPECT_EQ(manager->GetSkillIndex(*first), 0);
  EXPECT_EQ(manager->GetSkillIndex(other), -1);  // same fields elsewhere is not the record
  // A null record is simply not found; it must not be dereferenced.
  EXPECT_EQ(manager->GetSkillIndex(std::shared_ptr<Skill>()), -1);
}

TEST_F(SkillManagerTest, SpendingSecondWindRemovesOneLevelAtATime) {
  // The record's own name differs from its display name here, so the test can tell which of the
  // two RemoveSkill matches.
  auto wind = MakeSkill("Second Wind", Type::SecondWind, 0, 2, "SecondWindRecord");
  SkillManager* manager = Manager({MakeSkill("Power", Type::AttackUp, 10), wind});
  // Second Wind is acquired first and to its maximum of 2, so it stands before Power in the
  // acquired list.
  manager->AddSkill(1);
  manager->AddSkill(1);
  manager->AddSkill(0);
  manager->RemoveSkill("Second Wind");
  EXPECT_TRUE(manager->HasSecondWind());
  EXPECT_EQ(wind->CurrentLevel, 1);
  // The server matches the display name, not the record's own name.
  manager->RemoveSkill("SecondWindRecord");
  EXPECT_EQ(wind->CurrentLevel, 1);
  // Takes the last level, and with it the skill leaves the list. Power moves up to index 0.
  manager->RemoveSkill("Second Wind");
  EXPECT_FALSE(manager->HasSecondWind());
  EXPECT_EQ(wind->CurrentLevel, 0);
  ASSERT_EQ(manager->AcquiredSkills.size(), 1u);
  EXPECT_EQ(manager->AcquiredSkills[0]->Name, "Power");
  manager->RemoveSkill("Second Wind");  // nothing left: ignored
  EXPECT_EQ(wind->CurrentLevel, 0);
  EXPECT_EQ(manager->AcquiredSkills.size(), 1u);
}

TEST_F(SkillManagerTest, ResetEmptiesTheListAndZeroesEveryLevel) {
  auto power = MakeSkill("Power", Type::AttackUp, 10);
  auto juice = MakeSkill("Juice", Type::HealJuice, 10);
  SkillManager* manager = Manager({power, juice});
  manager->AddSkill(0);
  manager->AddSkill(0);
  // Heal Juice is never in the acquired list, so Reset has to go through all records of the
  // manager to zero its level, not only the acquired ones.
  manager->AddSkill(1);
  manager->Reset();
  EXPECT_TRUE(manager->AcquiredSkills.empty());
  EXPECT_EQ(power->CurrentLevel, 0);
  EXPECT_EQ(juice->CurrentLevel, 0);
  EXPECT_FLOAT_EQ(manager->GetDamageBoni(), 1.f);
}

TEST_F(SkillManagerTest, CreationZeroesLevelsOfGivenRecords) {
  auto power = MakeSkill("Power", Type::AttackUp, 10);
  // A level left over from earlier use of the record. If it were kept, the skill would start with
  // levels that nobody acquired.
  power->CurrentLevel = 4;
  Manager({power});
  EXPECT_EQ(power->CurrentLevel, 0);
}

// With no records there is not even a first one to fall back to, so callers must be ready for
// null.
TEST_F(SkillManagerTest, OfferWithoutRecordsIsNone) { EXPECT_EQ(Manager({})->GetRandomSkill(), nullptr); }

TEST_F(SkillManagerTest, OfferNeverRepeatsAMaxedSkillAndReachesEveryOther) {
  std::vector<std::shared_ptr<Skill>> records;
  for (int i = 0; i < 6; ++i) records.push_back(MakeSkill("S" + std::to_string(i), Type::AttackUp, 1, 2));
  // A maximum of 0 is reached at level 0 already, so the record counts as maxed from the start.
  records[5]->MaxLevel = 0;  // never offered
  SkillManager* manager = Manager(records);
  manager->AddSkill(0);
  manager->AddSkill(0);  // maxed
  manager->AddSkill(2);
  manager->AddSkill(2);  // maxed
  manager->AddSkill(3);  // one level left
  std::set<std::string> offered;
  // Nothing is acquired between the draws, so the candidates stay the same. 400 draws leave
  // practically no chance of missing one of the three.
  for (int draw = 0; draw < 400; ++draw) {
    std::shared_ptr<Skill> skill = manager->GetRandomSkill();
    ASSERT_NE(skill, nullptr);
    ASSERT_LT(skill->CurrentLevel, skill->MaxLevel) << skill->Name;
    offered.insert(skill->Name);
  }
  // S0 and S2 are at their maximum of 2 and S5 has none to reach. S3 at level 1 of 2 is still
  // offered, like the untouched S1 and S4.
  EXPECT_EQ(offered, (std::set<std::string>{"S1", "S3", "S4"}));
}

TEST_F(SkillManagerTest, OfferFallsBackToTheFirstRecordWhenEverythingIsMaxed) {
  auto first = MakeSkill("First", Type::AttackUp, 1, 1);
  auto second = MakeSkill("Second", Type::Blaze, 1, 1);
  SkillManager* manager = Manager({first, second});
  manager->AddSkill(0);
  manager->AddSkill(1);
  // The fallback is fixed rather than drawn, hence the repetition. Callers can therefore be handed
  // a skill that is already at its maximum.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->GetRandomSkill(), first);
}

TEST_F(SkillManagerTest, OfferFollowsTheDeviceSeed) {
  // Each call builds a new device with new records, so a sequence depends on the seed alone and
  // not on earlier draws.
  auto draw = [](std::uint64_t seed) {
    engine::RuntimeConfig config;
    config.seed = seed;
    Runtime device(config);
    std::vector<std::shared_ptr<Skill>> records;
    for (int i = 0; i < 8; ++i) records.push_back(MakeSkill("S" + std::to_string(i), Type::AttackUp, 1, 5));
    SkillManager* manager = MakeManager(device, records);
    std::string names;
    // Joins 20 names into one string that stands for the whole sequence. With 8 skills to pick
    // from, two different seeds hardly ever agree in all 20 places.
    for (int i = 0; i < 20; ++i) names += manager->GetRandomSkill()->Name;
    return names;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

TEST_F(SkillManagerTest, TheFirstManagerStaysTheInstanceWhileItLives) {
  EXPECT_EQ(SkillManager::Instance(), nullptr);
  SkillManager* first = MakeManager(runtime, {}, "First");
  SkillManager* second = MakeManager(runtime, {}, "Second");
  // Without an argument, Instance answers for the runtime of the fixture's scope, so both calls
  // must name the same manager.
  EXPECT_EQ(SkillManager::Instance(), first);
  EXPECT_EQ(SkillManager::Instance(runtime), first);
  runtime.Destroy(&first->Owner());
  // The destroyed object is gone only after a frame, and with it the manager gives up its place as
  // the instance.
  runtime.Step(1.0 / 60);
  EXPECT_EQ(SkillManager::Instance(), nullptr);  // a later manager is not promoted
  // The place is taken only when a manager is created, so this one finds it free although the
  // second manager still lives.
  SkillManager* third = MakeManager(runtime, {}, "Third");
  EXPECT_EQ(SkillManager::Instance(), third);
  EXPECT_NE(second, third);
  Runtime other;
  EXPECT_EQ(SkillManager::Instance(other), nullptr);  // per device
}

TEST_F(SkillManagerTest, CacheReadsEveryValueAndTheMaximumHealth) {
  SkillManager* manager =
      Manager({MakeSkill("Power", Type::AttackUp, 10), MakeSkill("Speed", Type::AttackSpeedUp, 25),
               MakeSkill("Skin", Type::MaxHealthUp, 20), MakeSkill("Brain", Type::Brainiac, 15),
               MakeSkill("Vamp", Type::Vampirism, 20), MakeSkill("Meta", Type::MetabolismUp, 30),
               MakeSkill("Head", Type::Headshot, 25), MakeSkill("Fire", Type::Blaze, 4),
               MakeSkill("Ice", Type::Cryo), MakeSkill("Rush", Type::AdrenalineRush),
               MakeSkill("Diag", Type::DiagonalFire), MakeSkill("Pierce", Type::PiercingShot),
               MakeSkill("Rubber", Type::RubberBullet), MakeSkill("Wind", Type::SecondWind)});
  // Takes one level of each skill by its index, so the line after it relies on MaxHealthUp being
  // third in the list.
  for (int i = 0; i < static_cast<int>(manager->Skills.size()); ++i) manager->AddSkill(i);
  manager->AddSkill(2);  // MaxHealthUp at level 2
  SkillCache cache;
  // The base of 100 times 1 + 20 x 2 / 100 = 1.4. The other values below come from a single level
  // each.
  EXPECT_FLOAT_EQ(cache.ReadSkills(*manager), 140.f);
  EXPECT_FLOAT_EQ(cache.DamageBoni, 1.1f);
  EXPECT_FLOAT_EQ(cache.AttackSpeedBoni, 1.25f);
  EXPECT_FLOAT_EQ(cache.MaxHpBoni, 1.4f);
  EXPECT_FLOAT_EQ(cache.XpBoni, 1.15f);
  EXPECT_FLOAT_EQ(cache.VampBoni, 1.2f);
  EXPECT_FLOAT_EQ(cache.HealBoni, 1.3f);
  EXPECT_FLOAT_EQ(cache.HeadshotBoni, 1.25f);
  EXPECT_FLOAT_EQ(cache.BurnBoni, 4.f);
  EXPECT_EQ(cache.DiagonalBulletCount, 2);
  EXPECT_TRUE(cache.HasFreeze && cache.HasAdrenaline && cache.HasPierce && cache.HasRicochet &&
              cache.HasSecondWind);

  // Without a MaxHealthUp skill the maximum is the fixed base, whatever it was before.
  manager->Reset();
  // The same cache is read again, so each value of the earlier read has to be overwritten, flags
  // included.
  EXPECT_FLOAT_EQ(cache.ReadSkills(*manager), 100.f);
  EXPECT_FLOAT_EQ(cache.MaxHpBoni, 1.f);
  EXPECT_FALSE(cache.HasSecondWind);
  // Clearing is not the same as reading a manager without skills: the health factor becomes 0 here
  // instead of 1, while the damage factor is 1 in both cases.
  cache.ClearSkills();
  EXPECT_FLOAT_EQ(cache.MaxHpBoni, 0.f);
  EXPECT_FLOAT_EQ(cache.DamageBoni, 1.f);
}

TEST(SkillAnalyticsTest, EachAcquisitionReportsTheSkillAndItsNewLevel) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tamo-skill-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // A failed ASSERT below leaves the test before the folder is removed at the end, so leftovers of
  // an earlier run are cleared first.
  std::filesystem::remove_all(folder);
  {
    engine::RuntimeConfig config;
    config.preferencesFile = folder / "preferences.json";
    Runtime device(config);
    Runtime::Scope scope(device);
    device.CreateObject("Settings")->AddComponent<SettingsManager>();  // consent is on by default
    SkillManager* manager = MakeManager(device, {MakeSkill("Power Shot", Type::AttackUp, 10),
                                                 MakeSkill("Heal Juice", Type::HealJuice, 35, 10)});
    // Power Shot, Heal Juice, then Power Shot again: the last must be reported with level 2, and
    // Heal Juice with a level of its own although it never enters the acquired list.
    manager->AddSkill(0);
    manager->AddSkill(1);
    manager->AddSkill(0);
    std::vector<nlohmann::json> records;
    // Read while the device is still running, so each record must be in the file as soon as the
    // skill is acquired and not only at shutdown.
    std::ifstream in(Analytics::LogFile(device));
    // The log holds one JSON object per line. A line that is not valid JSON makes parse throw and
    // so fails the test.
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(records.size(), 3u);
    // The levels are compared as strings, because that is how the parameters are written.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Power Shot", "1"}, {"Heal Juice", "1"}, {"Power Shot", "2"}};
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i]["event"], "SKILL_ACQUIRED");
      EXPECT_EQ(records[i]["parameters"]["Skill"], expected[i].first);
      EXPECT_EQ(records[i]["parameters"]["Level"], expected[i].second);
    }
  }
  // The block above has ended by now, so the device is shut down and the log stream is closed
  // before their folder is deleted.
  std::filesystem::remove_all(folder);
}
