#pragma once

#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "game/core/TamoAddressable.h"

namespace tamo::engine {
class ComponentTypes;
class ParticleSystem;
struct ContentTemplate;
}  // namespace tamo::engine

namespace tamo {

// Keeps one instance of a particle effect, loaded by asset name, under a chosen parent and
// plays it on request, when enabled or when disabled, with an optional end callback. A
// request that comes before the effect has loaded plays it as soon as it has.
class PlayParticles : public engine::Behaviour {
 public:
  using PlayEnd = std::function<void(engine::SceneObject* instance)>;

  TamoAddressable assetContainer;                 // names the effect's template and loads it
  engine::Ref<engine::SceneObject> particleRoot;  // parent of the instance; this object when unset
  bool showOnEnable = false;
  bool showOnDisable = false;
  bool destroyAfterPlay = true;  // the instance goes after one playing
  bool disableOnFinish = false;  // the instance is deactivated when the playing ends

  void Play();
  void Play(PlayEnd onPlayEnd);

  engine::SceneObject* Instance() const { return _gameObjectInstance.Get(); }
  float MaxDuration() const { return _maxDuration; }
  bool IsLoaded() const { return !_particleSystems.empty(); }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnLoaded(const TamoAddressable::Asset& asset);
  void EndOfPlay();

  // The systems of the instance: its root's (null when the root has none), then every one
  // in the instance's tree; null entries are skipped wherever the list is used.
  std::vector<engine::Ref<engine::ParticleSystem>> _particleSystems;
  const engine::ContentTemplate* _template = nullptr;
  engine::Ref<engine::SceneObject> _gameObjectInstance;
  bool _playWhenLoaded = false;
  float _maxDuration = 0;
  PlayEnd _onPlayEnd;
};

}  // namespace tamo
