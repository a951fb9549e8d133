/*
 * Checks how skill and weapon records are read from JSON, both from the shipped content and from
 * small files written to a temporary folder. A Runtime pointed at a content root supplies the
 * loader; the records are then read directly through SkillRecords and WeaponRecords, or indirectly
 * by a SkillManager that loads its list when it is created. Most failure cases run through one
 * parameterised test that compares the complete error message. Files have to be written before the
 * code under test reads them, and each Runtime keeps its own records.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/player/SkillManager.h"
#include "game/player/SkillRecords.h"
#include "game/player/WeaponRecords.h"
#include "tests/game/player/SkillTestSupport.h"

using namespace tamo;
using engine::Runtime;

namespace {

// Changes only the content root and leaves the rest of the configuration at its defaults.
engine::RuntimeConfig ContentConfig(const std::filesystem::path& root) {
  engine::RuntimeConfig config;
  config.contentRoot = root;
  return config;
}

// A content folder of its own per test, with the files the test writes.
struct ContentFolder {
  // Seed and test name keep the folders of different tests apart. As a default member initialiser
  // this is set before the constructor body uses it.
  std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("tamo-skill-records-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears whatever an aborted earlier run left behind, then creates the two subfolders. The
  // Bullet template is always present so that a weapon record can refer to an asset that exists.
  ContentFolder() {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "records");
    std::filesystem::create_directories(root / "templates");
    Write("templates/Bullet.json", R"({"objects": [{"name": "Bullet"}]})");
  }
  ~ContentFolder() { std::filesystem::remove_all(root); }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and
  // can be read straight afterwards. The subfolder must already exist, because opening a file does
  // not create it.
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(root / relative) << text;
  }
};

}  // namespace

// Reads the real game content, so editing the shipped skills file can make this fail without any
// code change.
TEST(SkillRecordsTest, ShippedSkillsCoverEveryTypeFairly) {
  Runtime device(ContentConfig(skilltest::GameContentRoot()));
  std::vector<std::shared_ptr<Skill>> skills;
  std::string error;
  ASSERT_TRUE(SkillRecords::Load(device.Content(), "records/skills", skills, error)) << error;
  std::set<Skill::Type> types;
  for (const auto& skill : skills) {
    types.insert(skill->SkillType);
    EXPECT_FALSE(skill->Description.empty()) << skill->Name;
    // A level is gained during play, so a freshly read record starts at 0.
    EXPECT_EQ(skill->CurrentLevel, 0);
    // Four types count as having no effect. Giving one of them an effect means removing it from
    // this condition and raising its MaxLevel above 0 in the same change.
    const bool hasEffect =
        skill->SkillType != Skill::Type::RearFire && skill->SkillType != Skill::Type::SideFire &&
        skill->SkillType != Skill::Type::FrontBullet && skill->SkillType != Skill::Type::BulletBurst;
    // Skills without an effect are never offered; every other one can be picked.
    EXPECT_EQ(skill->MaxLevel > 0, hasEffect) << skill->Name;
    EXPECT_LE(skill->MaxLevel, 10) << skill->Name;
  }
  // The set drops duplicates, so equality means each type has at least one shipped record; several
  // records of one type would still pass.
  EXPECT_EQ(types.size(), static_cast<size_t>(Skill::TypeCount));
  // The offer's fallback record is a real upgrade.
  ASSERT_FALSE(skills.empty());
  // Position matters here: whichever skill stands first in the file must have at least one level
  // to gain.
  EXPECT_GT(skills.front()->MaxLevel, 0);
  auto wind = std::find_if(skills.begin(), skills.end(),
                           [](const auto& s) { return s->SkillType == Skill::Type::SecondWind; });
  ASSERT_NE(wind, skills.end());
  // The name is fixed because Second Wind is looked up and removed by it. The object name must
  // match too, even if the display text is later changed.
  EXPECT_EQ((*wind)->Name, "Second Wind");
  EXPECT_EQ((*wind)->ObjectName, "Second Wind");
}

// Two runtimes in one process must not share Skill objects, since the current level is stored in
// the record itself.
TEST(SkillRecordsTest, AManagerLoadsItsRecordsFreshPerDevice) {
  Runtime first(ContentConfig(skilltest::GameContentRoot()));
  Runtime second(ContentConfig(skilltest::GameContentRoot()));
  SkillManager* a = first.CreateObject("Skills")->AddComponent<SkillManager>();
  SkillManager* b = second.CreateObject("Skills")->AddComponent<SkillManager>();
  // Adding the component is enough to fill the list from the default record file. The 19 has to
  // follow the shipped file when skills are added or removed.
  ASSERT_EQ(a->Skills.size(), 19u);
  ASSERT_EQ(b->Skills.size(), 19u);
  a->AddSkill(0);
  EXPECT_EQ(a->Skills[0]->CurrentLevel, 1);
  EXPECT_EQ(b->Skills[0]->CurrentLevel, 0);  // levels are per device
}

TEST(SkillRecordsTest, AManagerWithABadRecordFileLogsItAndOffersNothing) {
  ContentFolder folder;
  // "Nope" is not a known type name, so the whole file is rejected and the manager is left with an
  // empty list.
  folder.Write("records/skills.json", R"({"skills": [{"Name": "X", "SkillType": "Nope"}]})");
  Runtime device(ContentConfig(folder.root));
  engine::LogCapture log(device.Log());
  SkillManager* manager = device.CreateObject("Skills")->AddComponent<SkillManager>();
  EXPECT_TRUE(manager->Skills.empty());
  // With nothing to draw from, the result is null and callers have to be ready for that.
  EXPECT_EQ(manager->GetRandomSkill(), nullptr);
  // The manager puts its own words in front of the reader's message, which names the file, the
  // path inside it and the bad value. The count of 1 shows that the later GetRandomSkill call does
  // not log the failure again.
  EXPECT_EQ(
      log.Count(
          "SkillManager could not load its skills: records/skills.json: /skills/0/SkillType: unknown value "
          "'Nope'"),
      1u);
  // The capture is declared after the device and is destroyed before it, so the writer is emptied
  // here, while both still exist.
  device.Log().SetWriter({});
}

TEST(SkillRecordsTest, ShippedWeaponsLoadAndAreSharedPerDevice) {
  Runtime device(ContentConfig(skilltest::GameContentRoot()));
  Runtime other(ContentConfig(skilltest::GameContentRoot()));
  // The list belongs to the device passed in: the first request reads the file, and later ones
  // return the same Weapon objects.
  const auto& weapons = WeaponRecords::All(device);
  ASSERT_GE(weapons.size(), 3u);
  bool anyBurst = false;
  for (const auto& weapon : weapons) {
    // Shipped weapons must carry a positive rate of their own and not lean on the correction
    // applied to a rate of 0.
    EXPECT_GT(weapon->FireRate, 0) << weapon->ID;
    anyBurst = anyBurst || weapon->IsBurst;
  }
  EXPECT_TRUE(anyBurst);
  std::shared_ptr<Weapon> pistol = WeaponRecords::Find(device, "Pistol");
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->ShootSoundSet(), "pistol_shoot");
  // Compares pointers, not contents. Everyone on one device holds the same record, so a change
  // made through one holder is seen by all, while the second runtime has a separate object.
  EXPECT_EQ(WeaponRecords::Find(device, "Pistol"), pistol);  // one record per device
  EXPECT_NE(WeaponRecords::Find(other, "Pistol"), pistol);
  // An unknown ID gives null, and the loaded list is unaffected.
  EXPECT_EQ(WeaponRecords::Find(device, "Slingshot"), nullptr);
}

// The correction is written back into the record. FireRate is 0 as read, CorrectedFireRate returns
// 0.1 and stores it, and a second Find then sees 0.1 because it returns the same object. A rate of
// 3 is already usable and comes back unchanged.
TEST(SkillRecordsTest, AFireRateCorrectionStaysInTheSharedRecord) {
  ContentFolder folder;
  folder.Write(
      "records/weapons.json",
      R"({"weapons": [{"ID": "Broken", "FireRate": 0, "BulletTemplate": {"asset": "templates/Bullet"}}]})");
  Runtime device(ContentConfig(folder.root));
  std::shared_ptr<Weapon> held = WeaponRecords::Find(device, "Broken");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->BulletTemplate.address, "templates/Bullet");
  EXPECT_FLOAT_EQ(held->FireRate, 0.f);  // authored as it is; corrected when fired
  EXPECT_FLOAT_EQ(held->CorrectedFireRate(), 0.1f);
  // Looked up again rather than read through held, to show that the stored record itself has
  // changed.
  EXPECT_FLOAT_EQ(WeaponRecords::Find(device, "Broken")->FireRate, 0.1f);
  held->FireRate = 3;
  EXPECT_FLOAT_EQ(held->CorrectedFireRate(), 3.f);
}

TEST(SkillRecordsTest, ABadWeaponFileIsReportedOnceAndReadsAsEmpty) {
  ContentFolder folder;
  // The two entries share an ID, which makes the second one, index 1, the reported culprit. The
  // first entry is valid on its own but is dropped with the rest of the file.
  folder.Write("records/weapons.json", R"({"weapons": [{"ID": "A"}, {"ID": "A"}]})");
  Runtime device(ContentConfig(folder.root));
  engine::LogCapture log(device.Log());
  EXPECT_EQ(WeaponRecords::Find(device, "A"), nullptr);
  EXPECT_TRUE(WeaponRecords::All(device).empty());
  // Find and All both asked for the weapons, yet there is one message: the failed read is
  // remembered as an empty list and is not tried again.
  EXPECT_EQ(log.Count("records/weapons.json: /weapons/1/ID: another weapon already has the ID 'A'"), 1u);
  device.Log().SetWriter({});
}

namespace {

// One malformed file and the message it must produce. The file field picks the reader as well as
// the file name, and anything other than "skills" is treated as weapons.
struct BadRecord {
  std::string name;
  std::string file;  // "skills" or "weapons"
  std::string json;
  std::string error;  // the whole message after "records/<file>.json: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// BadRecord. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadRecord& record, std::ostream* out) { *out << record.name; }

struct BadRecordTest : ::testing::TestWithParam<BadRecord> {};

}  // namespace

// Runs once per BadRecord. The complete message is compared, so a change of wording in the reader
// breaks the matching cases.
TEST_P(BadRecordTest, NamesTheFileAndThePath) {
  const BadRecord& c = GetParam();
  ContentFolder folder;
  folder.Write("records/" + c.file + ".json", c.json);
  Runtime device(ContentConfig(folder.root));
  engine::LogCapture log(device.Log());
  std::string error;
  bool loaded = false;
  if (c.file == "skills") {
    // Starts with one entry so that a reader that clears or appends before it has validated
    // everything is caught: the size must still be 1 afterwards.
    std::vector<std::shared_ptr<Skill>> skills{skilltest::MakeSkill("Kept", Skill::Type::Cryo)};
    loaded = SkillRecords::Load(device.Content(), "records/skills", skills, error);
    EXPECT_EQ(skills.size(), 1u) << "a failed read leaves the list alone";
  } else {
    // Starts empty, so this checks that no weapons read before the error are handed out.
    std::vector<std::shared_ptr<Weapon>> weapons;
    loaded = WeaponRecords::Load(device.Content(), "records/weapons", weapons, error);
    EXPECT_TRUE(weapons.empty());
  }
  EXPECT_FALSE(loaded);
  // Example: a bad AimRange in the first weapon gives "records/weapons.json: /weapons/0/AimRange:
  // must be at least 0, got -1". Errors about the top level itself have no path part.
  EXPECT_EQ(error, "records/" + c.file + ".json: " + c.error);
  device.Log().SetWriter({});
}

// Paths count from 0, so "/skills/1/Name" is the second record. An error about a field that is
// present points at the field, while a missing key points at the object that lacks it. Unknown
// keys are checked before missing ones: {"guns": []} complains about 'guns', not about the absent
// 'weapons'. In SkillDuplicateObjectName the first record has no ObjectName, so it takes its Name
// "A", and that is what the second one collides with. 1e300 is valid JSON but too large for a
// float. The record name becomes the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Records, BadRecordTest,
    ::testing::Values(
        BadRecord{"SkillsNotAnObject", "skills", "[1]", "expected an object, got an array"},
        BadRecord{"SkillsListMissing", "skills", "{}", "missing required key 'skills'"},
        BadRecord{"SkillsUnknownTopKey", "skills", R"({"skills": [], "extra": 1})",
                  "/extra: unknown key 'extra'"},
        BadRecord{"SkillsListNotArray", "skills", R"({"skills": {}})",
                  "/skills: expected an array, got an object"},
        BadRecord{"SkillNotObject", "skills", R"({"skills": [3]})",
                  "/skills/0: expected an object, got a number"},
        BadRecord{"SkillUnknownField", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "Colour": 1}]})",
                  "/skills/0/Colour: unknown key 'Colour'"},
        BadRecord{"SkillMissingName", "skills", R"({"skills": [{"SkillType": "Cryo"}]})",
                  "/skills/0: missing required key 'Name'"},
        BadRecord{"SkillEmptyName", "skills", R"({"skills": [{"Name": "", "SkillType": "Cryo"}]})",
                  "/skills/0/Name: must not be empty"},
        BadRecord{"SkillMissingType", "skills", R"({"skills": [{"Name": "A"}]})",
                  "/skills/0: missing required key 'SkillType'"},
        BadRecord{
            "SkillTypeAsNumber", "skills", R"({"skills": [{"Name": "A", "SkillType": 3}]})",
            "/skills/0/SkillType: expected one of AttackUp, AttackSpeedUp, MaxHealthUp, Brainiac, Vampirism, "
            "MetabolismUp, Headshot, Blaze, Cryo, AdrenalineRush, DiagonalFire, RearFire, SideFire, "
            "FrontBullet, "
            "PiercingShot, BulletBurst, RubberBullet, HealJuice, SecondWind, got a number"},
        BadRecord{"SkillAmountText", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "Amount": "5"}]})",
                  "/skills/0/Amount: expected a number, got a string"},
        BadRecord{"SkillAmountNegative", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "AttackUp", "Amount": -5}]})",
                  "/skills/0/Amount: must be at least 0, got -5"},
        BadRecord{"SkillMaxLevelFraction", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "MaxLevel": 1.5}]})",
                  "/skills/0/MaxLevel: expected an integer, got a number"},
        BadRecord{"SkillMaxLevelNegative", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "MaxLevel": -1}]})",
                  "/skills/0/MaxLevel: must be at least 0, got -1"},
        BadRecord{"SkillAuthoredLevel", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "CurrentLevel": 2}]})",
                  "/skills/0/CurrentLevel: the level is run-time state and cannot be authored"},
        BadRecord{"SkillDuplicateName", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo"}, {"Name": "A", "SkillType": "Blaze"}]})",
                  "/skills/1/Name: another skill is already named 'A'"},
        BadRecord{
            "SkillDuplicateObjectName", "skills",
            R"({"skills": [{"Name": "A", "SkillType": "Cryo"}, {"Name": "B", "ObjectName": "A", "SkillType": "Blaze"}]})",
            "/skills/1/ObjectName: another skill already has the object name 'A'"},
        BadRecord{"SecondWindNamedOtherwise", "skills",
                  R"({"skills": [{"Name": "Extra Life", "SkillType": "SecondWind"}]})",
                  "/skills/0: a SecondWind record must be named \"Second Wind\""},
        BadRecord{"SecondWindObjectNamedOtherwise", "skills",
                  R"({"skills": [{"Name": "Second Wind", "ObjectName": "SW", "SkillType": "SecondWind"}]})",
                  "/skills/0: a SecondWind record must be named \"Second Wind\""},
        BadRecord{"SkillIconMissing", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "Icon": {"asset": "icons/none"}}]})",
                  "/skills/0/Icon/asset: asset 'icons/none' not found"},
        BadRecord{"SkillIconBadAddress", "skills",
                  R"({"skills": [{"Name": "A", "SkillType": "Cryo", "Icon": {"asset": "../secret"}}]})",
                  "/skills/0/Icon/asset: bad address '../secret': '.' and '..' segments are not allowed"},
        BadRecord{"WeaponsListMissing", "weapons", R"({"guns": []})", "/guns: unknown key 'guns'"},
        BadRecord{"WeaponMissingId", "weapons", R"({"weapons": [{"Name": "Gun"}]})",
                  "/weapons/0: missing required key 'ID'"},
        BadRecord{"WeaponDuplicateId", "weapons", R"({"weapons": [{"ID": "G"}, {"ID": "G"}]})",
                  "/weapons/1/ID: another weapon already has the ID 'G'"},
        BadRecord{"WeaponNegativeRange", "weapons", R"({"weapons": [{"ID": "G", "AimRange": -1}]})",
                  "/weapons/0/AimRange: must be at least 0, got -1"},
        BadRecord{"WeaponBurstOfNothing", "weapons",
                  R"({"weapons": [{"ID": "G", "IsBurst": true, "BulletsPerBurst": 0}]})",
                  "/weapons/0/BulletsPerBurst: must be at least 1, got 0"},
        BadRecord{"WeaponBurstFlagText", "weapons", R"({"weapons": [{"ID": "G", "IsBurst": "yes"}]})",
                  "/weapons/0/IsBurst: expected true or false, got a string"},
        BadRecord{"WeaponMissingBullet", "weapons",
                  R"({"weapons": [{"ID": "G", "BulletTemplate": {"asset": "templates/Rocket"}}]})",
                  "/weapons/0/BulletTemplate/asset: asset 'templates/Rocket' not found"},
        BadRecord{"WeaponHugeNumber", "weapons", R"({"weapons": [{"ID": "G", "BulletSpeed": 1e300}]})",
                  "/weapons/0/BulletSpeed: number out of range"}),
    [](const ::testing::TestParamInfo<BadRecord>& param) { return param.param.name; });

TEST(SkillRecordsTest, BrokenJsonAndMissingFilesAreErrorsToo) {
  ContentFolder folder;
  // The text stops inside the array, so it fails in the JSON parser before any record is looked
  // at.
  folder.Write("records/skills.json", R"({"skills": [)");
  Runtime device(ContentConfig(folder.root));
  engine::LogCapture log(device.Log());
  std::vector<std::shared_ptr<Skill>> skills;
  std::vector<std::shared_ptr<Weapon>> weapons;
  std::string error;
  EXPECT_FALSE(SkillRecords::Load(device.Content(), "records/skills", skills, error));
  // Only the beginning is compared, because the rest of the message comes from the parser.
  EXPECT_NE(error.find("records/skills.json: bad JSON"), std::string::npos) << error;
  // No weapons file was written. The message therefore names the record address without ".json",
  // and it replaces the earlier text in error.
  EXPECT_FALSE(WeaponRecords::Load(device.Content(), "records/weapons", weapons, error));
  EXPECT_NE(error.find("record 'records/weapons' not found"), std::string::npos) << error;
  device.Log().SetWriter({});
}

// Skips the content loader and the disk: the caller passes parsed JSON together with the name that
// is to appear in front of errors.
TEST(SkillRecordsTest, ReadingParsedRecordsDirectly) {
  std::vector<std::shared_ptr<Skill>> skills;
  std::string error;
  ASSERT_TRUE(SkillRecords::FromJson(nlohmann::json::parse(R"({"skills": [
      {"Name": "Power", "SkillType": "AttackUp", "Amount": 12.5, "MaxLevel": 4, "Chance": 0.5, "IsPercentage": false},
      {"Name": "Wind", "ObjectName": "WindRecord", "SkillType": "Cryo"}]})"),
                                     "mine.json", skills, error))
      << error;
  ASSERT_EQ(skills.size(), 2u);
  // The first record omits ObjectName and gets its Name; the second sets both, and they stay
  // different.
  EXPECT_EQ(skills[0]->ObjectName, "Power");  // defaults to the display name
  EXPECT_EQ(skills[0]->SkillType, Skill::Type::AttackUp);
  EXPECT_FLOAT_EQ(skills[0]->Amount, 12.5f);
  EXPECT_EQ(skills[0]->MaxLevel, 4);
  EXPECT_FLOAT_EQ(skills[0]->Chance, 0.5f);
  EXPECT_FALSE(skills[0]->IsPercentage);
  EXPECT_EQ(skills[1]->ObjectName, "WindRecord");
  // The second record leaves MaxLevel out, so this 1 is the default: a skill can be taken once
  // unless its record says otherwise.
  EXPECT_EQ(skills[1]->MaxLevel, 1);
  // Passes the list that already holds two skills; the point here is the message, which uses
  // "mine.json" exactly as given.
  EXPECT_FALSE(
      SkillRecords::FromJson(nlohmann::json::parse(R"({"skills": [{"Name": 1, "SkillType": "Cryo"}]})"),
                             "mine.json", skills, error));
  EXPECT_EQ(error, "mine.json: /skills/0/Name: expected a string, got a number");
}

// Names and numbers both have to stay stable: records store the name, and the two numeric checks
// catch a type inserted before the last two. 18 is the last valid value, so 19 has no name and
// gives an empty string. Lookup is case-sensitive, which is why "attackup" finds nothing.
TEST(SkillRecordsTest, TypeNamesRoundTrip) {
  for (Skill::Type type : AllSkillTypes()) EXPECT_EQ(SkillTypeFromName(SkillTypeName(type)), type);
  EXPECT_EQ(static_cast<int>(Skill::Type::SecondWind), 18);
  EXPECT_EQ(static_cast<int>(Skill::Type::HealJuice), 17);
  EXPECT_EQ(SkillTypeName(static_cast<Skill::Type>(19)), "");
  EXPECT_EQ(SkillTypeFromName("attackup"), std::nullopt);
}

// Builds the manager from a template, so SkillsRecord comes from the authored JSON and replaces
// the default record file.
TEST(SkillRecordsTest, AnAuthoredManagerReadsTheRecordFileItNames) {
  ContentFolder folder;
  folder.Write("records/arena_skills.json", R"({"skills": [
      {"Name": "Power Shot", "SkillType": "AttackUp", "Amount": 10, "MaxLevel": 5},
      {"Name": "Second Wind", "SkillType": "SecondWind", "MaxLevel": 1}]})");
  folder.Write("templates/Skills.json", R"({"assetId": "5b111a5b111a5b111a5b111a5b111a50",
      "root": {"name": "Skills", "components": [
        {"type": "SkillManager", "SkillsRecord": {"asset": "records/arena_skills"}}]}})");
  // Differs from the good template in its assetId and in naming a record that does not exist.
  folder.Write("templates/BadSkills.json", R"({"assetId": "5b111a5b111a5b111a5b111a5b111a51",
      "root": {"name": "Skills", "components": [
        {"type": "SkillManager", "SkillsRecord": {"asset": "records/none"}}]}})");
  Runtime device(ContentConfig(folder.root));
  engine::LogCapture log(device.Log());
  // The loader can only create component types it knows by name, so registration has to come
  // before the first Instantiate.
  RegisterSkillComponents(device.Content().Types());
  engine::SceneObject* object = device.Content().Instantiate("templates/Skills");
  ASSERT_NE(object, nullptr) << device.Content().LastError();
  SkillManager* manager = object->GetComponent<SkillManager>();
  ASSERT_NE(manager, nullptr);
  // The instantiated manager has also become the one that Instance returns for this device.
  EXPECT_EQ(SkillManager::Instance(device), manager);
  // Two skills, not the 19 of the shipped file, prove that the named record was read. Their order
  // in the file is their index, so Power Shot is 0.
  ASSERT_EQ(manager->Skills.size(), 2u);
  EXPECT_EQ(manager->Skills[1]->Name, "Second Wind");
  EXPECT_EQ(manager->GetSkillIndex("Power Shot"), 0);

  // A reference to a missing record fails the whole instantiation: the result is null, not an
  // object with an empty manager, and LastError gives the path down to the asset key.
  EXPECT_EQ(device.Content().Instantiate("templates/BadSkills"), nullptr);
  EXPECT_NE(device.Content().LastError().find(
                "templates/BadSkills.json: /root/components/0/SkillsRecord/asset: asset "
                "'records/none' not found"),
            std::string::npos)
      << device.Content().LastError();
  device.Log().SetWriter({});
}
