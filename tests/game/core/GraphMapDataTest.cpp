// A room's path-search graphs replaced from its baked blob.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavigationScene.h"
#include "game/core/GraphMapData.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

// RoomA's floor spans x 0..12, RoomB's x 100..112 (both z 0..12).
const engine::Vector3 InRoomA{2, 0, 2};
const engine::Vector3 InRoomB{102, 0, 2};

// The tests give a room one mesh, let a GraphMapData load another, and then probe a point of each
// floor to see which mesh the room holds.
class GraphMapDataTest : public testing::SceneLoadingTest {
 protected:
  engine::NavigationScene& Navigation() { return engine::NavigationScene::Of(runtime); }

  // Graph data on an object of a room scene made in code; it loads when it starts.
  GraphMapData* MakeGraphs(engine::SceneId scene, const std::string& address) {
    // The address can be set after the component is added, because loading waits for the start in
    // the next frame; callers must step once before they look at the result.
    auto* graphs = runtime.CreateObjectInScene("Graphs", scene)->AddComponent<GraphMapData>();
    graphs->graphData = {address};
    return graphs;
  }
  // Gives the decoded blob of a navmesh record. Failures are only EXPECTed, since a gtest ASSERT
  // cannot be used in a function that returns a value; the caller then gets an empty vector.
  std::vector<std::uint8_t> BlobOf(const std::string& record) {
    const nlohmann::json* json = runtime.Content().LoadRecord(record);
    EXPECT_NE(json, nullptr);
    std::string error;
    auto bytes = engine::FromBase64(json ? json->at("blob").get<std::string>() : "", error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<std::uint8_t>{});
  }
  // True when the room has a mesh with a point near enough to the given one. A mesh alone is not
  // enough: the two probe points lie 100 apart in x, and RoomB's mesh has no answer for the point
  // in RoomA.
  bool Covers(engine::SceneId scene, engine::Vector3 point) {
    engine::NavMesh* mesh = Navigation().MeshOf(scene);
    return mesh && mesh->ClosestPoint(point).has_value();
  }
};

TEST_F(GraphMapDataTest, AuthoredGraphsLoadIntoTheirRoomWhenStarted) {
  LoadDirectly("GraphRoom");
  engine::SceneId room = runtime.Scenes().GetSceneByName("GraphRoom")->id;
  auto* graphs = runtime.FindObjectOfType<GraphMapData>();
  ASSERT_NE(graphs, nullptr);
  EXPECT_EQ(graphs->graphData.address, "navmesh/RoomA");
  StepFrame();
  EXPECT_TRUE(graphs->Loaded()) << graphs->Error();
  EXPECT_TRUE(Covers(room, InRoomA));
  EXPECT_FALSE(GraphMapData::initialized(runtime)) << "nothing marks the package initialized";
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
}

// Both probes are needed: covering RoomB shows the new mesh is in, and no longer covering RoomA
// shows it was swapped in and not added to the old one.
TEST_F(GraphMapDataTest, GraphsReplaceTheRoomsPreviousOnes) {
  struct Case {
    const char* what;
    std::string address;
  };
  // The same field takes either a record that holds the blob as base64 text or the address of the
  // binary file itself.
  const Case cases[] = {{"a navmesh record", "navmesh/RoomB"}, {"a raw blob file", "navmesh/RoomB.tnav"}};
  for (const Case& c : cases) {
    engine::SceneId room = runtime.Scenes().CreateScene(std::string("Room ") + c.what);
    std::string error;
    ASSERT_TRUE(Navigation().LoadMesh(room, BlobOf("navmesh/RoomA"), error)) << error;
    GraphMapData* graphs = MakeGraphs(room, c.address);
    StepFrame();
    EXPECT_TRUE(graphs->Loaded()) << c.what << ": " << graphs->Error();
    EXPECT_TRUE(Covers(room, InRoomB)) << c.what;
    EXPECT_FALSE(Covers(room, InRoomA)) << c.what << ": the old graphs are gone";
  }
}

// In these cases no bytes ever reach the navigation scene, so the mesh the room had stays in use.
// A blob that is read but then refused ends differently, as the next test shows.
TEST_F(GraphMapDataTest, UnreadableDataIsLoggedAndKeepsTheOldGraphs) {
  struct Case {
    std::string address;
    const char* message;
  };
  const Case cases[] = {
      {"navmesh/Nowhere", "graph data 'navmesh/Nowhere' not found"},
      {"../outside", "graph data '../outside' not found"},
      {"navmesh/NoBlob", "missing required key 'blob'"},
      {"navmesh/NotBase64", "graph data 'navmesh/NotBase64'"},
      {"", "no graph data set"},
  };
  for (const Case& c : cases) {
    // Clearing per case lets the count below be exactly one.
    capture.Clear();
    engine::SceneId room = runtime.Scenes().CreateScene("Room " + c.address);
    std::string error;
    ASSERT_TRUE(Navigation().LoadMesh(room, BlobOf("navmesh/RoomA"), error)) << error;
    GraphMapData* graphs = MakeGraphs(room, c.address);
    StepFrame();
    EXPECT_FALSE(graphs->Loaded()) << c.address;
    EXPECT_THAT(graphs->Error(), ::testing::HasSubstr(c.message)) << c.address;
    // The line names the scene, and each case has its own scene name. The empty address gives
    // "Room " with a trailing space, so two spaces stand before "loaded".
    EXPECT_EQ(ErrorsContaining("GraphMapData of scene Room " + c.address + " loaded no graphs"), 1u)
        << c.address;
    EXPECT_TRUE(Covers(room, InRoomA)) << c.address;
  }
}

TEST_F(GraphMapDataTest, RefusedBlobIsLoggedAndLeavesTheRoomWithoutGraphs) {
  engine::SceneId room = runtime.Scenes().CreateScene("Room");
  std::string error;
  ASSERT_TRUE(Navigation().LoadMesh(room, BlobOf("navmesh/RoomA"), error)) << error;
  GraphMapData* graphs = MakeGraphs(room, "navmesh/Corrupt");
  StepFrame();
  EXPECT_FALSE(graphs->Loaded());
  EXPECT_THAT(graphs->Error(), ::testing::HasSubstr("graph data 'navmesh/Corrupt' refused"));
  EXPECT_EQ(ErrorsContaining("GraphMapData of scene Room loaded no graphs"), 1u);
  // A refused blob costs the room its old mesh as well: after the failed load there is none at
  // all, not the RoomA mesh loaded above.
  EXPECT_FALSE(Navigation().HasMesh(room));
}

// No frame is stepped here, so the component never starts and its unset address plays no part;
// only the direct calls to LoadGraphs load anything.
TEST_F(GraphMapDataTest, BlobsGivenInCodeAreCheckedToo) {
  engine::SceneId room = runtime.Scenes().CreateScene("Room");
  auto* graphs = runtime.CreateObjectInScene("Graphs", room)->AddComponent<GraphMapData>();
  std::vector<std::uint8_t> blob = BlobOf("navmesh/RoomA");
  EXPECT_TRUE(graphs->LoadGraphs(blob));
  EXPECT_TRUE(Covers(room, InRoomA));

  // The first half of a valid blob begins correctly and then breaks off, which tests more than the
  // empty one does.
  std::vector<std::uint8_t> truncated(blob.begin(),
                                      blob.begin() + static_cast<std::ptrdiff_t>(blob.size() / 2));
  for (const std::vector<std::uint8_t>& bad : {std::vector<std::uint8_t>{}, truncated}) {
    EXPECT_FALSE(graphs->LoadGraphs(bad));
    // This text has no address in it, unlike the refusal of data loaded by address, because the
    // bytes came straight from the caller.
    EXPECT_THAT(graphs->Error(), ::testing::HasSubstr("graph blob refused"));
  }
}

}  // namespace
}  // namespace tamo
