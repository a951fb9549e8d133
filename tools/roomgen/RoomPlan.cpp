/*
 * Checks a parsed plan file strictly and turns it into the structures the generator works from.
 * The outer shape is checked first, then the optional templates, then the rooms one by one, each
 * with the JSON path that its error messages start from. Members that are not known are refused,
 * so a misspelt one is reported instead of being ignored. The first fault stops the reading, and
 * the result is handed over only when the whole document has passed.
 */
#include "tools/roomgen/RoomPlan.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

namespace tamo::roomgen {

namespace {

// A scene name becomes a file name: keep it to plain characters.
bool IsPlainName(const std::string& name) {
  // Checked by characters alone, so dots, spaces and path separators are refused along with names
  // longer than 64.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Fills `plan` member by member, so after a failure it may be half filled; the caller then drops
// it. All five members are required, even though RoomPlan has defaults for most of them.
bool ReadRoom(const nlohmann::json& room, const std::string& at, RoomPlan& plan, std::string& error) {
  if (!room.is_object()) {
    error = at + ": expected an object";
    return false;
  }
  for (const auto& [key, value] : room.items())
    if (key != "name" && key != "kind" && key != "slot" && key != "difficulty" && key != "seed") {
      error = at + "/" + key + ": unknown member";
      return false;
    }
  const auto name = room.find("name");
  if (name == room.end() || !name->is_string() || !IsPlainName(name->get<std::string>())) {
    error = at + "/name: expected a name of letters, digits, '_' and '-'";
    return false;
  }
  plan.name = name->get<std::string>();
  const auto kind = room.find("kind");
  const std::string kindText = kind != room.end() && kind->is_string() ? kind->get<std::string>() : "";
  if (kindText == "start")
    plan.kind = RoomKind::Start;
  else if (kindText == "fight")
    plan.kind = RoomKind::Fight;
  else if (kindText == "boss")
    plan.kind = RoomKind::Boss;
  else {
    error = at + "/kind: expected \"start\", \"fight\" or \"boss\"";
    return false;
  }
  const auto slot = room.find("slot");
  // A number written as 3.0 is parsed as floating point and refused, although its value is whole.
  if (slot == room.end() || !slot->is_number_integer() || slot->get<int>() < 1 || slot->get<int>() > 99) {
    error = at + "/slot: expected a whole number from 1 to 99";
    return false;
  }
  plan.slot = slot->get<int>();
  const auto difficulty = room.find("difficulty");
  if (difficulty == room.end() || !difficulty->is_number_integer() || difficulty->get<int>() < 0 ||
      difficulty->get<int>() > 20) {
    error = at + "/difficulty: expected a whole number from 0 to 20";
    return false;
  }
  plan.difficulty = difficulty->get<int>();
  const auto seed = room.find("seed");
  // The parser stores whole numbers without a minus sign as unsigned, so this one test refuses
  // negative numbers, fractions and text while leaving the full 64-bit range open.
  if (seed == room.end() || !seed->is_number_unsigned()) {
    error = at + "/seed: expected a whole number from 0 up";
    return false;
  }
  plan.seed = seed->get<std::uint64_t>();
  return true;
}

// Writes straight into `templates`; members that are left out keep the value they had. An empty
// list of enemies is accepted, but an empty address inside it is not.
bool ReadTemplates(const nlohmann::json& json, EnemySet& templates, std::string& error) {
  auto text = [](const nlohmann::json& value) {
    return value.is_string() && !value.get<std::string>().empty();
  };
  if (!json.is_object()) {
    error = "/templates: expected an object";
    return false;
  }
  for (const auto& [key, value] : json.items()) {
    if (key == "enemies" && value.is_array() && std::all_of(value.begin(), value.end(), text)) {
      templates.enemies = value.get<std::vector<std::string>>();
    } else if ((key == "boss" || key == "spawner") && text(value)) {
      (key == "boss" ? templates.boss : templates.spawner) = value.get<std::string>();
    } else if (key == "extras" && value.is_array()) {
      templates.extras.clear();
      for (std::size_t i = 0; i < value.size(); ++i) {
        const nlohmann::json& extra = value[i];
        const auto address = extra.is_object() ? extra.find("template") : extra.end();
        const auto from = extra.is_object() ? extra.find("from") : extra.end();
        // A size of exactly 2 together with both members found means that there is nothing else in
        // the entry.
        if (!extra.is_object() || extra.size() != 2 || address == extra.end() || !text(*address) ||
            from == extra.end() || !from->is_number_integer() || from->get<int>() < 0 ||
            from->get<int>() > 20) {
          error = "/templates/extras/" + std::to_string(i) +
                  ": expected {\"template\": address, \"from\": a difficulty from 0 to 20}";
          return false;
        }
        templates.extras.push_back({address->get<std::string>(), from->get<int>()});
      }
    } else {
      // A known member lands here when its value has the wrong form, so the message is chosen by
      // key; any other key is an unknown member.
      error = "/templates/" + key +
              (key == "enemies"                    ? ": expected a list of template addresses"
               : key == "boss" || key == "spawner" ? ": expected a template address"
               : key == "extras"                   ? ": expected a list"
                                                   : ": unknown member");
      return false;
    }
  }
  return true;
}

}  // namespace

bool ReadPlanFile(const nlohmann::json& json, PlanFile& plan, std::string& error) {
  const auto rooms = json.is_object() ? json.find("rooms") : json.end();
  // Counts the members that are allowed and present, to compare with the real size. A document
  // with "rooms" and "notes" allows 1 but holds 2, so it is refused.
  const std::size_t members = rooms == json.end() ? 0 : 1 + (json.contains("templates") ? 1 : 0);
  if (!json.is_object() || rooms == json.end() || !rooms->is_array() || json.size() != members) {
    error = "expected {\"templates\": {...}, \"rooms\": [...]} and nothing else";
    return false;
  }
  // Collected apart from `plan`, which therefore stays untouched when a later room turns out to be
  // faulty.
  PlanFile read;
  if (auto templates = json.find("templates"); templates != json.end())
    if (!ReadTemplates(*templates, read.templates, error)) return false;
  std::set<std::string> names;
  for (std::size_t i = 0; i < rooms->size(); ++i) {
    RoomPlan room;
    const std::string at = "/rooms/" + std::to_string(i);
    if (!ReadRoom((*rooms)[i], at, room, error)) return false;
    // Scene and navmesh files are named after the room, so a second room of the same name would
    // claim the same files. Slots may repeat, since a slot can have alternatives.
    if (!names.insert(room.name).second) {
      error = at + "/name: another room is already called '" + room.name + "'";
      return false;
    }
    read.rooms.push_back(std::move(room));
  }
  plan = std::move(read);
  return true;
}

}  // namespace tamo::roomgen
