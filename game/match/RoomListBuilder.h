#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tamo::engine {
class Random;
}  // namespace tamo::engine

namespace tamo {

// One room of a slot: the scene asset it was authored from (kept for diagnostics).
struct RoomItem {
  std::string roomAsset;
};

// One position in the room sequence with its interchangeable alternatives.
struct RoomList {
  int _randomSelection = -1;  // the drawn alternative, -1 until a draw
  std::vector<RoomItem> _rooms;

  // Draws the slot's alternative if asked to or not drawn yet; the drawn room's scene
  // reference, or empty text for a slot without alternatives.
  std::string GetRoom(bool resetRandomChoise, engine::Random& random);
};

// The scene names of one slot, parallel to its RoomItems.
struct RoomStringList {
  std::vector<std::string> _rooms;
};

// The authored room list: for every position of the sequence one slot of alternatives
// and, in parallel, their scene names. The two containers are filled together by the
// authoring tool; when they disagree the list counts as not saved.
class RoomListBuilder {
 public:
  std::vector<RoomList> _roomListContainer;
  std::vector<RoomStringList> _roomStringListContainer;

  // The drawn sequence of scene names. A slot without a usable name is logged and left
  // out; parallel lists that disagree give an empty list. `debug` is not used.
  std::vector<std::string> GetRoomList(bool resetRandomChoise, bool debug, engine::Random& random);

  // Fills the lists from a record: {"slots": [["SceneA", "SceneB"], ["SceneC"], ...]},
  // each entry a scene name or an asset path (its file name without extension is the
  // name). False, with `error` set, if the record has another shape.
  static bool FromJson(const nlohmann::json& record, RoomListBuilder& out, std::string& error,
                       const std::string& file = "room list");
  // The file name of a scene asset without folder and extension.
  static std::string ParseName(const std::string& assetPath);
  // A list of one-alternative-or-more slots from plain scene names (tools and tests).
  static RoomListBuilder FromSlots(const std::vector<std::vector<std::string>>& slots);
};

}  // namespace tamo
