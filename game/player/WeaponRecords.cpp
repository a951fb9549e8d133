/*
 * Turns a JSON list of weapons into shared Weapon objects and keeps one list per address for each
 * runtime. FromJson and Load both go through ReadWeapons, which hands every item to ReadWeapon for
 * its fields and range checks. All calls Load the first time an address is asked for, and Find
 * searches the list All returns. The kept records are handed out as shared pointers, so a change
 * made through one of them is seen by everyone who uses that record.
 */
#include "game/player/WeaponRecords.h"

#include <map>
#include <set>
#include <utility>

#include "engine/content/ContentLoader.h"
#include "engine/content/RecordReader.h"
#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo {

namespace {

// The device's shared weapon records, one list per file, read on first use.
struct WeaponRecordsState {
  // A map entry does not move when others are added, so the references All hands out stay valid
  // while further files are read. std::less<> lets All look an address up by string_view without
  // building a string.
  std::map<std::string, std::vector<std::shared_ptr<Weapon>>, std::less<>> files;
};

// The flag on ID makes it the one required field. A new field of Weapon has to be bound here
// before a file can set it, and if it has a lower limit it also needs a row in ReadWeapon.
engine::RecordReader<Weapon> Reader() {
  engine::RecordReader<Weapon> r;
  r.Field("ID", &Weapon::ID, true)
      .Field("Name", &Weapon::Name)
      .Field("BulletTemplate", &Weapon::BulletTemplate)
      .Field("AimRange", &Weapon::AimRange)
      .Field("LifeTime", &Weapon::LifeTime)
      .Field("Accuracy", &Weapon::Accuracy)
      .Field("BulletSpread", &Weapon::BulletSpread)
      .Field("DamagePerBullet", &Weapon::DamagePerBullet)
      .Field("FireRate", &Weapon::FireRate)
      .Field("BulletSpeed", &Weapon::BulletSpeed)
      .Field("BulletsPerShot", &Weapon::BulletsPerShot)
      .Field("ENEMY_AimDuration", &Weapon::ENEMY_AimDuration)
      .Field("ENEMY_ShootDuration", &Weapon::ENEMY_ShootDuration)
      .Field("IsBurst", &Weapon::IsBurst)
      .Field("BulletsPerBurst", &Weapon::BulletsPerBurst)
      .Field("TimeBetweenBursts", &Weapon::TimeBetweenBursts);
  return r;
}

// The range checks run on the filled weapon, so defaults kept for left-out fields are checked as
// well. On failure the weapon may be partly filled and has to be dropped, as ReadWeapons does.
bool ReadWeapon(const engine::RecordReader<Weapon>& reader, const nlohmann::json& item,
                engine::ParseContext& ctx, const std::string& path, Weapon& weapon) {
  if (!reader.Read(item, ctx, path, weapon)) return false;
  if (weapon.ID.empty()) return ctx.Fail(engine::ChildPath(path, "ID"), "must not be empty");
  // A FireRate <= 0 is left as authored: the first shot corrects it in the record.
  const std::pair<std::string_view, double> atLeastZero[] = {
      {"AimRange", weapon.AimRange},
      {"LifeTime", weapon.LifeTime},
      {"Accuracy", weapon.Accuracy},
      {"BulletSpread", weapon.BulletSpread},
      {"DamagePerBullet", weapon.DamagePerBullet},
      {"BulletSpeed", weapon.BulletSpeed},
      {"BulletsPerShot", weapon.BulletsPerShot},
      {"ENEMY_AimDuration", weapon.ENEMY_AimDuration},
      {"ENEMY_ShootDuration", weapon.ENEMY_ShootDuration},
      {"BulletsPerBurst", weapon.BulletsPerBurst},
      {"TimeBetweenBursts", weapon.TimeBetweenBursts},
  };
  // Zero passes and the first value below it ends the read: with AimRange and LifeTime both at -1,
  // only AimRange is reported.
  for (const auto& [field, value] : atLeastZero)
    if (!engine::RequireAtLeast(ctx, path, field, value, 0)) return false;
  // A burst of no shots would end every burst before it fired.
  if (weapon.IsBurst && !engine::RequireAtLeast(ctx, path, "BulletsPerBurst", weapon.BulletsPerBurst, 1))
    return false;
  return true;
}

bool ReadWeapons(const nlohmann::json& record, engine::ParseContext& ctx,
                 std::vector<std::shared_ptr<Weapon>>& out) {
  // Collected apart from the caller's list, so a file whose third weapon is bad leaves that list
  // as it was instead of adding the first two.
  std::vector<std::shared_ptr<Weapon>> weapons;
  std::set<std::string, std::less<>> ids;
  const engine::RecordReader<Weapon> reader = Reader();
  bool ok = engine::ReadRecordList(
      record, ctx, "weapons", [&](const nlohmann::json& item, const std::string& path) {
        // A new object for each item, so a field left out falls back to the default of Weapon and
        // not to the previous item's value.
        auto weapon = std::make_shared<Weapon>();
        if (!ReadWeapon(reader, item, ctx, path, *weapon)) return false;
        // The set lives for one call: an ID may not repeat within a file, but two files may both
        // use it.
        if (!ids.insert(weapon->ID).second)
          return ctx.Fail(engine::ChildPath(path, "ID"),
                          "another weapon already has the ID '" + weapon->ID + "'");
        weapons.push_back(std::move(weapon));
        return true;
      });
  if (!ok) return false;
  out = std::move(weapons);
  return true;
}

}  // namespace

bool WeaponRecords::FromJson(const nlohmann::json& record, const std::string& file,
                             std::vector<std::shared_ptr<Weapon>>& out, std::string& error) {
  // There is no content loader to give here, so checks that look things up in content are left to
  // Load.
  engine::ParseContext ctx = engine::RecordContext(file, nullptr);
  if (ReadWeapons(record, ctx, out)) return true;
  error = ctx.Error();
  return false;
}

bool WeaponRecords::Load(engine::ContentLoader& content, const std::string& address,
                         std::vector<std::shared_ptr<Weapon>>& out, std::string& error) {
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    error = content.LastError();
    return false;
  }
  engine::ParseContext ctx = engine::RecordContext(engine::RecordFile(content, address), &content);
  if (ReadWeapons(*record, ctx, out)) return true;
  error = ctx.Error();
  return false;
}

std::shared_ptr<Weapon> WeaponRecords::Find(engine::Runtime& runtime, std::string_view id,
                                            std::string_view address) {
  // An empty id finds nothing, because ReadWeapon lets no record with an empty ID through.
  for (const auto& weapon : All(runtime, address))
    if (weapon->ID == id) return weapon;
  return nullptr;
}

const std::vector<std::shared_ptr<Weapon>>& WeaponRecords::All(engine::Runtime& runtime,
                                                               std::string_view address) {
  WeaponRecordsState& state = runtime.GetServices().Get<WeaponRecordsState>();
  // An address counts as known even when its list is empty, which is what keeps a bad file from
  // being read and logged again.
  if (auto known = state.files.find(address); known != state.files.end()) return known->second;
  // A bad file is reported once and then reads as empty.
  std::vector<std::shared_ptr<Weapon>>& weapons = state.files[std::string(address)];
  std::string error;
  if (!Load(runtime.Content(), std::string(address), weapons, error)) {
    Debug::LogError(runtime, "Weapon records could not be read: " + error);
  }
  return weapons;
}

}  // namespace tamo
