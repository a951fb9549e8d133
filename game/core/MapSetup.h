#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tamo::engine {
class ContentLoader;
}

namespace tamo {

// One authored set of map pieces, a record file (records/...json) of template addresses:
//   {"Parent": "templates/MapRoot", "floors": ["templates/Floor"], "walls": [...],
//    "spawnPoints": [...], "other": [...]}
// Each entry is an address text, {"asset": address}, or null (an empty slot, skipped when
// the map is built). "Parent" may be null or left out: such a setup builds nothing.
struct MapSetup {
  std::string Parent;
  std::vector<std::string> floors;
  std::vector<std::string> walls;
  std::vector<std::string> spawnPoints;
  std::vector<std::string> other;

  // Reads a setup from a parsed record; false with a message naming `address` and the
  // bad entry.
  static bool FromRecord(const nlohmann::json& record, const std::string& address, MapSetup& out,
                         std::string& error);
  // Loads the record at `address` through the content loader; nothing (and the message)
  // when the record is missing or bad.
  static std::optional<MapSetup> Load(engine::ContentLoader& content, const std::string& address,
                                      std::string& error);
};

}  // namespace tamo
