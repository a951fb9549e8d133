// Building a room's map from one of its authored map setups.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "game/core/LevelManager.h"
#include "game/core/MapSetup.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Maps are built in two ways here. Tests about the pieces call LoadMap directly on a manager that
// has no setups of its own; tests about the choice of a setup fill mapSetups and step a frame, so
// that the manager's start picks and builds.
class LevelManagerTest : public testing::SceneLoadingTest {
 protected:
  // A manager made in code in its own room scene, started in the next frame.
  LevelManager* MakeManager(std::vector<engine::AssetRef> setups, bool randomize = false) {
    // Each call makes a new scene and points room at it. Earlier managers and their maps stay
    // loaded, so a test that calls this in a loop must look at its own parent or expect a count of
    // zero throughout.
    room = runtime.Scenes().CreateScene("Room");
    // The fields are filled inside the construction bracket, so the component has its setups and
    // its flag before construction ends.
    runtime.BeginConstruction();
    auto* manager = runtime.CreateObjectInScene("Level", room)->AddComponent<LevelManager>();
    manager->mapSetups = std::move(setups);
    manager->randomizeOtherRotation = randomize;
    runtime.EndConstruction();
    return manager;
  }
  MapSetup Setup(const std::string& address) {
    std::string error;
    std::optional<MapSetup> setup = MapSetup::Load(runtime.Content(), address, error);
    EXPECT_TRUE(setup) << error;
    // After a failed load the caller gets an empty setup, and the test goes on with its failure
    // already recorded.
    return setup.value_or(MapSetup{});
  }
  // Names of the direct children in hierarchy order, which is what lets a test check the order of
  // building.
  static std::vector<std::string> ChildNames(const engine::SceneObject& parent) {
    std::vector<std::string> names;
    for (engine::Transform* child : parent.GetTransform().Children()) names.push_back(child->Owner().Name());
    return names;
  }
  static std::vector<engine::SceneObject*> Children(const engine::SceneObject& parent,
                                                    const std::string& name) {
    std::vector<engine::SceneObject*> found;
    for (engine::Transform* child : parent.GetTransform().Children())
      if (child->Owner().Name() == name) found.push_back(&child->Owner());
    return found;
  }
  // Looks at root objects only, over all loaded scenes. A map root counts, and so does a piece
  // built without a parent; a piece below a map root does not.
  size_t CountNamed(const std::string& name) {
    size_t count = 0;
    for (const engine::Scene& scene : runtime.Scenes().LoadedScenes())
      for (engine::SceneObject* root : runtime.RootObjects(static_cast<int>(scene.id)))
        if (root->Name() == name) ++count;
    return count;
  }

  engine::SceneId room = 0;
};

// The order is floors, walls, spawn points, then the other pieces: 2 + 1 + 1 + 3 = 7 children for
// Forest. The authored manager's test relies on the same seven.
TEST_F(LevelManagerTest, LoadMapBuildsEveryPresentPieceUnderTheParentInListOrder) {
  LevelManager* manager = MakeManager({});
  engine::SceneObject* parent = manager->LoadMap(Setup("records/maps/Forest"));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Name(), "MapRoot");
  EXPECT_EQ(parent->Scene(), room) << "the map belongs to the manager's room";
  EXPECT_THAT(ChildNames(*parent),
              ElementsAre("Floor", "Floor", "Wall", "SpawnPoint", "Prop", "Prop", "Prop"));
  // Children are checked one by one, since an object made in the wrong scene would show up in its
  // scene even where its name and order are right.
  for (engine::Transform* child : parent->GetTransform().Children())
    EXPECT_EQ(child->Owner().Scene(), room) << child->Owner().Name();
}

TEST_F(LevelManagerTest, OtherPiecesTurnAboutTheVerticalAxisOnlyWhenAsked) {
  for (bool randomize : {false, true}) {
    LevelManager* manager = MakeManager({}, randomize);
    engine::SceneObject* parent = manager->LoadMap(Setup("records/maps/Forest"));
    ASSERT_NE(parent, nullptr);
    std::set<int> angles;
    for (engine::SceneObject* prop : Children(*parent, "Prop")) {
      engine::Vector3 euler = prop->GetTransform().LocalEulerAngles();
      // Angles may come back as 0 to 360, so the upper half is folded to negative values: 300
      // becomes -60 and 270 becomes -90, which fits the range checked below.
      float yaw = euler.y > 180 ? euler.y - 360 : euler.y;
      EXPECT_NEAR(euler.x, 0, 1e-3f);
      EXPECT_NEAR(euler.z, 0, 1e-3f);
      EXPECT_GE(yaw, -90.01f);
      EXPECT_LE(yaw, 90.01f);
      // Kept as whole hundredths of a degree, so 45.678 is stored as 4567. Rounding noise around
      // zero falls to 0, while separate random draws stay distinct.
      angles.insert(static_cast<int>(yaw * 100));
    }
    // The flag concerns the other pieces alone; floors, walls and spawn points keep their angle in
    // both rounds.
    for (const char* fixed : {"Floor", "Wall", "SpawnPoint"})
      for (engine::SceneObject* piece : Children(*parent, fixed))
        EXPECT_NEAR(piece->GetTransform().LocalEulerAngles().y, 0, 1e-3f) << fixed;
    if (randomize)
      EXPECT_EQ(angles.size(), 3u) << "each prop draws its own angle";
    else
      EXPECT_THAT(angles, ElementsAre(0));
  }
}

TEST_F(LevelManagerTest, StartPicksOneSetupWithTheDevicesRandomSource) {
  MakeManager({{"records/maps/Forest"}, {"records/maps/Desert"}});
  StepFrame();
  ASSERT_EQ(CountNamed("MapRoot"), 1u) << "exactly one setup is built";

  // Over many devices both setups come up, and a device repeats its own pick.
  std::set<size_t> picked;
  // Each seed runs twice on a new device. Equal floor counts mean the same setup was picked again,
  // and the set over 16 seeds must hold both counts, 1 and 2, so a choice stuck on one setup
  // fails.
  for (std::uint64_t seed = 1; seed <= 16; ++seed) {
    size_t floors[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      engine::Runtime device(Config(seed));
      // The device must be the current runtime while it is set up and stepped. MakeManager would
      // build in the fixture's runtime, so the manager is put together by hand here.
      engine::Runtime::Scope deviceScope(device);
      InstallGame(device);
      engine::SceneId deviceRoom = device.Scenes().CreateScene("Room");
      device.BeginConstruction();
      auto* manager = device.CreateObjectInScene("Level", deviceRoom)->AddComponent<LevelManager>();
      manager->mapSetups = {{"records/maps/Forest"}, {"records/maps/Desert"}};
      device.EndConstruction();
      device.Step(testing::FrameStep);
      engine::SceneObject* root = device.FindObjectByName("MapRoot");
      ASSERT_NE(root, nullptr);
      // The number of floors stands for the setup, as both maps have a root of the same name.
      floors[run] = Children(*root, "Floor").size();
    }
    EXPECT_EQ(floors[0], floors[1]) << "seed " << seed;
    picked.insert(floors[0]);
  }
  EXPECT_EQ(picked, (std::set<size_t>{1, 2})) << "Desert has one floor, Forest two";
}

// An unset choice and a setup that names no parent are ordinary cases, so they must leave the log
// free of errors too.
TEST_F(LevelManagerTest, NothingIsBuiltWithoutASetupOrAParent) {
  struct Case {
    const char* what;
    std::vector<engine::AssetRef> setups;
  };
  const Case cases[] = {
      {"no setups", {}},
      {"an empty slot", {{""}}},
      {"a setup without a parent", {{"records/maps/NoParent"}}},
  };
  for (const Case& c : cases) {
    capture.Clear();
    MakeManager(c.setups);
    StepFrame();
    // Counting Floor as well catches pieces that were built although there was no parent to hold
    // them; they would be roots of the scene.
    EXPECT_EQ(CountNamed("MapRoot") + CountNamed("Floor"), 0u) << c.what;
    EXPECT_EQ(capture.Count(engine::LogType::Error), 0u) << c.what;
  }
}

// Each record fails as a whole: one bad entry in a list is enough for no map root to appear. This
// differs from a well-formed address that leads to no template, where the rest is still built.
TEST_F(LevelManagerTest, BadSetupRecordsAreLoggedAndBuildNothing) {
  struct Case {
    const char* address;
    const char* message;
  };
  const Case cases[] = {
      {"records/maps/Missing", "map setup records/maps/Missing could not be read"},
      {"records/maps/BadEntry", "map setup records/maps/BadEntry: /walls/0: expected a template address"},
      {"records/maps/BadAddress", "'../outside' is not a valid content address"},
      {"records/maps/UnknownField", "unknown key 'roofs'"},
      {"records/maps/NotAList", "map setup records/maps/NotAList: /other: expected an array"},
  };
  for (const Case& c : cases) {
    capture.Clear();
    MakeManager({{c.address}});
    StepFrame();
    EXPECT_EQ(CountNamed("MapRoot"), 0u) << c.address;
    // At least one, because the message has to appear but other errors may accompany it.
    EXPECT_GE(ErrorsContaining(c.message), 1u) << c.address;
  }
}

TEST_F(LevelManagerTest, MissingPieceIsLoggedAndTheRestIsBuilt) {
  LevelManager* manager = MakeManager({});
  engine::SceneObject* parent = manager->LoadMap(Setup("records/maps/MissingPiece"));
  ASSERT_NE(parent, nullptr);
  // The unknown template leaves no placeholder among the children, only an error that names it.
  EXPECT_THAT(ChildNames(*parent), ElementsAre("Floor"));
  EXPECT_GE(ErrorsContaining("templates/Nothing"), 1u);
}

TEST_F(LevelManagerTest, AuthoredManagerBuildsItsMapInItsRoom) {
  // Level.json lists Forest and an empty slot, so the map is Forest or nothing.
  LoadDirectly("Level");
  auto* manager = runtime.FindObjectOfType<LevelManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->randomizeOtherRotation);
  ASSERT_EQ(manager->mapSetups.size(), 2u);
  EXPECT_EQ(manager->mapSetups[0].address, "records/maps/Forest");
  EXPECT_FALSE(manager->mapSetups[1].IsSet());
  StepFrame();
  // The pick may fall on the empty slot, so a missing map is a valid outcome. If there is one, it
  // must be the full Forest in the manager's own scene.
  if (engine::SceneObject* parent = runtime.FindObjectByName("MapRoot")) {
    EXPECT_EQ(parent->Scene(), runtime.Scenes().GetSceneByName("Level")->id);
    EXPECT_EQ(ChildNames(*parent).size(), 7u);
  }
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
}

// Parsing needs no runtime, so this runs without the fixture. An address may be a plain string or
// an object with the key "asset". A null inside a list keeps its place as an empty string, while a
// null or absent list becomes an empty one.
TEST(MapSetupRecordTest, ReadsAddressesReferencesAndEmptySlots) {
  const auto record = nlohmann::json::parse(R"({
    "Parent": {"asset": "templates/MapRoot"},
    "floors": ["templates/Floor", null],
    "walls": null,
    "other": [{"asset": "templates/Prop"}]
  })");
  MapSetup setup;
  std::string error;
  ASSERT_TRUE(MapSetup::FromRecord(record, "records/maps/Inline", setup, error)) << error;
  EXPECT_EQ(setup.Parent, "templates/MapRoot");
  EXPECT_THAT(setup.floors, ElementsAre("templates/Floor", ""));
  EXPECT_TRUE(setup.walls.empty());
  EXPECT_TRUE(setup.spawnPoints.empty());
  EXPECT_THAT(setup.other, ElementsAre("templates/Prop"));

  // In turn: a record that is not an object, a reference with an extra key, and an address that
  // starts with a slash. Each must be refused with a message that names the record.
  for (const char* bad :
       {R"([])", R"({"Parent": {"asset": "templates/MapRoot", "extra": 1}})", R"({"Parent": "/abs/path"})"}) {
    error.clear();
    EXPECT_FALSE(MapSetup::FromRecord(nlohmann::json::parse(bad), "records/maps/Inline", setup, error))
        << bad;
    EXPECT_THAT(error, HasSubstr("map setup records/maps/Inline")) << bad;
  }
}

}  // namespace
}  // namespace tamo
