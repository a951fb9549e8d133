#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestRooms.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine::test {

inline constexpr double kFrame = 1.0 / 30;

inline std::filesystem::path NavigationFixtures() {
  return std::filesystem::path(TAMO_FIXTURES_DIR) / "navigation";
}

// A device on the navigation fixtures, with the navigation components registered, its
// log captured, and a "Main" scene (where objects made in code go) loaded first.
class SceneNavigationTest : public ::testing::Test {
 protected:
  static RuntimeConfig Config() {
    RuntimeConfig config;
    config.contentRoot = NavigationFixtures();
    return config;
  }

  SceneNavigationTest() : runtime(Config()), log(runtime.Log()) {
    RegisterNavigationComponents(runtime.Content().Types());
    main = runtime.Scenes().CreateScene("Main");
  }

  NavigationScene& Nav() { return NavigationScene::Of(runtime); }

  // A room scene made in code whose mesh is the given build.
  SceneId RoomWithMesh(const std::string& name, const NavMeshBuildInput& input) {
    const SceneId scene = runtime.Scenes().CreateScene(name);
    const NavMeshBlob blob = BuildOrFail(input);
    std::string error;
    EXPECT_TRUE(Nav().LoadMesh(scene, blob.bytes, error)) << error;
    return scene;
  }

  // Loads a fixture scene additively and steps until it is built.
  SceneId LoadRoom(const std::string& name) {
    auto op = runtime.Scenes().LoadSceneAsync(name, LoadSceneMode::Additive);
    for (int i = 0; i < 10 && !op->IsDone(); ++i) runtime.Step(kFrame);
    EXPECT_TRUE(op->IsDone() && !op->Failed()) << op->Error();
    const Scene* scene = runtime.Scenes().GetSceneByName(name);
    return scene ? scene->id : 0;
  }

  void UnloadRoom(const std::string& name) {
    auto op = runtime.Scenes().UnloadSceneAsync(name);
    for (int i = 0; i < 10 && !op->IsDone(); ++i) runtime.Step(kFrame);
    EXPECT_TRUE(op->IsDone() && !op->Failed()) << op->Error();
  }

  // An object in the "Main" scene at `position` carrying a new component of type T.
  template <class T>
  T* Spawn(const std::string& name, Vector3 position) {
    runtime.BeginConstruction();  // placed before the agent wakes, as content does
    SceneObject* object = runtime.CreateObject(name);
    object->GetTransform().SetPosition(position);
    T* component = object->AddComponent<T>();
    runtime.EndConstruction();
    return component;
  }

  void Frames(int count) { runtime.StepFrames(count, kFrame); }

  // Steps until `done` holds, at most `seconds` of game time; the frames it took.
  template <class F>
  int FramesUntil(F done, double seconds) {
    int frames = 0;
    for (; frames < static_cast<int>(seconds / kFrame) && !done(); ++frames) runtime.Step(kFrame);
    return frames;
  }

  Runtime runtime;
  LogCapture log;
  SceneId main = 0;
};

}  // namespace tamo::engine::test
