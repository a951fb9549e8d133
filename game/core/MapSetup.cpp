#include "game/core/MapSetup.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/content/ContentLoader.h"

namespace tamo {

namespace {

// One template slot: an address, {"asset": address}, or null (empty).
bool ReadSlot(const nlohmann::json& json, const std::string& where, std::string& out, std::string& error) {
  if (json.is_null()) {
    out.clear();
    return true;
  }
  const nlohmann::json* text = &json;
  if (json.is_object()) {
    auto asset = json.find("asset");
    if (asset == json.end() || json.size() != 1) {
      error = where + ": expected a template address, {\"asset\": address} or null";
      return false;
    }
    text = &*asset;
  }
  if (!text->is_string()) {
    error = where + ": expected a template address, got " + std::string(text->type_name());
    return false;
  }
  std::string address = text->get<std::string>();
  if (!engine::IsValidAddress(address)) {
    error = where + ": '" + address + "' is not a valid content address";
    return false;
  }
  out = std::move(address);
  return true;
}

}  // namespace

bool MapSetup::FromRecord(const nlohmann::json& record, const std::string& address, MapSetup& out,
                          std::string& error) {
  if (!record.is_object()) {
    error = "map setup " + address + ": expected an object";
    return false;
  }
  MapSetup setup;
  const std::array<std::pair<std::string_view, std::vector<std::string>*>, 4> lists{{
      {"floors", &setup.floors},
      {"walls", &setup.walls},
      {"spawnPoints", &setup.spawnPoints},
      {"other", &setup.other},
  }};
  for (const auto& [key, value] : record.items()) {
    bool known = key == "Parent";
    for (const auto& list : lists) known = known || key == list.first;
    if (!known) {
      error = "map setup " + address + ": unknown field '" + key + "'";
      return false;
    }
  }
  if (auto parent = record.find("Parent"); parent != record.end())
    if (!ReadSlot(*parent, "map setup " + address + " Parent", setup.Parent, error)) return false;
  for (const auto& [key, target] : lists) {
    auto found = record.find(key);
    if (found == record.end() || found->is_null()) continue;
    std::string where = "map setup " + address + " " + std::string(key);
    if (!found->is_array()) {
      error = where + ": expected an array, got " + std::string(found->type_name());
      return false;
    }
    for (size_t i = 0; i < found->size(); ++i) {
      std::string slot;
      if (!ReadSlot((*found)[i], where + "[" + std::to_string(i) + "]", slot, error)) return false;
      target->push_back(std::move(slot));
    }
  }
  out = std::move(setup);
  return true;
}

std::optional<MapSetup> MapSetup::Load(engine::ContentLoader& content, const std::string& address,
                                       std::string& error) {
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    error = "map setup " + address + " could not be read: " + content.LastError();
    return std::nullopt;
  }
  MapSetup setup;
  if (!FromRecord(*record, address, setup, error)) return std::nullopt;
  return setup;
}

}  // namespace tamo
