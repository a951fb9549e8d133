/*
 * Loads a particle effect, makes one instance of it and plays its particle systems on request.
 * Start begins the load and OnLoaded fills _particleSystems, whose being non-empty is the sign
 * that the effect is ready. A Play before that only sets _playWhenLoaded, which OnLoaded then
 * honours. When a playing needs an ending, a routine waits for the longest duration and calls
 * EndOfPlay.
 */
#include "game/projectiles/PlayParticles.h"

#include <algorithm>
#include <utility>

#include "engine/animation/ParticleSystem.h"
#include "engine/content/AssetLoader.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/routines/Routine.h"
#include "game/core/Debug.h"

namespace tamo {

using engine::ParticleSystem;
using engine::SceneObject;

namespace {

// Every particle system of the tree, inactive objects included, parents first.
void CollectSystems(SceneObject& object, std::vector<engine::Ref<ParticleSystem>>& into) {
  for (ParticleSystem* system : object.GetComponents<ParticleSystem>()) into.emplace_back(system);
  for (engine::Transform* child : object.GetTransform().Children()) CollectSystems(child->Owner(), into);
}

// The parameters are taken by value so that the coroutine keeps them across the wait. The player
// is tested afterwards because the callback passed in captures a bare `this`.
engine::Routine EndAfter(engine::Ref<PlayParticles> player, float seconds, std::function<void()> end) {
  co_await engine::Seconds(seconds);
  if (player) end();
}

}  // namespace

void PlayParticles::Start() {
  // The callback holds a Ref instead of `this`, so a load that ends after the player is gone does
  // nothing. It is set before LoadAsset so that a load finishing at once is not missed.
  engine::Ref<PlayParticles> self(this);
  assetContainer.onLoad = [self](const TamoAddressable::Asset& asset) {
    if (PlayParticles* player = self.Get()) player->OnLoaded(asset);
  };
  assetContainer.LoadAsset();
}

void PlayParticles::OnLoaded(const TamoAddressable::Asset& asset) {
  const engine::ContentTemplate* loaded =
      asset && !asset->Failed() && asset->Kind() == engine::AssetKind::Template ? asset->Template() : nullptr;
  if (!loaded) {
    Debug::LogError(runtime(), "PlayParticles: the template of '" + assetContainer.assetName +
                                   "' has the wrong type or the asset was not loaded");
    return;
  }
  _template = loaded;
  SceneObject* parent = particleRoot ? particleRoot.Get() : &Owner();
  SceneObject* instance =
      runtime().Content().Instantiate(*loaded, parent, engine::Vector3{}, engine::Quaternion::Identity());
  if (!instance) return;  // the content loader has said why
  engine::Transform& placement = instance->GetTransform();
  // Drops any offset, turn or scale of the template's root, so the effect sits exactly on its
  // parent.
  placement.SetLocalPosition({});
  placement.SetLocalRotation(engine::Quaternion::Identity());
  placement.SetLocalScale(engine::Vector3::One());
  _gameObjectInstance = instance;
  _particleSystems.clear();
  // This entry, even when null, makes the list non-empty, so an effect without any particle system
  // still counts as loaded.
  _particleSystems.emplace_back(instance->GetComponent<ParticleSystem>());
  CollectSystems(*instance, _particleSystems);
  // Systems lasting 0.5, 2 and 1 seconds give 2, the wait before EndOfPlay.
  _maxDuration = 0;
  for (const auto& system : _particleSystems)
    if (system) _maxDuration = std::max(_maxDuration, system->duration);
  if (showOnEnable || _playWhenLoaded) {
    _playWhenLoaded = false;
    Play();
  } else {
    instance->SetActive(false);
  }
}

void PlayParticles::Play(PlayEnd onPlayEnd) {
  // Stored before playing, because Play checks it to decide whether an end routine is needed. If
  // the effect is still loading, the callback waits here until OnLoaded plays it.
  _onPlayEnd = std::move(onPlayEnd);
  Play();
}

void PlayParticles::Play() {
  if (_particleSystems.empty()) {
    _playWhenLoaded = true;  // still loading
    return;
  }
  SceneObject* instance = _gameObjectInstance.Get();
  if (instance) instance->SetActive(true);
  float longest = 0;
  for (const auto& ref : _particleSystems)
    if (ParticleSystem* system = ref.Get()) {
      system->Play();
      longest = std::max(longest, system->duration);
    }
  if (_onPlayEnd || disableOnFinish) {
    engine::RoutineOptions options;
    options.boundTo = engine::ObjectRef(this);
    runtime().Routines().Start(
        EndAfter(engine::Ref<PlayParticles>(this), _maxDuration, [this] { EndOfPlay(); }), options);
  }
  if (destroyAfterPlay && instance) runtime().Destroy(instance, longest);
}

void PlayParticles::EndOfPlay() {
  SceneObject* instance = _gameObjectInstance.Get();
  if (disableOnFinish && instance) instance->SetActive(false);
  // The member is emptied before the call, so the callback runs once and may itself call Play with
  // a new callback without losing it. The instance it receives is null if that object is already
  // gone.
  if (PlayEnd end = std::exchange(_onPlayEnd, {})) end(instance);
}

void PlayParticles::OnEnable() {
  // When enabled before the effect has loaded, this only leaves the request for OnLoaded.
  if (showOnEnable) Play();
}

void PlayParticles::OnDisable() {
  if (showOnDisable && !Debug::ApplicationIsQuitting()) Play();
}

}  // namespace tamo
