#pragma once

// The exploder, the fire hydrant and the cardboard box from their shipped templates, on a
// host (and clients) over the in-memory network, with every device's sounds and camera
// shakes recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Colliders.h"
#include "game/audio/SoundPort.h"
#include "game/enemies/Enemy_Cardboardbox.h"
#include "game/enemies/Enemy_Exploder.h"
#include "game/enemies/Enemy_Firehydrant.h"
#include "game/gui/GuiPort.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {

inline constexpr const char* kExploderTemplate = "templates/Enemy_Exploder";
inline constexpr const char* kHydrantTemplate = "templates/Enemy_Firehydrant";
inline constexpr const char* kBoxTemplate = "templates/Enemy_Cardboardbox";

// What one device played and shook.
struct SoundsAndShakes {
  std::vector<std::string> sounds;              // "at <category> <set>" or "listener <category> <set>"
  std::vector<std::pair<float, float>> shakes;  // duration, amount

  void Bind(EnemyDevice& device) {
    device.Do([&] {
      SceneObject* owner = device.owner;
      SoundPort::Bind(
          device.runtime, *owner,
          [this](Audio::SoundsetCategory category, const std::string& set, Vector3, int) {
            sounds.push_back(Key("at", category, set));
          },
          [this](Audio::SoundsetCategory category, const std::string& set, int) {
            sounds.push_back(Key("listener", category, set));
          },
          {});
      GuiPort::Camera& camera = GuiPort::Of(device.runtime).camera;
      camera.owner = owner;
      camera.shake = [this](float duration, float amount) { shakes.push_back({duration, amount}); };
    });
  }
  static std::string Key(const char* where, Audio::SoundsetCategory category, const std::string& set) {
    return std::string(where) + " " + std::to_string(static_cast<int>(category)) + " " + set;
  }
  // Played at a position.
  size_t At(Audio::SoundsetCategory category, const std::string& set) const {
    return static_cast<size_t>(std::count(sounds.begin(), sounds.end(), Key("at", category, set)));
  }
  // Played at the listener.
  size_t AtListener(Audio::SoundsetCategory category, const std::string& set) const {
    return static_cast<size_t>(std::count(sounds.begin(), sounds.end(), Key("listener", category, set)));
  }
};

class EnemyKindsSession : public EnemySession {
 public:
  explicit EnemyKindsSession(int clientCount = 0) : EnemySession(clientCount) {
    for (EnemyDevice* device : Devices()) {
      probes.push_back(std::make_unique<SoundsAndShakes>());
      probes.back()->Bind(*device);
    }
  }
  SoundsAndShakes& hostProbe() { return *probes[0]; }

  // An enemy of the shipped template at `address`, its fields changed by `setUp` before it
  // starts on the server.
  template <class E, class F>
  E& SpawnKind(const std::string& address, Vector3 position, F&& setUp) {
    E* enemy = nullptr;
    host->Do([&] {
      SceneObject* object = host->Server().InstantiateTemplate(address, position);
      ASSERT_NE(object, nullptr) << Logs();
      enemy = object->GetComponent<E>();
      ASSERT_NE(enemy, nullptr);
      setUp(*enemy);
      host->Server().Spawn(object);
    });
    return *enemy;
  }
  template <class E>
  E& SpawnKind(const std::string& address, Vector3 position) {
    return SpawnKind<E>(address, position, [](E&) {});
  }

  // A solid (or trigger) box on the host, untagged, named as asked.
  SceneObject* Obstacle(const std::string& name, Vector3 at, Vector3 size, bool trigger = false) {
    SceneObject* object = nullptr;
    host->Do([&] {
      object = host->runtime.CreateObject(name);
      object->GetTransform().SetPosition(at);
      auto* box = object->AddComponent<engine::BoxCollider>();
      box->size = size;
      box->isTrigger = trigger;
    });
    return object;
  }

  // Every state an enemy passes through, with the time it was entered (from now); the
  // watch ends early when the enemy is gone.
  struct Entered {
    State state;
    double at;
  };
  std::vector<Entered> WatchStates(const EnemyBase& enemy, double seconds) {
    const engine::Ref<const EnemyBase> watched(&enemy);
    std::vector<Entered> entered{{enemy.EnemyState.Get(), 0}};
    const double start = host->runtime.Clock().Time();
    const int frames = static_cast<int>(seconds / gametest::kFrameStep + 0.5);
    for (int frame = 0; frame < frames && watched.Get(); ++frame) {
      Step();
      if (watched.Get() && enemy.EnemyState.Get() != entered.back().state)
        entered.push_back({enemy.EnemyState.Get(), host->runtime.Clock().Time() - start});
    }
    return entered;
  }

  std::vector<std::unique_ptr<SoundsAndShakes>> probes;
};

// Timers run in whole frames.
inline constexpr double kFrames = 3.5 * gametest::kFrameStep;

}  // namespace tamo::enemytest
