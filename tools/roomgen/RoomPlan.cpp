#include "tools/roomgen/RoomPlan.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

namespace tamo::roomgen {

namespace {

// A scene name becomes a file name: keep it to plain characters.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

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
  if (seed == room.end() || !seed->is_number_unsigned()) {
    error = at + "/seed: expected a whole number from 0 up";
    return false;
  }
  plan.seed = seed->get<std::uint64_t>();
  return true;
}

}  // namespace

bool ReadPlans(const nlohmann::json& json, std::vector<RoomPlan>& plans, std::string& error) {
  const auto rooms = json.is_object() ? json.find("rooms") : json.end();
  if (!json.is_object() || rooms == json.end() || !rooms->is_array() || json.size() != 1) {
    error = "expected {\"rooms\": [...]} and nothing else";
    return false;
  }
  std::vector<RoomPlan> read;
  std::set<std::string> names;
  for (std::size_t i = 0; i < rooms->size(); ++i) {
    RoomPlan plan;
    const std::string at = "/rooms/" + std::to_string(i);
    if (!ReadRoom((*rooms)[i], at, plan, error)) return false;
    if (!names.insert(plan.name).second) {
      error = at + "/name: another room is already called '" + plan.name + "'";
      return false;
    }
    read.push_back(std::move(plan));
  }
  plans = std::move(read);
  return true;
}

}  // namespace tamo::roomgen
