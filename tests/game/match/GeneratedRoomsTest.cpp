#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "game/core/SceneRootMove.h"
#include "game/match/Barrier.h"
#include "game/match/RoomListBuilder.h"
#include "tests/game/match/RoomSceneChecks.h"

namespace tamo {
namespace {

const std::filesystem::path ContentRoot = TAMO_SOURCE_DIR "/content";

// The shipped room list's slots, as scene names.
std::vector<std::vector<std::string>> ShippedSlots() {
  std::ifstream in(ContentRoot / "records" / "rooms.json");
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  RoomListBuilder list;
  std::string error;
  if (record.is_discarded() || !RoomListBuilder::FromJson(record, list, error)) return {};
  std::vector<std::vector<std::string>> slots;
  for (const RoomStringList& names : list._roomStringListContainer) slots.push_back(names._rooms);
  return slots;
}

std::vector<std::string> ShippedRooms() {
  std::vector<std::string> rooms;
  for (const auto& slot : ShippedSlots()) rooms.insert(rooms.end(), slot.begin(), slot.end());
  return rooms;
}

class ShippedRoom : public ::testing::TestWithParam<std::string> {
 protected:
  roomtest::RoomDevice device{ContentRoot};
};

// Everything a match needs of a room: its mesh under every start, every start reachable
// from every other, the exit's trigger and every enemy within reach, the closed barrier
// and the marker the camera follows.
TEST_P(ShippedRoom, PlacesEveryPlayerOnOneWalkableFloor) {
  std::string error;
  const engine::Scene* scene = device.Load(GetParam(), error);
  ASSERT_NE(scene, nullptr) << error;
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
  ASSERT_TRUE(device.Nav().HasMesh(scene->id));

  const std::vector<engine::Vector3> starts = device.StartPositions();
  ASSERT_EQ(starts.size(), 8u);
  for (std::size_t i = 0; i < starts.size(); ++i)
    for (std::size_t j = i + 1; j < starts.size(); ++j)
      EXPECT_EQ(device.WalkProblem(*scene, starts[i], starts[j]), "");

  engine::SceneObject* matchEnd = device.runtime.FindWithTag("MatchEndTrigger");
  ASSERT_NE(matchEnd, nullptr);
  EXPECT_TRUE(matchEnd->GetComponent<engine::Collider>()->isTrigger);
  EXPECT_EQ(device.WalkProblem(*scene, starts[0], matchEnd->GetTransform().Position()), "");
  for (const char* placed : {"Enemy ", "Swarm Spawn "})
    for (engine::SceneObject* object : device.RootsNamed(*scene, placed))
      EXPECT_EQ(device.WalkProblem(*scene, starts[0], object->GetTransform().Position()), "")
          << object->Name();

  engine::Runtime::Scope scope(device.runtime);
  Barrier* barrier = Barrier::GetInstance(GetParam());
  ASSERT_NE(barrier, nullptr);
  ASSERT_TRUE(barrier->topBarrier);
  EXPECT_TRUE(barrier->topBarrier->ActiveSelf());
  EXPECT_NE(barrier->topBarrier->GetComponent<engine::Collider>(), nullptr);
  SceneRootMove* marker = SceneRootMove::GetInstance(GetParam());
  ASSERT_NE(marker, nullptr);
  // The exit is the gap in the north wall, straight ahead of the starts on the camera's line.
  const engine::Vector3 exit = barrier->topBarrier->GetTransform().Position();
  EXPECT_NEAR(exit.x, marker->GetTransform().Position().x, 0.01f);
  EXPECT_GT(exit.z, matchEnd->GetTransform().Position().z);
  const std::optional<engine::NavMeshHit> past = device.Nav().Locate({exit.x, 0, exit.z + 1});
  EXPECT_TRUE(!past || past->position.z < exit.z) << "nothing walkable past the exit";
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedRoom, ::testing::ValuesIn(ShippedRooms()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// Rooms stay loaded as the players move on, so the rooms of different slots must never
// share ground; the alternatives of one slot may, as only one of them is drawn.
TEST(ShippedRoomList, StartsInTheStartRoomEndsWithTheBossAndKeepsSlotsApart) {
  const std::vector<std::vector<std::string>> slots = ShippedSlots();
  ASSERT_GE(slots.size(), 3u);
  EXPECT_EQ(slots.front(), std::vector<std::string>{"Room01_Start"});
  EXPECT_EQ(slots.back(), std::vector<std::string>{"Room10_Boss"});
  std::size_t fights = 0, choices = 0;
  for (std::size_t i = 1; i + 1 < slots.size(); ++i) {
    fights += slots[i].size();
    choices += slots[i].size() > 1 ? 1 : 0;
  }
  EXPECT_GE(fights, 12u);
  EXPECT_GE(choices, 1u);

  roomtest::RoomDevice device(ContentRoot);
  struct Span {
    float min, max;
  };
  std::vector<std::vector<Span>> spans(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i)
    for (const std::string& room : slots[i]) {
      std::string error;
      ASSERT_NE(device.Load(room, error), nullptr) << room << ": " << error;
      engine::SceneObject* floor = device.runtime.FindObjectByName("Floor");
      ASSERT_NE(floor, nullptr) << room;
      const float x = floor->GetTransform().Position().x, half = floor->GetTransform().LocalScale().x / 2;
      spans[i].push_back({x - half, x + half});
    }
  for (std::size_t i = 0; i < slots.size(); ++i)
    for (std::size_t j = i + 1; j < slots.size(); ++j)
      for (const Span& a : spans[i])
        for (const Span& b : spans[j])
          EXPECT_TRUE(a.max < b.min || b.max < a.min) << "slots " << i + 1 << ", " << j + 1;
}

}  // namespace
}  // namespace tamo
