/*
 * Turns a folder of scene files into the ordered room list. A file's name gives its slot, a scene
 * with a room's name is read and checked for a start position, and the paths are grouped by slot.
 * The groups must then number 1, 2, 3 and so on before they reach the caller, who can have them
 * shaped into the JSON record. The first fault ends the scan with a message.
 */
#include "tools/roomgen/RoomListAuthoring.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "tools/common/TextFiles.h"

namespace tamo::roomgen {

namespace fs = std::filesystem;

namespace {

// Walks the object tree with its own stack instead of recursion. The stacked pointers refer into
// `scene`, so it must stay unchanged during the walk.
bool HoldsAStartPosition(const nlohmann::json& scene) {
  const auto objects = scene.is_object() ? scene.find("objects") : scene.end();
  if (objects == scene.end() || !objects->is_array()) return false;
  // Start positions may sit anywhere in the tree.
  std::vector<const nlohmann::json*> open;
  for (const nlohmann::json& object : *objects) open.push_back(&object);
  while (!open.empty()) {
    const nlohmann::json& object = *open.back();
    open.pop_back();
    if (!object.is_object()) continue;
    if (auto components = object.find("components"); components != object.end() && components->is_array())
      for (const nlohmann::json& component : *components)
        if (component.is_object() && component.value("type", "") == "TamoNetworkStartPosition") return true;
    if (auto children = object.find("children"); children != object.end() && children->is_array())
      for (const nlohmann::json& child : *children) open.push_back(&child);
  }
  return false;
}

}  // namespace

int SlotOfRoomScene(const std::string& fileName) {
  // Room<digits>_<label>.json
  constexpr std::string_view prefix = "Room", suffix = ".json";
  if (fileName.size() <= prefix.size() + suffix.size() || fileName.rfind(prefix, 0) != 0 ||
      fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
    return 0;
  std::size_t at = prefix.size();
  int slot = 0;
  // Stopping at 1000 keeps a long run of digits from overflowing the int. Room03_b.json leaves
  // with slot 3 and `at` on the underscore; Room1000_b.json leaves with 1000 and is refused below.
  while (at < fileName.size() && std::isdigit(static_cast<unsigned char>(fileName[at])) && slot < 1000)
    slot = slot * 10 + (fileName[at++] - '0');
  const std::size_t labelEnd = fileName.size() - suffix.size();
  if (at == prefix.size() || slot >= 1000 || at >= labelEnd || fileName[at] != '_' || at + 1 == labelEnd)
    return 0;
  return slot;
}

bool ScanRoomScenes(const fs::path& content, RoomListScan& scan, std::string& error) {
  const fs::path folder = content / "scenes";
  std::error_code ec;
  fs::directory_iterator files(folder, ec);
  if (ec) {
    error = folder.string() + ": cannot list (" + ec.message() + ")";
    return false;
  }
  std::map<int, std::vector<std::string>> bySlot;
  // A directory lists its files in no fixed order. The map sorts the slots and the later sort
  // orders the rooms within each, so the same files give the same list.
  for (const fs::directory_entry& file : files) {
    const std::string name = file.path().filename().string();
    const int slot = SlotOfRoomScene(name);
    // Other scenes are passed over before they are read, so their content cannot fail the scan.
    if (slot == 0 || !file.is_regular_file()) continue;
    std::string text;
    if (!tools::ReadText(file.path(), text, error)) return false;
    const nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
    if (scene.is_discarded()) {
      error = "scenes/" + name + ": not valid JSON";
      return false;
    }
    if (!HoldsAStartPosition(scene)) {
      error = "scenes/" + name + ": no TamoNetworkStartPosition, so no player could be placed in it";
      return false;
    }
    bySlot[slot].push_back("scenes/" + name);
  }
  if (bySlot.empty()) {
    error = folder.string() + ": no room scenes (Room<slot>_<label>.json)";
    return false;
  }
  RoomListScan read;
  int expected = 1;
  for (auto& [slot, rooms] : bySlot) {
    // With slots 1, 2 and 4, the third pass expects 3 but meets 4, and slot 3 is reported.
    if (slot != expected) {
      error = "no room scene for slot " + std::to_string(expected) + " (Room" + (expected < 10 ? "0" : "") +
              std::to_string(expected) + "_<label>.json), though slot " + std::to_string(slot) + " has one";
      return false;
    }
    std::sort(rooms.begin(), rooms.end());
    read.slots.push_back(std::move(rooms));
    ++expected;
  }
  // `scan` is assigned only here, so a failed scan leaves the caller's value as it was.
  scan = std::move(read);
  return true;
}

nlohmann::ordered_json RoomListRecord(const RoomListScan& scan) { return {{"slots", scan.slots}}; }

}  // namespace tamo::roomgen
