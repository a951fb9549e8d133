/*
 * Writes a finished room layout as JSON in two forms: the scene with its objects, and the plain
 * boxes from which the navmesh is built. Both read the same RoomLayout, so walls, cover and
 * barrier must agree between them, or walking would not match what stands in the room. Small
 * helpers build the repeated shapes and round the coordinates on the way out. A separate writer
 * lays out a one-list document as text with an entry on each line.
 */
#include "tools/roomgen/RoomScene.h"

#include <cmath>
#include <iterator>
#include <string>

namespace tamo::roomgen {

using json = nlohmann::ordered_json;

namespace {

// Positions are authored in centimetres at most: rounding keeps the files short and the
// same on every machine.
double Round(float value) { return std::round(static_cast<double>(value) * 100.0) / 100.0; }
// Coordinates go through here to be rounded, so 1.2349 is written as 1.23.
json Vec(engine::Vector3 v) { return json::array({Round(v.x), Round(v.y), Round(v.z)}); }

// The size goes into the collider and not into a scale, so the object itself stays unscaled.
json BoxObject(const std::string& id, const std::string& name, const Box& box) {
  return {{"id", id},
          {"name", name},
          {"position", Vec(box.center)},
          {"components", json::array({{{"type", "BoxCollider"}, {"size", Vec(box.size)}}})}};
}

// Builds on BoxObject and relies on its collider being the first component; that is where the
// trigger flag goes.
json Trigger(const std::string& id, const std::string& name, const std::string& tag, const Box& box) {
  json object = BoxObject(id, name, box);
  object["tag"] = tag;
  object["components"][0]["isTrigger"] = true;
  return object;
}

json Instance(const std::string& name, const Placement& placement) {
  return {{"template", placement.templateAddress},
          {"name", name},
          {"position", Vec(placement.position)},
          {"rotation", json::array({0, 180, 0})}};  // facing the players, who come from the south
}

// The scene stores centre and size, the bake wants corners. A centre of (0, 1, 5) with size (4, 2,
// 1) gives min (-2, 0, 4.5) and max (2, 2, 5.5).
json BakeBox(const Box& box) {
  const engine::Vector3 half = box.size * 0.5f;
  return {{"min", Vec(box.center - half)}, {"max", Vec(box.center + half)}};
}

}  // namespace

nlohmann::ordered_json RoomSceneJson(const RoomLayout& room) {
  const std::string& name = room.plan.name;
  json objects = json::array();
  // The asset path is built from the plan's name, so the baked navmesh has to be stored under that
  // same name.
  objects.push_back(
      {{"id", "navmesh"},
       {"name", name + " NavMesh"},
       {"components", json::array({{{"type", "NavMeshData"}, {"blob", {{"asset", "navmesh/" + name}}}}})}});
  objects.push_back({{"id", "root"},
                     {"name", name + " Root"},
                     {"position", Vec(room.origin)},
                     {"components", json::array({{{"type", "SceneRootMove"}}})}});
  // Unlike the walls, the floor gets its extent from its scale: width along x, depth along z, and
  // 1 for the height.
  objects.push_back({{"id", "floor"},
                     {"name", "Floor"},
                     {"position", Vec(room.origin)},
                     {"scale", Vec({room.width, 1, room.depth})}});
  // In the order the layout builds them.
  static const char* const wallIds[] = {"wallSouth", "wallWest", "wallEast", "wallNorthWest",
                                        "wallNorthEast"};
  static const char* const wallNames[] = {"Wall South", "Wall West", "Wall East", "Wall North West",
                                          "Wall North East"};
  // Wall i takes the i-th id and name, so these arrays and the layout's building order must change
  // together. The second bound keeps the index inside the arrays.
  for (std::size_t i = 0; i < room.walls.size() && i < std::size(wallIds); ++i)
    objects.push_back(BoxObject(wallIds[i], wallNames[i], room.walls[i]));
  for (std::size_t i = 0; i < room.cover.size(); ++i)
    objects.push_back(
        BoxObject("cover" + std::to_string(i + 1), "Cover " + std::to_string(i + 1), room.cover[i]));

  // The centre is zero because this box becomes a child of the barrier object, which already
  // stands at the barrier's centre. Its id must match the "ref" below, through which the Barrier
  // component finds it.
  json exit = BoxObject("topBarrier", "Top Barrier", {{0, 0, 0}, room.exitBarrier.size});
  objects.push_back(
      {{"id", "barrier"},
       {"name", "Barrier"},
       {"position", Vec(room.exitBarrier.center)},
       {"components", json::array({{{"type", "Barrier"}, {"topBarrier", {{"ref", "topBarrier"}}}}})},
       {"children", json::array({exit})}});

  // Numbering starts at 1, so the first becomes "start1". ScanRoomScenes looks for this component
  // type and refuses a scene without one.
  for (std::size_t i = 0; i < room.starts.size(); ++i)
    objects.push_back({{"id", "start" + std::to_string(i + 1)},
                       {"name", "Start Position " + std::to_string(i + 1)},
                       {"position", Vec(room.starts[i])},
                       {"components", json::array({{{"type", "TamoNetworkStartPosition"}}})}});
  objects.push_back(Trigger("matchEnd", "Match End Trigger", "MatchEndTrigger", room.matchEndTrigger));
  // This trigger is optional in the layout; a room without it gets no object for it.
  if (room.sceneChangeTrigger)
    objects.push_back(
        Trigger("sceneChange", "Scene Change Trigger", "SceneChangeTrigger", *room.sceneChangeTrigger));

  // The room's number on the floor, a few steps in from where the players come in.
  objects.push_back(Instance("Room Number", {std::string(RoomNumberTemplate),
                                             room.origin + engine::Vector3{0, 0, -room.depth * 0.25f}}));
  for (std::size_t i = 0; i < room.enemies.size(); ++i)
    objects.push_back(Instance("Enemy " + std::to_string(i + 1), room.enemies[i]));
  for (std::size_t i = 0; i < room.spawners.size(); ++i)
    objects.push_back(Instance("Swarm Spawn " + std::to_string(i + 1), room.spawners[i]));
  return {{"objects", objects}};
}

// Takes over the blocking boxes without names or ids, since only their extent matters for walking.
nlohmann::ordered_json RoomBakeJson(const RoomLayout& room) {
  const float halfW = room.width / 2, halfD = room.depth / 2;
  json walls = json::array();
  for (const Box& wall : room.walls) walls.push_back(BakeBox(wall));
  walls.push_back(BakeBox(room.exitBarrier));
  for (const Box& cover : room.cover) walls.push_back(BakeBox(cover));
  // Floor corners are x and z pairs, with the height given apart. Only x is shifted by the origin,
  // as slots lie side by side along it: a width of 20 at x = 40 runs from 30 to 50, while z is
  // centred on 0.
  json floor = {{"min", json::array({Round(room.origin.x - halfW), Round(-halfD)})},
                {"max", json::array({Round(room.origin.x + halfW), Round(halfD)})},
                {"y", 0}};
  // The agent radius of 0.4 is two cells of 0.2, so a change to the cell size also changes how
  // finely that margin is resolved.
  return {{"floors", json::array({floor})},
          {"walls", walls},
          {"settings", {{"cellSize", 0.2}, {"cellHeight", 0.2}, {"agentRadius", 0.4}}}};
}

// Writes only the list under `key`, and `at` throws if the document has no such member. The key
// goes into the text unescaped, so it must need no escaping.
std::string OnePerLine(const nlohmann::ordered_json& document, const std::string& key) {
  std::string text = "{\n  \"" + key + "\": [";
  const nlohmann::ordered_json& items = document.at(key);
  // The comma is put before each entry but the first, so none trails after the last and an empty
  // list still gives valid JSON.
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ",\n    " : "\n    ") + items[i].dump();
  return text + "\n  ]\n}\n";
}

}  // namespace tamo::roomgen
