/*
 * Loads scene files from a scratch folder through a full runtime and checks what arrives in the
 * physics world. The test writes a good and a broken JSON scene, points the runtime's content root
 * at them, registers the physics components, then steps the runtime until each asynchronous load
 * is done. It compares component fields first, then the bodies and colliders behind them, then
 * overlap queries. The broken scene is loaded additively, so the collider count of the first room
 * still stands and shows whether anything was added.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentLoader.h"
#include "engine/physics/PhysicsComponents.h"
#include "tests/engine/physics/SceneFixture.h"

namespace tamo::engine::test {
namespace {

// A content root of its own under the temporary folder, removed afterwards.
class ScratchContent {
 public:
  // The process id and test name keep parallel runs and different tests apart. Outside a running
  // test the info pointer is null, hence the fallback name. Leftovers under the same path go
  // first, so no old scene can be loaded by mistake.
  ScratchContent() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    _root = std::filesystem::temp_directory_path() /
            ("tamo-physcene-" + std::to_string(getpid()) + "-" + (info ? info->name() : "x"));
    std::filesystem::remove_all(_root);
    std::filesystem::create_directories(_root / "scenes");
  }
  // The error_code overload does not throw when the removal fails. An exception leaving a
  // destructor would end the whole test program.
  ~ScratchContent() {
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
  }
  ScratchContent(const ScratchContent&) = delete;
  ScratchContent& operator=(const ScratchContent&) = delete;

  // The temporary stream closes at the end of the statement, so the file is complete on return.
  // The folder in the relative path must exist already, because ofstream creates no directories.
  void Write(const std::string& relative, const std::string& text) const { std::ofstream(_root / relative) << text; }
  const std::filesystem::path& Root() const { return _root; }

 private:
  std::filesystem::path _root;
};

// One object for each body type: a plain Rigidbody, a kinematic one, and a trigger box with no
// Rigidbody at all.
constexpr const char* kRoom = R"({
  "objects": [
    {"name": "Player", "tag": "Player", "position": [0, 0, 0], "components": [
      {"type": "Rigidbody", "linearDamping": 0, "fixedRotation": true, "continuous": true},
      {"type": "SphereCollider", "radius": 0.4, "center": [0, 0, 0]}]},
    {"name": "Enemy", "tag": "Enemy", "layer": 2, "position": [2, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true},
      {"type": "BoxCollider", "size": [1, 1, 2], "center": [0.5, 0, 0]}]},
    {"name": "MatchEnd", "tag": "MatchEndTrigger", "position": [0, 0, 5], "components": [
      {"type": "BoxCollider", "size": [3, 1, 1], "isTrigger": true}]}
  ]
})";

TEST(ScenePhysicsContentTest, SceneWithCollidersLoadsIntoTheWorld) {
  ScratchContent content;
  content.Write("scenes/PhysicsRoom.json", kRoom);
  content.Write("scenes/BadCollider.json",
                R"({"objects": [{"name": "Wall", "components": [{"type": "BoxCollider", "size": "big"}]}]})");
  // The content folder is declared before the runtime, so it is destroyed after it.
  RuntimeConfig config;
  config.contentRoot = content.Root();
  Runtime runtime(config);
  Runtime::Scope scope(runtime);
  LogCapture log(runtime.Log());
  RegisterPhysicsComponents(runtime.Content().Types());

  auto load = runtime.Scenes().LoadSceneAsync("PhysicsRoom", LoadSceneMode::Single);
  // Loading advances only as the runtime is stepped here. The bound of ten frames turns a stuck
  // load into a failed assertion instead of an endless loop.
  for (int i = 0; i < 10 && !load->IsDone(); ++i) runtime.Step(kFrame);
  ASSERT_TRUE(load->IsDone());
  ASSERT_FALSE(load->Failed()) << load->Error();

  SceneObject* player = runtime.FindObjectByName("Player");
  SceneObject* enemy = runtime.FindObjectByName("Enemy");
  SceneObject* volume = runtime.FindObjectByName("MatchEnd");
  ASSERT_TRUE(player && enemy && volume);
  auto* body = player->GetComponent<Rigidbody>();
  auto* sphere = player->GetComponent<SphereCollider>();
  auto* box = enemy->GetComponent<BoxCollider>();
  auto* trigger = volume->GetComponent<BoxCollider>();
  ASSERT_TRUE(body && sphere && box && trigger);
  EXPECT_TRUE(body->fixedRotation && body->continuous);
  EXPECT_TRUE(enemy->GetComponent<Rigidbody>()->isKinematic);
  EXPECT_FLOAT_EQ(sphere->radius, 0.4f);
  EXPECT_EQ(box->size, (Vector3{1, 1, 2}));
  EXPECT_TRUE(trigger->isTrigger);

  PhysicsWorld& world = PhysicsScene::Of(runtime).World();
  EXPECT_EQ(world.ColliderCount(), 3u);
  EXPECT_EQ(world.GetBodyType(body->PhysicsBody()), BodyType::Dynamic);
  EXPECT_EQ(world.GetBodyType(enemy->GetComponent<Rigidbody>()->PhysicsBody()), BodyType::Kinematic);
  // This object has no Rigidbody to ask, so its body is found through the collider.
  EXPECT_EQ(world.GetBodyType(world.ColliderBody(trigger->PhysicsCollider())), BodyType::Static);
  EXPECT_EQ(world.GetCollider(box->PhysicsCollider())->layer, 2);
  EXPECT_TRUE(world.GetCollider(trigger->PhysicsCollider())->isTrigger);
  // The box's centre is offset half a unit: it reaches from 2 to 3.
  EXPECT_EQ(PhysicsScene::Of(runtime).OverlapSphere({2.9f, 0, 0}, 0.05f), std::vector<Collider*>{box});
  // This sphere reaches x 1.95, just short of the box's side at 2. Without the offset the box
  // would span 1.5 to 2.5 and be hit. At z 0.9 the query lies within the box's half depth of 1, so
  // x alone decides.
  EXPECT_TRUE(PhysicsScene::Of(runtime).OverlapSphere({1.9f, 0, 0.9f}, 0.05f).empty());

  // A collider field of the wrong kind is reported by name and builds nothing.
  auto bad = runtime.Scenes().LoadSceneAsync("BadCollider", LoadSceneMode::Additive);
  for (int i = 0; i < 10 && !bad->IsDone(); ++i) runtime.Step(kFrame);
  EXPECT_TRUE(bad->Failed());
  EXPECT_NE(bad->Error().find("size"), std::string::npos) << bad->Error();
  EXPECT_EQ(world.ColliderCount(), 3u);
}

}  // namespace
}  // namespace tamo::engine::test
