/*
 * Tests the room manager on a single device without a network, and the room-list builder that
 * feeds it. A list holds slots, each with one or more alternatives; OnStartServer draws one name
 * per slot into _SyncRoomList, and the index, the queries and the previous room work from that
 * list. Room numbers count from one. The list and the authored index have to be set before the
 * object wakes, and OnStartServer has to run before rooms can be asked for. One test takes the
 * list and index from content files instead, and the last ones check name parsing and the record
 * format.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"

namespace tamo {
namespace {

using engine::LogCapture;
using engine::Runtime;

// One device with a room manager beside a match manager, not networked: the server side
// is driven by calling its start directly.
class RoomManagerTest : public ::testing::Test {
 protected:
  // Members go in reverse order, so log is destroyed before runtime. Clearing the writer first
  // keeps the runtime from writing to a capture that is gone.
  ~RoomManagerTest() override { runtime.Log().SetWriter({}); }

  // The object stays inactive while it is put together, so the components wake with the list and
  // index already in place. Without withMatch the room manager wakes with no match manager beside
  // it.
  RoomManager* MakeRooms(RoomListBuilder list, int authoredIndex = 1, bool withMatch = true) {
    engine::SceneObject* object = runtime.CreateObject("Managers");
    object->SetActive(false);
    if (withMatch) object->AddComponent<MatchManager>();
    RoomManager* rooms = object->AddComponent<RoomManager>();
    rooms->SetRoomList(std::move(list));
    rooms->SetAuthoredRoomIndex(authoredIndex);
    object->SetActive(true);
    return rooms;
  }
  // The names count from one like the room numbers, so with a count of 5 room 4 is "Room4" and a
  // check can be read without a table.
  RoomManager* StartedRooms(int count) {
    std::vector<std::vector<std::string>> slots;
    for (int i = 1; i <= count; ++i) slots.push_back({"Room" + std::to_string(i)});
    RoomManager* rooms = MakeRooms(RoomListBuilder::FromSlots(slots));
    rooms->OnStartServer();
    return rooms;
  }

  // Must stay the first member, since log and scope are built from it. The seed is fixed so that a
  // test can replay the draws.
  Runtime runtime{[] {
    engine::RuntimeConfig config;
    config.seed = 42;
    return config;
  }()};
  LogCapture log{runtime.Log()};
  Runtime::Scope scope{runtime};
};

TEST_F(RoomManagerTest, DrawsOneAlternativePerSlotFromTheDevicesRandomSource) {
  RoomListBuilder list = RoomListBuilder::FromSlots({{"A1", "A2"}, {"B1"}, {"C1", "C2", "C3"}});
  // The same seed draws the same way: slot by slot, one number per slot.
  engine::Random replay(42);
  int first = replay.Range(0, 2);
  // The result is thrown away, but the call is needed: slot B has one alternative and still uses
  // up a number. Without it the third slot would be compared with the wrong draw.
  replay.Range(0, 1);
  int third = replay.Range(0, 3);
  RoomManager* rooms = MakeRooms(list);
  rooms->OnStartServer();
  ASSERT_TRUE(rooms->Initialized());
  // Draws count from zero and the names from one, so a draw of 2 in the last slot means "C3".
  EXPECT_EQ(rooms->_SyncRoomList.Items(), (std::vector<std::string>{"A" + std::to_string(first + 1), "B1",
                                                                    "C" + std::to_string(third + 1)}));
  EXPECT_EQ(rooms->MaxRooms(), 3);
  EXPECT_EQ(rooms->firstScene.Get(), rooms->_SyncRoomList[0]);
  EXPECT_EQ(rooms->previousRoom.Get(), rooms->_SyncRoomList[0]);  // at the start, the start room itself
  EXPECT_EQ(rooms->RoomListSource()._roomListContainer[0]._randomSelection, first);
}

// The builder keeps the rooms and their names in two parallel lists. The first case drops a whole
// slot from the names, two against one; the second drops one name inside a slot. Either mismatch
// must leave the manager without rooms.
TEST_F(RoomManagerTest, ListsThatDisagreeAreNotSavedAndTheServerGetsNoRooms) {
  RoomListBuilder slotsDiffer = RoomListBuilder::FromSlots({{"A"}, {"B"}});
  slotsDiffer._roomStringListContainer.pop_back();
  RoomListBuilder namesDiffer = RoomListBuilder::FromSlots({{"A"}, {"B1", "B2"}});
  namesDiffer._roomStringListContainer[1]._rooms.pop_back();
  for (RoomListBuilder* list : {&slotsDiffer, &namesDiffer}) {
    // The log is shared by both cases, so it is emptied to let each one count its own messages
    // from zero.
    log.Clear();
    RoomManager* rooms = MakeRooms(*list);
    rooms->OnStartServer();
    EXPECT_EQ(log.Count("Room list data not saved!"), 1u);
    EXPECT_EQ(log.Count("Rooms not found! Can not start server"), 1u);
    EXPECT_FALSE(rooms->Initialized());
    EXPECT_EQ(rooms->MaxRooms(), 0);
    EXPECT_EQ(rooms->GetRoom(1), "");
  }
}

TEST_F(RoomManagerTest, ASlotWithoutANameIsLoggedAndLaterRoomsMoveUp) {
  RoomListBuilder list = RoomListBuilder::FromSlots({{"Start"}, {}, {"Last"}});
  // Added by hand to both lists, so their sizes agree and the list is accepted, but the name that
  // would be drawn is empty.
  list._roomListContainer.push_back(RoomList{-1, {RoomItem{"x"}}});
  list._roomStringListContainer.push_back(RoomStringList{{""}});
  RoomManager* rooms = MakeRooms(list);
  rooms->OnStartServer();
  // The message counts slots from zero: 1 is the slot without alternatives and 3 the one with the
  // empty name. GetRoom below counts from one over the rooms that are left, so "Last" moves from
  // third place to second.
  EXPECT_EQ(log.Count("Room 1 in RoomList is empty"), 1u);
  EXPECT_EQ(log.Count("Room 3 in RoomList is empty"), 1u);
  EXPECT_EQ(rooms->_SyncRoomList.Items(), (std::vector<std::string>{"Start", "Last"}));
  EXPECT_EQ(rooms->GetRoom(2), "Last");
}

// The start index is 1, so four increases reach 5, the last room. The fifth goes back to 1, not 0,
// and previousRoom names the room just left.
TEST_F(RoomManagerTest, TheIndexWrapsFromTheLastRoomToTheFirst) {
  RoomManager* rooms = StartedRooms(5);
  for (int i = 0; i < 4; ++i) rooms->IncreaseRoomIndex();
  ASSERT_EQ(rooms->currentRoomIndex.Get(), 5);
  EXPECT_EQ(rooms->previousRoom.Get(), "Room4");
  rooms->IncreaseRoomIndex();
  EXPECT_EQ(rooms->currentRoomIndex.Get(), 1);
  EXPECT_EQ(rooms->previousRoom.Get(), "Room5");
  EXPECT_EQ(rooms->currentRoom(), "Room1");
}

TEST_F(RoomManagerTest, QueriesOutsideTheListGiveEmptyText) {
  RoomManager* rooms = StartedRooms(5);
  EXPECT_EQ(rooms->GetRoom(0), "");
  EXPECT_EQ(rooms->GetRoom(6), "");
  EXPECT_EQ(rooms->GetRoom(1), rooms->firstScene.Get());
  // An unknown name gives 0, which is no valid room number. An empty list gives -1 instead, as the
  // next test shows.
  EXPECT_EQ(rooms->GetIndex("Nowhere"), 0);
  EXPECT_EQ(rooms->GetIndex("Room1"), 1);
  EXPECT_EQ(rooms->GetIndex("Room5"), 5);
  EXPECT_TRUE(rooms->IsRoomScene("Room3"));
  EXPECT_FALSE(rooms->IsRoomScene("BattleManagers"));

  // Sets the index directly, past the five rooms, which IncreaseRoomIndex would not do because it
  // wraps.
  rooms->currentRoomIndex = 7;
  EXPECT_EQ(rooms->currentRoom(), "");
  EXPECT_EQ(log.Count("Room number 7 not found"), 1u);
  rooms->currentRoomIndex = 0;
  EXPECT_EQ(rooms->currentRoom(), "Room1");  // at or below zero: the first room
}

// OnStartServer is not called, so nothing has been drawn and the synced list is still empty.
TEST_F(RoomManagerTest, AnEmptyListAnswersEmptyAndSaysSo) {
  RoomManager* rooms = MakeRooms(RoomListBuilder{});
  EXPECT_EQ(rooms->currentRoom(), "");
  EXPECT_EQ(log.Count("SyncRoomList is empty!"), 1u);
  EXPECT_EQ(rooms->GetIndex("Room1"), -1);
  EXPECT_EQ(rooms->MaxRooms(), 0);
}

// With authored index 3 the match starts in R3, and previousRoom begins there too. firstScene does
// not follow the start index.
TEST_F(RoomManagerTest, TheAuthoredIndexIsTheStartRoom) {
  RoomManager* rooms = MakeRooms(RoomListBuilder::FromSlots({{"R1"}, {"R2"}, {"R3"}, {"R4"}}), 3);
  rooms->OnStartServer();
  EXPECT_EQ(rooms->debugStartRoomIndex.Get(), 3);
  EXPECT_TRUE(rooms->isStartRoom());
  EXPECT_EQ(rooms->previousRoom.Get(), "R3");
  EXPECT_EQ(rooms->firstScene.Get(), "R1");  // room 1 whatever the start
  rooms->currentRoomIndex = 1;
  EXPECT_FALSE(rooms->isStartRoom());
}

// A room manager without a match manager beside it must not become the instance, even when it is
// the first one made.
TEST_F(RoomManagerTest, OnlyTheManagerBesideTheMatchIsTheDevicesOne) {
  EXPECT_EQ(RoomManager::Instance(), nullptr);
  RoomManager* stray = MakeRooms(RoomListBuilder{}, 1, false);
  EXPECT_EQ(RoomManager::Instance(), nullptr);
  RoomManager* rooms = MakeRooms(RoomListBuilder{});
  EXPECT_EQ(RoomManager::Instance(), rooms);
  EXPECT_EQ(RoomManager::Instance(runtime), rooms);
  runtime.Destroy(&stray->Owner());
  runtime.Destroy(&rooms->Owner());
  // The instance is looked up again only after a step, which lets the two destructions take
  // effect.
  runtime.Step(1.0 / 60.0);
  EXPECT_EQ(RoomManager::Instance(), nullptr);
}

TEST_F(RoomManagerTest, AStartWithoutAnyListSaysTheRoomsAreMissing) {
  RoomManager* rooms = MakeRooms(RoomListBuilder{});
  rooms->OnStartServer();
  EXPECT_EQ(log.Count("Rooms not found! Can not start server"), 1u);
  EXPECT_FALSE(rooms->Initialized());
}

// The authored way: a scene names the room-list record and the start index.
TEST(RoomManagerContent, TheAuthoredRecordIsDrawnWhenTheServerStarts) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("tamo-rooms-" + std::to_string(::getpid()));
  fs::create_directories(root / "records");
  fs::create_directories(root / "scenes");
  std::ofstream(root / "records" / "RoomList.json")
      << R"({"slots": [["scenes/Start.json"], ["scenes/Hall.json"]]})";
  std::ofstream(root / "scenes" / "Managers.json") << R"({"objects": [{"name": "Managers", "components": [
      {"type": "MatchManager"},
      {"type": "RoomManager", "_roomList": "records/RoomList", "currentRoomIndex": 2}]}]})";
  engine::RuntimeConfig config;
  config.contentRoot = root;
  Runtime runtime(config);
  LogCapture log(runtime.Log());
  Runtime::Scope scope(runtime);
  // The scene file names its components by type, so both sets of types have to be registered
  // before the scene is loaded.
  RegisterMatchComponents(runtime.Content().Types());
  RegisterRoomManagerComponents(runtime.Content().Types());
  runtime.Scenes().LoadSceneAsync("Managers", engine::LoadSceneMode::Single);
  // The load is asynchronous, so step until the manager has woken, but give up after ten steps
  // rather than hang.
  for (int i = 0; i < 10 && !RoomManager::Instance(); ++i) runtime.Step(1.0 / 60.0);
  RoomManager* rooms = RoomManager::Instance();
  ASSERT_NE(rooms, nullptr);
  EXPECT_EQ(rooms->currentRoomIndex.Get(), 2);
  EXPECT_EQ(rooms->debugStartRoomIndex.Get(), 2);
  rooms->OnStartServer();
  EXPECT_TRUE(rooms->Initialized());
  EXPECT_EQ(rooms->_SyncRoomList.Items(), (std::vector<std::string>{"Start", "Hall"}));
  // Authored index 2 makes Hall, the second slot, the start room.
  EXPECT_EQ(rooms->previousRoom.Get(), "Hall");
  // There is no fixture to do this here: log is destroyed before runtime, so the writer is cleared
  // by hand.
  runtime.Log().SetWriter({});
  fs::remove_all(root);
}

struct ParseCase {
  const char* name;
  const char* path;
  const char* scene;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class RoomListNames : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RoomListNames, AreTheFileNamesWithoutFolderAndExtension) {
  EXPECT_EQ(RoomListBuilder::ParseName(GetParam().path), GetParam().scene);
}

// Only the last extension is cut, so "Room.v2.json" keeps "Room.v2", and a name that starts with
// its only dot is kept whole. Both kinds of slash end a folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, RoomListNames,
    ::testing::Values(ParseCase{"Plain", "Room1", "Room1"},
                      ParseCase{"Asset", "Assets/Scenes/Rooms/Room_Big.unity", "Room_Big"},
                      ParseCase{"Json", "scenes/Room2.json", "Room2"},
                      ParseCase{"Backslashes", "Scenes\\Room3.json", "Room3"},
                      ParseCase{"DotsInName", "scenes/Room.v2.json", "Room.v2"},
                      ParseCase{"HiddenFile", "scenes/.hidden", ".hidden"}),
    [](const ::testing::TestParamInfo<ParseCase>& param) { return std::string(param.param.name); });

TEST(RoomListRecord, ReadsSlotsOfScenesAndRefusesOtherShapes) {
  RoomListBuilder list;
  std::string error;
  ASSERT_TRUE(RoomListBuilder::FromJson(
      nlohmann::json::parse(R"({"slots": [["scenes/Start.json"], ["scenes/A.json", "B"]]})"), list, error))
      << error;
  ASSERT_EQ(list._roomListContainer.size(), 2u);
  EXPECT_EQ(list._roomListContainer[1]._rooms[0].roomAsset, "scenes/A.json");
  EXPECT_EQ(list._roomStringListContainer[1]._rooms, (std::vector<std::string>{"A", "B"}));
  // Reading a record draws nothing; -1 stands until the server start picks an alternative.
  EXPECT_EQ(list._roomListContainer[1]._randomSelection, -1);

  // In order: not an object, no "slots" key, slots that are not an array, a slot that is a bare
  // string, and a slot with an entry that is not text.
  for (const char* bad :
       {R"([])", R"({"rooms": []})", R"({"slots": {}})", R"({"slots": ["A"]})", R"({"slots": [["A", 3]]})"}) {
    RoomListBuilder kept = list;
    error.clear();
    EXPECT_FALSE(RoomListBuilder::FromJson(nlohmann::json::parse(bad), kept, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(kept._roomListContainer.size(), 2u) << bad;  // a bad record leaves the list alone
  }
}

}  // namespace
}  // namespace tamo
