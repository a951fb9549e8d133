/*
 * Checks which start points a network manager holds as rooms load, scenes change, points are
 * destroyed and the register events are raised. A point joins by itself when its scene is the
 * manager's current one; otherwise it waits for an event that carries its scene's name as text.
 * Each point keeps its own registered flag beside the manager's list, and a scene change empties
 * the list without touching the flags. The fixture hosts a match without clients and waits for
 * Room1 before each test.
 */
#include "tests/game/match/NetworkManagerTestSupport.h"

namespace tamo::netmanagertest {
namespace {

using engine::LoadSceneMode;
using Networking::TamoNetworkStartPosition;

// Gives the owners' names in the order of the list, so a failed comparison prints readable text
// instead of pointers.
std::vector<std::string> Names(const std::vector<TamoNetworkStartPosition*>& starts) {
  std::vector<std::string> names;
  for (auto* start : starts) names.push_back(start->Owner().Name());
  return names;
}

class NetworkManagerStartPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.manager->HostGame());
    ASSERT_TRUE(s.HostInStartRoom());
  }
  // The event is triggered inside Do, on the host's side of the session, and two steps follow so
  // that its effects are in place before the caller checks.
  void Raise(const char* eventName, std::any args) {
    host.Do([&] { GameEvent::TriggerEvent(eventName, std::move(args)); });
    s.Step(2);
  }
  // Loads a room on the host only, as a scene that is not the current room.
  void LoadOnTheSide(const std::string& room) {
    // Goes straight to the scene manager rather than through ServerChangeScene, so
    // currentSceneName stays Room1 and the new room's points have no reason to join by themselves.
    host.runtime.Scenes().LoadSceneAsync(room, LoadSceneMode::Additive);
    ASSERT_TRUE(s.StepUntil([&] { return host.HasScene(room); }));
  }

  // The session must be declared before host, because the reference is bound to a device that the
  // session owns.
  Session s{0};
  Device& host = *s.host;
};

TEST_F(NetworkManagerStartPositions, TheCurrentRoomsPointsRegisterWhenItLoads) {
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
  for (auto* start : host.StartsOf("Room1")) EXPECT_TRUE(start->registered());
  // Handed out in turn, as the authored spawn method says.
  std::vector<engine::Vector3> given;
  host.Do([&] {
    // Room1 has two points, so the third request wraps round to the first one again.
    for (int i = 0; i < 3; ++i) given.push_back(host.manager->GetStartPosition()->Position());
  });
  EXPECT_EQ(given, (std::vector<engine::Vector3>{{1, 0, 1}, {1, 0, 2}, {1, 0, 1}}));
}

TEST_F(NetworkManagerStartPositions, AnotherRoomsPointsJoinOnlyOnItsRegisterEventAndLeaveOnItsUnRegister) {
  LoadOnTheSide("Room2");
  auto room2 = host.StartsOf("Room2");
  ASSERT_EQ(room2.size(), 2u);
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));

  // The newcomers are added behind Room1's points, so the expected list keeps Room1 first.
  Raise("Register Start Positions", std::string("Room2"));
  EXPECT_EQ(host.RegisteredStarts(),
            (std::vector<std::string>{"Room1-Start0", "Room1-Start1", "Room2-Start0", "Room2-Start1"}));
  for (auto* start : room2) EXPECT_TRUE(start->registered());

  Raise("UnRegister Start Positions", std::string("Room2"));
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
  for (auto* start : room2) EXPECT_FALSE(start->registered());

  // A name raised as a character string counts as the same text.
  Raise("Register Start Positions", "Room2");
  EXPECT_EQ(host.manager->startPositions().size(), 4u);
  Raise("UnRegister Start Positions", std::string_view("Room2"));
  EXPECT_EQ(host.manager->startPositions().size(), 2u);
}

// An event argument that must move no point, whether for its type, its lack of text or the scene
// it names.
struct ArgumentCase {
  const char* name;
  std::any args;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because the fixture is already a Test;
// TestWithParam would bring in that base a second time.
class NetworkManagerStartPositionArguments : public NetworkManagerStartPositions,
                                             public ::testing::WithParamInterface<ArgumentCase> {};

// Each round guards one direction: after the register event Room2's waiting points would show up
// if the argument were wrongly accepted, and after the unregister event Room1's points would be
// missing.
TEST_P(NetworkManagerStartPositionArguments, OnlyTheTextOfTheirOwnSceneMovesThem) {
  LoadOnTheSide("Room2");
  Raise("Register Start Positions", GetParam().args);
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
  Raise("UnRegister Start Positions", GetParam().args);
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
  for (auto* start : host.StartsOf("Room1")) EXPECT_TRUE(start->registered());
}

INSTANTIATE_TEST_SUITE_P(
    Ignored, NetworkManagerStartPositionArguments,
    ::testing::Values(ArgumentCase{"Nothing", std::any()}, ArgumentCase{"EmptyText", std::any(std::string())},
                      ArgumentCase{"AnotherScene", std::any(std::string("Room3"))},
                      ArgumentCase{"NotText", std::any(2)},
                      ArgumentCase{"NullCharPointer", std::any(static_cast<const char*>(nullptr))}),
    [](const ::testing::TestParamInfo<ArgumentCase>& param) { return std::string(param.param.name); });

// ServerToNextRoom loads on top, so Room1 stays loaded and the pointers taken here remain usable
// after the change.
TEST_F(NetworkManagerStartPositions, ASceneChangeEmptiesTheListAndTheNewRoomFillsIt) {
  auto room1 = host.StartsOf("Room1");
  s.ServerToNextRoom();
  EXPECT_TRUE(host.manager->startPositions().empty());
  ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount("Room2") == 1; }));
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room2-Start0", "Room2-Start1"}));
  // The old room's points still think they are in: only their own event clears them.
  for (auto* start : room1) EXPECT_TRUE(start->registered());
  Raise("UnRegister Start Positions", std::string("Room1"));
  for (auto* start : room1) EXPECT_FALSE(start->registered());
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room2-Start0", "Room2-Start1"}));
  // And they can come back when asked.
  Raise("Register Start Positions", std::string("Room1"));
  EXPECT_EQ(Names(host.StartsOf("Room1")), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
  // Two points of Room2 and the two of Room1 that came back.
  EXPECT_EQ(host.manager->startPositions().size(), 4u);
}

// Only the second point of Room1 is left. The unregister event takes it out and the register event
// brings it back, so a destroyed point that still listened would show as an extra entry or a
// logged exception.
TEST_F(NetworkManagerStartPositions, ADestroyedPointLeavesTheListAndStopsListening) {
  auto room1 = host.StartsOf("Room1");
  host.runtime.Destroy(&room1[0]->Owner());
  s.Step(2);
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start1"}));
  Raise("UnRegister Start Positions", std::string("Room1"));
  Raise("Register Start Positions", std::string("Room1"));
  EXPECT_EQ(host.RegisteredStarts(), (std::vector<std::string>{"Room1-Start1"}));
  EXPECT_EQ(host.log.Count(engine::LogType::Exception), 0u);
}

// The client has its own copy of the room, and its points must join the client's manager, not the
// host's.
TEST(NetworkManagerStartPositionsOnClients, ClientsRegisterTheCurrentRoomsPointsWithTheirOwnManager) {
  Session s(1);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  EXPECT_EQ(s.clients[0]->RegisteredStarts(), (std::vector<std::string>{"Room1-Start0", "Room1-Start1"}));
}

}  // namespace
}  // namespace tamo::netmanagertest
