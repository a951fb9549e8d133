#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/Weapon.h"

namespace tamo::engine {
class ContentLoader;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The weapon records of one file: {"weapons": [{"ID": "Pistol", "Name": ..., ...}, ...]}.
// Every field of Weapon may be given under its member name; left-out fields keep the
// defaults of Weapon, "ID" is required and unique. Unknown fields, wrong value kinds and
// out-of-range numbers are errors naming the file and the JSON path.
class WeaponRecords {
 public:
  static constexpr std::string_view DefaultAddress = "records/weapons";

  // Checks and reads a parsed record file; nothing (and the message) on the first error.
  static bool FromJson(const nlohmann::json& record, const std::string& file,
                       std::vector<std::shared_ptr<Weapon>>& out, std::string& error);
  // Loads fresh records from content ("records/weapons" -> records/weapons.json); also
  // checks that every BulletTemplate names existing content.
  static bool Load(engine::ContentLoader& content, const std::string& address,
                   std::vector<std::shared_ptr<Weapon>>& out, std::string& error);

  // The device's shared record with that ID from the file at `address`, read once per
  // device; null (with an error logged once per file) when the file is bad, or when no
  // record has the ID.
  static std::shared_ptr<Weapon> Find(engine::Runtime& runtime, std::string_view id,
                                      std::string_view address = DefaultAddress);
  // Every shared record of that file on the device, in file order (empty when bad).
  static const std::vector<std::shared_ptr<Weapon>>& All(engine::Runtime& runtime,
                                                         std::string_view address = DefaultAddress);
};

}  // namespace tamo
