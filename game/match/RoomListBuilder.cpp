/*
 * Turns slots of interchangeable scene assets into a sequence of scene names. FromJson reads the
 * slots and hands them to FromSlots, which stores each asset and its parsed name at the same index
 * of two parallel containers. GetRoomList draws an index per slot and reads the name there, so an
 * edit must keep both containers in step. The index stays in the slot, and a later call without a
 * reset repeats the draw.
 */
#include "game/match/RoomListBuilder.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/content/RecordReader.h"
#include "engine/core/Random.h"
#include "game/core/Debug.h"

namespace tamo {

std::string RoomList::GetRoom(bool resetRandomChoise, engine::Random& random) {
  if (_rooms.empty()) return {};
  // A kept index is also redrawn when it no longer fits, such as 2 after the slot shrank to two
  // rooms.
  if (resetRandomChoise || _randomSelection < 0 || _randomSelection >= static_cast<int>(_rooms.size()))
    _randomSelection = random.Range(0, static_cast<int>(_rooms.size()));
  return _rooms[static_cast<std::size_t>(_randomSelection)].roomAsset;
}

std::vector<std::string> RoomListBuilder::GetRoomList(bool resetRandomChoise, bool /*debug*/,
                                                      engine::Random& random) {
  std::vector<std::string> names;
  if (_roomListContainer.size() != _roomStringListContainer.size()) {
    Debug::LogError("Room list data not saved!");
    return {};
  }
  for (std::size_t i = 0; i < _roomListContainer.size(); ++i) {
    RoomList& slot = _roomListContainer[i];
    const std::vector<std::string>& slotNames = _roomStringListContainer[i]._rooms;
    if (slot._rooms.size() != slotNames.size()) {
      Debug::LogError("Room list data not saved!");
      return {};
    }
    std::string name;
    if (!slot._rooms.empty()) {
      // Called for the _randomSelection it leaves behind; the returned asset is dropped, since the
      // name comes from the parallel list.
      slot.GetRoom(resetRandomChoise, random);
      name = slotNames[static_cast<std::size_t>(slot._randomSelection)];
    }
    if (name.empty()) {
      Debug::LogError(fmt::format("Room {0} in RoomList is empty", i));
      // Skipping shortens the result: if slot 1 of three is empty, slot 2's name lands at index 1.
      continue;
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::string RoomListBuilder::ParseName(const std::string& assetPath) {
  std::size_t slash = assetPath.find_last_of("/\\");
  std::string file = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
  std::size_t dot = file.find_last_of('.');
  // Only the last extension goes, so "Rooms/Arena.v2.unity" gives "Arena.v2"; a name whose only
  // dot leads it stays whole.
  if (dot != std::string::npos && dot > 0) file.resize(dot);
  return file;
}

bool RoomListBuilder::FromJson(const nlohmann::json& record, RoomListBuilder& out, std::string& error,
                               const std::string& file) {
  // {"slots": [[scene, ...], ...]}: each slot a list of interchangeable scenes.
  struct Record {
    std::vector<std::vector<std::string>> slots;
  };
  engine::RecordReader<Record> reader;
  reader.Field("slots", &Record::slots, true);
  engine::ParseContext ctx = engine::RecordContext(file, nullptr);
  Record read;
  if (!reader.Read(record, ctx, "", read)) {
    error = ctx.Error();
    return false;
  }
  // Assigned only after a successful read, so a failure leaves the caller's list as it was.
  out = FromSlots(read.slots);
  return true;
}

RoomListBuilder RoomListBuilder::FromSlots(const std::vector<std::vector<std::string>>& slots) {
  RoomListBuilder built;
  for (const std::vector<std::string>& slot : slots) {
    RoomList rooms;
    RoomStringList names;
    for (const std::string& asset : slot) {
      rooms._rooms.push_back(RoomItem{asset});
      names._rooms.push_back(ParseName(asset));
    }
    built._roomListContainer.push_back(std::move(rooms));
    built._roomStringListContainer.push_back(std::move(names));
  }
  return built;
}

}  // namespace tamo
